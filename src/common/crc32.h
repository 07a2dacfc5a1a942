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
// is already known.
uint32_t Crc32_Combine(uint32_t first, uint32_t second, size_t second_length);

// Crc32_Combine for many second pieces of one length: the work that depends on the length is
// done once, so that a whole file's CRC-32 follows from its blocks' CRC-32s at a few
// nanoseconds per block instead of a second pass over the file.
class Crc32_Appender {
public:
    explicit Crc32_Appender(size_t second_length);
    uint32_t operator()(uint32_t first, uint32_t second) const;

private:
    unsigned long operator_;
};

} // namespace zr9
