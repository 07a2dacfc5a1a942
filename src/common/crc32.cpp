#include "common/crc32.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace zr9 {

namespace {

// zlib takes and gives the finished value (final XOR applied); the running state here is the
// value before that XOR, so that Crc32_Begin() and Crc32_End() stay free of any call.
uint32_t Zlib_Crc(uint32_t finished, std::span<const uint8_t> bytes) {
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    uLong crc = finished;
    while (left > 0) {
        const uInt piece =
            static_cast<uInt>(std::min<size_t>(left, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, at, piece);
        at += piece;
        left -= piece;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

uint32_t Crc32_Add(uint32_t state, std::span<const uint8_t> bytes) {
    return Crc32_End(Zlib_Crc(Crc32_End(state), bytes));
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    return Zlib_Crc(0, bytes);
}

uint32_t Crc32_Combine(uint32_t first, uint32_t second, size_t second_length) {
    thread_local size_t kept_length = 0;
    thread_local uLong kept_operator = crc32_combine_gen(0);
    if (second_length != kept_length) {
        kept_operator = crc32_combine_gen(static_cast<z_off_t>(second_length));
        kept_length = second_length;
    }
    return static_cast<uint32_t>(crc32_combine_op(first, second, kept_operator));
}

} // namespace zr9
