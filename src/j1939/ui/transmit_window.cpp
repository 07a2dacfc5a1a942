#include "j1939/ui/transmit_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFTransmitJ1939::TFTransmitJ1939(Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFTransmitJ1939"));
}

void TFTransmitJ1939::Set_Lang() {}

void TFTransmitJ1939::FormShow() {}

} // namespace zr9::ui
