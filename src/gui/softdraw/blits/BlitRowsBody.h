#pragma once

// The row bodies behind BlitRows.h, written once over a vector type and compiled once per
// instruction set. Everything here has internal linkage, so no helper compiled for the wider set
// can stand in for the baseline's.
//
// A pixel is one 32-bit lane (blue, green, red, alpha from the low byte up). The colour bytes are
// worked on in 16-bit lanes in two halves, the even bytes (blue, red) masked in place and the odd
// bytes (green, alpha) shifted down, so no unpacking is needed: every product and sum of the rules
// stays below 65536.

#include "core/values/YColor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" register and then warn, once
// inlined, that it may be used uninitialised; the warning lies in the compiler's own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#include <type_traits>
#include <utility>

namespace softdraw {
namespace {

struct Vec128 {
    using T = __m128i;
    static constexpr int32_t kPixels = 4;
    // SSE2 has no byte shuffle.
    static constexpr bool kHasShuffle = false;
#if defined(__AVX512VL__)
    // The AVX-512 sets' 4-pixel vectors have it, for the masked rows.
    static T Shuffle8(T v, T indexes) { return _mm_shuffle_epi8(v, indexes); }
    static T SetHalves32(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
        return _mm_setr_epi32(static_cast<int32_t>(i0), static_cast<int32_t>(i1), static_cast<int32_t>(i2),
                              static_cast<int32_t>(i3));
    }
#endif
    static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static T Set32(uint32_t x) { return _mm_set1_epi32(static_cast<int32_t>(x)); }
    static T Zero() { return _mm_setzero_si128(); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T AddSaturated8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T Equal32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    // Whether every bit of the mask is set.
    static bool AllSet(T mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    // Whether v has none of the bits of mask, and whether it has all of them.
    static bool NoneOf(T v, T mask) { return AllSet(Equal32(And(v, mask), Zero())); }
    static bool AllOf(T v, T mask) { return AllSet(Equal32(And(v, mask), mask)); }
    template <int n> static T Right16(T v) { return _mm_srli_epi16(v, n); }
    template <int n> static T Right32(T v) { return _mm_srli_epi32(v, n); }
    template <int n> static T Left32(T v) { return _mm_slli_epi32(v, n); }
    // mask ? a : b, bit by bit, in three instructions.
    static constexpr bool kSelectsAtOnce = false;
    static T Select(T mask, T a, T b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // kPixels coverage bytes, one per 32-bit lane.
    static T LoadBytes(const uint8_t* p) {
        int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const T zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    }
};

#if defined(__AVX2__)
struct Vec256 {
    using T = __m256i;
    static constexpr int32_t kPixels = 8;
    static constexpr bool kHasShuffle = true;
    // The bytes of v picked by the indexes of each 16-byte half (an index with bit 7 set gives 0).
    static T Shuffle8(T v, T indexes) { return _mm256_shuffle_epi8(v, indexes); }
    // The high halves of the unsigned 16-bit products.
    static T MulHigh16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    // The same four pixel-shuffle indexes in both halves.
    static T SetHalves32(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
        return _mm256_setr_epi32(static_cast<int32_t>(i0), static_cast<int32_t>(i1), static_cast<int32_t>(i2),
                                 static_cast<int32_t>(i3), static_cast<int32_t>(i0), static_cast<int32_t>(i1),
                                 static_cast<int32_t>(i2), static_cast<int32_t>(i3));
    }
    static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static T Set32(uint32_t x) { return _mm256_set1_epi32(static_cast<int32_t>(x)); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T AddSaturated8(T a, T b) { return _mm256_adds_epu8(a, b); }
    static T Equal32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllSet(T mask) { return _mm256_movemask_epi8(mask) == -1; }
    // One test instruction answers both.
    static bool NoneOf(T v, T mask) { return _mm256_testz_si256(v, mask) != 0; }
    static bool AllOf(T v, T mask) { return _mm256_testc_si256(v, mask) != 0; }
    template <int n> static T Right16(T v) { return _mm256_srli_epi16(v, n); }
    template <int n> static T Left16(T v) { return _mm256_slli_epi16(v, n); }
    template <int n> static T Right32(T v) { return _mm256_srli_epi32(v, n); }
    template <int n> static T Left32(T v) { return _mm256_slli_epi32(v, n); }
    // mask ? a : b, byte by byte by the mask's sign bits, in one instruction.
    static constexpr bool kSelectsAtOnce = true;
    static T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
    static T LoadBytes(const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
};
#endif

#if defined(__AVX512BW__)
// Sixteen pixels a vector, with masked loads and stores for the pixels at a row's ends. Comparisons
// give masks, turned back into vectors of whole lanes so that the bodies stay the same for every
// set; a selection takes its bytes by the mask's sign bits.
struct Vec512 {
    using T = __m512i;
    using Mask = __mmask16;
    static constexpr int32_t kPixels = 16;
    static constexpr bool kHasShuffle = true;
    static T Shuffle8(T v, T indexes) { return _mm512_shuffle_epi8(v, indexes); }
    static T MulHigh16(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    // The same four pixel-shuffle indexes in every 16-byte quarter.
    static T SetHalves32(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
        return _mm512_broadcast_i32x4(_mm_setr_epi32(static_cast<int32_t>(i0), static_cast<int32_t>(i1),
                                                     static_cast<int32_t>(i2), static_cast<int32_t>(i3)));
    }
    static T Load(const void* p) { return _mm512_loadu_si512(p); }
    static void Store(void* p, T v) { _mm512_storeu_si512(p, v); }
    // The pixels of the mask; the others read as 0 and are not touched, even past a block's end.
    static T LoadMasked(Mask mask, const void* p) { return _mm512_maskz_loadu_epi32(mask, p); }
    static void StoreMasked(void* p, Mask mask, T v) { _mm512_mask_storeu_epi32(p, mask, v); }
    static T Set32(uint32_t x) { return _mm512_set1_epi32(static_cast<int32_t>(x)); }
    static T Zero() { return _mm512_setzero_si512(); }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T AndNot(T a, T b) { return _mm512_andnot_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T Add16(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T AddSaturated8(T a, T b) { return _mm512_adds_epu8(a, b); }
    static T Equal32(T a, T b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static bool AllSet(T mask) { return _mm512_movepi8_mask(mask) == ~uint64_t{0}; }
    static bool NoneOf(T v, T mask) { return _mm512_test_epi32_mask(v, mask) == 0; }
    static bool AllOf(T v, T mask) { return _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, mask), mask) == 0xFFFF; }
    template <int n> static T Right16(T v) { return _mm512_srli_epi16(v, n); }
    template <int n> static T Left16(T v) { return _mm512_slli_epi16(v, n); }
    template <int n> static T Right32(T v) { return _mm512_srli_epi32(v, n); }
    template <int n> static T Left32(T v) { return _mm512_slli_epi32(v, n); }
    static constexpr bool kSelectsAtOnce = false;
    static T Select(T mask, T a, T b) { return _mm512_mask_blend_epi8(_mm512_movepi8_mask(mask), b, a); }
    static T LoadBytes(const uint8_t* p) {
        return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
};
#endif

// The vector as loaded, held in a register. GCC otherwise folds the load into every instruction
// that uses the value, so that a blend, which uses its target three times, reads each 64 bytes of
// it three times over; the load ports were what the kept pictures' blend rows waited on.
template <class T> T InRegister(T v) {
    asm("" : "+v"(v));
    return v;
}

constexpr uint32_t kEvenBytes = 0x00FF00FFu;
constexpr uint32_t kAlphaByte = 0xFF000000u;

// Per-pixel masks of the AVX-512 sets (with VL, for the 8- and 4-pixel vectors too): a comparison
// gives a mask that picks lanes directly, where the plain sets turn it into a vector and select
// bytes with it. LaneMasks<V>::kHas says whether V has them in this translation unit.
template <class V> struct LaneMasks {
    static constexpr bool kHas = false;
};
#if defined(__AVX512BW__) && defined(__AVX512VL__)
template <> struct LaneMasks<Vec512> {
    static constexpr bool kHas = true;
    using T = __m512i;
    using Mask = __mmask16;
    static constexpr Mask kAll = 0xFFFF;
    // The lanes where a and b share a bit.
    static Mask Test(T a, T b) { return _mm512_test_epi32_mask(a, b); }
    // The lanes where a == b, and where a >= b, unsigned.
    static Mask Equal(T a, T b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static Mask AtLeast(T a, T b) { return _mm512_cmpge_epu32_mask(a, b); }
    // a in the lanes of the mask, src elsewhere.
    static T Move(T src, Mask mask, T a) { return _mm512_mask_mov_epi32(src, mask, a); }
    template <int kTable> static T Ternary(T a, T b, T c) { return _mm512_ternarylogic_epi32(a, b, c, kTable); }
    // The three-input function of (src, b, c) in the lanes of the mask, src elsewhere.
    template <int kTable> static T TernaryIn(T src, Mask mask, T b, T c) {
        return _mm512_mask_ternarylogic_epi32(src, mask, b, c, kTable);
    }
    // Stores the blue, green and red bytes of every pixel and leaves the target's alpha bytes as
    // they are, without reading the target: an opaque vector needs nothing of it but those bytes.
    static void StoreColourBytes(void* p, T v) { _mm512_mask_storeu_epi8(p, 0x7777777777777777ull, v); }
};
template <> struct LaneMasks<Vec256> {
    static constexpr bool kHas = true;
    using T = __m256i;
    using Mask = __mmask8;
    static constexpr Mask kAll = 0xFF;
    static Mask Test(T a, T b) { return _mm256_test_epi32_mask(a, b); }
    static Mask Equal(T a, T b) { return _mm256_cmpeq_epi32_mask(a, b); }
    static Mask AtLeast(T a, T b) { return _mm256_cmpge_epu32_mask(a, b); }
    static T Move(T src, Mask mask, T a) { return _mm256_mask_mov_epi32(src, mask, a); }
    template <int kTable> static T Ternary(T a, T b, T c) { return _mm256_ternarylogic_epi32(a, b, c, kTable); }
    template <int kTable> static T TernaryIn(T src, Mask mask, T b, T c) {
        return _mm256_mask_ternarylogic_epi32(src, mask, b, c, kTable);
    }
    static void StoreColourBytes(void* p, T v) { _mm256_mask_storeu_epi8(p, 0x77777777u, v); }
};
template <> struct LaneMasks<Vec128> {
    static constexpr bool kHas = true;
    using T = __m128i;
    using Mask = __mmask8;
    static constexpr Mask kAll = 0x0F;
    static Mask Test(T a, T b) { return _mm_test_epi32_mask(a, b); }
    static Mask Equal(T a, T b) { return _mm_cmpeq_epi32_mask(a, b); }
    static Mask AtLeast(T a, T b) { return _mm_cmpge_epu32_mask(a, b); }
    static T Move(T src, Mask mask, T a) { return _mm_mask_mov_epi32(src, mask, a); }
    template <int kTable> static T Ternary(T a, T b, T c) { return _mm_ternarylogic_epi32(a, b, c, kTable); }
    template <int kTable> static T TernaryIn(T src, Mask mask, T b, T c) {
        return _mm_mask_ternarylogic_epi32(src, mask, b, c, kTable);
    }
    static void StoreColourBytes(void* p, T v) { _mm_mask_storeu_epi8(p, 0x7777u, v); }
};
#endif


// Weights a' = ((source alpha + 1) x alpha) >> 8, one per 32-bit lane. At alpha 255 that is the
// source alpha itself: (a + 1) x 255 = 256 a + (255 - a).
template <bool kFull, class V> typename V::T SourceWeights(typename V::T s, typename V::T alpha) {
    if constexpr (kFull) return V::template Right32<24>(s);
    return V::template Right32<8>(V::Mul16(V::Add16(V::template Right32<24>(s), V::Set32(1)), alpha));
}

// The blend's colour bytes with a' in both 16-bit lanes of each pixel (w), not yet fixed at a' = 0
// and 255 nor given the target's alpha byte: the even bytes' lanes shifted down, the odd bytes'
// taken from the high halves as they stand.
template <class V> typename V::T BlendColourBytes(typename V::T d, typename V::T s, typename V::T w) {
    using T = typename V::T;
    using M = LaneMasks<V>;
    const T even = V::Set32(kEvenBytes);
    const T rest = V::Sub16(even, w);
    const T low =
        V::template Right16<8>(V::Add16(V::Mul16(V::And(d, even), rest), V::Mul16(V::And(s, even), w)));
    const T high =
        V::Add16(V::Mul16(V::template Right16<8>(d), rest), V::Mul16(V::template Right16<8>(s), w));
    // low | (high & ~even): low has nothing in the odd bytes.
    return M::template Ternary<0xAE>(even, high, low);
}

// The AlphaBlend rule: each colour byte (d x (255 - a') + s x a') >> 8, the source's colour at
// a' = 255, the pixel unchanged at a' = 0, the pixel's alpha byte kept. Here w holds each pixel's
// a' in both of its 16-bit lanes. kInner says that no a' is 0 or 255, so that neither end needs
// its own choice.
template <class V, bool kInner = false> typename V::T BlendPaired(typename V::T d, typename V::T s, typename V::T w) {
    using T = typename V::T;
    const T even = V::Set32(kEvenBytes);
    if constexpr (LaneMasks<V>::kHas) {
        using M = LaneMasks<V>;
        const T r = M::Move(BlendColourBytes<V>(d, s, w), M::Equal(w, even), s);
        // (d & alpha byte) | (r & ~alpha byte) where a' > 0, d elsewhere.
        return M::template TernaryIn<0xE2>(d, M::Test(w, w), V::Set32(kAlphaByte), r);
    }
    const T rest = V::Sub16(even, w);
    const T low =
        V::template Right16<8>(V::Add16(V::Mul16(V::And(d, even), rest), V::Mul16(V::And(s, even), w)));
    const T high = V::Add16(V::Mul16(V::template Right16<8>(d), rest), V::Mul16(V::template Right16<8>(s), w));
    // low's even bytes and high's odd ones (low has nothing in its odd bytes).
    T r;
    if constexpr (V::kSelectsAtOnce)
        r = V::Select(even, low, high);
    else
        r = V::Or(low, V::AndNot(even, high));
    if constexpr (!kInner) {
        r = V::Select(V::Equal32(w, even), s, r);
        r = V::Select(V::Equal32(w, V::Zero()), d, r);
    }
    return V::Select(V::Set32(kAlphaByte), d, r);
}

// The rule with a' = weights, one per 32-bit lane (0..255).
template <class V> typename V::T Blend(typename V::T d, typename V::T s, typename V::T weights) {
    return BlendPaired<V>(d, s, V::Or(weights, V::template Left32<16>(weights)));
}

// The rule at full global alpha, a' the source's own alpha byte, shuffled into both 16-bit lanes
// of its pixel where the instruction set has a byte shuffle.
template <class V> typename V::T BlendOwnAlpha(typename V::T d, typename V::T s) {
    if constexpr (V::kHasShuffle)
        return BlendPaired<V>(d, s, V::Shuffle8(s, V::SetHalves32(0x80038003u, 0x80078007u, 0x800B800Bu, 0x800F800Fu)));
    else
        return Blend<V>(d, s, V::template Right32<24>(s));
}

// The Add rule: each colour byte min(255, d + ((a' x (s + 1)) >> 8)), the alpha byte kept. The odd
// bytes (green, alpha) are weighted by the weights as they stand, zero in the alpha's half, so the
// alpha byte gains nothing.
template <class V> typename V::T AddScaled(typename V::T d, typename V::T s, typename V::T weights) {
    using T = typename V::T;
    const T even = V::Set32(kEvenBytes);
    const T one = V::Set32(0x00010001u);
    const T w = V::Or(weights, V::template Left32<16>(weights));
    const T low = V::template Right16<8>(V::Mul16(V::Add16(V::And(s, even), one), w));
    const T high = V::AndNot(even, V::Mul16(V::Add16(V::template Right16<8>(s), one), weights));
    return V::AddSaturated8(d, V::Or(low, high));
}

// The Add rule at full global alpha, where a' is the source's own alpha byte. Every product is
// taken as a high half against a x 256, shuffled into both 16-bit lanes of its pixel: (a x 256) x
// (s + 1) >> 16 is (a x (s + 1)) >> 8 exactly. The even bytes are masked in place; the green byte
// is shuffled down into its lane, with 0 in the alpha's lane, so that the alpha byte gains
// nothing; its product goes back up by one shift. One weight vector serves both halves.
template <class V> typename V::T AddScaledOwnAlpha(typename V::T d, typename V::T s) {
    using T = typename V::T;
    const T one = V::Set32(0x00010001u);
    const T alphaHigh = V::Shuffle8(s, V::SetHalves32(0x03800380u, 0x07800780u, 0x0B800B80u, 0x0F800F80u));
    const T green = V::Shuffle8(s, V::SetHalves32(0x80808001u, 0x80808005u, 0x80808009u, 0x8080800Du));
    const T low = V::MulHigh16(V::Add16(V::And(s, V::Set32(kEvenBytes)), one), alphaHigh);
    const T high = V::template Left16<8>(V::MulHigh16(V::Add16(green, one), alphaHigh));
    return V::AddSaturated8(d, V::Or(low, high));
}

template <class V> typename V::T Broadcast(const YColor& color) { return V::Set32(color.ToArgb()); }

// A run at least this long (a window-wide row of the window's background) asks for its target
// 8 KiB ahead, to be written: the window's pixels were last read by the display server's put, and
// the processor's own prefetch fetches them to be read, so that each store then waits for the line
// a second time. The opaque background over a whole window took a third less time so.
constexpr int32_t kLongBlendRun = 1024;
constexpr uintptr_t kLongBlendAhead = 8192;

// BlendSourceRun with lane masks: the lanes at a' = 255 take the source's colours and those at
// a' = 0 keep the target's pixel, each by one masked move, and the alpha byte comes back in the
// same instruction as the second.
template <class V, bool kFull, bool kAhead>
int32_t BlendSourceMaskedRunOf(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    using T = typename V::T;
    using M = LaneMasks<V>;
    const T alphaBytes = V::Set32(kAlphaByte);
    const T global = V::Set32(alpha & 255u);
    const T one = V::Set32(1);
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels) {
        // The address may lie past the target's end (a prefetch never faults), worked out as a number.
        if constexpr (kAhead) {
            const uintptr_t ahead = reinterpret_cast<uintptr_t>(out + done) + kLongBlendAhead;
            __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1, 3);
        }
        const T s = V::Load(in + done);
        if constexpr (kFull) {
            const typename M::Mask seen = M::Test(s, alphaBytes);
            if (!seen) continue;
            const typename M::Mask opaque = M::AtLeast(s, alphaBytes);
            // (d & alpha byte) | (s & ~alpha byte): only the colour bytes are stored, and d is not read.
            if (opaque == M::kAll) {
                M::StoreColourBytes(out + done, s);
                continue;
            }
            const T d = InRegister(V::Load(out + done));
            const T w = V::Shuffle8(s, V::SetHalves32(0x80038003u, 0x80078007u, 0x800B800Bu, 0x800F800Fu));
            const T r = M::Move(BlendColourBytes<V>(d, s, w), opaque, s);
            // (d & alpha byte) | (r & ~alpha byte) in the lanes seen, d elsewhere.
            V::Store(out + done, M::template TernaryIn<0xE2>(d, seen, alphaBytes, r));
        } else {
            // a' <= 254 here: no lane takes the source as it is.
            const T weights =
                V::template Right32<8>(V::Mul16(V::Add16(V::template Right32<24>(s), one), global));
            const typename M::Mask seen = M::Test(weights, weights);
            if (!seen) continue;
            const T d = InRegister(V::Load(out + done));
            const T r = BlendColourBytes<V>(d, s, V::Or(weights, V::template Left32<16>(weights)));
            V::Store(out + done, M::template TernaryIn<0xE2>(d, seen, alphaBytes, r));
        }
    }
    return done;
}
// Short rows (a control's picture) keep their loop free of the long runs' prefetch.
template <class V, bool kFull>
int32_t BlendSourceMaskedRun(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return count >= kLongBlendRun ? BlendSourceMaskedRunOf<V, kFull, true>(out, in, count, alpha)
                                  : BlendSourceMaskedRunOf<V, kFull, false>(out, in, count, alpha);
}

// Blends only where the source is translucent: a vector of transparent pixels leaves the target
// as it is, and at full global alpha a vector of opaque ones takes the source's colours (the
// target's alpha bytes kept), as the rule gives at weights 0 and 255. It is inlined into the
// rectangle rows, which call it for each row's narrow tail too.
template <class V, bool kFull>
[[gnu::always_inline]] inline int32_t BlendSourceRun(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    if constexpr (LaneMasks<V>::kHas) return BlendSourceMaskedRun<V, kFull>(out, in, count, alpha);
    using T = typename V::T;
    const T global = V::Set32(alpha & 255u);
    const T alphaBytes = V::Set32(kAlphaByte);
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels) {
        const T s = V::Load(in + done);
        if constexpr (kFull) {
            // Opaque runs (a window's tiled background, a picture) are the common case and are
            // asked about first: they only merge the target's alpha bytes into the source.
            if (V::AllOf(s, alphaBytes)) {
                V::Store(out + done, V::Select(alphaBytes, V::Load(out + done), s));
                continue;
            }
            if (V::NoneOf(s, alphaBytes)) continue;
            V::Store(out + done, BlendOwnAlpha<V>(InRegister(V::Load(out + done)), s));
        } else {
            if (V::NoneOf(s, alphaBytes)) continue;
            const T d = InRegister(V::Load(out + done));
            V::Store(out + done, Blend<V>(d, s, SourceWeights<kFull, V>(s, global)));
        }
    }
    return done;
}
template <class V> int32_t BlendSourceRowOf(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return (alpha & 255u) == 255u ? BlendSourceRun<V, true>(out, in, count, alpha)
                                  : BlendSourceRun<V, false>(out, in, count, alpha);
}

// One vector of the Add rule, at out and in.
template <class V, bool kFull> void AddSourceVector(YColor* out, const YColor* in, typename V::T global) {
    const typename V::T s = InRegister(V::Load(in));
    if constexpr (kFull && V::kHasShuffle)
        V::Store(out, AddScaledOwnAlpha<V>(V::Load(out), s));
    else
        V::Store(out, AddScaled<V>(V::Load(out), s, SourceWeights<kFull, V>(s, global)));
}

template <class V, bool kFull>
int32_t AddSourceRun(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const typename V::T global = V::Set32(alpha & 255u);
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels) AddSourceVector<V, kFull>(out + done, in + done, global);
    return done;
}
template <class V> int32_t AddSourceRowOf(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return (alpha & 255u) == 255u ? AddSourceRun<V, true>(out, in, count, alpha)
                                  : AddSourceRun<V, false>(out, in, count, alpha);
}

// The vectors of V that make up a row of kVectors of them, written out one after another.
template <class V, bool kFull, size_t... k>
[[gnu::always_inline]] inline void AddSourceVectors(YColor* out, const YColor* in, typename V::T global,
                                                    std::index_sequence<k...>) {
    (AddSourceVector<V, kFull>(out + k * V::kPixels, in + k * V::kPixels, global), ...);
}

// Rows of kVectors vectors of V each, then, where `narrow` says so, one vector of W: a row without
// a loop of its own. A 64 x 64 tile blitted into a window went about a tenth faster so than through
// a loop over each row's vectors.
template <class V, class W, bool kFull, int32_t kVectors>
void AddSourceRowsOf(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, bool narrow, int32_t rows,
                     typename V::T global, typename W::T narrowGlobal) {
    constexpr int32_t wide = kVectors * V::kPixels;
    if constexpr (!std::is_same_v<V, W>) {
        if (narrow) {
            for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
                AddSourceVectors<V, kFull>(out, in, global, std::make_index_sequence<kVectors>{});
                AddSourceVector<W, kFull>(out + wide, in + wide, narrowGlobal);
            }
            return;
        }
    }
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride)
        AddSourceVectors<V, kFull>(out, in, global, std::make_index_sequence<kVectors>{});
}
// AddSourceRowsOf for rows of 1 to sizeof...(kVectors) whole V vectors; false for any other count.
template <class V, class W, bool kFull, int32_t... kVectors>
bool AddSourceShortRowsOf(std::integer_sequence<int32_t, kVectors...>, int32_t vectors, YColor* out,
                          int64_t outStride, const YColor* in, int64_t inStride, bool narrow, int32_t rows,
                          typename V::T global, typename W::T narrowGlobal) {
    return ((vectors == kVectors + 1 &&
             (AddSourceRowsOf<V, W, kFull, kVectors + 1>(out, outStride, in, inStride, narrow, rows, global,
                                                          narrowGlobal),
              true)) ||
            ...);
}
// Rows of up to this many vectors go without a loop over the row.
constexpr int32_t kShortRowVectors = 8;

// Rows of the Add rule, the vectors of V and then of W (the same type, or a narrower one for the
// row's tail). A rectangle blitted into a wider picture (a tile into a window) has rows of only a
// few vectors: the routine, its constants and each row's share of the vectors are settled once for
// all rows.
template <class V, class W, bool kFull>
int32_t AddSourceRows(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                      int32_t rows, uint32_t alpha) {
    const typename V::T global = V::Set32(alpha & 255u);
    const typename W::T narrowGlobal = W::Set32(alpha & 255u);
    const int32_t wide = count - count % V::kPixels;
    const int32_t done = std::is_same_v<V, W> ? wide : wide + (count - wide) / W::kPixels * W::kPixels;
    // A row's pixels past its V vectors take one W vector at most.
    static_assert(std::is_same_v<V, W> || V::kPixels <= 2 * W::kPixels);
    if (AddSourceShortRowsOf<V, W, kFull>(std::make_integer_sequence<int32_t, kShortRowVectors>{}, wide / V::kPixels,
                                          out, outStride, in, inStride, done > wide, rows, global, narrowGlobal))
        return done;
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
        for (int32_t x = 0; x < wide; x += V::kPixels) AddSourceVector<V, kFull>(out + x, in + x, global);
        if constexpr (!std::is_same_v<V, W>)
            for (int32_t x = wide; x < done; x += W::kPixels)
                AddSourceVector<W, kFull>(out + x, in + x, narrowGlobal);
    }
    return done;
}
template <class V, class W>
int32_t AddSourceRectOf(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                        int32_t rows, uint32_t alpha) {
    return (alpha & 255u) == 255u ? AddSourceRows<V, W, true>(out, outStride, in, inStride, count, rows, alpha)
                                  : AddSourceRows<V, W, false>(out, outStride, in, inStride, count, rows, alpha);
}

// Rows of the AlphaBlend rule, the vectors of V and then of W, each narrow row's target asked for
// kRowsAhead rows before it is blended: the rows lie a whole target row apart, a pattern the
// processor does not follow (an element's picture blended into a window).
template <class V, class W>
int32_t BlendSourceRectOf(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                          int32_t rows, uint32_t alpha) {
    const bool full = (alpha & 255u) == 255u;
    const bool ahead = count <= kRowsAheadMaxPixels;
    if (ahead)
        for (int32_t row = 0; row < rows && row < kRowsAhead; ++row) PrefetchRow(out + row * outStride, count);
    int32_t done = 0;
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
        if (ahead && row + kRowsAhead < rows) PrefetchRow(out + kRowsAhead * outStride, count);
        done = full ? BlendSourceRun<V, true>(out, in, count, alpha) : BlendSourceRun<V, false>(out, in, count, alpha);
        if constexpr (!std::is_same_v<V, W>)
            done += full ? BlendSourceRun<W, true>(out + done, in + done, count - done, alpha)
                         : BlendSourceRun<W, false>(out + done, in + done, count - done, alpha);
    }
    return done;
}

#if defined(__AVX512BW__)
// Asks for the cache line `pixels` after p, which may lie past the picture's end (a prefetch never
// faults); the address is worked out as a number, not as a pointer past the block.
inline void Prefetch(const YColor* p, int32_t pixels) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(pixels) * 4), _MM_HINT_T0);
}

