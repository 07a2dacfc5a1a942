#include "common/text_encoding.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zr9 {
namespace {

using namespace std::string_view_literals;

constexpr char16_t R = 0xFFFD;

struct Decode_Case {
    std::string_view utf8;
    std::u16string utf16;
};

// Well-formed texts; each one also converts back to the same bytes.
const Decode_Case Valid_Cases[] = {
    {""sv, u""},
    {"Hello, 42!"sv, u"Hello, 42!"},
    {"a\0b"sv, std::u16string(u"a\0b", 3)},
    {"\xC3\xA9"sv, u"\u00E9"},                       // é
    {"\xE2\x82\xAC"sv, u"\u20AC"},                   // €
    {"\xE4\xB8\xAD\xE6\x96\x87"sv, u"\u4E2D\u6587"}, // 中文
    {"\xF0\x9F\x98\x80"sv, {0xD83D, 0xDE00}},        // U+1F600, outside the BMP
    {"\xF4\x8F\xBF\xBF"sv, {0xDBFF, 0xDFFF}},        // U+10FFFF, the last code point
    {"\xC2\x80\xDF\xBF"sv, u"\u0080\u07FF"},         // the two-byte range
    {"\xE0\xA0\x80\xEF\xBF\xBF"sv, u"\u0800\uFFFF"}, // the three-byte range
    {"x\xC3\xA9y\xF0\x9F\x98\x80z"sv, {u'x', 0xE9, u'y', 0xD83D, 0xDE00, u'z'}},
};

// Every byte that does not start a valid sequence stands for one U+FFFD, and the bytes after
// it are decoded afresh, so a damaged sequence never swallows the character that follows.
const Decode_Case Invalid_Cases[] = {
    {"\xFF"sv, {R}},
    {"a\x80z"sv, {u'a', R, u'z'}},
    {"\xC3"sv, {R}},                             // truncated at the end
    {"\xE2\x82"sv, {R, R}},                      // truncated at the end
    {"\xF0\x9F\x98"sv, {R, R, R}},               // truncated at the end
    {"\xE2\x82z"sv, {R, R, u'z'}},               // cut short by a plain character
    {"\xC3\xC3\xA9"sv, {R, 0xE9}},               // cut short by a new sequence
    {"\xC0\xAF"sv, {R, R}},                      // overlong '/'
    {"\xC1\xBF"sv, {R, R}},                      // overlong U+007F
    {"\xE0\x80\xAF"sv, {R, R, R}},               // overlong '/'
    {"\xE0\x9F\xBF"sv, {R, R, R}},               // overlong U+07FF
    {"\xF0\x82\x82\xAC"sv, {R, R, R, R}},        // overlong €
    {"\xED\xA0\x80"sv, {R, R, R}},               // an encoded surrogate
    {"\xF4\x90\x80\x80"sv, {R, R, R, R}},        // above U+10FFFF
    {"\xF8\x88\x80\x80\x80"sv, {R, R, R, R, R}}, // five-byte form
};

TEST(TextEncoding, WellFormedUtf8ConvertsBothWays) {
    for (const Decode_Case& c : Valid_Cases) {
        EXPECT_EQ(Utf8_To_Utf16(c.utf8), c.utf16) << "bytes: " << c.utf8;
        EXPECT_EQ(Utf16_To_Utf8(c.utf16), c.utf8) << "bytes: " << c.utf8;
    }
}

TEST(TextEncoding, MalformedUtf8BecomesReplacementCharacters) {
    for (const Decode_Case& c : Invalid_Cases)
        EXPECT_EQ(Utf8_To_Utf16(c.utf8), c.utf16) << "case " << (&c - Invalid_Cases);
}

TEST(TextEncoding, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {{0xD800}, replacement},
        {{0xDC00}, replacement},
        {{0xD83D, u'A'}, replacement + "A"},
        {{0xDE00, 0xD83D}, replacement + replacement},
        {{u'A', 0xD83D, 0xD83D, 0xDE00}, "A" + replacement + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16_To_Utf8(c.utf16), c.utf8) << "case " << (&c - cases);
}

TEST(TextEncoding, EveryCodePointSurvivesARoundTrip) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::u16string units;
        if (code < 0x10000) {
            units = {static_cast<char16_t>(code)};
        } else {
            units = {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
                     static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
        }
        std::string utf8 = Utf16_To_Utf8(units);
        ASSERT_EQ(Utf8_To_Utf16(utf8), units) << "code point " << static_cast<uint32_t>(code);
    }
}

TEST(TextDeviceBytes, KeepsTheLowByteOfEachCodeUnit) {
    const struct {
        std::string_view utf8;
        std::string_view bytes;
    } cases[] = {
        {"Motor 1"sv, "Motor 1"sv},
        {""sv, ""sv},
        {"a\0b"sv, "a\0b"sv},
        {"\xC3\xA9"sv, "\xE9"sv},             // é is U+00E9
        {"\xE2\x82\xAC"sv, "\xAC"sv},         // € is U+20AC
        {"\xE4\xB8\xAD"sv, "\x2D"sv},         // 中 is U+4E2D
        {"\xF0\x9F\x98\x80"sv, "\x3D\x00"sv}, // two units, D83D and DE00
        {"\xFF"sv, "\xFD"sv},                 // U+FFFD
        {"T=\xE2\x82\xAC\xC3\xA9"sv, "T=\xAC\xE9"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Device_Bytes(Utf8_To_Utf16(c.utf8)), c.bytes) << "bytes: " << c.utf8;
}

} // namespace
} // namespace zr9
