// A fast first look at an XML document: one pass that accepts the plain documents the program
// writes itself (ASCII names, the five named entities, comments, UTF-8 text) and says "not
// sure" about anything else. A document it accepts is well-formed XML 1.0 and is taken as
// such; every other document, malformed or merely unusual, goes to expat's full check, which
// also finds the words for what is wrong. It never refuses a document on its own.
#pragma once

#include <string_view>

namespace zr9 {

// True only when `bytes` (UTF-8, without a byte-order mark) is certainly well-formed: one root
// element, matching tags, no duplicate attribute, every character allowed, no document type,
// declaration, processing instruction, CDATA section or character reference.
bool Is_Plainly_Well_Formed(std::string_view bytes);

} // namespace zr9
