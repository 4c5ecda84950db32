#pragma once

#include <immintrin.h>

#include <cstdint>

// The namespaces of the three builds; the unit's own one is `this_isa` below.
namespace kernels_sse2 {}
namespace kernels_avx2 {}
namespace kernels_avx512 {}

// Lane types of the array, stereo and double-vector kernels. A unit that includes this header gets the
// lanes its compile options allow; `ThisIsa` names the set its kernels run on and `this_isa` the
// namespace its builds are defined in. Everything here lives in an anonymous namespace and calls only
// compiler built-ins: a copy compiled for AVX must never be shared with the baseline build through the
// linker, so no inline function of the C++ library is used.
//
// Each lane type offers Load, Store and Splat, the arithmetic the kernels need, and for interleaved
// data LoadPairs / StorePairs (width pairs: evens and odds) or the 2D vector quarter turn. Min and Max
// answer their second operand when the comparison fails, as the vector instructions do, so every
// width treats NaNs and signed zeros alike.

namespace {

// ---------------------------------------------------------------------------------------- one element

struct F32x1 {
    static constexpr int kWidth = 1;
    float v;
    static F32x1 Load(const float* p) { return {*p}; }
    static F32x1 Splat(float x) { return {x}; }
    void Store(float* p) const { *p = v; }
    static void LoadPairs(const float* p, F32x1& even, F32x1& odd) {
        even.v = p[0];
        odd.v = p[1];
    }
    static void StorePairs(float* p, F32x1 even, F32x1 odd) {
        p[0] = even.v;
        p[1] = odd.v;
    }
};
inline F32x1 operator+(F32x1 a, F32x1 b) { return {a.v + b.v}; }
inline F32x1 operator-(F32x1 a, F32x1 b) { return {a.v - b.v}; }
inline F32x1 operator*(F32x1 a, F32x1 b) { return {a.v * b.v}; }
inline F32x1 Fma(F32x1 a, F32x1 b, F32x1 c) { return {__builtin_fmaf(a.v, b.v, c.v)}; }
inline F32x1 Min(F32x1 a, F32x1 b) { return {a.v < b.v ? a.v : b.v}; }
inline F32x1 Max(F32x1 a, F32x1 b) { return {a.v > b.v ? a.v : b.v}; }
inline F32x1 FlipSign(F32x1 a) {
    return {__builtin_bit_cast(float, __builtin_bit_cast(uint32_t, a.v) ^ 0x80000000u)};
}

struct D64x1 {
    static constexpr int kWidth = 1;
    double v;
    static D64x1 Load(const double* p) { return {*p}; }
    static D64x1 Splat(double x) { return {x}; }
    void Store(double* p) const { *p = v; }
    static void LoadPairs(const double* p, D64x1& even, D64x1& odd) {
        even.v = p[0];
        odd.v = p[1];
    }
    static void StorePairs(double* p, D64x1 even, D64x1 odd) {
        p[0] = even.v;
        p[1] = odd.v;
    }
};
inline D64x1 operator+(D64x1 a, D64x1 b) { return {a.v + b.v}; }
inline D64x1 operator*(D64x1 a, D64x1 b) { return {a.v * b.v}; }
inline D64x1 operator/(D64x1 a, D64x1 b) { return {a.v / b.v}; }
inline D64x1 Fma(D64x1 a, D64x1 b, D64x1 c) { return {__builtin_fma(a.v, b.v, c.v)}; }
inline D64x1 Max(D64x1 a, D64x1 b) { return {a.v > b.v ? a.v : b.v}; }
inline D64x1 Sqrt(D64x1 a) { return {__builtin_sqrt(a.v)}; }

// ------------------------------------------------------------------------------------ 128-bit (SSE2)

struct F32x4 {
    static constexpr int kWidth = 4;
    __m128 v;
    static F32x4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static F32x4 Splat(float x) { return {_mm_set1_ps(x)}; }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    static void LoadPairs(const float* p, F32x4& even, F32x4& odd) {
        const __m128 a = _mm_loadu_ps(p);
        const __m128 b = _mm_loadu_ps(p + 4);
        even.v = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd.v = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, F32x4 even, F32x4 odd) {
        _mm_storeu_ps(p, _mm_unpacklo_ps(even.v, odd.v));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(even.v, odd.v));
    }
};
inline F32x4 operator+(F32x4 a, F32x4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F32x4 operator-(F32x4 a, F32x4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F32x4 operator*(F32x4 a, F32x4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F32x4 Min(F32x4 a, F32x4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F32x4 Max(F32x4 a, F32x4 b) { return {_mm_max_ps(a.v, b.v)}; }
inline F32x4 FlipSign(F32x4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }

// Two doubles, or one 2D vector.
struct D64x2 {
    static constexpr int kWidth = 2;
    __m128d v;
    static D64x2 Load(const double* p) { return {_mm_loadu_pd(p)}; }
    static D64x2 Splat(double x) { return {_mm_set1_pd(x)}; }
    void Store(double* p) const { _mm_storeu_pd(p, v); }
    static void LoadPairs(const double* p, D64x2& even, D64x2& odd) {
        const __m128d a = _mm_loadu_pd(p);
        const __m128d b = _mm_loadu_pd(p + 2);
        even.v = _mm_unpacklo_pd(a, b);
        odd.v = _mm_unpackhi_pd(a, b);
    }
    static void StorePairs(double* p, D64x2 even, D64x2 odd) {
        _mm_storeu_pd(p, _mm_unpacklo_pd(even.v, odd.v));
        _mm_storeu_pd(p + 2, _mm_unpackhi_pd(even.v, odd.v));
    }
};
inline D64x2 operator+(D64x2 a, D64x2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline D64x2 operator*(D64x2 a, D64x2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline D64x2 operator/(D64x2 a, D64x2 b) { return {_mm_div_pd(a.v, b.v)}; }
inline D64x2 Max(D64x2 a, D64x2 b) { return {_mm_max_pd(a.v, b.v)}; }
inline D64x2 Sqrt(D64x2 a) { return {_mm_sqrt_pd(a.v)}; }
// (x, y) -> (-y, x) in every vector.
inline D64x2 QuarterTurn(D64x2 a) { return {_mm_xor_pd(_mm_shuffle_pd(a.v, a.v, 1), _mm_set_pd(0.0, -0.0))}; }

#if defined(__FMA__)
inline F32x4 Fma(F32x4 a, F32x4 b, F32x4 c) { return {_mm_fmadd_ps(a.v, b.v, c.v)}; }
inline D64x2 Fma(D64x2 a, D64x2 b, D64x2 c) { return {_mm_fmadd_pd(a.v, b.v, c.v)}; }
#endif

// ------------------------------------------------------------------------------------ 256-bit (AVX2)

#if defined(__AVX2__)
struct F32x8 {
    static constexpr int kWidth = 8;
    __m256 v;
    static F32x8 Load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static F32x8 Splat(float x) { return {_mm256_set1_ps(x)}; }
    void Store(float* p) const { _mm256_storeu_ps(p, v); }
    static void LoadPairs(const float* p, F32x8& even, F32x8& odd) {
        const __m256 a = _mm256_loadu_ps(p);
        const __m256 b = _mm256_loadu_ps(p + 8);
        // The in-lane shuffle leaves the 64-bit blocks in the order 0, 2, 1, 3.
        even.v = Reorder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        odd.v = Reorder(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void StorePairs(float* p, F32x8 even, F32x8 odd) {
        const __m256 low = _mm256_unpacklo_ps(even.v, odd.v);
        const __m256 high = _mm256_unpackhi_ps(even.v, odd.v);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }

private:
    static __m256 Reorder(__m256 a) {
        return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(a), _MM_SHUFFLE(3, 1, 2, 0)));
    }
};
inline F32x8 operator+(F32x8 a, F32x8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline F32x8 operator-(F32x8 a, F32x8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline F32x8 operator*(F32x8 a, F32x8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline F32x8 Fma(F32x8 a, F32x8 b, F32x8 c) { return {_mm256_fmadd_ps(a.v, b.v, c.v)}; }
inline F32x8 Min(F32x8 a, F32x8 b) { return {_mm256_min_ps(a.v, b.v)}; }
inline F32x8 Max(F32x8 a, F32x8 b) { return {_mm256_max_ps(a.v, b.v)}; }
inline F32x8 FlipSign(F32x8 a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
// Interleaved pairs (re, im) in place: (re, re), (im, im), (im, re), and (re, -im).
inline F32x8 DupEven(F32x8 a) { return {_mm256_moveldup_ps(a.v)}; }
inline F32x8 DupOdd(F32x8 a) { return {_mm256_movehdup_ps(a.v)}; }
inline F32x8 SwapPairs(F32x8 a) { return {_mm256_permute_ps(a.v, _MM_SHUFFLE(2, 3, 0, 1))}; }
inline F32x8 FlipOddSigns(F32x8 a) {
    return {_mm256_xor_ps(a.v, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f))};
}

struct D64x4 {
    static constexpr int kWidth = 4;
    __m256d v;
    static D64x4 Load(const double* p) { return {_mm256_loadu_pd(p)}; }
    static D64x4 Splat(double x) { return {_mm256_set1_pd(x)}; }
    void Store(double* p) const { _mm256_storeu_pd(p, v); }
    static void LoadPairs(const double* p, D64x4& even, D64x4& odd) {
        const __m256d a = _mm256_loadu_pd(p);
        const __m256d b = _mm256_loadu_pd(p + 4);
        // The in-lane unpack leaves the elements in the order 0, 2, 1, 3.
        even.v = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        odd.v = _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    }
    static void StorePairs(double* p, D64x4 even, D64x4 odd) {
        const __m256d low = _mm256_unpacklo_pd(even.v, odd.v);
        const __m256d high = _mm256_unpackhi_pd(even.v, odd.v);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(low, high, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(low, high, 0x31));
    }
};
inline D64x4 operator+(D64x4 a, D64x4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline D64x4 operator*(D64x4 a, D64x4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline D64x4 operator/(D64x4 a, D64x4 b) { return {_mm256_div_pd(a.v, b.v)}; }
inline D64x4 Fma(D64x4 a, D64x4 b, D64x4 c) { return {_mm256_fmadd_pd(a.v, b.v, c.v)}; }
inline D64x4 Max(D64x4 a, D64x4 b) { return {_mm256_max_pd(a.v, b.v)}; }
inline D64x4 Sqrt(D64x4 a) { return {_mm256_sqrt_pd(a.v)}; }
inline D64x4 QuarterTurn(D64x4 a) {
    return {_mm256_xor_pd(_mm256_permute_pd(a.v, 0x5), _mm256_set_pd(0.0, -0.0, 0.0, -0.0))};
}
#endif

// --------------------------------------------------------------------------------- 512-bit (AVX-512)

#if defined(__AVX512F__)
// Some operations use their masked form with every lane selected: the same result, but g++ 12 takes
// the unmasked forms' undefined pass-through value for an uninitialised one in optimised builds.
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;

struct F32x16 {
    static constexpr int kWidth = 16;
    __m512 v;
    static F32x16 Load(const float* p) { return {_mm512_loadu_ps(p)}; }
    static F32x16 Splat(float x) { return {_mm512_set1_ps(x)}; }
    void Store(float* p) const { _mm512_storeu_ps(p, v); }
    static void LoadPairs(const float* p, F32x16& even, F32x16& odd) {
        const __m512 a = _mm512_loadu_ps(p);
        const __m512 b = _mm512_loadu_ps(p + 16);
        even.v = _mm512_permutex2var_ps(
            a, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), b);
        odd.v = _mm512_permutex2var_ps(
            a, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), b);
    }
    static void StorePairs(float* p, F32x16 even, F32x16 odd) {
        _mm512_storeu_ps(
            p, _mm512_permutex2var_ps(
                   even.v, _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23), odd.v));
        _mm512_storeu_ps(p + 16, _mm512_permutex2var_ps(even.v,
                                                        _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                                          28, 13, 29, 14, 30, 15, 31),
                                                        odd.v));
    }
};
inline F32x16 operator+(F32x16 a, F32x16 b) { return {_mm512_add_ps(a.v, b.v)}; }
inline F32x16 operator-(F32x16 a, F32x16 b) { return {_mm512_sub_ps(a.v, b.v)}; }
inline F32x16 operator*(F32x16 a, F32x16 b) { return {_mm512_mul_ps(a.v, b.v)}; }
inline F32x16 Fma(F32x16 a, F32x16 b, F32x16 c) { return {_mm512_fmadd_ps(a.v, b.v, c.v)}; }
inline F32x16 Min(F32x16 a, F32x16 b) { return {_mm512_mask_min_ps(a.v, kAll16, a.v, b.v)}; }
inline F32x16 Max(F32x16 a, F32x16 b) { return {_mm512_mask_max_ps(a.v, kAll16, a.v, b.v)}; }
inline F32x16 FlipSign(F32x16 a) { return {_mm512_xor_ps(a.v, _mm512_set1_ps(-0.0f))}; }
inline F32x16 DupEven(F32x16 a) { return {_mm512_mask_moveldup_ps(a.v, kAll16, a.v)}; }
inline F32x16 DupOdd(F32x16 a) { return {_mm512_mask_movehdup_ps(a.v, kAll16, a.v)}; }
inline F32x16 SwapPairs(F32x16 a) {
    return {_mm512_mask_permute_ps(a.v, kAll16, a.v, _MM_SHUFFLE(2, 3, 0, 1))};
}
inline F32x16 FlipOddSigns(F32x16 a) {
    return {_mm512_xor_ps(a.v, _mm512_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f,
                                              0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f))};
}

struct D64x8 {
    static constexpr int kWidth = 8;
    __m512d v;
    static D64x8 Load(const double* p) { return {_mm512_loadu_pd(p)}; }
    static D64x8 Splat(double x) { return {_mm512_set1_pd(x)}; }
    void Store(double* p) const { _mm512_storeu_pd(p, v); }
    static void LoadPairs(const double* p, D64x8& even, D64x8& odd) {
        const __m512d a = _mm512_loadu_pd(p);
        const __m512d b = _mm512_loadu_pd(p + 8);
        even.v = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
        odd.v = _mm512_permutex2var_pd(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
    }
    static void StorePairs(double* p, D64x8 even, D64x8 odd) {
        _mm512_storeu_pd(p,
                         _mm512_permutex2var_pd(even.v, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), odd.v));
        _mm512_storeu_pd(
            p + 8, _mm512_permutex2var_pd(even.v, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), odd.v));
    }
};
inline D64x8 operator+(D64x8 a, D64x8 b) { return {_mm512_add_pd(a.v, b.v)}; }
inline D64x8 operator*(D64x8 a, D64x8 b) { return {_mm512_mul_pd(a.v, b.v)}; }
inline D64x8 operator/(D64x8 a, D64x8 b) { return {_mm512_div_pd(a.v, b.v)}; }
inline D64x8 Fma(D64x8 a, D64x8 b, D64x8 c) { return {_mm512_fmadd_pd(a.v, b.v, c.v)}; }
inline D64x8 Max(D64x8 a, D64x8 b) { return {_mm512_mask_max_pd(a.v, kAll8, a.v, b.v)}; }
inline D64x8 Sqrt(D64x8 a) { return {_mm512_mask_sqrt_pd(a.v, kAll8, a.v)}; }
inline D64x8 QuarterTurn(D64x8 a) {
    return {_mm512_xor_pd(_mm512_mask_permute_pd(a.v, kAll8, a.v, 0x55),
                          _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0))};
}
#endif

// ------------------------------------------------------------------------------ the unit's lane set

// F and D are the widest lanes, FNarrow and DNarrow finish what is left before the last elements go
// one at a time. kUnroll full-width steps make one pass of the main loop. kFuse: the wide builds fuse
// the multiply-adds that each kernel names.
#if defined(__AVX512F__)
namespace this_isa = kernels_avx512;
struct ThisIsa {
    using F = F32x16;
    using FNarrow = F32x8;
    using D = D64x8;
    using DNarrow = D64x4;
    static constexpr int kUnroll = 4;
    static constexpr bool kFuse = true;
};
#elif defined(__AVX2__)
namespace this_isa = kernels_avx2;
struct ThisIsa {
    using F = F32x8;
    using FNarrow = F32x8;
    using D = D64x4;
    using DNarrow = D64x4;
    static constexpr int kUnroll = 4;
    static constexpr bool kFuse = true;
};
#else
namespace this_isa = kernels_sse2;
struct ThisIsa {
    using F = F32x4;
    using FNarrow = F32x4;
    using D = D64x2;
    using DNarrow = D64x2;
    static constexpr int kUnroll = 2;
    static constexpr bool kFuse = false;
};
#endif

// a * b + c, one rounding where the build fuses, two where it does not.
template <bool kFuse, class V> inline V MulAdd(V a, V b, V c) {
    if constexpr (kFuse) {
        return Fma(a, b, c);
    } else {
        return a * b + c;
    }
}

// Runs body(lane, item) over count items: kUnroll steps of Wide lanes per pass, then Narrow steps, then
// the rest with Tail lanes. An item is kPerItem lane elements (a 2D vector is two doubles); for the
// pair kernels one lane element stands for one pair, read and written with LoadPairs / StorePairs.
template <int kPerItem, class Wide, int kUnroll, class Narrow, class Tail, class Body>
inline void Sweep(int32_t count, Body&& body) {
    constexpr int32_t kWideItems = Wide::kWidth / kPerItem;
    constexpr int32_t kNarrowItems = Narrow::kWidth / kPerItem;
    constexpr int32_t kTailItems = Tail::kWidth / kPerItem;
    int32_t i = 0;
    for (; count - i >= kWideItems * kUnroll; i += kWideItems * kUnroll) {
        for (int32_t u = 0; u < kUnroll; ++u) body(Wide{}, i + u * kWideItems);
    }
    for (; count - i >= kNarrowItems; i += kNarrowItems) body(Narrow{}, i);
    // Fewer than a narrow step is left. A loop of that fixed bound with an early exit stays a few
    // plain steps; an open loop here the compiler turns into one more vector loop with overlap checks
    // and spills of its own, which costs a short array more than the few elements it is for.
    const int32_t left = count - i;
    for (int32_t k = 0; k < kNarrowItems; k += kTailItems) {
        if (k >= left) break;
        body(Tail{}, i + k);
    }
}

} // namespace
