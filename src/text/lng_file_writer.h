// Writes a text table as a language file, the starting point of a translation.
#pragma once

#include "text/text_table.h"

#include <string>

namespace zr9 {

// One line "STR<n> = <text>" for every entry 0..4199, each ended by CR LF, in UTF-8 behind a
// byte-order mark so that no reader mistakes it for an 8-bit code page. A text that is empty
// or has blanks or control characters at either end is framed with pilcrows, " " as "¶ ¶".
// The format has no escape for a line break, "/#/" or "¶" inside a text: such a text is written
// up to the first of them, which is all that reading it back could give. No English default
// holds one.
std::string Format_Lng_File(const Text_Table& table);

} // namespace zr9
