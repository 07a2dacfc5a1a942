/*
 * Runs the windowless start-up steps on the program state in a fixed order and reports whether the
 * version timer should run.
 */
#include "app/start_up.h"

#include "app/configurations.h"
#include "app/settings_file.h"

namespace zr9 {

namespace fs = std::filesystem;

Start_Up_Report Start_Up_Core(Program_State& state, const fs::path& workspace_dir) {
    Prepare_Workspace(state, workspace_dir);
    state.Active_Conf_Name.clear();
    state.Update_Read_Back = true;
    Read_Setting(state);
    // Taken right after the settings are read, from the two stored flags, before any later step
    // can change the state.
    const Start_Up_Report report{state.Enable_Internet && state.Enable_Update};
    state.Window_Title = Fixed_Window_Title;
    state.SW_Code = Fixed_SW_Code;
    state.SW_Desc = Fixed_SW_Desc;
    // Needs Current_Language from the settings file and Language_Dir from the workspace, so it
    // must follow both.
    Load_Language(state.Texts, state.Language_Dir, state.Current_Language);
    Restore_Configuration(state);
    state.Set_Files();
    state.Clipboard = Row_Clipboard{};
    return report;
}

} // namespace zr9
