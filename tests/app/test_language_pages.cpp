/*
 * Tests the language chooser's helpers: which .lng files are offered, how they fill pages of six
 * slots, how Next and Previous move between pages, which picture each language shows as its flag,
 * and how labels and the change question are assembled from the text table. Files are written into
 * a temporary folder, so the checks run against a real directory.
 */
#include "app/language_pages.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zr9 {

// Lets GoogleTest print a slot as {"language", flag} when a comparison fails; it sits in zr9 so
// that lookup finds it.
void PrintTo(const Language_Slot& slot, std::ostream* out) {
    *out << "{\"" << slot.language << "\", " << slot.flag << "}";
}

namespace {

namespace fs = std::filesystem;
using test::Temp_Folder;

TEST(LanguageList, OffersWritableLngFilesSortedWithoutRegardToCase) {
    Temp_Folder folder;
    // Only the plain .lng files are offered: "lng" has no extension, "Deutsch.lng.bak" ends in
    // .bak, and Folder.lng is a folder.
    for (const char* name : {"Italiano.lng", "english.lng", "Deutsch.lng", "Deutsch.bmp",
                             "notes.txt", "lng", "Deutsch.lng.bak"})
        folder.Write(name, "");
    fs::create_directories(folder / "Folder.lng");
    // The rule reads the permission bits, so it holds even for a user who may write anyway.
    const fs::path locked = folder.Write("Locked.lng", "");
    // Every write bit is removed from Locked.lng, so it must not be offered.
    fs::permissions(locked,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    EXPECT_EQ(Create_Lang_List(folder.path()),
              (std::vector<std::string>{"Deutsch.lng", "english.lng", "Italiano.lng"}));
    EXPECT_TRUE(Create_Lang_List(folder / "Missing").empty());
}

TEST(LanguagePages, SevenLanguagesMakeTwoPages) {
    Temp_Folder folder;
    const std::vector<std::string> languages = {"A.lng", "B.lng", "C.lng", "D.lng",
                                                "E.lng", "F.lng", "G.lng"};

    const Language_Page first = Build_Language_Page(languages, 1, folder.path());
    // Six slots per page: seven languages give A to F and then G alone, whose flag is empty
    // because the folder holds no picture.
    EXPECT_EQ(first.pages, 2);
    EXPECT_FALSE(first.prev_visible);
    EXPECT_TRUE(first.next_visible);
    ASSERT_EQ(first.shown_slots.size(), 6u);
    EXPECT_EQ(first.shown_slots.front().language, "A");
    EXPECT_EQ(first.shown_slots.back().language, "F");

    const Language_Page second = Build_Language_Page(languages, 2, folder.path());
    EXPECT_TRUE(second.prev_visible);
    EXPECT_FALSE(second.next_visible);
    EXPECT_EQ(second.shown_slots, (std::vector<Language_Slot>{{"G", {}}}));
    // Page 2, slot 1 maps to index 6, the seventh language, G.
    EXPECT_EQ(Language_Entry_Index(2, 1), 6);

    // Next stops at the last page and Previous at page 1.
    EXPECT_EQ(Page_After_Click(1, 2, true), 2);
    EXPECT_EQ(Page_After_Click(2, 2, true), 2);
    EXPECT_EQ(Page_After_Click(2, 2, false), 1);
    EXPECT_EQ(Page_After_Click(1, 2, false), 1);
}

TEST(LanguagePages, NoLanguageFileShowsPageOneOfNone) {
    Temp_Folder folder;
    const Text_Table texts;

    const Language_Page page = Build_Language_Page({}, 1, folder.path());

    // No files give zero pages while the page stays 1, hence the label "Page 1 / 0"; Next cannot
    // move past it.
    EXPECT_EQ(page.pages, 0);
    EXPECT_TRUE(page.shown_slots.empty());
    EXPECT_FALSE(page.prev_visible);
    EXPECT_EQ(Page_After_Click(1, page.pages, true), 1);
    EXPECT_EQ(Page_Label(texts, page.page, page.pages), "Page 1 / 0");
}

TEST(LanguagePages, PageCountRoundsUpToWholePages) {
    const int pages[][2] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}};
    // Six per page, rounded up: 7 gives 2 and 13 gives 3.
    for (const auto& [count, expected] : pages)
        EXPECT_EQ(Language_Page_Count(count), expected) << count;
}

TEST(LanguagePages, FlagIsTheLanguagesPictureElseTheDefaultElseNone) {
    Temp_Folder folder;
    // With no picture the flag is an empty path. DefaultFlag.bmp is used once it exists, and the
    // language's own picture takes precedence over it.
    EXPECT_EQ(Flag_Picture(folder.path(), "Deutsch"), fs::path());
    const fs::path fallback = folder.Write("DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.path(), "Deutsch"), fallback);
    const fs::path own = folder.Write("Deutsch.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.path(), "Deutsch"), own);

    const Language_Page page =
        Build_Language_Page({"Deutsch.lng", "English.lng"}, 1, folder.path());
    EXPECT_EQ(page.shown_slots,
              (std::vector<Language_Slot>{{"Deutsch", own}, {"English", fallback}}));
}

TEST(LanguagePages, LabelsAndQuestionAreBuiltFromTheTextTable) {
    Text_Table texts;
    // The default table holds the English texts.
    EXPECT_EQ(Selected_Language_Label(texts, "English"), "Selected Language : English");
    EXPECT_EQ(Page_Label(texts, 2, 3), "Page 2 / 3");
    EXPECT_EQ(Language_Question(texts, "English", "Deutsch"),
              "Do you want to change the Language from English to Deutsch?");

    // Texts 316, 317 and 318 are the pieces placed before, between and after the two language
    // names.
    texts.Set_Text(316, "Sprache von ");
    texts.Set_Text(317, " auf ");
    texts.Set_Text(318, " wechseln?");
    EXPECT_EQ(Language_Question(texts, "English", "Deutsch"),
              "Sprache von English auf Deutsch wechseln?");
}

} // namespace
} // namespace zr9
