#include "cli/json_text.h"

#include "common/text_encoding.h"

namespace zr9::cli {

std::string Json_String(std::string_view text) {
    std::string valid;
    if (!Is_Valid_Utf8(text)) {
        valid = Utf16_To_Utf8(Utf8_To_Utf16(text));
        // `valid` holds the repaired bytes for as long as `text` views them.
        text = valid;
    }
    static constexpr char Hex_Digits[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (byte < 0x20) {
                json += "\\u00";
                json += Hex_Digits[byte >> 4];
                json += Hex_Digits[byte & 0xF];
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

} // namespace zr9::cli
