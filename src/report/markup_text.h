// Text put into HTML or SVG. Names come from files anyone may have edited, so every text is
// escaped: the five characters markup gives a meaning, and the control characters XML has no
// place for (they become U+FFFD).
#pragma once

#include <string>
#include <string_view>

namespace zr9 {

std::string Escape_Markup(std::string_view text);

} // namespace zr9
