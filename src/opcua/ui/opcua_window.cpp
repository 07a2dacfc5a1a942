/*
 * Shows the OPC UA variable list in the shared rule-table window at 1200 by 337, with the list's
 * own captions, buttons and hints. Cell edits reach the list through Edit_Cell: pick-list columns
 * go through ASGComboChange, while other cells go straight to Edit_Text. Picks and length updates
 * run inside Change. The cell marks come from the lint rules for the variables list.
 */
#include "opcua/ui/opcua_window.h"

#include "common/ui/qt_text.h"
#include "lint/list_lint.h"
#include "opcua/opcua_texts.h"
#include "opcua/opcua_variables.h"
#include "state/program_state.h"

namespace zr9::ui {

namespace {

Rule_Window_Texts Window_Texts() {
    using namespace opcua_text;
    // The OK and Cancel buttons get 0 in place of a hint text, while the four row buttons get
    // their own hints.
    return {Caption,
            Description,
            {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow},
            {0, 0, Hint_DelRow, Hint_InsRow, Hint_CopyRow, Hint_PasteRow}};
}

} // namespace

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(Program_State& state, QWidget* parent)
    : Rule_Table_Window(state, std::make_unique<OPC_UA_Variable_List>(), Window_Texts(),
                        {1200, 337}, parent) {
    setObjectName(QStringLiteral("TFOPC_UA_Server_Access"));
}

OPC_UA_Variable_List& TFOPC_UA_Server_Access::List() {
    // The cast holds because the constructor gives the base an OPC_UA_Variable_List.
    return static_cast<OPC_UA_Variable_List&>(*list_);
}

Cell_Editor TFOPC_UA_Server_Access::ASGGetEditorType(int column, int row) const {
    // The title row, the number column and anything outside the table fall back to a text editor.
    if (row < 1 || row > Table().Rows() || column < 1 || column > Table().Columns())
        return Cell_Editor::Text;
    return Table().Layout().columns[static_cast<size_t>(column)].editor;
}

std::filesystem::path TFOPC_UA_Server_Access::List_File() const {
    return state_.OPC_UA_Server_File;
}

bool TFOPC_UA_Server_Access::Edit_Cell(int row, int column, std::string text) {
    // Check boxes and text columns go straight to the list; only the Type and R/W pick lists take
    // the combo path.
    if (Table().Is_Check_Box(column) ||
        Table().Layout().columns[static_cast<size_t>(column)].editor != Cell_Editor::Pick_List)
        return List().Edit_Text(row, column, std::move(text));
    return ASGComboChange(column, row, Q(text));
}

bool TFOPC_UA_Server_Access::ASGComboChange(int column, int row, const QString& picked) {
    bool taken = false;
    // The result is the list's verdict on the picked text, captured from inside Change.
    Change([&] { taken = List().Edit_Text(row, column, Utf8(picked)); });
    return taken;
}

void TFOPC_UA_Server_Access::VarSetLength(const QString& type, int row) {
    Change([&] { zr9::VarSetLength(List().Table(), Utf8(type), row); });
}

bool TFOPC_UA_Server_Access::Controllo_dati() {
    return Check_List();
}

std::vector<Cell_Warning> TFOPC_UA_Server_Access::Cell_Warnings() const {
    return Grid_Warnings(Lint_List::Variables, Table(), state_.Texts);
}

} // namespace zr9::ui
