/*
 * Converts texts between UTF-8, UTF-16 code units, raw UTF-16 bytes and the device's
 * one-byte-per-unit form. Decode_Utf8_Strict is the only decoder: Is_Valid_Utf8 stops at its first
 * rejection, while Utf8_To_Utf16 goes through Decode_Utf8, which puts U+FFFD for each rejected
 * byte and goes on. Utf16_To_Utf8 joins surrogate pairs and then encodes them with Append_Utf8.
 */
#include "common/text_encoding.h"

#include <cstdint>
#include <optional>

namespace zr9 {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one code point at `pos` and advances past it; an invalid sequence (overlong,
// truncated, a surrogate, beyond U+10FFFF) gives none and advances by one byte.
std::optional<char32_t> Decode_Utf8_Strict(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte fixes the count of continuation bytes, its payload bits and the least code
    // that length may carry; C3 A9 gives 3, then (3 << 6) | 29 hex = E9, at least 80 hex, so
    // U+00E9 and pos moves on by 2.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte (80..BF) or F8..FF cannot lead a sequence.
        ++pos;
        return std::nullopt;
    }
    // The last continuation byte sits at pos + extra, so that index must lie inside the text.
    if (pos + extra >= s.size()) {
        ++pos;
        return std::nullopt;
    }
    for (int i = 1; i <= extra; ++i) {
        uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms fail the minimum: C0 AF builds 2F, below 80 hex; leads F5..F7 build codes
    // above 10FFFF.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += extra + 1;
    return code;
}

// Each rejected byte becomes one U+FFFD, so C0 AF gives two of them.
char32_t Decode_Utf8(std::string_view s, size_t& pos) {
    return Decode_Utf8_Strict(s, pos).value_or(Replacement);
}

void Append_Utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::u16string Utf8_To_Utf16(std::string_view utf8) {
    // Nearly every text is ASCII: one unit per byte, in loops the compiler can widen.
    unsigned char high_bits = 0;
    for (const char c : utf8)
        high_bits |= static_cast<unsigned char>(c);
    // The OR of all bytes stays below 80 hex only when every byte is ASCII; "ab" gives 61 | 62 =
    // 63 hex.
    if (high_bits < 0x80) {
        std::u16string out(utf8.size(), u'\0');
        for (size_t i = 0; i < utf8.size(); ++i)
            out[i] = static_cast<char16_t>(utf8[i]);
        return out;
    }
    // Never more units than bytes: every sequence of n bytes gives at most n units.
    std::u16string out(utf8.size(), u'\0');
    size_t units = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<uint8_t>(utf8[pos]) < 0x80) {
            out[units++] = static_cast<char16_t>(utf8[pos++]);
            continue;
        }
        char32_t code = Decode_Utf8(utf8, pos);
        // Above U+FFFF a code becomes a surrogate pair: U+1F600 less 10000 is F600, giving D800 +
        // 3D = D83D and DC00 + 200 = DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[units++] = static_cast<char16_t>(code);
        }
    }
    out.resize(units);
    return out;
}

std::string Utf16_To_Utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        // Only a high surrogate directly followed by a low one is joined; D83D DE00 gives 10000 +
        // (3D << 10) + 200 = U+1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            Append_Utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            Append_Utf8(out, Replacement);
        } else {
            Append_Utf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf16_Bytes_To_Units(std::string_view bytes, bool big_endian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    // Each pair of bytes is one unit: 41 00 reads as 0041 little-endian, and 00 41 as 0041
    // big-endian.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        out += static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    }
    // A lone last byte cannot be a character; it is kept visible rather than dropped.
    if (i < bytes.size())
        out += u'\uFFFD';
    return out;
}

bool Is_Valid_Utf8(std::string_view utf8) {
    size_t pos = 0;
    // Stops at the first byte that fails; an empty text is valid.
    while (pos < utf8.size())
        if (!Decode_Utf8_Strict(utf8, pos))
            return false;
    return true;
}

std::string Device_Bytes(std::u16string_view utf16) {
    std::string out(utf16.size(), '\0');
    Put_Device_Bytes(utf16, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Writes one byte per unit, so `at` must have room for utf16.size() bytes; U+00E9 gives E9, and
// U+20AC gives AC.
uint8_t* Put_Device_Bytes(std::u16string_view utf16, uint8_t* at) {
    for (const char16_t unit : utf16)
        *at++ = static_cast<uint8_t>(unit & 0xFF);
    return at;
}

} // namespace zr9
