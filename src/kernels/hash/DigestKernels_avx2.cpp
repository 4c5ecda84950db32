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

} // namespace

namespace kernels_avx2 {

void MD5OfMessages(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    MD5OfMessagesBody<MD5Lanes8>(messages, count, length, digests);
}

} // namespace kernels_avx2
