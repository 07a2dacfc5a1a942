#include "common/value_rules.h"

#include <limits>

namespace zr9 {

namespace {

int Digit_Value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

int32_t Read_Int(std::string_view text, int32_t fallback) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    int base = 10;
    std::string_view rest = text.substr(pos);
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        pos += 2;
    } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
        base = 16;
        pos += 1;
    }

    if (pos >= text.size())
        return fallback;

    // The magnitude may reach 2^31 for a negative value; anything above is out of range.
    const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        int digit = Digit_Value(text[pos], base);
        if (digit < 0)
            return fallback;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return fallback;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string_view Trim_Blanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

Split_Address Split_IP_Address(std::string_view text) {
    Split_Address result;
    std::string_view rest = Trim_Blanks(text);
    for (int i = 0; i < 3; ++i) {
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return result;
        result.octets[i] = std::string(Trim_Blanks(rest.substr(0, dot)));
        rest = Trim_Blanks(rest.substr(dot + 1));
    }
    result.octets[3] = std::string(rest);

    result.valid = true;
    for (const std::string& octet : result.octets) {
        int32_t value = Read_Int(octet, 1000);
        if (value < 0 || value > 255)
            result.valid = false;
    }
    return result;
}

} // namespace zr9
