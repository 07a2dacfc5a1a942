// The start-up of the configurator that needs no window.
#pragma once

#include "state/program_state.h"

#include <filesystem>

namespace zr9 {

struct Start_Up_Report {
    // The periodic version check runs only when the user allowed both the internet and the
    // update check.
    bool Run_Version_Timer = false;
};

// The start-up steps that need no window, in their order: workspace folders, no remembered
// configuration yet, read-back on, the settings file, the fixed texts, the text table for the
// stored language, the remembered configuration made active when its folder exists, the
// project file paths and an empty row clipboard.
Start_Up_Report Start_Up_Core(Program_State& state, const std::filesystem::path& workspace_dir);

} // namespace zr9
