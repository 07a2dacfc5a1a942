#include "settings/ui/par_gen_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFParGen::TFParGen(Program_State& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFParGen"));
}

void TFParGen::Set_Lang() {}

void TFParGen::FormShow() {}

} // namespace zr9::ui
