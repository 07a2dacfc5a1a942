/*
 * Wires the receive frames list into the shared table window: a Frame_List_Editor built on
 * receive_j1939::List_Kind() is the edited list, its file comes from Program_State, and the grid
 * marks cells with the same lint warnings the project lint gives for this list.
 */
#include "j1939/ui/receive_window.h"

#include "j1939/j1939_texts.h"
#include "j1939/receive_frames.h"
#include "lint/list_lint.h"
#include "state/program_state.h"

namespace zr9::ui {

namespace {

Rule_Window_Texts Window_Texts() {
    using namespace receive_text;
    return {Caption,
            Description,
            {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow},
            {Hint_OK, Hint_Cancel, Hint_DelRow, Hint_InsRow, Hint_CopyRow, Hint_PasteRow}};
}

} // namespace

TFReceiveJ1939::TFReceiveJ1939(Program_State& state, QWidget* parent)
    : Rule_Table_Window(state, std::make_unique<Frame_List_Editor>(receive_j1939::List_Kind()),
                        Window_Texts(), {876, 337}, parent) {
    setObjectName(QStringLiteral("TFReceiveJ1939"));
}

Frame_List_Editor& TFReceiveJ1939::List() {
    // Valid because the constructor handed the base a Frame_List_Editor as its list.
    return static_cast<Frame_List_Editor&>(*list_);
}

bool TFReceiveJ1939::Controllo_Dati() {
    return Check_List();
}

std::filesystem::path TFReceiveJ1939::List_File() const {
    return state_.J1939_Rec_Frames_File;
}

std::vector<Cell_Warning> TFReceiveJ1939::Cell_Warnings() const {
    return Grid_Warnings(Lint_List::Receive, Table(), state_.Texts);
}

} // namespace zr9::ui
