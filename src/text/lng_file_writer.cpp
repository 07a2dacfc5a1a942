#include "text/lng_file_writer.h"

#include "common/text_encoding.h"
#include "text/lng_syntax.h"

#include <algorithm>
#include <string_view>

namespace zr9 {

namespace {

// The longest start of the text that one line can carry and the reader give back whole.
std::u16string_view Writable_Part(std::u16string_view text) {
    size_t end = std::min(text.find_first_of(u"\r\n\u00B6"), text.find(lng::Comment_Mark));
    return text.substr(0, std::min(end, text.size()));
}

std::string Lng_Text(std::string_view text) {
    const std::u16string units = Utf8_To_Utf16(text);
    const std::u16string_view part = Writable_Part(units);
    if (!part.empty() && lng::Trim(part).size() == part.size())
        return Utf16_To_Utf8(part);
    std::u16string framed;
    framed += lng::Pilcrow;
    framed += part;
    framed += lng::Pilcrow;
    return Utf16_To_Utf8(framed);
}

} // namespace

std::string Format_Lng_Line(int n, std::string_view text) {
    return "STR" + std::to_string(n) + " = " + Lng_Text(text);
}

std::string Format_Lng_File(const Text_Table& table) {
    std::string out = "\xEF\xBB\xBF";
    for (int n = 0; n < Text_Count; ++n) {
        out += Format_Lng_Line(n, table.Get_Text(n));
        out += "\r\n";
    }
    return out;
}

std::string Format_Translation_Template() {
    // Lines that do not begin with "STR" are read as comments, so the heading stays in a copy.
    std::string out = "\xEF\xBB\xBF"
                      "Translator's template: every text the program shows, by its index, in "
                      "English.\r\n"
                      "Save a copy as LANGUAGE/<language>.lng (UTF-8) and translate the text after "
                      "each \"=\". Keep %d, %s and %1, %2, ... as they are; a text framed by "
                      "\u00B6 keeps its blanks at the ends.\r\n";
    int block = -1;
    for (int n = 0; n < Text_Count; ++n) {
        if (!Has_Default_Text(n))
            continue;
        if (n / 100 != block) {
            block = n / 100;
            out += "\r\n";
        }
        out += Format_Lng_Line(n, Default_Text(n));
        out += "\r\n";
    }
    return out;
}

} // namespace zr9
