// The frame that the configuration dialogs share: a fixed client size, the title band with the
// software code on top and the band with OK and Cancel at the bottom.
#pragma once

#include "common/ui/look.h"

#include <QSize>

class QDialog;
class QPushButton;

namespace zr9::ui {

struct Dialog_Frame {
    Title_Band title;
    QWidget* button_band = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

// Fixes the client size (close box only), sets the program's font and colours and builds both
// bands. OK and Cancel sit at the right of the bottom band; neither is a default button, so
// that Enter does only what each dialog says.
Dialog_Frame Make_Dialog_Frame(QDialog* dialog, QSize client, const QString& sw_code);

} // namespace zr9::ui
