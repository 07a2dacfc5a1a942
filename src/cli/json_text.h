// The little JSON that zr9cfg writes for tools: strings and whole numbers in arrays and objects.
#pragma once

#include <string>
#include <string_view>

namespace zr9::cli {

// A UTF-8 text as a JSON string, quotes included. Quotes, backslashes and control characters
// are escaped; bytes that are not UTF-8 (a hand-edited file in another encoding) become
// U+FFFD, so that the output is always valid JSON for a strict reader.
std::string Json_String(std::string_view text);

} // namespace zr9::cli