// The Add rule over a long run (a whole picture, its rows joined) in sixteen-pixel vectors: a masked
// vector up to the target's first 64-byte boundary, so that none of the stores after it straddles
// two cache lines, two vectors a step, and a masked vector at the end: all of it is done. A target
// not on a pixel boundary runs whole vectors as they fall and leaves its last three pixels at most.
template <bool kFull> int32_t AddSourceWideRun(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    using V = Vec512;
    const V::T global = V::Set32(alpha & 255u);
    const auto add = [&](V::T d, V::T s) {
        if constexpr (kFull) return AddScaledOwnAlpha<V>(d, s);
        return AddScaled<V>(d, s, SourceWeights<kFull, V>(s, global));
    };
    const auto addMasked = [&](int32_t at, int32_t pixels) {
        const V::Mask mask = static_cast<V::Mask>((1u << pixels) - 1u);
        V::StoreMasked(out + at, mask, add(V::LoadMasked(mask, out + at), V::LoadMasked(mask, in + at)));
    };
    constexpr uintptr_t kBytes = sizeof(V::T);
    const auto address = reinterpret_cast<uintptr_t>(out);
    const bool aligning = address % 4 == 0;
    int32_t done = 0;
    if (aligning && address % kBytes != 0) {
        done = static_cast<int32_t>((kBytes - address % kBytes) / 4);
        addMasked(0, done);
    }
    // A long run streams from memory: the loads ahead are asked for 8 KiB early, which kept ours
    // as fast as pixman's narrower loop over a whole window.
    constexpr int32_t kPrefetchPixels = 2048;
    if (aligning)
        for (; done + 2 * V::kPixels <= count; done += 2 * V::kPixels) {
            Prefetch(in + done, kPrefetchPixels);
            Prefetch(out + done, kPrefetchPixels);
            const V::T first = add(V::Load(out + done), V::Load(in + done));
            const V::T second = add(V::Load(out + done + V::kPixels), V::Load(in + done + V::kPixels));
            V::Store(out + done, first);
            V::Store(out + done + V::kPixels, second);
        }
    for (; done + V::kPixels <= count; done += V::kPixels)
        V::Store(out + done, add(V::Load(out + done), V::Load(in + done)));
    if (aligning) {
        if (done < count) addMasked(done, count - done);
        return count;
    }
    done += AddSourceRun<Vec256, kFull>(out + done, in + done, count - done, alpha);
    return done + AddSourceRun<Vec128, kFull>(out + done, in + done, count - done, alpha);
}

