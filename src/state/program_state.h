// The one set of process-wide values: the workspace folders, the active configuration and
// its files, the device address, the language, the option flags, the model's fixed texts,
// the row clipboard and the text table. Everything runs on the user-interface thread, so
// nothing here is locked.
#pragma once

#include "common/rule_table.h"
#include "text/text_table.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zr9 {

inline constexpr std::string_view Default_Device_IP = "192.168.2.205";
inline constexpr std::string_view Default_Language = "English";
inline constexpr std::string_view Program_Version = "1.000";

inline constexpr std::string_view Fixed_Window_Title =
    "Norvex - Configurator SWZR9 - OPC UA Server / J1939 "; // the blank is part of it
inline constexpr std::string_view Fixed_SW_Code = "SWZR9";
inline constexpr std::string_view Fixed_SW_Desc = "OPC UA Server / J1939 - Converter";

inline constexpr const char* Master_Folder_Name = "MASTER";
inline constexpr const char* Projects_Folder_Name = "PROJECTS";
inline constexpr const char* Language_Folder_Name = "LANGUAGE";

struct Program_State {
    std::filesystem::path Workspace_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;

    // May name a remembered configuration whose folder was missing at start-up; only
    // Project_Dir says whether a configuration is active.
    std::string Active_Conf_Name;
    std::filesystem::path Project_Dir; // empty: no configuration is active

    // Meaningful only while a configuration is active.
    std::filesystem::path ParGen_File;
    std::filesystem::path OPC_UA_Server_File;
    std::filesystem::path J1939_Rec_Frames_File;
    std::filesystem::path J1939_Send_Frames_File;

    std::string Device_IP{Default_Device_IP};
    std::string Current_Language{Default_Language};
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    // Choices of the update window, kept for this run only.
    int Update_Option_Index = 0;
    bool Update_Read_Back = true;

    std::string Window_Title{Fixed_Window_Title};
    std::string SW_Code{Fixed_SW_Code};
    std::string SW_Desc{Fixed_SW_Desc};

    Row_Clipboard Clipboard;
    Text_Table Texts;

    // Recomputes the four project file paths from Project_Dir.
    void Set_Files();

    bool Is_Configuration_Active() const { return !Project_Dir.empty(); }
};

// Sets the workspace folders below `workspace_dir` and creates MASTER, PROJECTS and LANGUAGE,
// one level, where they are missing. A folder that cannot be created is not reported: the
// commands that use it meet the failure later.
void Prepare_Workspace(Program_State& state, const std::filesystem::path& workspace_dir);

} // namespace zr9
