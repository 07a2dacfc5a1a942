/*
 * Converts between spreadsheet clipboard text and a block of rows of string fields.
 * Read_Tab_Separated walks the text once, splitting on tabs and line ends and undoing quotes;
 * Write_Tab_Separated quotes only the fields that need it, in the form the reader undoes.
 */
#include "common/tab_separated.h"

namespace zr9 {

Cell_Block Read_Tab_Separated(std::string_view text) {
    Cell_Block block;
    if (text.empty())
        return block;
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    auto end_field = [&] { row.push_back(std::move(field)), field.clear(); };
    auto end_row = [&] { end_field(), block.push_back(std::move(row)), row.clear(); };
    while (i < text.size()) {
        // Only a quote that opens a field starts quoting: in a"b the quote stays plain text.
        // "x""y" followed by a tab and z gives the fields x"y and z.
        if (field.empty() && text[i] == '"') {
            // A quoted field runs to the quote that is not doubled.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    field += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"', ++i;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        const char c = text[i++];
        // A tab ends a field, and \n or \r\n ends the row; a lone \r not followed by \n stays in
        // the field as text.
        if (c == '\t') {
            end_field();
        } else if (c == '\n' || (c == '\r' && i < text.size() && text[i] == '\n')) {
            if (c == '\r')
                ++i;
            end_row();
        } else {
            field += c;
        }
    }
    // Text without a final \n still has an open row, so "a\n" and "a" both give one row holding a.
    const bool ends_with_line_end = text.back() == '\n';
    if (!ends_with_line_end)
        end_row();
    return block;
}

std::string Write_Tab_Separated(const Cell_Block& block) {
    std::string text;
    for (const std::vector<std::string>& row : block) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += '\t';
            const std::string& field = row[i];
            if (field.find_first_of("\t\r\n\"") == std::string::npos) {
                text += field;
                continue;
            }
            text += '"';
            for (char c : field)
                text += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += '"';
        }
        text += '\n';
    }
    return text;
}

} // namespace zr9
