// The device stores every number little-endian, packed, with no alignment.
#pragma once

#include <cstdint>

namespace zr9 {

inline void Put_U8(uint8_t* at, uint8_t value) {
    at[0] = value;
}
// Low byte first: 0x1234 is stored as 0x34, then 0x12.
inline void Put_U16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline void Put_U32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}
inline uint16_t Get_U16(const uint8_t* at) {
    // The bytes promote to int for the shift; the cast keeps the low 16 bits.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t Get_U32(const uint8_t* at) {
    // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never
    // shifts into the sign bit of an int.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

} // namespace zr9
