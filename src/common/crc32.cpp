#include "common/crc32.h"

#include <array>

namespace zr9 {

namespace {

// Slicing by four: a 4 MB firmware file is checked on both sides of every transfer, and the
// byte-wise loop would be the slowest step of a loopback update.
using Tables = std::array<std::array<uint32_t, 256>, 4>;

constexpr Tables Make_Tables() {
    Tables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t t = 1; t < 4; ++t)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    return tables;
}

constexpr Tables Crc_Tables = Make_Tables();

} // namespace

uint32_t Crc32_Add(uint32_t state, std::span<const uint8_t> bytes) {
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left >= 4) {
        state ^= static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                 (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
        state = Crc_Tables[3][state & 0xFF] ^ Crc_Tables[2][(state >> 8) & 0xFF] ^
                Crc_Tables[1][(state >> 16) & 0xFF] ^ Crc_Tables[0][state >> 24];
        at += 4;
        left -= 4;
    }
    while (left-- > 0)
        state = (state >> 8) ^ Crc_Tables[0][(state ^ *at++) & 0xFF];
    return state;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    return Crc32_End(Crc32_Add(Crc32_Begin(), bytes));
}

} // namespace zr9
