// The J1939 receive frames window: which parameter groups the gateway listens for and which
// of their bytes it keeps, 512 frames at most.
#pragma once

#include "common/ui/rule_table_window.h"

namespace zr9 {
class Frame_List_Editor;
}

namespace zr9::ui {

class TFReceiveJ1939 : public Rule_Table_Window {
    Q_OBJECT
public:
    explicit TFReceiveJ1939(Program_State& state, QWidget* parent = nullptr);

    Frame_List_Editor& List();

public slots:
    // The check before saving; false after showing its error.
    bool Controllo_Dati();

protected:
    std::filesystem::path List_File() const override;
    std::vector<Cell_Warning> Cell_Warnings() const override;
};

} // namespace zr9::ui
