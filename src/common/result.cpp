/*
 * Turns an Error into words for the user: the text comes from the table when one is given and the
 * error names an entry, else the English default stands, with its marks filled. Describe wraps the
 * words in a place pattern chosen by which of file, line and column are known.
 */
#include "common/result.h"

#include "common/core_texts.h"
#include "common/utf8_path.h"

namespace zr9 {

std::string Text_Of(const Table_Text& text, const Text_Source* texts) {
    // An index below 0 names no entry, so the English stands even when a table is given.
    if (texts != nullptr && text.index >= 0)
        return texts->Get_Text(text.index);
    return std::string(text.english);
}

std::string Shown_Name(const std::filesystem::path& file, const std::filesystem::path& workspace) {
    if (!workspace.empty()) {
        // Lexical only: the file system is not asked, so links are not followed.
        const std::filesystem::path inside =
            file.lexically_normal().lexically_relative(workspace.lexically_normal());
        // A relative path that starts with ".." lies outside the workspace; an empty one means
        // there is none, as across roots.
        if (!inside.empty() && *inside.begin() != "..")
            return Utf8_From_Path(inside);
    }
    return Utf8_From_Path(file);
}

std::string Fill_Text(std::string_view text, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "%1" to "%9" are marks: "%2 of %1" with {"a", "b"} gives "b of a", and "%3" with
        // two values stays "%3".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            static_cast<size_t>(text[i + 1] - '1') < values.size()) {
            out += values[static_cast<size_t>(text[i + 1] - '1')];
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string Error::Words(const Text_Source* texts) const {
    if (text.index < 0)
        return message;
    return Fill_Text(Text_Of(text, texts), values);
}

std::string Error::Describe(const Text_Source* texts,
                            const std::filesystem::path& workspace) const {
    const std::string words = Words(texts);
    if (file.empty())
        return words;
    const std::string name = Shown_Name(file, workspace);
    if (line > 0 && column > 0)
        return Fill_Text(Text_Of(core_text::Place_Line_Column, texts),
                         {name, std::to_string(line), std::to_string(column), words});
    if (line > 0)
        return Fill_Text(Text_Of(core_text::Place_Line, texts),
                         {name, std::to_string(line), words});
    return Fill_Text(Text_Of(core_text::Place_File, texts), {name, words});
}

} // namespace zr9
