/*
 * Lists the language files of a folder, splits them into pages of six, and builds what one page of
 * the options dialog's language tab shows: each language name with its flag picture, and the
 * labels around them. Create_Lang_List yields the sorted file names. Build_Language_Page turns
 * that list and a page number into a Language_Page. Page_After_Click moves between pages. The
 * three label functions join table texts with the values they name.
 */
#include "app/language_pages.h"

#include "app/app_texts.h"
#include "app/folder_entries.h"

#include <algorithm>
#include <system_error>

namespace zr9 {

namespace fs = std::filesystem;

namespace {

// Subtracted from the entry's length to drop the extension; a name shorter than this gives an
// empty language.
constexpr size_t Extension_Length = 4; // ".lng"

// The error_code overload reports a path that is missing or unreadable as not a file instead of
// throwing.
bool Is_File(const fs::path& path) {
    std::error_code failed;
    return fs::is_regular_file(path, failed);
}

} // namespace

// Uses the error_code forms of the iterator so that a folder that cannot be opened, or an entry
// that fails part way, ends the loop without throwing; the names gathered so far are still sorted
// and returned.
std::vector<std::string> Create_Lang_List(const fs::path& language_dir) {
    std::vector<std::string> entries;
    std::error_code failed;
    fs::directory_iterator listing(language_dir, failed);
    for (; !failed && listing != fs::directory_iterator(); listing.increment(failed)) {
        if (Is_Offered_Language_File(*listing))
            entries.push_back(Utf8_From_Path(listing->path().filename()));
    }
    // Sorting after filtering gives the same order whatever order the file system lists the folder
    // in.
    std::sort(entries.begin(), entries.end(),
              [](const std::string& left, const std::string& right) {
                  return Less_Ignoring_Case(left, right);
              });
    return entries;
}

// "Deutsch.lng" has size 11, so 11 - 4 = 7 bytes give "Deutsch"; std::min keeps the subtraction
// from wrapping, so "ab" gives "".
std::string Language_Of_Entry(std::string_view entry) {
    return std::string(entry.substr(0, entry.size() - std::min(entry.size(), Extension_Length)));
}

// Rounds up: 0 files give 0 pages, 6 give 1, 7 give (7 + 5) / 6 = 2.
int Language_Page_Count(int count) {
    return (count + Languages_Per_Page - 1) / Languages_Per_Page;
}

// Page 2, slot 1 gives 6 * 1 + 1 - 1 = 6, the seventh entry; page 1, slot 6 gives 5.
int Language_Entry_Index(int page, int slot) {
    return Languages_Per_Page * (page - 1) + slot - 1;
}

// A language's own picture wins over the shared one; an empty path tells the caller to show no
// picture.
fs::path Flag_Picture(const fs::path& language_dir, std::string_view language) {
    fs::path own = language_dir / Path_From_Utf8(std::string(language) + ".bmp");
    if (Is_File(own))
        return own;
    fs::path fallback = language_dir / Default_Flag_File_Name;
    if (Is_File(fallback))
        return fallback;
    return {};
}

Language_Page Build_Language_Page(const std::vector<std::string>& languages, int page,
                                  const fs::path& language_dir) {
    const int count = static_cast<int>(languages.size());
    Language_Page shown;
    shown.page = page;
    shown.pages = Language_Page_Count(count);
    // With 0 pages, page 1 differs from pages, so Next stays visible and Page_After_Click keeps it
    // on page 1.
    shown.prev_visible = page != 1;
    shown.next_visible = page != shown.pages;
    const int first = Language_Entry_Index(page, 1);
    // With 7 entries on page 2, first is 6 and 7 - 6 = 1 slot shows; a page below 1 makes first
    // negative and shows nothing, and a page past the end clamps to 0.
    const int visible = first < 0 ? 0 : std::clamp(count - first, 0, Languages_Per_Page);
    for (int slot = 1; slot <= visible; ++slot) {
        std::string language =
            Language_Of_Entry(languages[static_cast<size_t>(Language_Entry_Index(page, slot))]);
        fs::path flag = Flag_Picture(language_dir, language);
        shown.shown_slots.push_back({std::move(language), std::move(flag)});
    }
    return shown;
}

// Forward from page 2 of 2 stays on 2; back from page 1 stays on 1; with 0 pages both directions
// return the page given.
int Page_After_Click(int show_page, int pages, bool forward) {
    if (forward)
        return pages >= show_page + 1 ? show_page + 1 : show_page;
    return show_page - 1 > 0 ? show_page - 1 : show_page;
}

std::string Selected_Language_Label(const Text_Table& texts, std::string_view language_in_use) {
    return texts.Get_Text(soft_options_text::Selected_Language) + std::string(language_in_use);
}

std::string Page_Label(const Text_Table& texts, int page, int pages) {
    return texts.Get_Text(soft_options_text::Page) + std::to_string(page) +
           texts.Get_Text(soft_options_text::Page_Of) + std::to_string(pages);
}

std::string Language_Question(const Text_Table& texts, std::string_view language_in_use,
                              std::string_view language) {
    return texts.Get_Text(soft_options_text::Change_Language) + std::string(language_in_use) +
           texts.Get_Text(soft_options_text::Change_Language_To) + std::string(language) +
           texts.Get_Text(soft_options_text::Change_Language_End);
}

} // namespace zr9
