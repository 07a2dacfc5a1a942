// CRC-32 as Ethernet and zip use it, computed by zlib (reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF): "123456789" gives 0xCBF43926. The update protocol protects every
// datagram, every block and every whole file with it; the record of files written together names
// each file's CRC-32 (common/file_set.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr9 {

// One pass over all bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);

// The same in pieces: start with Crc32_Begin(), feed every piece, finish with Crc32_End().
inline constexpr uint32_t Crc32_Begin() {
    return 0xFFFFFFFFu;
}
uint32_t Crc32_Add(uint32_t state, std::span<const uint8_t> bytes);
inline constexpr uint32_t Crc32_End(uint32_t state) {
    return state ^ 0xFFFFFFFFu;
}

// The CRC-32 of two pieces one after the other from the CRC-32 of each and the length of the
// second, without reading the bytes again: a datagram's check covers a block whose own CRC-32
// is already known. The work that depends on the length is kept for the next call with the same
// length (the blocks of one file), which then costs a few nanoseconds.
uint32_t Crc32_Combine(uint32_t first, uint32_t second, size_t second_length);

} // namespace zr9
