/*
 * Tests the settings file through Read_Settings_File, Parse_Settings_File, Write_Settings_File and
 * Save_Setting, each case in a fresh Temp_Folder. Test texts are built from shared pieces:
 * Settings wraps children in the Conf_Settings root, Full_Project plus Full_Groups give every
 * value, and With derives an expected Stored_Settings from Full by one change. The tests check
 * that each value falls back on its own, that a save writes every value in a fixed order from the
 * state alone, that written values read back unchanged, and that a failed save names the file and
 * leaves the folder as it was.
 */
#include "app/settings_file.h"
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

// gtest finds this overload by argument-dependent lookup in zr9 and uses it to print a
// Stored_Settings in a failed EXPECT_EQ; the four flags are streamed back to back without
// boolalpha, so they print as digits like 1011.
void PrintTo(const Stored_Settings& settings, std::ostream* out) {
    *out << "{projectname \"" << settings.Active_Conf_Name << "\", ipaddress \""
         << settings.Device_IP << "\", language \"" << settings.Current_Language << "\", flags "
         << settings.Enable_Internet << settings.Enable_Update << settings.Enable_Jump_Field_Tables
         << settings.Double_Click_Auto_Size << "}";
}

namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

// The exact text a Program_State with only Workspace_Dir set saves, as
// FirstStartStateSavesTheDefaults compares byte for byte; an empty project name is written as a
// self-closing element.
const std::string Default_File =
    "<Conf_Settings><lastproj><projectname/></lastproj>"
    "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
    "<lastlang><language>English</language></lastlang>"
    "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
    "<enable_jump_field_tables>0</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

// Every group but lastproj, with each text unlike its fallback and each flag 1, so a case that
// drops a group shows exactly which values fell back.
const std::string Full_Groups = "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
                                "<lastlang><language>Deutsch</language></lastlang>"
                                "<lastinternet><enable_internet>1</enable_internet>"
                                "<enable_update>1</enable_update>"
                                "<enable_jump_field_tables>1</enable_jump_field_tables>"
                                "<Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
                                "</lastinternet>";
// Kept apart from Full_Groups so a case can drop or replace lastproj alone.
const std::string Full_Project = "<lastproj><projectname>Line 1</projectname></lastproj>";

// Settings("") gives an empty root, which Parse_Settings_File reads as all fallbacks.
std::string Settings(const std::string& children) {
    return "<Conf_Settings>" + children + "</Conf_Settings>";
}

// What Full_Project + Full_Groups hold.
Stored_Settings Full() {
    // The three texts come first, then the four flags, all true here.
    return {"Line 1", "10.1.2.3", "Deutsch", true, true, true, true};
}

// A captureless lambda converts to this function pointer; the change is applied to a fresh copy of
// Full, so each case states only its difference.
Stored_Settings With(void (*change)(Stored_Settings&)) {
    Stored_Settings settings = Full();
    change(settings);
    return settings;
}

