// The device update window.
#pragma once

#include "app/start_program.h"
#include "common/ui/localised.h"

#include <QDialog>

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

class TFBoot : public QDialog, public Localised {
    Q_OBJECT
public:
    TFBoot(Program_State& state, Start_Program_Function start_program, QWidget* parent = nullptr);
    void Set_Lang() override;

    // 1: the Ethernet update; the only mode of this model.
    int Form_Type = 1;

public slots:
    void FormShow();

private:
    Program_State& state_;
    Start_Program_Function start_program_;
};

} // namespace zr9::ui
