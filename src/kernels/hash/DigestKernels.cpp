#include "kernels/hash/DigestKernels.h"

#include <emmintrin.h>
#include <utility>

#include "kernels/hash/DigestKernelsBody.h"

namespace {

// Four 32-bit lanes of an SSE2 register.
struct MD5Lanes4 {
    using V = __m128i;
    static constexpr int kCount = 4;
    static V Set(uint32_t value) { return _mm_set1_epi32(int32_t(value)); }
    static V Load(const uint32_t* words) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)); }
    static void Store(V value, uint32_t* words) { _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value); }
    static V Add(V a, V b) { return _mm_add_epi32(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); } // ~a & b
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Not(V a) { return _mm_xor_si128(a, _mm_set1_epi32(-1)); }
    template <int N> static V Rotl(V a) { return _mm_or_si128(_mm_slli_epi32(a, N), _mm_srli_epi32(a, 32 - N)); }
};

// Sixteen bytes a step: the plain sum by SAD against zero, the weighted sum (16 for the first byte
// down to 1 for the last) by multiply-adds of the bytes widened to 16 bits. Each step adds 16 times
// the plain sum so far to the weighted one; that part is kept apart and multiplied at the end.
struct AdlerChunk16 {
    static constexpr int64_t kBytes = 16;
    static void Sum(const uint8_t* data, int64_t chunks, uint32_t& a, uint32_t& b) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
        const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
        __m128i plain = zero, earlier = zero, weighted = zero;
        for (int64_t i = 0; i < chunks; ++i, data += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            earlier = _mm_add_epi32(earlier, plain);
            plain = _mm_add_epi32(plain, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
        }
        uint32_t plainLanes[4], earlierLanes[4], weightedLanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plainLanes), plain);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(earlierLanes), earlier);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(weightedLanes), weighted);
        const uint64_t plainSum = uint64_t(plainLanes[0]) + plainLanes[2];
        const uint64_t earlierSum = uint64_t(earlierLanes[0]) + earlierLanes[2];
        const uint64_t weightedSum = uint64_t(weightedLanes[0]) + weightedLanes[1] + weightedLanes[2] + weightedLanes[3];
        b = uint32_t(b + uint64_t(chunks) * 16 * a + 16 * earlierSum + weightedSum);
        a = uint32_t(a + plainSum);
    }
};

} // namespace

namespace kernels_sse2 {

uint32_t Adler32(uint32_t adler, const uint8_t* data, int64_t length) {
    return Adler32Body<AdlerChunk16>(adler, data, length);
}


uint32_t Crc32(uint32_t crc, const uint8_t* data, int64_t length) {
    return length > 0 ? ~Crc32Table(~crc, data, length) : crc;
}

void MD5OfMessages(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    MD5OfMessagesBody<MD5Lanes4>(messages, count, length, digests);
}

} // namespace kernels_sse2

#define KW_KERNEL_LIST "kernels/hash/DigestKernelList.h"
#include "kernels/YKernelListDefinitions.h"
