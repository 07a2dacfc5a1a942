// The text table: every text the program shows, 4200 entries addressed by index, English by
// default and replaceable entry by entry from a language file.
#pragma once

#include "common/result.h"
#include "common/text_lookup.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

inline constexpr int Text_Count = 4200;

// What applying a language file did: the entries its lines set, and the lines that begin with
// "STR" but were skipped (malformed, out of range or empty), by their 1-based line number.
struct Lng_Report {
    struct Rejected_Line {
        int line = 0;
        std::string text; // the line, trimmed, in UTF-8
    };
    std::vector<int> set_entries; // in file order; an entry set twice appears twice
    std::vector<Rejected_Line> rejected;
};

class Text_Table final : public Text_Lookup {
public:
    // A new table holds the English defaults.
    Text_Table() { Fill_Default_Texts(); }

    // The text of entry n (0 <= n < 4200); the empty text for any other n.
    const std::string& Get_Text(int n) const override;
    // Default_Text(n), whatever language the table holds.
    std::string_view English_Text(int n) const override;

    // Empties the table and refills it with the 4200 English defaults.
    void Fill_Default_Texts();

    // Applies a language file to the table. A file that cannot be read leaves the table as it
    // was and is returned as an error naming it.
    Status Load_Lng_File(const std::filesystem::path& file);

    // Applies the language file's text (already read) to the table. A byte-order mark selects
    // UTF-8 or UTF-16 (LE or BE); without one the bytes are UTF-8 when they are valid UTF-8,
    // else Windows-1252.
    Lng_Report Apply_Lng_Text(std::string_view bytes);

    // Replaces one entry; n outside the table is ignored.
    void Set_Text(int n, std::string text);

private:
    std::array<std::string, Text_Count> texts_;
};

// The English default of entry n; " " for a reserved slot.
std::string_view Default_Text(int n);

// Whether entry n carries a text of its own rather than a reserved slot's blank.
bool Has_Default_Text(int n);

// The entries with a text of their own that `report`'s file sets no line for: what a translator
// has still to translate.
std::vector<int> Untranslated_Entries(const Lng_Report& report);

// Rebuilds the table for `current_language`: the defaults, then LANGUAGE/<language>.lng when
// it exists; else the language becomes "English" and LANGUAGE/English.lng applies when it
// exists. A file that exists but cannot be read keeps the defaults.
void Load_Language(Text_Table& table, const std::filesystem::path& language_dir,
                   std::string& current_language);

} // namespace zr9
