// The texts of the update history's own messages, by their index in the text table, with their
// English defaults beside them; text/default_texts.cpp holds the same defaults (the text area
// sits below this one), and a test keeps the two alike. "%1", "%2" take the values named beside
// each.
#pragma once

#include "common/result.h"

namespace zr9::history_text {

// The entry's name.
inline constexpr Table_Text No_Entry{4040, "there is no history entry %1"};
// The time the entry's name is made from.
inline constexpr Table_Text No_Free_Name{
    4041, "no free name for another history entry of %1: too many were kept in that second"};

} // namespace zr9::history_text
