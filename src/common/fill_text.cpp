/*
 * Builds message texts: placeholders filled in turn, row numbers shortened to runs, and a lead,
 * details and advice joined by line breaks.
 */
#include "common/fill_text.h"

namespace zr9 {

std::string Fill_Placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> values) {
    std::string filled;
    filled.reserve(pattern.size());
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is "%" followed by 'd' or 's'; the next value goes in whatever its letter.
        const bool placeholder = i + 1 < pattern.size() && pattern[i] == '%' &&
                                 (pattern[i + 1] == 'd' || pattern[i + 1] == 's');
        // Once the values run out, further placeholders stay as written; values beyond the
        // placeholders are left unused.
        if (placeholder && next != values.end()) {
            filled += *next++;
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}

std::string Row_Ranges_Text(const std::vector<int>& rows) {
    std::string text;
    // Consecutive rows form a run: {3, 5, 7, 8, 9, 10, 11, 12} gives "3, 5, 7-12", and a run of
    // two, {4, 5}, gives "4, 5".
    for (size_t i = 0; i < rows.size();) {
        size_t last = i;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(rows[i]);
        if (last > i)
            text += (last == i + 1 ? ", " : "-") + std::to_string(rows[last]);
        i = last + 1;
    }
    return text;
}

std::string Message_With_Details(std::string_view lead, std::string_view details,
                                 std::string_view advice) {
    std::string out(lead);
    out += '\n';
    out += details;
    out += "\n\n";
    out += advice;
    return out;
}

} // namespace zr9
