/*
 * Fills in a Program_State's paths: Prepare_Workspace sets the three workspace folders below one
 * directory, and Set_Files derives the four project file paths from Project_Dir, so it must run
 * again whenever Project_Dir changes.
 */
#include "state/program_state.h"

#include "common/project_files.h"

#include <system_error>

namespace zr9 {

namespace fs = std::filesystem;

void Program_State::Set_Files() {
    Project_Files files = Project_Files::In_Folder(Project_Dir);
    ParGen_File = std::move(files.ParGen_File);
    OPC_UA_Server_File = std::move(files.OPC_UA_Server_File);
    J1939_Rec_Frames_File = std::move(files.J1939_Rec_Frames_File);
    J1939_Send_Frames_File = std::move(files.J1939_Send_Frames_File);
}

void Prepare_Workspace(Program_State& state, const fs::path& workspace_dir) {
    state.Workspace_Dir = workspace_dir;
    state.Master_Dir = workspace_dir / Master_Folder_Name;
    state.Projects_Dir = workspace_dir / Projects_Folder_Name;
    state.Language_Dir = workspace_dir / Language_Folder_Name;
    for (const fs::path* folder : {&state.Master_Dir, &state.Projects_Dir, &state.Language_Dir}) {
        // Errors go into this code rather than throwing; create_directory makes one level only, so
        // a missing workspace_dir leaves all three folders absent.
        std::error_code ignored;
        if (!fs::is_directory(*folder, ignored))
            fs::create_directory(*folder, ignored);
    }
}

} // namespace zr9
