// Conversions between the UTF-8 texts of the core and the forms that files and the device use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr9 {

// The UTF-16 code units of a UTF-8 text. A byte that does not start a valid UTF-8 sequence
// stands for U+FFFD, so that no input is ever dropped silently.
std::u16string Utf8_To_Utf16(std::string_view utf8);

// UTF-16 code units from the bytes of a UTF-16 text (without its byte-order mark); a lone last
// byte becomes U+FFFD.
std::u16string Utf16_Bytes_To_Units(std::string_view bytes, bool big_endian);

// Whether the bytes are strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool Is_Valid_Utf8(std::string_view utf8);

// UTF-16 code units back to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16_To_Utf8(std::u16string_view utf16);

// The device stores a text one byte per UTF-16 code unit: the low 8 bits of each unit.
// This is the only place where texts are narrowed that way.
std::string Device_Bytes(std::u16string_view utf16);
// The same written at `at`, where the image is built; the end of what it wrote.
uint8_t* Put_Device_Bytes(std::u16string_view utf16, uint8_t* at);

} // namespace zr9
