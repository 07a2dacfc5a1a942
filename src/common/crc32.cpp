#include "common/crc32.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZR9_CRC32_FOLD 1
#endif

namespace zr9 {

namespace {

#ifdef ZR9_CRC32_FOLD
// The carry-less multiply folding of Intel's "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ" for the reflected polynomial: four 128-bit lanes folded 64 bytes at a time, then
// reduced to 32 bits. About six times zlib's table code on this kind of machine, which counts
// for the updater and the device that each check a whole firmware image. `state` is the running
// value before the final XOR; `size` is a multiple of 16 and at least 64.
#define ZR9_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

ZR9_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

inline __m128i Load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

ZR9_FOLD_TARGET uint32_t Fold_Crc(uint32_t state, const uint8_t* at, size_t size) {
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

    __m128i x1 = _mm_xor_si128(Load(at), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = Load(at + 16), x3 = Load(at + 32), x4 = Load(at + 48);
    at += 64;
    size -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    for (; size >= 64; at += 64, size -= 64) {
        x1 = Fold(x1, k, Load(at));
        x2 = Fold(x2, k, Load(at + 16));
        x3 = Fold(x3, k, Load(at + 32));
        x4 = Fold(x4, k, Load(at + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    for (; size >= 16; at += 16, size -= 16)
        x1 = Fold(x1, k, Load(at));

    // 128 bits to 64, then Barrett's reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool Can_Fold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

// zlib takes and gives the finished value (final XOR applied); the running state here is the
// value before that XOR, so that Crc32_Begin() and Crc32_End() stay free of any call.
uint32_t Zlib_Crc(uint32_t finished, std::span<const uint8_t> bytes) {
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
#ifdef ZR9_CRC32_FOLD
    if (left >= 64 && Can_Fold()) {
        const size_t folded = left & ~size_t{15};
        finished = ~Fold_Crc(~finished, at, folded);
        at += folded;
        left -= folded;
    }
#endif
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
