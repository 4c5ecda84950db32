#include "kernels/hash/DigestKernels.h"

#include <immintrin.h>
#include <utility>

#include "kernels/hash/DigestKernelsBody.h"

namespace {

// Eight 32-bit lanes of an AVX2 register.
struct MD5Lanes8 {
    using V = __m256i;
    static constexpr int kCount = 8;
    static V Set(uint32_t value) { return _mm256_set1_epi32(int32_t(value)); }
    static V Load(const uint32_t* words) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)); }
    static void Store(V value, uint32_t* words) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), value); }
    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); } // ~a & b
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Not(V a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
    template <int N> static V Rotl(V a) { return _mm256_or_si256(_mm256_slli_epi32(a, N), _mm256_srli_epi32(a, 32 - N)); }
};

// Thirty-two bytes a step: the plain sum by SAD against zero, the weighted sum (32 for the first
// byte down to 1 for the last) by an unsigned-by-signed byte multiply-add and a 16-bit one. Each
// step adds 32 times the plain sum so far to the weighted one; that part is multiplied at the end.
struct AdlerChunk32 {
    static constexpr int64_t kBytes = 32;
    static void Sum(const uint8_t* data, int64_t chunks, uint32_t& a, uint32_t& b) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i ones = _mm256_set1_epi16(1);
        const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                                 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
        __m256i plain = zero, earlier = zero, weighted = zero;
        for (int64_t i = 0; i < chunks; ++i, data += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            earlier = _mm256_add_epi32(earlier, plain);
            plain = _mm256_add_epi32(plain, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        uint32_t plainLanes[8], earlierLanes[8], weightedLanes[8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(plainLanes), plain);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(earlierLanes), earlier);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weightedLanes), weighted);
        uint64_t plainSum = 0, earlierSum = 0, weightedSum = 0;
        for (int lane = 0; lane < 8; lane += 2) {
            plainSum += plainLanes[lane];
            earlierSum += earlierLanes[lane];
        }
        for (const uint32_t lane : weightedLanes) weightedSum += lane;
        b = uint32_t(b + uint64_t(chunks) * 32 * a + 32 * earlierSum + weightedSum);
        a = uint32_t(a + plainSum);
    }
};

} // namespace

namespace kernels_avx2 {

uint32_t Adler32(uint32_t adler, const uint8_t* data, int64_t length) {
    return Adler32Body<AdlerChunk32>(adler, data, length);
}


void MD5OfMessages(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    MD5OfMessagesBody<MD5Lanes8>(messages, count, length, digests);
}

} // namespace kernels_avx2
