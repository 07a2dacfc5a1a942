/*
 * Tests Start_Up_Core, which takes a Program_State and a workspace folder, creates the MASTER,
 * PROJECTS and LANGUAGE folders, reads the settings file into the state and returns a
 * Start_Up_Report whose Run_Version_Timer says whether the version timer runs. Each test uses a
 * Temp_Folder as the workspace and writes a settings file or language file first where needed.
 * Some tests then save the state with Save_Setting and read it back with Read_Settings_File, to
 * show which values start-up keeps and which it replaces.
 */
#include "app/settings_file.h"
#include "app/start_up.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace zr9 {
namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// Writes only lastproj, lastlang and lastinternet with two flags, so the address and the other two
// flags fall back; the texts are inserted unescaped, so they must already be valid XML content.
std::string Settings(const std::string& project, const std::string& language,
                     const std::string& internet, const std::string& update) {
    return "<Conf_Settings><lastproj><projectname>" + project +
           "</projectname></lastproj><lastlang><language>" + language +
           "</language></lastlang><lastinternet><enable_internet>" + internet +
           "</enable_internet><enable_update>" + update +
           "</enable_update></lastinternet></Conf_Settings>";
}

// With no settings file, start-up makes the three folders and fills the state with the fallbacks
// and fixed program texts.
TEST(StartUp, FirstStartInAnEmptyFolder) {
    Temp_Folder workspace;
    Program_State state;

    const Start_Up_Report report = Start_Up_Core(state, workspace.path());

    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(fs::is_directory(workspace / folder)) << folder;
    EXPECT_EQ(state.Workspace_Dir, workspace.path());
    EXPECT_EQ(state.Master_Dir, workspace / "MASTER");
    EXPECT_EQ(state.Projects_Dir, workspace / "PROJECTS");
    EXPECT_EQ(state.Language_Dir, workspace / "LANGUAGE");
    EXPECT_FALSE(state.Is_Configuration_Active());
    EXPECT_EQ(state.Active_Conf_Name, "");
    // The same fallback address and language that Default_File holds.
    EXPECT_EQ(state.Device_IP, "192.168.2.205");
    EXPECT_EQ(state.Current_Language, "English");
    EXPECT_FALSE(report.Run_Version_Timer);
    EXPECT_FALSE(state.Enable_Internet || state.Enable_Update);
    EXPECT_FALSE(state.Enable_Jump_Field_Tables || state.Double_Click_Auto_Size);
    EXPECT_EQ(state.Update_Option_Index, 0);
    EXPECT_TRUE(state.Update_Read_Back);
    EXPECT_EQ(state.Window_Title, "Norvex - Configurator SWZR9 - OPC UA Server / J1939 ");
    EXPECT_EQ(state.SW_Code, "SWZR9");
    EXPECT_EQ(state.SW_Desc, "OPC UA Server / J1939 - Converter");
    EXPECT_TRUE(state.Clipboard.values.empty());
}

// A file named MASTER blocks that folder; start-up goes on, creates the other two folders and
// leaves the file in place.
TEST(StartUp, AFolderThatCannotBeCreatedIsNotFatal) {
    Temp_Folder workspace;
    workspace.Write("MASTER", "a file where the folder belongs");
    Program_State state;

    Start_Up_Core(state, workspace.path());

    EXPECT_TRUE(fs::is_regular_file(workspace / "MASTER"));
    EXPECT_TRUE(fs::is_directory(workspace / "PROJECTS"));
    EXPECT_TRUE(fs::is_directory(workspace / "LANGUAGE"));
}

