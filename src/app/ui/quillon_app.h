// The configurator program around a workspace folder: the main window, then the other windows
// in their order. Tests build it on a folder of their own; the program's entry uses the folder
// of its own file.
#pragma once

#include "state/program_state.h"
#include "app/ui/main_window.h"

#include <filesystem>
#include <memory>

namespace zr9::ui {

class Quillon_App {
public:
    // The main window's creation handler runs here: the program is started up in
    // `workspace_dir`. The other windows come with Show, or with the first command that needs
    // one.
    explicit Quillon_App(const std::filesystem::path& workspace_dir,
                         Main_Window_Options options = {});
    ~Quillon_App();
    Quillon_App(const Quillon_App&) = delete;
    Quillon_App& operator=(const Quillon_App&) = delete;

    Program_State& State() { return state_; }
    TFQuilloneFirmWare& Main_Window() { return *main_window_; }

    // Shows the main window in the middle of its screen. Unless told otherwise, the other
    // windows are created as soon as it has been painted, so that the user sees it without
    // waiting for windows that are not shown yet.
    void Show(bool then_create_windows = true);

private:
    Program_State state_;
    std::unique_ptr<TFQuilloneFirmWare> main_window_;
};

// Whether a window can be shown at all: on Linux and the other X11/Wayland systems a display
// (DISPLAY or WAYLAND_DISPLAY) or a platform plug-in that needs none (QT_QPA_PLATFORM such as
// "offscreen"); always on Windows and macOS.
bool Has_Display(int argc, char** argv);

// The whole program: checks for a display (else says so, points to zr9cfg and returns 1),
// builds the windows in the folder of the program file and runs until the main window closes.
//
// Only the start-up benchmark sets ZR9_QUIT_WHEN_SHOWN, to time a start without a person at
// the screen: "1" ends the program as soon as the main window is shown, "ready" once the other
// windows have been created as well; neither closes the window, so no settings file is written.
int Run_Quillon(int argc, char** argv);

} // namespace zr9::ui
