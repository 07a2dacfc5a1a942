#include "j1939/ui/receive_window.h"

#include "state/program_state.h"
#include "j1939/receive_frames.h"

namespace zr9::ui {

namespace {

using Frame_List = Rule_List_Of<Frame_List_Editor>;

const Rule_Window_Texts Window_Texts{
    3300, 3301, {3302, 3303, 3304, 3305, 3306, 3307}, {3308, 3309, 3310, 3311, 3312, 3313}};

} // namespace

TFReceiveJ1939::TFReceiveJ1939(Program_State& state, QWidget* parent)
    : Rule_Table_Window(state, std::make_unique<Frame_List>(receive_j1939::List_Kind()),
                        Window_Texts, {876, 337}, parent) {
    setObjectName(QStringLiteral("TFReceiveJ1939"));
}

Frame_List_Editor& TFReceiveJ1939::List() {
    return static_cast<Frame_List&>(*list_).Get();
}

bool TFReceiveJ1939::Controllo_Dati() {
    return Check_List();
}

std::filesystem::path TFReceiveJ1939::List_File() const {
    return state_.J1939_Rec_Frames_File;
}

} // namespace zr9::ui
