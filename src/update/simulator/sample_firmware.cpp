/*
 * Builds a repeatable byte buffer: each byte is the top byte of one xorshift32 step from a fixed
 * seed, then a text header overwrites its start.
 */
#include "update/simulator/sample_firmware.h"

#include <algorithm>
#include <string_view>

namespace zr9 {

std::vector<uint8_t> Make_Sample_Firmware(size_t size) {
    constexpr std::string_view header = "ZR9 sample firmware for zr9sim, not for a real device";
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x2F6B1D53;
    for (uint8_t& byte : bytes) {
        // xorshift32: fixed, fast and the same everywhere.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    // A size shorter than the header keeps only that many header characters.
    std::copy_n(header.begin(), std::min(header.size(), size), bytes.begin());
    return bytes;
}

} // namespace zr9
