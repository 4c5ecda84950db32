#include "kernels/hash/DigestKernels.h"

#include <immintrin.h>
#include <utility>

#include "kernels/hash/DigestKernelsBody.h"
#include "platform/Cpuid.h"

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

// One 128-bit lane carried on by the pair of constants and added to the next block.
__attribute__((target("pclmul"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The register folded over whole 16-byte blocks, at least four: four lanes of 128 bits are carried
// 512 bits on per step by carry-less multiplication with powers of x modulo the polynomial (all
// bit-reflected), folded into one lane 128 bits at a time, and that lane is reduced to 32 bits by a
// last fold and a Barrett reduction.
__attribute__((target("pclmul"))) uint32_t Crc32Fold(uint32_t c, const uint8_t* data, int64_t blocks) {
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const __m128i by512 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
    const __m128i by128 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
    const __m128i by64 = _mm_set_epi64x(0, 0x163CD6124);
    const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
    data += 64;
    blocks -= 4;
    for (; blocks >= 4; blocks -= 4, data += 64) {
        x1 = Fold(x1, by512, load(data));
        x2 = Fold(x2, by512, load(data + 16));
        x3 = Fold(x3, by512, load(data + 32));
        x4 = Fold(x4, by512, load(data + 48));
    }
    x1 = Fold(Fold(Fold(x1, by128, x2), by128, x3), by128, x4);
    for (; blocks > 0; --blocks, data += 16) x1 = Fold(x1, by128, load(data));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(by128, x1, 0x01));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), by64, 0x00));
    const __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x00));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HasCarrylessMultiply() {
    static const bool has = (platform::ReadCpuidSnapshot().leaf1Ecx & (1u << 1)) != 0;
    return has;
}

} // namespace

namespace kernels_avx2 {

uint32_t Adler32(uint32_t adler, const uint8_t* data, int64_t length) {
    return Adler32Body<AdlerChunk32>(adler, data, length);
}


uint32_t Crc32(uint32_t crc, const uint8_t* data, int64_t length) {
    if (length <= 0) return crc;
    uint32_t c = ~crc;
    if (length >= 64 && HasCarrylessMultiply()) {
        const int64_t blocks = length / 16;
        c = Crc32Fold(c, data, blocks);
        data += blocks * 16;
        length -= blocks * 16;
    }
    return ~Crc32Table(c, data, length);
}

void MD5OfMessages(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests) {
    MD5OfMessagesBody<MD5Lanes8>(messages, count, length, digests);
}

} // namespace kernels_avx2