// The Add rule over short rows (a tile's, inside a window): whole vectors as they fall, then one
// masked vector for the row's last pixels, with the constants set once for all rows. The source is
// another bitmap, so the masked end reads no pixel that this call writes. Answers count.
template <bool kFull>
int32_t AddSourceShortRows(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                           int32_t rows, uint32_t alpha) {
    using V = Vec512;
    const V::T global = V::Set32(alpha & 255u);
    const auto add = [&](V::T d, V::T s) {
        if constexpr (kFull) return AddScaledOwnAlpha<V>(d, s);
        return AddScaled<V>(d, s, SourceWeights<kFull, V>(s, global));
    };
    const int32_t whole = count & ~(V::kPixels - 1);
    const auto tail = static_cast<V::Mask>((1u << (count - whole)) - 1u);
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
        for (int32_t done = 0; done < whole; done += V::kPixels)
            V::Store(out + done, add(V::Load(out + done), InRegister(V::Load(in + done))));
        if (tail)
            V::StoreMasked(out + whole, tail,
                           add(V::LoadMasked(tail, out + whole), V::LoadMasked(tail, in + whole)));
    }
    return count;
}

// Rows of the Add rule in sixteen-pixel vectors; answers the pixels done in each row.
inline int32_t AddSourceWideRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                                 int32_t rows, uint32_t alpha) {
    constexpr int32_t kLongRun = 1024;
    const bool full = (alpha & 255u) == 255u;
    if (count < kLongRun)
        return full ? AddSourceShortRows<true>(out, outStride, in, inStride, count, rows, alpha)
                    : AddSourceShortRows<false>(out, outStride, in, inStride, count, rows, alpha);
    int32_t done = 0;
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride)
        done = full ? AddSourceWideRun<true>(out, in, count, alpha) : AddSourceWideRun<false>(out, in, count, alpha);
    return done;
}
// Rows of the AlphaBlend rule in sixteen-pixel vectors, then eight and four, the narrow rows'
// targets asked for ahead as in BlendSourceRectOf; answers the pixels done in each row. (A masked
// vector for each row's last pixels was slower in a window: its load of the target waited far
// longer than the narrower unmasked ones.)
inline int32_t BlendSourceWideRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                                   int32_t rows, uint32_t alpha) {
    const bool full = (alpha & 255u) == 255u;
    const bool ahead = count <= kRowsAheadMaxPixels;
    if (ahead)
        for (int32_t row = 0; row < rows && row < kRowsAhead; ++row) PrefetchRow(out + row * outStride, count);
    int32_t done = 0;
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
        if (ahead && row + kRowsAhead < rows) PrefetchRow(out + kRowsAhead * outStride, count);
        done = full ? BlendSourceRun<Vec512, true>(out, in, count, alpha)
                    : BlendSourceRun<Vec512, false>(out, in, count, alpha);
        done += full ? BlendSourceRun<Vec256, true>(out + done, in + done, count - done, alpha)
                     : BlendSourceRun<Vec256, false>(out + done, in + done, count - done, alpha);
        done += full ? BlendSourceRun<Vec128, true>(out + done, in + done, count - done, alpha)
                     : BlendSourceRun<Vec128, false>(out + done, in + done, count - done, alpha);
    }
    return done;
}
#endif