// Every name below the folder, so that a leftover temporary file shows up in a failure.
std::vector<std::string> Names_Below(const fs::path& folder) {
    std::vector<std::string> names;
    // Paths are made relative to the folder and written with forward slashes, so two listings
    // compare equal on every platform.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    // recursive_directory_iterator gives no fixed order, so the names are sorted before two
    // listings are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Each case writes its text as the settings file, or no file, and compares the whole
// Stored_Settings read back, so one bad group must not disturb the others.
TEST(SettingsFile, EachValueFallsBackOnItsOwn) {
    const struct {
        const char* label;
        std::optional<std::string> file; // none: no file at all
        Stored_Settings expected;
    } cases[] = {
        {"no file", std::nullopt, Stored_Settings{}},
        {"not well-formed", "<Conf_Settings><lastproj>", Stored_Settings{}},
        {"not XML at all", "projectname=Line 1", Stored_Settings{}},
        {"every value given", Settings(Full_Project + Full_Groups), Full()},
        {"lastproj without projectname", Settings("<lastproj/>" + Full_Groups),
         With([](Stored_Settings& s) { s.Active_Conf_Name = ""; })},
        {"no lastinternet",
         Settings(Full_Project + "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
                                 "<lastlang><language>Deutsch</language></lastlang>"),
         With([](Stored_Settings& s) {
             // Without lastinternet all four flags fall back to false while the other groups keep
             // their given values.
             s.Enable_Internet = s.Enable_Update = false;
             s.Enable_Jump_Field_Tables = s.Double_Click_Auto_Size = false;
         })},
        {"flags only on exactly 1",
         Settings(Full_Project + "<lastinternet><enable_internet> 1</enable_internet>"
                                 "<enable_update>true</enable_update>"
                                 "<enable_jump_field_tables/>"
                                 "<Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
                                 "</lastinternet>"),
         With([](Stored_Settings& s) {
             // lastipadd and lastlang are absent in this case, so the address and language take
             // these fallbacks.
             s.Device_IP = "192.168.2.205";
             s.Current_Language = "English";
             // A leading blank, the word true and an empty element all read as false; only the
             // exact text 1 turns a flag on, as Double_Click_Auto_Size shows.
             s.Enable_Internet = s.Enable_Update = s.Enable_Jump_Field_Tables = false;
         })},
        {"empty elements give empty texts",
         Settings("<lastproj><projectname/></lastproj><lastipadd><ipaddress></ipaddress>"
                  "</lastipadd><lastlang><language/></lastlang>"),
         Stored_Settings{"", "", "", false, false, false, false}},
        {"a value holding elements is missing",
         Settings(Full_Project + "<lastipadd><ipaddress><a/>10.1.2.3</ipaddress></lastipadd>"),
         With([](Stored_Settings& s) {
             // An ipaddress holding a child element counts as missing, and no other group is
             // given, so everything but the name equals the fallbacks.
             s = Stored_Settings{};
             s.Active_Conf_Name = "Line 1";
         })},
        {"unknown elements and another root name are read past",
         "<Other><x/><lastproj><old/><projectname>Line 1</projectname></lastproj>" + Full_Groups +
             "</Other>",
         Full()},
        {"leading XML declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + Settings(Full_Project + Full_Groups),
         Full()},
        {"leading comment", "<!-- edited by hand -->\n" + Settings(Full_Project + Full_Groups),
         Full()},
        {"entities and blanks kept",
         Settings("<lastproj><projectname> A&amp;B </projectname></lastproj>"),
         With([](Stored_Settings& s) {
             // Blanks around the text are kept and the entity is decoded; all other values fall
             // back, as only lastproj is given.
             s = Stored_Settings{};
             s.Active_Conf_Name = " A&B ";
         })},
    };
    for (const auto& c : cases) {
        Temp_Folder folder;
        const fs::path file = folder / Settings_File_Name;
        // Without a file text the folder holds no settings file, which gives the no file case.
        if (c.file)
            folder.Write(Settings_File_Name, *c.file);
        // The label names the failing case, since all cases share one EXPECT_EQ.
        EXPECT_EQ(Read_Settings_File(file), c.expected) << c.label;
    }
}

// The extra element already in the file is not carried over, as the saved text comes from the
// state alone; fields left unset save their fallbacks.
TEST(SettingsFile, SaveWritesEveryValueInOrderAndDropsUnknownElements) {
    Temp_Folder folder;
    folder.Write(Settings_File_Name, Settings(Full_Project + "<extra>kept?</extra>"));
    Program_State state;
    state.Workspace_Dir = folder.path();
    state.Active_Conf_Name = "Line 1";
    state.Enable_Update = true;
    state.Double_Click_Auto_Size = true;

    // ASSERT stops the test here, so the file is not read after a failed save.
    ASSERT_TRUE(Save_Setting(state));

    // The groups appear as lastproj, lastipadd, lastlang, lastinternet, with each flag written as
    // 0 or 1.
    EXPECT_EQ(Temp_Folder::Read(folder / Settings_File_Name),
              "<Conf_Settings><lastproj><projectname>Line 1</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>0</enable_internet>"
              "<enable_update>1</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"
              "</Conf_Settings>");
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    // Cases cover the fallbacks, all-empty texts, texts with characters that need escaping in XML
    // and with leading and trailing blanks, and mixed flags.
    const Stored_Settings cases[] = {
        Stored_Settings{},
        Stored_Settings{"", "", "", false, false, false, false},
        Stored_Settings{"Linie \xC3\xBC <1> & \"2\"", " 10.0.0.1 ",
                        "Fran\xC3\xA7"
                        "ais",
                        true, false, true, false},
        Stored_Settings{"Line 1", "192.168.2.205", "English", false, true, false, true},
    };
    for (const Stored_Settings& settings : cases) {
        Temp_Folder folder;
        const fs::path file = folder / Settings_File_Name;
        // Each case gets its own folder, so no file from a previous case is read.
        ASSERT_TRUE(Write_Settings_File(file, settings));
        EXPECT_EQ(Read_Settings_File(file), settings);
    }
}

TEST(SettingsFile, FirstStartStateSavesTheDefaults) {
    Temp_Folder folder;
    Program_State state;
    state.Workspace_Dir = folder.path();
    ASSERT_TRUE(Save_Setting(state));
    EXPECT_EQ(Temp_Folder::Read(folder / Settings_File_Name), Default_File);
}

// Each case makes Save_Setting fail and checks that the failure is reported with the file's path
// and that nothing below the folder changes.
TEST(SettingsFile, AFailedSaveIsReportedAndLeavesEverythingAsItWas) {
    Temp_Folder folder;
    // Writing keep.txt below Taken/Quillon.xml makes that path a folder where, as the label says,
    // the settings file would go.
    folder.Write("Taken/Quillon.xml/keep.txt", "kept");
    const struct {
        const char* label;
        fs::path workspace;
    } cases[] = {
        {"the settings file is a folder", folder / "Taken"},
        {"the workspace folder is missing", folder / "Missing"},
    };
    for (const auto& c : cases) {
        Program_State state;
        state.Workspace_Dir = c.workspace;
        // The listing is taken before each save, so the second case compares against what the
        // first left behind.
        const std::vector<std::string> before = Names_Below(folder.path());

        Status saved = Save_Setting(state);

        ASSERT_FALSE(saved) << c.label;
        // The error names the path the save tried to write: the workspace joined with
        // Settings_File_Name.
        EXPECT_EQ(saved.error().file, c.workspace / Settings_File_Name) << c.label;
        // An equal listing shows no temporary or partial file was left next to the target.
        EXPECT_EQ(Names_Below(folder.path()), before) << c.label;
        // The folder standing in the file's place keeps its contents.
        EXPECT_EQ(Temp_Folder::Read(folder / "Taken/Quillon.xml/keep.txt"), "kept");
    }
}

// Parse_Settings_File reads text from memory and must agree with Read_Settings_File, including
// skipping a leading comment.
TEST(SettingsFile, ReadFromMemoryItGivesWhatTheFileGives) {
    Temp_Folder folder;
    const std::string text = "<!-- mine -->" + Settings(Full_Project + Full_Groups);
    EXPECT_EQ(Parse_Settings_File(text), Full());
    // folder.Write returns the path of the file it wrote, which is read back here.
    EXPECT_EQ(Parse_Settings_File(text), Read_Settings_File(folder.Write("Quillon.xml", text)));
    // An unclosed root is not well-formed, so every value falls back.
    EXPECT_EQ(Parse_Settings_File("<Conf_Settings>"), Stored_Settings{});
}

} // namespace
} // namespace zr9
