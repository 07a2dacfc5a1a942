#include "opcua/ui/opcua_window.h"

#include "app/program_state.h"

namespace zr9::ui {

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFOPC_UA_Server_Access"));
}

void TFOPC_UA_Server_Access::Set_Lang() {}

void TFOPC_UA_Server_Access::FormShow() {}

} // namespace zr9::ui
