// How numbers, yes/no values and dotted IPv4 addresses are read from the texts that users
// type into fields and cells and that the project files store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zr9 {

// Reads a 32-bit signed integer: leading blanks, an optional "+" or "-", then decimal digits
// or hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after the digits.
// Any other text (the empty text, a trailing blank, a value outside 32 bits) gives `fallback`.
inline int32_t Read_Int(std::string_view text, int32_t fallback);
// The same for a zero-terminated text, as the XML reader hands out attribute values.
int32_t Read_Int(const char* text, int32_t fallback);

// Read_Int of any text but a plain decimal of up to nine digits.
int32_t Read_Int_Of_Any_Form(std::string_view text, int32_t fallback);

inline int32_t Read_Int(std::string_view text, int32_t fallback) {
    // Plain decimals are nearly every number the lists hold, read here where they are used;
    // nine digits cannot overflow.
    if (!text.empty() && text.size() <= 9) {
        uint32_t value = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == text.size())
            return static_cast<int32_t>(value);
    }
    return Read_Int_Of_Any_Form(text, fallback);
}

// Yes/no values of the rule tables and their files.
inline constexpr std::string_view Yes_Text = "Y";
inline constexpr std::string_view No_Text = "N";
// Flags of ParGen.xml and of the program's settings file.
inline constexpr std::string_view Flag_Set_Text = "1";
inline constexpr std::string_view Flag_Clear_Text = "0";

// Readers compare exactly: only "Y" is yes, only "1" is set.
inline bool Is_Yes(std::string_view text) {
    return text == Yes_Text;
}
inline bool Is_Flag_Set(std::string_view text) {
    return text == Flag_Set_Text;
}
inline std::string_view Yes_No_Text(bool yes) {
    return yes ? Yes_Text : No_Text;
}
inline std::string_view Flag_Text(bool set) {
    return set ? Flag_Set_Text : Flag_Clear_Text;
}

// Trims blanks (spaces) from both ends.
std::string_view Trim_Blanks(std::string_view text);

struct Split_Address {
    bool valid = false;
    std::array<std::string, 4> octets; // as written, trimmed, not normalised
};

// Splits "a.b.c.d" at its first three dots, trimming blanks around the whole text and
// each part. Valid only when all four parts read (Read_Int with 1000) as 0..255.
Split_Address Split_IP_Address(std::string_view text);

} // namespace zr9
