// The language tab of the options dialog: the language files found in LANGUAGE, shown six to
// a page with a flag picture each, and the texts around them.
#pragma once

#include "text/text_table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

inline constexpr int Languages_Per_Page = 6;

inline constexpr const char* Default_Flag_File_Name = "DefaultFlag.bmp";

// The offered language files of `language_dir` (see Is_Offered_Language_File), names with their
// extension, sorted by Less_Ignoring_Case. A folder that cannot be listed gives what could be
// read, maybe nothing.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_dir);

// A list entry's language: the entry without its ".lng".
std::string Language_Of_Entry(std::string_view entry);

// (count + 5) / 6: no file gives no page at all.
int Language_Page_Count(int count);

// The list index of slot 1..6 on a 1-based page.
int Language_Entry_Index(int page, int slot);

// The picture of a language: <name>.bmp, else DefaultFlag.bmp, else none (an empty path; the
// picture is hidden and the name stays).
std::filesystem::path Flag_Picture(const std::filesystem::path& language_dir,
                                   std::string_view language);

struct Language_Slot {
    std::string language;
    std::filesystem::path flag; // empty: no picture

    bool operator==(const Language_Slot&) const = default;
};

// What one page of the tab shows.
struct Language_Page {
    int page = 1;
    int pages = 0;
    bool prev_visible = false;
    bool next_visible = true;
    // The visible slots 1..n, at most six. Not named "slots", which Qt reserves as a keyword.
    std::vector<Language_Slot> shown_slots;

    bool operator==(const Language_Page&) const = default;
};

// Update_Lang_Page: Prev shows unless this is page 1, Next unless it is the last page, so with
// no language file (page 1 of 0) Next shows and does nothing.
Language_Page Build_Language_Page(const std::vector<std::string>& languages, int page,
                                  const std::filesystem::path& language_dir);

// Btn_NextClick: the page shown after a click on Next (`forward`) or Prev; it never leaves
// 1..pages.
int Page_After_Click(int show_page, int pages, bool forward);

// "Selected Language : English"
std::string Selected_Language_Label(const Text_Table& texts, std::string_view language_in_use);
// "Page 1 / 2"
std::string Page_Label(const Text_Table& texts, int page, int pages);
// "Do you want to change the Language from English to Deutsch?"
std::string Language_Question(const Text_Table& texts, std::string_view language_in_use,
                              std::string_view language);

} // namespace zr9
