// The texts the three list windows share, by their index in the text table. The English
// default of each is in text/default_texts.cpp.
#pragma once

namespace zr9::rule_table_text {

// The answers of a paste into a row (see Paste_Check).
inline constexpr int Paste_Overwrite = 1300;      // "Row Already used. Do you want to ..."
inline constexpr int Paste_Bad_Copy = 1301;       // "Error in the Copy values!!! Copy a ..."
inline constexpr int Paste_Nothing_Copied = 1302; // "Error!!! Copy a valid row before Paste it"

} // namespace zr9::rule_table_text
