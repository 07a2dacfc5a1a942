// Opening a list window on the largest list file and saving it again, in process and
// offscreen: both happen while the user waits, so each should stay well under 50 ms.
#include "state/program_state.h"
#include "common/ui/message_box.h"
#include "common/ui/rule_table_view.h"
#include "j1939/ui/receive_window.h"
#include "j1939/ui/transmit_window.h"
#include "largest_project.h"
#include "opcua/ui/opcua_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

// Any message box would mean the list did not open or save cleanly.
class Failing_Messages : public zr9::ui::Message_Sink {
public:
    zr9::ui::Message_Answer Show(QWidget*, zr9::ui::Message_Kind, const QString& text) override {
        last = text.toStdString();
        return zr9::ui::Message_Answer::No;
    }
    std::string last;
};

Failing_Messages& Messages() {
    static Failing_Messages messages;
    return messages;
}

const std::filesystem::path& Project_Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "zr9-bench-list-windows";
        zr9::bench::Write_Largest_Project(path);
        return path;
    }();
    return folder;
}

zr9::Program_State& State() {
    static zr9::Program_State state = [] {
        zr9::Program_State s;
        s.Project_Dir = Project_Folder();
        s.Set_Files();
        return s;
    }();
    return state;
}

// Every row of the grid must have been filled, and nothing said.
void Check(benchmark::State& state, const zr9::ui::Rule_Table_Window& window) {
    if (!Messages().last.empty())
        state.SkipWithError(Messages().last.c_str());
    else if (!window.Table().Row_In_Use(window.Table().Rows()))
        state.SkipWithError("the list did not fill the grid");
}

// From the file to the filled model.
template <typename Window> void BM_Open(benchmark::State& state) {
    Window window(State());
    for (auto _ : state)
        window.FormShow();
    Check(state, window);
}

// From the file to the grid drawn on the screen.
template <typename Window> void BM_Open_And_Draw(benchmark::State& state) {
    Window window(State());
    window.show();
    for (auto _ : state) {
        window.FormShow();
        benchmark::DoNotOptimize(window.Grid()->viewport()->grab());
    }
    window.Btn_CancelClick();
    Check(state, window);
}

// OK: the check, then the file written atomically.
template <typename Window> void BM_Save(benchmark::State& state) {
    Window window(State());
    window.FormShow();
    for (auto _ : state)
        window.Btn_OKClick();
    Check(state, window);
}

using zr9::ui::TFOPC_UA_Server_Access;
using zr9::ui::TFReceiveJ1939;
using zr9::ui::TFTransmitJ1939;

BENCHMARK(BM_Open<TFOPC_UA_Server_Access>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<TFReceiveJ1939>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<TFTransmitJ1939>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_And_Draw<TFOPC_UA_Server_Access>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_And_Draw<TFReceiveJ1939>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_And_Draw<TFTransmitJ1939>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save<TFOPC_UA_Server_Access>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save<TFReceiveJ1939>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save<TFTransmitJ1939>)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zr9::ui::Set_Message_Sink(&Messages());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zr9::ui::Set_Message_Sink(nullptr);
    return 0;
}