// The AlphaBlend rule from a blend form (YBlendForm): per colour byte (d x weight + product) >> 8,
// the weight copied into both 16-bit lanes of its pixel; the target's alpha byte kept. Every term
// stays below 65536 but the alpha lane's, which is dropped.
template <class V>
typename V::T BlendFormVector(typename V::T d, const uint32_t* products, const uint32_t* rest) {
    using T = typename V::T;
    const T even = V::Set32(kEvenBytes);
    const T alphaBytes = V::Set32(kAlphaByte);
    const T p = V::Load(products);
    const T r = InRegister(V::Load(rest));
    T weight;
    if constexpr (V::kHasShuffle) {
        weight = V::Shuffle8(r, V::SetHalves32(0x03020302u, 0x07060706u, 0x0B0A0B0Au, 0x0F0E0F0Eu));
    } else {
        const T high = V::template Right32<16>(r);
        weight = V::Or(high, V::template Left32<16>(high));
    }
    const T low = V::template Right16<8>(V::Add16(V::Mul16(V::And(d, even), weight), p));
    const T high = V::Add16(V::Mul16(V::template Right16<8>(d), weight), r);
    if constexpr (LaneMasks<V>::kHas) {
        using M = LaneMasks<V>;
        // low | (high & ~even), then the target's alpha byte.
        return M::template Ternary<0xE2>(d, alphaBytes, M::template Ternary<0xAE>(even, high, low));
    } else {
        if constexpr (V::kSelectsAtOnce) return V::Select(alphaBytes, d, V::Select(even, low, high));
        const T colour = V::Or(low, V::AndNot(even, high));
        return V::Or(V::And(d, alphaBytes), V::AndNot(alphaBytes, colour));
    }
}
template <class V> int32_t BlendFormRun(YColor* out, const uint32_t* products, const uint32_t* rest, int32_t count) {
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels)
        V::Store(out + done, BlendFormVector<V>(InRegister(V::Load(out + done)), products + done, rest + done));
    return done;
}

