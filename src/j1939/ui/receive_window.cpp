#include "j1939/ui/receive_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFReceiveJ1939::TFReceiveJ1939(Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFReceiveJ1939"));
}

void TFReceiveJ1939::Set_Lang() {}

void TFReceiveJ1939::FormShow() {}

} // namespace zr9::ui
