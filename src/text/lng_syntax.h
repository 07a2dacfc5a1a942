// The marks of the language-file line "STR<n> = <text>", shared by the reader and the writer so
// that what one writes the other reads back unchanged.
#pragma once

#include <string_view>

namespace zr9::lng {

inline constexpr std::u16string_view Line_Prefix = u"STR";
inline constexpr std::u16string_view Comment_Mark = u"/#/";
// Frames a text whose blanks at either end would be trimmed away: "¶Page ¶".
inline constexpr char16_t Pilcrow = u'\u00B6';

// Blanks and control characters (C0, DEL and C1) are what a line and its parts are trimmed of;
// tabs and stray control codes left by editors must not end up inside a text.
constexpr bool Is_Trimmed(char16_t c) {
    return c <= u' ' || (c >= 0x7F && c <= 0x9F);
}

constexpr std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && Is_Trimmed(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Is_Trimmed(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace zr9::lng
