/*
 * Reads integers from typed or stored texts, with a sign and either decimal or hexadecimal digits,
 * and refuses anything outside 32 bits. Plain digit strings take a quick path; everything else
 * goes through one general reader shared by the sized and the zero-terminated forms. Blank
 * trimming and dotted IPv4 splitting build on these readers.
 */
#include "common/value_rules.h"

#include <limits>

namespace zr9 {

namespace {

// Either case of hex letter is accepted; a digit not below `base` gives -1, so 'a' in base 10 maps
// to 10 and is refused.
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

// Reads from `p` until `at_end(p)`; shared by the sized and the zero-terminated form.
template <typename At_End> int32_t Read_Int_From(const char* p, At_End at_end, int32_t fallback) {
    while (!at_end(p) && *p == ' ')
        ++p;

    bool negative = false;
    if (!at_end(p) && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    int base = 10;
    // "0x" is tested before the one-character prefixes; otherwise "0x1F" would read '0' as a digit
    // and then fail at 'x'.
    if (!at_end(p) && *p == '0' && !at_end(p + 1) && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (!at_end(p) && (*p == '$' || *p == 'x' || *p == 'X')) {
        base = 16;
        p += 1;
    }

    // A sign or prefix with no digits after it, such as "-" or "$", gives the fallback.
    if (at_end(p))
        return fallback;

    // The magnitude may reach 2^31 for a negative value; anything above is out of range.
    const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; !at_end(p); ++p) {
        int digit = Digit_Value(*p, base);
        if (digit < 0)
            return fallback;
        magnitude = magnitude * base + digit;
        // Checking after every digit keeps the int64 small: the limit is at most 2^31, and 2^31 *
        // 16 + 15 cannot overflow.
        if (magnitude > limit)
            return fallback;
    }
    // "-2147483648" reaches magnitude 2^31, and its negation still fits int32.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

int32_t Read_Int_Of_Any_Form(std::string_view text, int32_t fallback) {
    const char* end = text.data() + text.size();
    return Read_Int_From(
        text.data(), [end](const char* p) { return p == end; }, fallback);
}

int32_t Read_Int(const char* text, int32_t fallback) {
    if (text[0] != '\0') {
        int32_t value = 0;
        size_t i = 0;
        for (; i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        // "1234567890" reads nine digits and stops with text[9] == '0', so the general reader
        // reads the whole text again with range checks.
        if (text[i] == '\0')
            return value;
    }
    return Read_Int_From(
        text, [](const char* p) { return *p == '\0'; }, fallback);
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
    // With fewer than three dots the result stays invalid; any dots after the third stay in the
    // fourth part and make it fail to read.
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
        // The fallback 1000 lies outside 0..255, so a part that does not read marks the address
        // invalid.
        int32_t value = Read_Int(octet, 1000);
        if (value < 0 || value > 255)
            result.valid = false;
    }
    return result;
}

} // namespace zr9
