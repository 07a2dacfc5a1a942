// A strict JSON reader (RFC 8259) for the tests of zr9cfg's --json output. It refuses what a
// strict tool refuses: raw control characters in a string, an unknown escape, a lone
// surrogate, bytes that are not UTF-8, text after the value. A test that reads the output
// through it passes only on output any tool reads.
#pragma once

#include "common/text_encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zr9::test {

// Declared ahead so the array and object aliases can name it before it is complete.
struct Json;
using Json_Array = std::vector<Json>;
using Json_Object = std::vector<std::pair<std::string, Json>>; // in the order written

struct Json_Number {
    // Kept as written, so a test can check the exact form the tool printed.
    std::string text; // as written
    // Whole only means no fraction or exponent was written; -0 counts as whole.
    bool Whole() const { return text.find_first_of(".eE") == std::string::npos; }
    // std::stoll stops at the first character it cannot use, so 1.5 gives 1, and it throws
    // std::out_of_range beyond the range of long long.
    long long Value() const { return std::stoll(text); }
};

struct Json {
    // A string holds its decoded UTF-8 text; null is held as nullptr.
    std::variant<std::nullptr_t, bool, Json_Number, std::string, Json_Array, Json_Object> value;

    // Each accessor returns null when the value holds another kind.
    const Json_Array* Array() const { return std::get_if<Json_Array>(&value); }
    const Json_Object* Object() const { return std::get_if<Json_Object>(&value); }
    const std::string* String() const { return std::get_if<std::string>(&value); }
    const Json_Number* Number() const { return std::get_if<Json_Number>(&value); }
    // The member of an object by its name; none for a missing name or a value of another kind.
    const Json* Member(std::string_view name) const {
        // A linear search in written order, so with a duplicate name the first member wins.
        if (const Json_Object* object = Object())
            for (const auto& [key, member] : *object)
                if (key == name)
                    return &member;
        return nullptr;
    }
};

// Reads by recursive descent, with at_ as the only position; a failing step returns none up
// through every caller, so the position after a failure is never used.
class Json_Reader {
public:
    // The value of the whole text, or none when it is not JSON.
    static std::optional<Json> Read(std::string_view text) {
        // Checking the whole text for UTF-8 first lets String copy bytes above 0x7F unchanged.
        if (!Is_Valid_Utf8(text))
            return std::nullopt;
        Json_Reader reader(text);
        reader.Blanks();
        std::optional<Json> value = reader.Value(0);
        reader.Blanks();
        // Text left after the value and its trailing blanks leaves at_ short of the end, e.g. [1]x
        // or truex.
        if (!value || reader.at_ != text.size())
            return std::nullopt;
        return value;
    }

private:
    explicit Json_Reader(std::string_view text) : text_(text) {}

