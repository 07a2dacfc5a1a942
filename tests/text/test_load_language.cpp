/*
 * Runs Load_Language against a LANGUAGE folder built in a fresh temporary workspace for each
 * Language_Case. Each case states which .lng files and which folders exist, the language asked
 * for, the language Load_Language leaves in its in-out argument, and the entries that end up
 * differing from the English defaults. Entry 1 is set beforehand and appears in no case's changes,
 * so each case also shows that the table is rebuilt from the defaults before any file is applied.
 */
#include "changed_entries.h"
#include "temp_folder.h"
#include "text/text_table.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zr9 {
namespace {

using Changes = std::map<int, std::string>;

struct Language_Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // in LANGUAGE
    std::vector<std::string> folders;                       // in LANGUAGE
    // When set, LANGUAGE itself is not created; the one case that sets it lists no files or
    // folders.
    bool no_language_folder;
    std::string language;
    std::string language_after;
    Changes changes;
};

// Each file sets entry 0 only, to a text unlike its default "Begin", so the changes show which
// file was read.
const std::pair<std::string, std::string> Deutsch = {"Deutsch.lng", "STR0 = Anfang\r\n"};
const std::pair<std::string, std::string> English = {"English.lng", "STR0 = Start\r\n"};

// A missing language file falls back to English and rewrites the language, but a Deutsch.lng that
// is a folder keeps "Deutsch" and only the defaults, with no fallback to English.lng.
const Language_Case Language_Cases[] = {
    {"file_of_the_language", {Deutsch, English}, {}, false, "Deutsch", "Deutsch", {{0, "Anfang"}}},
    {"missing_file_falls_back_to_english_file",
     {English},
     {},
     false,
     "Deutsch",
     "English",
     {{0, "Start"}}},
    {"missing_file_and_no_english_file", {}, {}, false, "Deutsch", "English", {}},
    {"no_language_folder", {}, {}, true, "Deutsch", "English", {}},
    {"english_file_changes_english", {English}, {}, false, "English", "English", {{0, "Start"}}},
    {"unreadable_file_keeps_the_defaults",
     {English},
     {"Deutsch.lng"},
     false,
     "Deutsch",
     "Deutsch",
     {}},
    {"non_ascii_language_name",
     {{"Français.lng", "STR0 = Début\r\n"}},
     {},
     false,
     "Français",
     "Français",
     {{0, "Début"}}},
};

class Load_Language_Case : public testing::TestWithParam<Language_Case> {};

TEST_P(Load_Language_Case, Rebuilds_The_Table_From_The_Defaults) {
    const Language_Case& c = GetParam();
    test::Temp_Folder workspace;
    const std::filesystem::path language_dir = workspace / "LANGUAGE";
    if (!c.no_language_folder)
        std::filesystem::create_directories(language_dir);
    for (const auto& [name, content] : c.files)
        workspace.Write("LANGUAGE/" + name, content);
    for (const std::string& name : c.folders)
        std::filesystem::create_directories(language_dir / name);

    Text_Table table;
    // No case expects this entry, so Load_Language must drop it even when no file is read.
    table.Set_Text(1, "left from an earlier language");
    std::string language = c.language;
    // The language is passed by reference and may come back as "English" when its own file is
    // missing.
    Load_Language(table, language_dir, language);

    EXPECT_EQ(language, c.language_after);
    EXPECT_EQ(test::Changed_Entries(table), c.changes);
}

INSTANTIATE_TEST_SUITE_P(Text_Table, Load_Language_Case, testing::ValuesIn(Language_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zr9
