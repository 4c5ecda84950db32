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

} // namespace

namespace kernels_sse2 {

void MD5OfMessages(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    MD5OfMessagesBody<MD5Lanes4>(messages, count, length, digests);
}

} // namespace kernels_sse2

#define KW_KERNEL_LIST "kernels/hash/DigestKernelList.h"
#include "kernels/YKernelListDefinitions.h"
