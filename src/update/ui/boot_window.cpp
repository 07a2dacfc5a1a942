#include "update/ui/boot_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFBoot::TFBoot(Program_State& state, Start_Program_Function start_program, QWidget* parent)
    : QDialog(parent), state_(state), start_program_(std::move(start_program)) {
    setObjectName(QStringLiteral("TFBoot"));
}

void TFBoot::Set_Lang() {}

void TFBoot::FormShow() {}

} // namespace zr9::ui
