/*
 * Tests the configuration functions against a real temporary workspace. They cover creating a
 * configuration folder under PROJECTS and making it active, and refusing names that are empty,
 * taken or not portable without touching the disk. They also cover listing and searching existing
 * configurations without regard to case, and opening one or none. Each test builds its own
 * Workspace, so no state carries over from one case to the next.
 */
#include "app/configurations.h"
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zr9 {

// Defined in zr9 beside Open_Selection so that GoogleTest finds it by argument-dependent lookup
// and prints a failed comparison as {index, "name"}.
void PrintTo(const Open_Selection& selection, std::ostream* out) {
    *out << "{" << selection.index << ", \"" << selection.Name_Conf << "\"}";
}

namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// A workspace with its PROJECTS folder, and the state that points at it.
struct Workspace {
    Temp_Folder folder;
    Program_State state;

    // state points at the folders only; no configuration is active until a test creates or opens
    // one.
    Workspace() {
        fs::create_directories(folder / "PROJECTS");
        state.Workspace_Dir = folder.path();
        state.Projects_Dir = folder / "PROJECTS";
    }

    // Sorted list of every file and folder under the workspace, relative and with forward slashes,
    // so two snapshots compare equal only when nothing was added, removed or renamed.
    std::vector<std::string> Everything() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path()))
            names.push_back(entry.path().lexically_relative(folder.path()).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Only Windows gets the hidden attribute. Elsewhere the folder is just created, so a test that
// expects it left out relies on its dot-led name there.
void Make_Hidden(const fs::path& folder) {
    fs::create_directories(folder);
#ifdef _WIN32
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
}

TEST(NewConfiguration, CreatesTheFolderWithBinAndMakesItActive) {
    Workspace workspace;

    // std::nullopt means success; a failure returns the index of the text to show.
    ASSERT_EQ(Create_Configuration(workspace.state, "Line 1"), std::nullopt);

    const fs::path project = workspace.folder / "PROJECTS" / "Line 1";
    EXPECT_TRUE(fs::is_directory(project / "bin"));
    EXPECT_TRUE(fs::is_empty(project / "bin"));
    EXPECT_EQ(workspace.state.Active_Conf_Name, "Line 1");
    EXPECT_EQ(workspace.state.Project_Dir, project);
    EXPECT_EQ(workspace.state.ParGen_File, project / "ParGen.xml");
    EXPECT_EQ(workspace.state.J1939_Send_Frames_File, project / "J1939_Send_Frames.xml");
    EXPECT_EQ(Active_Configuration_Name(workspace.state), "Line 1");
}

TEST(NewConfiguration, RefusedNamesChangeNothing) {
    // Each name comes with the text it must be refused with: 107 for an empty name, 106 for a
    // folder already present, and 105 for the rest, including "A file", which is taken by a file
    // rather than a folder. The nul case is built with an explicit length of 8 so the '\0' stays
    // inside the name instead of ending the literal.
    const struct {
        std::string name;
        int text;
    } cases[] = {
        {"", 107},
        {"Existing", 106},
        {"A file", 105},
        // Names that would leave PROJECTS or that Windows cannot hold as typed.
        {"..", 105},
        {".", 105},
        {"../Escaped", 105},
        {"a..b", 105},
        {"a/b", 105},
        {"a\\b", 105},
        {"/abs", 105},
        {"C:x", 105},
        {"con?", 105},
        {"x<y", 105},
        {"x>y", 105},
        {"say \"hi\"", 105},
        {"p|q", 105},
        {"star*", 105},
        {"tab\there", 105},
        {std::string("nul\0byte", 8), 105},
        {"name.", 105},
        {"name ", 105},
        {"CON", 105},
        {"lpt1.txt", 105},
        {"Aux ", 105},
    };
    // A fresh workspace for each name, with the folder "Existing" and the file "A file" to collide
    // with, and a snapshot taken before the call.
    for (const auto& c : cases) {
        Workspace workspace;
        fs::create_directories(workspace.folder / "PROJECTS" / "Existing");
        workspace.folder.Write("PROJECTS/A file", "");
        workspace.state.Active_Conf_Name = "Before";
        const std::vector<std::string> before = workspace.Everything();

        EXPECT_EQ(Create_Configuration(workspace.state, c.name), c.text) << c.name;

        EXPECT_EQ(workspace.Everything(), before) << c.name;
        // The name stays "Before", yet no configuration counts as active, so
        // Is_Configuration_Active does not go by Active_Conf_Name alone.
        EXPECT_EQ(workspace.state.Active_Conf_Name, "Before");
        EXPECT_FALSE(workspace.state.Is_Configuration_Active());
    }
}

TEST(NewConfiguration, PortableNamesAreTakenAsTyped) {
    // The refused cases include "CON" and "lpt1.txt", while "CONSOLE" and "COM10" must pass, so a
    // device name is refused only as the whole name or before an extension. The single listed
    // entry equal to the name shows that a leading blank is kept.
    const char* names[] = {" Leading blank", "v1.2",  "Linie \xC3\xBC", "CONSOLE",
                           "COM10",          "a.b.c", "#1 & (2)"};
    for (const char* name : names) {
        Workspace workspace;
        ASSERT_EQ(Create_Configuration(workspace.state, name), std::nullopt) << name;
        EXPECT_EQ(workspace.state.Active_Conf_Name, name);
        EXPECT_EQ(Load_Existing_Configuration(workspace.state.Projects_Dir),
                  std::vector<std::string>{name});
    }
}

TEST(NewConfiguration, WithoutProjectsFolderTheNameCannotBeCreated) {
    Workspace workspace;
    fs::remove(workspace.folder / "PROJECTS");
    // Without PROJECTS the call fails with 105 and does not create the folder.
    EXPECT_EQ(Create_Configuration(workspace.state, "Line 1"), 105);
    EXPECT_FALSE(fs::exists(workspace.folder / "PROJECTS"));
}

TEST(OpenConfiguration, ListsVisibleFoldersSortedWithoutRegardToCase) {
    Workspace workspace;
    const fs::path projects = workspace.folder / "PROJECTS";
    for (const char* name : {"beta", "alpha", "Gamma", "Alpha", "_under", "10"})
        fs::create_directories(projects / name);
    workspace.folder.Write("PROJECTS/a file.xml", "");
    Make_Hidden(projects / ".hidden");

    // Where the file system folds case (Windows), "Alpha" is the folder "alpha" made before it.
    const bool folds_case = fs::exists(projects / "ALPHA");
    // The order matches comparing letters as upper case. "_under" ('_' is 0x5F) comes after
    // "Gamma" ('G' is 0x47), where lower-case folding would put it before "alpha" ('a' is 0x61).
    // The file and the hidden folder are left out.
    const std::vector<std::string> expected =
        folds_case ? std::vector<std::string>{"10", "alpha", "beta", "Gamma", "_under"}
                   : std::vector<std::string>{"10", "Alpha", "alpha", "beta", "Gamma", "_under"};
    EXPECT_EQ(Load_Existing_Configuration(projects), expected);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(Load_Existing_Configuration(workspace.folder / "Missing").empty());
}

TEST(OpenConfiguration, SearchComparesAsciiLettersWithoutRegardToCase) {
    const struct {
        std::vector<std::string> list;
        std::string name;
        int index;
    } cases[] = {
        {{"LINE1"}, "line1", 0},   {{"a", "Line1", "line1"}, "line1", 1},
        {{"line1"}, "line 1", -1}, {{"\xC3\x84"}, "\xC3\xA4", -1}, // only ASCII letters fold
        {{"a"}, "", -1},           {{}, "a", -1},
    };
    // For {"a", "Line1", "line1"} the result is 1: the first match without regard to case wins
    // over the exact spelling at 2.
    for (const auto& c : cases)
        EXPECT_EQ(Search_Open_Conf(c.list, c.name), c.index) << c.name;
}

TEST(OpenConfiguration, PreselectsTheActiveConfigurationElseTheFirst) {
    const std::vector<std::string> list = {"Alpha", "LINE1", "Zulu"};
    // The selection carries the list's spelling, "LINE1", not the one asked for. With no name or
    // no match it falls back to entry 0, and an empty list gives -1 with an empty name.
    EXPECT_EQ(Preselect_Configuration(list, "line1"), (Open_Selection{1, "LINE1"}));
    EXPECT_EQ(Preselect_Configuration(list, ""), (Open_Selection{0, "Alpha"}));
    EXPECT_EQ(Preselect_Configuration(list, "Gone"), (Open_Selection{0, "Alpha"}));
    EXPECT_EQ(Preselect_Configuration({}, "line1"), (Open_Selection{-1, ""}));
}

TEST(OpenConfiguration, OpeningAnEmptyChoiceLeavesNoConfigurationActive) {
    Workspace workspace;
    // Opening needs no folder on disk: the paths are set from the name alone.
    Open_Configuration(workspace.state, "LINE1");
    const fs::path project = workspace.folder / "PROJECTS" / "LINE1";
    EXPECT_EQ(workspace.state.Project_Dir, project);
    EXPECT_EQ(workspace.state.OPC_UA_Server_File, project / "OPC_UA_Server.xml");
    EXPECT_EQ(Active_Configuration_Name(workspace.state), "LINE1");

    // An empty name leaves no configuration active and clears the name.
    Open_Configuration(workspace.state, "");

    EXPECT_FALSE(workspace.state.Is_Configuration_Active());
    EXPECT_EQ(workspace.state.Active_Conf_Name, "");
    EXPECT_EQ(Active_Configuration_Name(workspace.state), "");
}

} // namespace
} // namespace zr9