// Rows of BlendFormRun, in the vectors of V, then W, then X (each the same type or a narrower one,
// X's pixels a power of two that divides W's and V's), narrow rows' targets asked for ahead as in
// BlendSourceRectOf. A row's last pixels that no vector covers go with the row's last X vector,
// worked out before the row's other vectors are stored: the pixels both cover come from the same
// target pixels, so storing them twice stores the same value. Rows narrower than X are left.
template <class V, class W, class X>
int32_t BlendFormRectOf(YColor* out, int64_t outStride, const uint32_t* products, const uint32_t* rest,
                        int64_t inStride, int32_t count, int32_t rows) {
    const bool ahead = count <= kRowsAheadMaxPixels;
    if (ahead)
        for (int32_t row = 0; row < rows && row < kRowsAhead; ++row) PrefetchRow(out + row * outStride, count);
    const int32_t last = count - X::kPixels;
    const bool tail = count % X::kPixels != 0 && last >= 0;
    int32_t done = 0;
    for (int32_t row = 0; row < rows; ++row, out += outStride, products += inStride, rest += inStride) {
        if (ahead && row + kRowsAhead < rows) PrefetchRow(out + kRowsAhead * outStride, count);
        typename X::T end{};
        if (tail) end = BlendFormVector<X>(X::Load(out + last), products + last, rest + last);
        done = BlendFormRun<V>(out, products, rest, count);
        if constexpr (!std::is_same_v<V, W>) done += BlendFormRun<W>(out + done, products + done, rest + done, count - done);
        if constexpr (!std::is_same_v<W, X>) done += BlendFormRun<X>(out + done, products + done, rest + done, count - done);
        if (tail) {
            X::Store(out + last, end);
            done = count;
        }
    }
    return done;
}