    bool More() const { return at_ < text_.size(); }
    // At the end Peek gives '\0', which starts no token, so Value falls through to Number, which
    // then fails.
    char Peek() const { return More() ? text_[at_] : '\0'; }
    bool Take(char c) {
        // The More check keeps Take('\0') from matching the '\0' that Peek gives at the end.
        if (Peek() != c || !More())
            return false;
        ++at_;
        return true;
    }
    bool Take(std::string_view word) {
        // substr stops at the end of the text, so a cut word such as tru compares unequal.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    void Blanks() {
        // Exactly the four whitespace characters JSON allows; others, such as a form feed, end the
        // run and fail later.
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++at_;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    std::optional<Json> Value(int depth) {
        // Any value nested more than 64 levels below the top is refused, which bounds the
        // recursion on deep input.
        if (depth > 64)
            return std::nullopt;
        switch (Peek()) {
        case '{':
            return Object(depth);
        case '[':
            return Array(depth);
        case '"':
            if (std::optional<std::string> text = String())
                return Json{std::move(*text)};
            return std::nullopt;
        case 't':
            return Take("true") ? std::optional(Json{true}) : std::nullopt;
        case 'f':
            return Take("false") ? std::optional(Json{false}) : std::nullopt;
        case 'n':
            return Take("null") ? std::optional(Json{nullptr}) : std::nullopt;
        default:
            // Number also refuses any character that cannot start a number.
            return Number();
        }
    }

    std::optional<Json> Object(int depth) {
        // Consumes the brace that Value already peeked at.
        Take('{');
        Json_Object object;
        Blanks();
        if (Take('}'))
            return Json{std::move(object)};
        for (;;) {
            Blanks();
            // Keys must be strings, as String fails on anything but a quote.
            std::optional<std::string> key = String();
            Blanks();
            if (!key || !Take(':'))
                return std::nullopt;
            Blanks();
            std::optional<Json> member = Value(depth + 1);
            if (!member)
                return std::nullopt;
            object.emplace_back(std::move(*key), std::move(*member));
            Blanks();
            if (Take('}'))
                return Json{std::move(object)};
            // After a comma the loop needs another key, so a trailing comma as in {"a":1,} is
            // refused.
            if (!Take(','))
                return std::nullopt;
        }
    }

    std::optional<Json> Array(int depth) {
        Take('[');
        Json_Array array;
        Blanks();
        if (Take(']'))
            return Json{std::move(array)};
        for (;;) {
            Blanks();
            std::optional<Json> element = Value(depth + 1);
            if (!element)
                return std::nullopt;
            array.push_back(std::move(*element));
            Blanks();
            if (Take(']'))
                return Json{std::move(array)};
            // After a comma a value must follow, so [1,] fails when Number meets the bracket.
            if (!Take(','))
                return std::nullopt;
        }
    }

    std::optional<Json> Number() {
        const size_t start = at_;
        Take('-');
        // A zero may not be followed by more integer digits: 01 reads 0 and then leaves 1 over,
        // which fails at the caller; a leading plus is refused.
        if (Take('0')) {
        } else if (Digit(Peek()) && Peek() != '0') {
            while (Digit(Peek()))
                ++at_;
        } else {
            return std::nullopt;
        }
        // A dot needs at least one digit after it, so 1. is refused.
        if (Take('.')) {
            if (!Digit(Peek()))
                return std::nullopt;
            while (Digit(Peek()))
                ++at_;
        }
        // The exponent's sign is optional, but at least one digit must follow.
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (!Digit(Peek()))
                return std::nullopt;
            while (Digit(Peek()))
                ++at_;
        }
        // The number keeps its text as written, e.g. -0.5e+3.
        return Json{Json_Number{std::string(text_.substr(start, at_ - start))}};
    }

    std::optional<uint32_t> Hex4() {
        if (at_ + 4 > text_.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (Digit(c))
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }

    std::optional<std::string> String() {
        if (!Take('"'))
            return std::nullopt;
        std::u16string escaped; // \u escapes, joined to pairs before they become UTF-8
        std::string text;
        auto flush = [&]() -> bool {
            for (size_t i = 0; i < escaped.size(); ++i) {
                const char16_t unit = escaped[i];
                const bool high = unit >= 0xD800 && unit <= 0xDBFF;
                const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
                // A low surrogate on its own, or a high one not followed at once by a low one, is
                // refused.
                if (low || (high && (i + 1 == escaped.size() || escaped[i + 1] < 0xDC00 ||
                                     escaped[i + 1] > 0xDFFF)))
                    return false;
                if (high)
                    ++i;
            }
            // Only a checked run is converted, so Utf16_To_Utf8 never sees a lone surrogate.
            text += Utf16_To_Utf8(escaped);
            escaped.clear();
            return true;
        };
        for (;;) {
            if (!More())
                return std::nullopt;
            const char c = text_[at_++];
            if (c == '\\') {
                // A backslash at the end gives '\0', which the switch below refuses.
                const char e = More() ? text_[at_++] : '\0';
                if (e == 'u') {
                    std::optional<uint32_t> unit = Hex4();
                    if (!unit)
                        return std::nullopt;
                    escaped += static_cast<char16_t>(*unit);
                    continue;
                }
                if (!flush())
                    return std::nullopt;
                switch (e) {
                case '"':
                case '\\':
                case '/':
                    text += e;
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                default:
                    return std::nullopt;
                }
                continue;
            }
            // Flushing before the closing quote makes a string ending in a lone high surrogate
            // fail.
            if (!flush())
                return std::nullopt;
            if (c == '"')
                return text;
            // Raw control characters are refused; bytes above 0x7F pass, as they were checked as
            // UTF-8 up front.
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            text += c;
        }
    }

    // Only a view: the text must outlive the reader, which Read ensures by using it within its own
    // call.
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace zr9::test
