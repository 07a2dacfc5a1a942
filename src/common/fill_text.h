// Fills the placeholders of a text from the text table: each "%d" and "%s" in turn takes the
// next value, as the translations keep them in the order of the English default.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

std::string Fill_Placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> values);

// A message with details: its lead ("The list was not saved:"), the details (where and why)
// and the advice, the details on a line of their own and the advice after a blank line. The
// parts are separate texts of the table, as a language file holds no line breaks.
std::string Message_With_Details(std::string_view lead, std::string_view details,
                                 std::string_view advice);

// Row numbers for a message, runs shortened: "3, 5, 7-12".
std::string Row_Ranges_Text(const std::vector<int>& rows);

} // namespace zr9