template <class V>
int32_t BlendCoverageRowOf(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    const typename V::T s = Broadcast<V>(color);
    const typename V::T colorWeight = V::Set32(color.alpha + 1u);
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels) {
        const typename V::T weights =
            V::template Right32<8>(V::Mul16(V::LoadBytes(coverage + done), colorWeight));
        V::Store(out + done, Blend<V>(InRegister(V::Load(out + done)), s, weights));
    }
    return done;
}

template <class V>
int32_t AddCoverageRowOf(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    const typename V::T s = Broadcast<V>(color);
    const typename V::T colorWeight = V::Set32(color.alpha + 1u);
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels) {
        const typename V::T weights =
            V::template Right32<8>(V::Mul16(V::LoadBytes(coverage + done), colorWeight));
        V::Store(out + done, AddScaled<V>(V::Load(out + done), s, weights));
    }
    return done;
}

template <class V, bool kInner>
int32_t BlendColorRunOf(YColor* out, int32_t count, const YColor& color, uint32_t weight) {
    const typename V::T s = Broadcast<V>(color);
    const typename V::T weights = V::Set32(weight & 255u);
    const typename V::T paired = V::Or(weights, V::template Left32<16>(weights));
    int32_t done = 0;
    for (; done + V::kPixels <= count; done += V::kPixels)
        V::Store(out + done, BlendPaired<V, kInner>(InRegister(V::Load(out + done)), s, paired));
    return done;
}
// One weight for the whole row: a weight strictly inside 1..254 (a translucent fill) needs no
// choice at either end.
template <class V> int32_t BlendColorRowOf(YColor* out, int32_t count, const YColor& color, uint32_t weight) {
    const uint32_t w = weight & 255u;
    return w != 0 && w != 255 ? BlendColorRunOf<V, true>(out, count, color, weight)
                              : BlendColorRunOf<V, false>(out, count, color, weight);
}

