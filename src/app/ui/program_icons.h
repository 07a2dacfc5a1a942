// The program's own pictures, drawn from paths so that they stay sharp at every scale and need
// no image plug-in: the step buttons' icons, the icon buttons' icons and the maker's logo.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zr9::ui {

enum class Program_Icon {
    New_Configuration,
    Open_Configuration,
    Communication,
    OPC_UA_Variables,
    Receive_Frames,
    Send_Frames,
    Update_Device,
    Information,
    Options,
    Close,
};

// The icon drawn `size` pixels square (device-independent pixels).
QIcon Make_Icon(Program_Icon which, int size);

// The maker's logo, `size` pixels square.
QPixmap Draw_Logo(int size);

} // namespace zr9::ui
