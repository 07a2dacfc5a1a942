#include "text/text_table.h"

#include "common/atomic_file.h"
#include "common/text_encoding.h"
#include "text/lng_syntax.h"

#include <array>
#include <cstdint>
#include <system_error>
#include <utility>

namespace zr9 {

namespace {

using lng::Trim;

// Windows-1252 for the bytes 0x80..0x9F; the five bytes that code page leaves undefined keep
// their own value as control codes, so that no byte is lost. 0xA0..0xFF equal Latin-1.
constexpr std::array<char16_t, 32> Cp1252_High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

std::u16string Cp1252_To_Utf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<uint8_t>(b);
        out +=
            (byte >= 0x80 && byte <= 0x9F) ? Cp1252_High[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return out;
}

std::u16string Decode_Lng_Bytes(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8_To_Utf16(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16_Bytes_To_Units(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16_Bytes_To_Units(bytes.substr(2), true);
    if (Is_Valid_Utf8(bytes))
        return Utf8_To_Utf16(bytes);
    return Cp1252_To_Utf16(bytes);
}

// The index between "STR" and the first "=". The line is read with its full index, also when
// nothing stands between the index and "=": "STR12=Hello" sets entry 12, not entry 1. Only
// decimal digits are an index, so a sign makes the line malformed.
int Read_Index(std::u16string_view digits) {
    digits = Trim(digits);
    if (digits.empty())
        return -1;
    int n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
        if (n >= Text_Count)
            return -1;
    }
    return n;
}

// Language names are UTF-8 like every text; the path must not read them in a local code page.
std::filesystem::path Lng_File(const std::filesystem::path& language_dir,
                               std::string_view language) {
    const std::string name = std::string(language) + ".lng";
    return language_dir / std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

} // namespace

const std::string& Text_Table::Get_Text(int n) const {
    static const std::string none;
    if (n < 0 || n >= Text_Count)
        return none;
    return texts_[n];
}

std::string_view Text_Table::English_Text(int n) const {
    return Default_Text(n);
}

void Text_Table::Fill_Default_Texts() {
    for (int n = 0; n < Text_Count; ++n)
        texts_[n] = Default_Text(n);
}

void Text_Table::Set_Text(int n, std::string text) {
    if (n < 0 || n >= Text_Count)
        return;
    texts_[n] = std::move(text);
}

Status Text_Table::Load_Lng_File(const std::filesystem::path& file) {
    Result<std::string> bytes = Read_Whole_File(file);
    if (!bytes)
        return bytes.error();
    Apply_Lng_Text(*bytes);
    return {};
}

Lng_Report Text_Table::Apply_Lng_Text(std::string_view bytes) {
    const std::u16string text = Decode_Lng_Bytes(bytes);
    const std::u16string_view all = text;

    Lng_Report report;
    int line_number = 0;
    std::u16string_view line;
    auto reject = [&] { report.rejected.push_back({line_number, Utf16_To_Utf8(line)}); };
    size_t start = 0;
    while (start < all.size()) {
        ++line_number;
        size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = all.size();
        line = Trim(all.substr(start, end - start));
        start = end + (all.substr(end).starts_with(u"\r\n") ? 2 : 1);

        if (!line.starts_with(lng::Line_Prefix))
            continue;
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) {
            reject();
            continue;
        }
        const int n =
            Read_Index(line.substr(lng::Line_Prefix.size(), equals - lng::Line_Prefix.size()));
        if (n < 0) {
            reject();
            continue;
        }

        std::u16string_view value = Trim(line.substr(equals + 1));
        if (value.empty()) {
            reject();
            continue;
        }
        if (const size_t comment = value.find(lng::Comment_Mark);
            comment != std::u16string_view::npos) {
            value = Trim(value.substr(0, comment));
            if (value.empty()) {
                reject();
                continue;
            }
        }
        // The pilcrows keep blanks at the ends that trimming would remove: "¶Page ¶".
        if (value.front() == lng::Pilcrow)
            value.remove_prefix(1);
        if (const size_t stop = value.find(lng::Pilcrow); stop != std::u16string_view::npos)
            value = value.substr(0, stop);

        // A NUL would end the text early in every window and file that shows it: such a line
        // is malformed, and the entry keeps its text.
        if (value.find(u'\0') != std::u16string_view::npos) {
            reject();
            continue;
        }
        texts_[n] = Utf16_To_Utf8(value);
        report.set_entries.push_back(n);
    }
    return report;
}

std::vector<int> Untranslated_Entries(const Lng_Report& report) {
    std::vector<bool> set(Text_Count, false);
    for (int n : report.set_entries)
        set[static_cast<size_t>(n)] = true;
    std::vector<int> missing;
    for (int n = 0; n < Text_Count; ++n)
        if (Has_Default_Text(n) && !set[static_cast<size_t>(n)])
            missing.push_back(n);
    return missing;
}

void Load_Language(Text_Table& table, const std::filesystem::path& language_dir,
                   std::string& current_language) {
    table.Fill_Default_Texts();
    std::error_code ignored;
    const std::filesystem::path chosen = Lng_File(language_dir, current_language);
    if (std::filesystem::exists(chosen, ignored)) {
        // A file that cannot be read leaves the defaults; the language stays as chosen.
        (void)table.Load_Lng_File(chosen);
        return;
    }
    current_language = "English";
    const std::filesystem::path english = Lng_File(language_dir, "English");
    if (std::filesystem::exists(english, ignored))
        (void)table.Load_Lng_File(english);
}

} // namespace zr9