template <class V> int32_t FillColorRowOf(YColor* out, int32_t count, const YColor& color) {
    const typename V::T s = Broadcast<V>(color);
    int32_t done = 0;
    // Stores that straddle cache lines cost a long fill much of its speed: one unaligned vector
    // covers the head, and the rest starts on a vector boundary (storing some pixels twice, with
    // the same value). A row not on a pixel boundary stays as it is.
    const auto address = reinterpret_cast<uintptr_t>(out);
    constexpr uintptr_t kBytes = sizeof(typename V::T);
    if (count >= 2 * V::kPixels && address % 4 == 0 && address % kBytes != 0) {
        V::Store(out, s);
        done = static_cast<int32_t>((kBytes - address % kBytes) / 4);
    }
    for (; done + 4 * V::kPixels <= count; done += 4 * V::kPixels) {
        V::Store(out + done, s);
        V::Store(out + done + V::kPixels, s);
        V::Store(out + done + 2 * V::kPixels, s);
        V::Store(out + done + 3 * V::kPixels, s);
    }
    for (; done + V::kPixels <= count; done += V::kPixels) V::Store(out + done, s);
    return done;
}

// Blue, green and red replaced, the alpha bytes kept. The AVX-512 sets store only the colour bytes,
// through a masked store that does not read the target, and do the row's last pixels with a
// masked vector of their own.
template <class V> int32_t ReplaceColourRowOf(YColor* out, int32_t count, uint32_t rgb) {
    using T = typename V::T;
    const T colour = V::Set32(rgb & 0x00FFFFFFu);
    int32_t done = 0;
    if constexpr (LaneMasks<V>::kHas && V::kPixels == 16) {
        for (; done + V::kPixels <= count; done += V::kPixels)
            LaneMasks<V>::StoreColourBytes(out + done, colour);
        if (done < count) {
            const uint64_t bytes = (uint64_t{1} << (4 * (count - done))) - 1u;
            _mm512_mask_storeu_epi8(out + done, bytes & 0x7777777777777777ull, colour);
        }
        return count;
    }
    const T alphaBytes = V::Set32(kAlphaByte);
    for (; done + V::kPixels <= count; done += V::kPixels)
        V::Store(out + done, V::Or(V::And(V::Load(out + done), alphaBytes), colour));
    return done;
}

