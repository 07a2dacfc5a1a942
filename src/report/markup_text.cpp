/*
 * Escapes text for HTML or SVG in one pass, appending an entity for each of the five markup
 * characters and a fixed replacement sequence for disallowed control bytes.
 */
#include "report/markup_text.h"

namespace zr9 {

std::string Escape_Markup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            // The unsigned cast keeps the bytes of UTF-8 sequences, which are negative as plain
            // char, out of this test, so they are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
                escaped += "\xEF\xBF\xBD";
            else if (c == '\x7F')
                escaped += "\xEF\xBF\xBD";
            else
                escaped += c;
        }
    }
    return escaped;
}

} // namespace zr9
