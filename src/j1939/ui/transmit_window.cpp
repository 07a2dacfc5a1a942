/*
 * Wires the transmit frames list into the shared table window, wrapping the Frame_List_Editor
 * built on transmit_j1939::List_Kind() in Rule_List_Of, so List() reaches it through Get().
 */
#include "j1939/ui/transmit_window.h"

#include "state/program_state.h"
#include "j1939/transmit_frames.h"

namespace zr9::ui {

namespace {

using Frame_List = Rule_List_Of<Frame_List_Editor>;

// Fills the same fields, in the same order, as the receive window's Window_Texts.
const Rule_Window_Texts Window_Texts{
    3400, 3401, {3402, 3403, 3404, 3405, 3406, 3407}, {3408, 3409, 3410, 3411, 3412, 3413}};

} // namespace

TFTransmitJ1939::TFTransmitJ1939(Program_State& state, QWidget* parent)
    : Rule_Table_Window(state, std::make_unique<Frame_List>(transmit_j1939::List_Kind()),
                        Window_Texts, {800, 337}, parent) {
    setObjectName(QStringLiteral("TFTransmitJ1939"));
}

Frame_List_Editor& TFTransmitJ1939::List() {
    return static_cast<Frame_List&>(*list_).Get();
}

bool TFTransmitJ1939::Controllo_Dati() {
    return Check_List();
}

std::filesystem::path TFTransmitJ1939::List_File() const {
    return state_.J1939_Send_Frames_File;
}

} // namespace zr9::ui
