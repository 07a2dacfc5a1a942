// Writes a text table as a language file, the starting point of a translation.
#pragma once

#include "text/text_table.h"

#include <string>
#include <string_view>

namespace zr9 {

// One line "STR<n> = <text>" for every entry 0..4199, each ended by CR LF, in UTF-8 behind a
// byte-order mark so that no reader mistakes it for an 8-bit code page. A text that is empty
// or has blanks or control characters at either end is framed with pilcrows, " " as "¶ ¶".
// The format has no escape for a line break, "/#/" or "¶" inside a text: such a text is written
// up to the first of them, which is all that reading it back could give. No English default
// holds one.
std::string Format_Lng_File(const Text_Table& table);

// One line "STR<n> = <text>" without its line end, the text framed as above where needed.
std::string Format_Lng_Line(int n, std::string_view text);

// The translator's template: a language file that sets every entry with a text of its own to
// its English default, one block of lines per hundred, in UTF-8 behind a byte-order mark with
// CR LF line ends. Reserved slots are left out: the program never shows them.
std::string Format_Translation_Template();

} // namespace zr9