TEST(StartUp, RestoresTheRememberedConfigurationWhenItsFolderExists) {
    Temp_Folder workspace;
    fs::create_directories(workspace / "PROJECTS" / "Line 1");
    // The line's number becomes the text's key: STR9 is read as text 9, which Get_Text(9) returns
    // below.
    workspace.Write("LANGUAGE/Deutsch.lng", "STR9 = Keine Konfiguration\r\n");
    workspace.Write(Settings_File_Name, Settings("Line 1", "Deutsch", "0", "0"));
    Program_State state;
    // Both values are set unlike their first-start values to show that start-up resets them:
    // Update_Read_Back turns true and the clipboard is emptied.
    state.Update_Read_Back = false;
    state.Clipboard.values = {"left over"};

    Start_Up_Core(state, workspace.path());

    const fs::path project = workspace / "PROJECTS" / "Line 1";
    EXPECT_TRUE(state.Is_Configuration_Active());
    EXPECT_EQ(state.Active_Conf_Name, "Line 1");
    // The project folder is PROJECTS joined with the remembered name, and the four configuration
    // files lie directly inside it.
    EXPECT_EQ(state.Project_Dir, project);
    EXPECT_EQ(state.ParGen_File, project / "ParGen.xml");
    EXPECT_EQ(state.OPC_UA_Server_File, project / "OPC_UA_Server.xml");
    EXPECT_EQ(state.J1939_Rec_Frames_File, project / "J1939_Rec_Frames.xml");
    EXPECT_EQ(state.J1939_Send_Frames_File, project / "J1939_Send_Frames.xml");
    EXPECT_EQ(state.Current_Language, "Deutsch");
    EXPECT_EQ(state.Texts.Get_Text(9), "Keine Konfiguration");
    EXPECT_TRUE(state.Update_Read_Back);
    EXPECT_TRUE(state.Clipboard.values.empty());
}

TEST(StartUp, ARememberedNameWithoutItsFolderIsKeptButNotActive) {
    Temp_Folder workspace;
    fs::create_directories(workspace / "PROJECTS");
    fs::create_directories(workspace / "Outside");
    // A deleted folder, a name leading to an existing folder outside PROJECTS, and the name of the
    // workspace itself: none of them becomes active.
    const char* names[] = {"Deleted", "../Outside", ".."};
    for (const char* name : names) {
        workspace.Write(Settings_File_Name, Settings(name, "English", "0", "0"));
        Program_State state;

        Start_Up_Core(state, workspace.path());

        EXPECT_FALSE(state.Is_Configuration_Active()) << name;
        EXPECT_EQ(state.Active_Conf_Name, name);
        // The remembered name is saved back unchanged, though no configuration is active.
        ASSERT_TRUE(Save_Setting(state));
        EXPECT_EQ(Read_Settings_File(workspace / Settings_File_Name).Active_Conf_Name, name);
    }
}

// No LANGUAGE/Klingon.lng exists, so the language falls back to English, and that fallback is what
// the next save writes.
TEST(StartUp, ALanguageWithoutItsFileFallsBackToEnglish) {
    Temp_Folder workspace;
    workspace.Write(Settings_File_Name, Settings("", "Klingon", "0", "0"));
    Program_State state;

    Start_Up_Core(state, workspace.path());

    EXPECT_EQ(state.Current_Language, "English");
    ASSERT_TRUE(Save_Setting(state));
    EXPECT_EQ(Read_Settings_File(workspace / Settings_File_Name).Current_Language, "English");
}

TEST(StartUp, TheVersionTimerRunsOnlyWithInternetAndUpdateAllowed) {
    const struct {
        const char* internet;
        const char* update;
        bool runs;
    } cases[] = {{"1", "1", true}, {"1", "0", false}, {"0", "1", false}, {"0", "0", false}};
    for (const auto& c : cases) {
        Temp_Folder workspace;
        workspace.Write(Settings_File_Name, Settings("", "English", c.internet, c.update));
        Program_State state;
        // The two flag texts label the failing case, such as 10.
        EXPECT_EQ(Start_Up_Core(state, workspace.path()).Run_Version_Timer, c.runs)
            << c.internet << c.update;
    }
}

} // namespace
} // namespace zr9