// The source's blue, green and red over the target's, the target's alpha bytes kept. The AVX-512
// sets store only the colour bytes, through a masked store that does not read the target.
template <class V> int32_t CopyColourBytesRowOf(YColor* out, const YColor* in, int32_t count) {
    int32_t done = 0;
    if constexpr (LaneMasks<V>::kHas) {
        for (; done + V::kPixels <= count; done += V::kPixels)
            LaneMasks<V>::StoreColourBytes(out + done, V::Load(in + done));
        return done;
    }
    const typename V::T alphaBytes = V::Set32(kAlphaByte);
    for (; done + V::kPixels <= count; done += V::kPixels)
        V::Store(out + done, V::Or(V::And(V::Load(out + done), alphaBytes), V::AndNot(alphaBytes, V::Load(in + done))));
    return done;
}

// Rows of FillColorRowOf in the vectors of V and then of W (the same type or a narrower one), each
// row's last pixels stored one by one: the routine is chosen once for all rows.
template <class V, class W>
void FillColorRectOf(YColor* out, int64_t outStride, int32_t count, int32_t rows, const YColor& color) {
    for (int32_t row = 0; row < rows; ++row, out += outStride) {
        int32_t done = FillColorRowOf<V>(out, count, color);
        if constexpr (!std::is_same_v<V, W>) done += FillColorRowOf<W>(out + done, count - done, color);
        std::fill(out + done, out + count, color);
    }
}

// Rows of pixels copied as they stand, a library copy a row.
inline void CopyRectOf(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                       int32_t rows) {
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride)
        std::memcpy(static_cast<void*>(out), in, static_cast<size_t>(count) * sizeof(YColor));
}

#if defined(__AVX512BW__)
// Rows copied in sixteen-pixel vectors with a masked vector at each row's end. A narrow row (a
// tile's, inside a window) spent more in the call of the library copy than in its pixels; wider
// rows take the library copy.
inline void CopyWideRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                         int32_t rows) {
    using V = Vec512;
    constexpr int32_t kNarrow = 128;
    if (count >= kNarrow) return CopyRectOf(out, outStride, in, inStride, count, rows);
    const int32_t whole = count & ~(V::kPixels - 1);
    const auto tail = static_cast<V::Mask>((1u << (count - whole)) - 1u);
    for (int32_t row = 0; row < rows; ++row, out += outStride, in += inStride) {
        for (int32_t done = 0; done < whole; done += V::kPixels) V::Store(out + done, V::Load(in + done));
        if (tail) V::StoreMasked(out + whole, tail, V::LoadMasked(tail, in + whole));
    }
}

// Rows of the fill in sixteen-pixel vectors, each row ended by a masked vector. A narrow row (a
// control's tile inside a window) stores whole vectors as they fall: turning each row's head onto a
// cache line cost such a row more than the stores that straddle two lines. A wider row starts with
// a vector up to its first 64-byte boundary (storing some pixels twice), and a long run (whole rows
// of a window) goes as FillColorRowOf's, four vectors a step.
inline void FillColorWideRect(YColor* out, int64_t outStride, int32_t count, int32_t rows,
                              const YColor& color) {
    using V = Vec512;
    constexpr int32_t kNarrow = 128;
    constexpr int32_t kLongRun = 1024;
    constexpr uintptr_t kBytes = sizeof(V::T);
    const V::T s = Broadcast<V>(color);
    const auto masked = [&s](YColor* at, int32_t pixels) {
        if (pixels > 0) V::StoreMasked(at, static_cast<V::Mask>((1u << pixels) - 1u), s);
    };
    if (count < kNarrow) {
        const int32_t whole = count & ~(V::kPixels - 1);
        for (int32_t row = 0; row < rows; ++row, out += outStride) {
            for (int32_t done = 0; done < whole; done += V::kPixels) V::Store(out + done, s);
            masked(out + whole, count - whole);
        }
        return;
    }
    for (int32_t row = 0; row < rows; ++row, out += outStride) {
        int32_t done = 0;
        const auto address = reinterpret_cast<uintptr_t>(out);
        if (count >= kLongRun) {
            done = FillColorRowOf<V>(out, count, color);
        } else {
            if (address % 4 == 0 && address % kBytes != 0) {
                V::Store(out, s);
                done = static_cast<int32_t>((kBytes - address % kBytes) / 4);
            }
            for (; done + V::kPixels <= count; done += V::kPixels) V::Store(out + done, s);
        }
        masked(out + done, count - done);
    }
}
#endif

} // namespace
} // namespace softdraw
