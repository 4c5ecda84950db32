#pragma once

// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" register and then warn,
// once inlined, that it may be used uninitialised; the warning lies in the compiler's own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

// Lane types for the polynomial segment kernels and the cubic resampler: one element or one vector
// register of floats or doubles, with the few operations those kernels need. The kernel bodies are
// templates over these types, written once and compiled once per instruction set.
//
// Everything in this header has internal linkage. Each per-ISA unit gets its own copy compiled with
// its own target options, so an AVX instruction can never be picked by the linker for a unit that
// the SSE2 path runs. The wide types exist only in units built with the matching options.
//
// Loads and stores are unaligned. A double lane also loads from and stores to float arrays,
// widening and narrowing, for the single-precision kernels that compute in double precision.

namespace {

struct ScalarF {
    using Element = float;
    static constexpr int kWidth = 1;
    float v;

    static ScalarF Load(const float* p) { return {*p}; }
    void Store(float* p) const { *p = v; }
    static ScalarF Broadcast(float x) { return {x}; }
    friend ScalarF operator+(ScalarF a, ScalarF b) { return {a.v + b.v}; }
    friend ScalarF operator-(ScalarF a, ScalarF b) { return {a.v - b.v}; }
    friend ScalarF operator*(ScalarF a, ScalarF b) { return {a.v * b.v}; }
    friend ScalarF operator-(ScalarF a) { return {-a.v}; }
    friend ScalarF Fma(ScalarF a, ScalarF b, ScalarF c) { return {__builtin_fmaf(a.v, b.v, c.v)}; }
};

struct ScalarD {
    using Element = double;
    static constexpr int kWidth = 1;
    double v;

    static ScalarD Load(const double* p) { return {*p}; }
    static ScalarD Load(const float* p) { return {static_cast<double>(*p)}; }
    void Store(double* p) const { *p = v; }
    void Store(float* p) const { *p = static_cast<float>(v); }
    static ScalarD Broadcast(double x) { return {x}; }
    friend ScalarD operator+(ScalarD a, ScalarD b) { return {a.v + b.v}; }
    friend ScalarD operator-(ScalarD a, ScalarD b) { return {a.v - b.v}; }
    friend ScalarD operator*(ScalarD a, ScalarD b) { return {a.v * b.v}; }
    friend ScalarD Fma(ScalarD a, ScalarD b, ScalarD c) { return {__builtin_fma(a.v, b.v, c.v)}; }
    // A NaN counts as not above 0.
    friend ScalarD MaxWithZero(ScalarD a) { return {a.v > 0.0 ? a.v : 0.0}; }
    friend ScalarD Sqrt(ScalarD a) { return {__builtin_sqrt(a.v)}; }
    // Lane by lane: a < b ? ifLess : otherwise; a NaN compares as not less.
    friend ScalarD SelectLess(ScalarD a, ScalarD b, ScalarD ifLess, ScalarD otherwise) {
        return a.v < b.v ? ifLess : otherwise;
    }
};

struct VecF4 {
    using Element = float;
    static constexpr int kWidth = 4;
    __m128 v;

    static VecF4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    static VecF4 Broadcast(float x) { return {_mm_set1_ps(x)}; }
    friend VecF4 operator+(VecF4 a, VecF4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend VecF4 operator-(VecF4 a, VecF4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend VecF4 operator*(VecF4 a, VecF4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend VecF4 operator-(VecF4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
#if defined(__FMA__)
    friend VecF4 Fma(VecF4 a, VecF4 b, VecF4 c) { return {_mm_fmadd_ps(a.v, b.v, c.v)}; }
#endif

    // Splits four 32.32 fixed-point positions: stores their integer parts into indexes and returns
    // their fractions. The unsigned low halves are converted as the low 31 bits plus 2^31 when the
    // top bit is set, which rounds twice where a one-at-a-time conversion rounds once.
    static VecF4 SplitPositions(const int64_t* positions, int32_t* indexes) {
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(positions)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(positions + 2)));
        const __m128i low = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i high = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indexes), high);
        const __m128 low31 = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0x7fffffff)));
        const __m128 top = _mm_and_ps(_mm_castsi128_ps(_mm_srai_epi32(low, 31)), _mm_set1_ps(0x1p31f));
        return {_mm_mul_ps(_mm_add_ps(low31, top), _mm_set1_ps(0x1p-32f))};
    }
};

struct VecD2 {
    using Element = double;
    static constexpr int kWidth = 2;
    __m128d v;

    static VecD2 Load(const double* p) { return {_mm_loadu_pd(p)}; }
    // Two floats move as one unaligned 64-bit word: a float array is only 4-byte aligned.
    static VecD2 Load(const float* p) {
        return {_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))))};
    }
    void Store(double* p) const { _mm_storeu_pd(p, v); }
    void Store(float* p) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    static VecD2 Broadcast(double x) { return {_mm_set1_pd(x)}; }
    friend VecD2 operator+(VecD2 a, VecD2 b) { return {_mm_add_pd(a.v, b.v)}; }
    friend VecD2 operator-(VecD2 a, VecD2 b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend VecD2 operator*(VecD2 a, VecD2 b) { return {_mm_mul_pd(a.v, b.v)}; }
#if defined(__FMA__)
    friend VecD2 Fma(VecD2 a, VecD2 b, VecD2 c) { return {_mm_fmadd_pd(a.v, b.v, c.v)}; }
#endif
    // maxpd answers its second operand when the first is NaN, so NaN becomes 0.
    friend VecD2 MaxWithZero(VecD2 a) { return {_mm_max_pd(a.v, _mm_setzero_pd())}; }
    friend VecD2 Sqrt(VecD2 a) { return {_mm_sqrt_pd(a.v)}; }
    friend VecD2 SelectLess(VecD2 a, VecD2 b, VecD2 ifLess, VecD2 otherwise) {
        const __m128d less = _mm_cmplt_pd(a.v, b.v);
        return {_mm_or_pd(_mm_and_pd(less, ifLess.v), _mm_andnot_pd(less, otherwise.v))};
    }
};

#if defined(__AVX2__)

struct VecF8 {
    using Element = float;
    static constexpr int kWidth = 8;
    __m256 v;

    static VecF8 Load(const float* p) { return {_mm256_loadu_ps(p)}; }
    void Store(float* p) const { _mm256_storeu_ps(p, v); }
    static VecF8 Broadcast(float x) { return {_mm256_set1_ps(x)}; }
    friend VecF8 operator+(VecF8 a, VecF8 b) { return {_mm256_add_ps(a.v, b.v)}; }
    friend VecF8 operator-(VecF8 a, VecF8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
    friend VecF8 operator*(VecF8 a, VecF8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
    friend VecF8 operator-(VecF8 a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
    friend VecF8 Fma(VecF8 a, VecF8 b, VecF8 c) { return {_mm256_fmadd_ps(a.v, b.v, c.v)}; }

    // As VecF4::SplitPositions, for eight positions.
    static VecF8 SplitPositions(const int64_t* positions, int32_t* indexes) {
        const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions)));
        const __m256 b =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions + 4)));
        // Within each 128-bit half the shuffle yields positions (0, 1, 4, 5 | 2, 3, 6, 7); the
        // 64-bit permutation restores the order.
        const __m256i low = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i high = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(indexes), high);
        const __m256 low31 = _mm256_cvtepi32_ps(_mm256_and_si256(low, _mm256_set1_epi32(0x7fffffff)));
        const __m256 top =
            _mm256_and_ps(_mm256_castsi256_ps(_mm256_srai_epi32(low, 31)), _mm256_set1_ps(0x1p31f));
        return {_mm256_mul_ps(_mm256_add_ps(low31, top), _mm256_set1_ps(0x1p-32f))};
    }
};

struct VecD4 {
    using Element = double;
    static constexpr int kWidth = 4;
    __m256d v;

    static VecD4 Load(const double* p) { return {_mm256_loadu_pd(p)}; }
    static VecD4 Load(const float* p) { return {_mm256_cvtps_pd(_mm_loadu_ps(p))}; }
    void Store(double* p) const { _mm256_storeu_pd(p, v); }
    void Store(float* p) const { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static VecD4 Broadcast(double x) { return {_mm256_set1_pd(x)}; }
    friend VecD4 operator+(VecD4 a, VecD4 b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend VecD4 operator-(VecD4 a, VecD4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend VecD4 operator*(VecD4 a, VecD4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
    friend VecD4 Fma(VecD4 a, VecD4 b, VecD4 c) { return {_mm256_fmadd_pd(a.v, b.v, c.v)}; }
    friend VecD4 MaxWithZero(VecD4 a) { return {_mm256_max_pd(a.v, _mm256_setzero_pd())}; }
    friend VecD4 Sqrt(VecD4 a) { return {_mm256_sqrt_pd(a.v)}; }
    friend VecD4 SelectLess(VecD4 a, VecD4 b, VecD4 ifLess, VecD4 otherwise) {
        return {_mm256_blendv_pd(otherwise.v, ifLess.v, _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ))};
    }
};

#endif

#if defined(__AVX512F__)

struct VecF16 {
    using Element = float;
    static constexpr int kWidth = 16;
    __m512 v;

    static VecF16 Load(const float* p) { return {_mm512_loadu_ps(p)}; }
    void Store(float* p) const { _mm512_storeu_ps(p, v); }
    static VecF16 Broadcast(float x) { return {_mm512_set1_ps(x)}; }
    friend VecF16 operator+(VecF16 a, VecF16 b) { return {_mm512_add_ps(a.v, b.v)}; }
    friend VecF16 operator-(VecF16 a, VecF16 b) { return {_mm512_sub_ps(a.v, b.v)}; }
    friend VecF16 operator*(VecF16 a, VecF16 b) { return {_mm512_mul_ps(a.v, b.v)}; }
    friend VecF16 Fma(VecF16 a, VecF16 b, VecF16 c) { return {_mm512_fmadd_ps(a.v, b.v, c.v)}; }
};

struct VecD8 {
    using Element = double;
    static constexpr int kWidth = 8;
    __m512d v;

    static VecD8 Load(const double* p) { return {_mm512_loadu_pd(p)}; }
    static VecD8 Load(const float* p) { return {_mm512_cvtps_pd(_mm256_loadu_ps(p))}; }
    void Store(double* p) const { _mm512_storeu_pd(p, v); }
    void Store(float* p) const { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
    static VecD8 Broadcast(double x) { return {_mm512_set1_pd(x)}; }
    friend VecD8 operator+(VecD8 a, VecD8 b) { return {_mm512_add_pd(a.v, b.v)}; }
    friend VecD8 operator-(VecD8 a, VecD8 b) { return {_mm512_sub_pd(a.v, b.v)}; }
    friend VecD8 operator*(VecD8 a, VecD8 b) { return {_mm512_mul_pd(a.v, b.v)}; }
    friend VecD8 Fma(VecD8 a, VecD8 b, VecD8 c) { return {_mm512_fmadd_pd(a.v, b.v, c.v)}; }
    friend VecD8 MaxWithZero(VecD8 a) { return {_mm512_max_pd(a.v, _mm512_setzero_pd())}; }
    friend VecD8 Sqrt(VecD8 a) { return {_mm512_sqrt_pd(a.v)}; }
    friend VecD8 SelectLess(VecD8 a, VecD8 b, VecD8 ifLess, VecD8 otherwise) {
        return {_mm512_mask_blend_pd(_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ), otherwise.v, ifLess.v)};
    }
};

#endif

// a·b + c: one fused operation with a single rounding, or a rounded product and a rounded sum.
template <bool kFused, typename V> V MulAdd(V a, V b, V c) {
    if constexpr (kFused) {
        return Fma(a, b, c);
    } else {
        return a * b + c;
    }
}

// One step of a lane plan: groups of kUnroll vectors of V, repeated while that many elements remain.
template <typename V, int kUnroll = 1> struct LaneStep {
    using Lane = V;
    static constexpr int kUnrollCount = kUnroll;
};

// Map form over a plan of lane steps, the last of which must be one element wide: output[i] =
// op(input[i]). Each group loads all its inputs before it stores, so output may be input.
template <typename Step, typename Op, typename In, typename Out>
int32_t RunMapStep(const Op& op, Out* output, const In* input, int32_t i, int32_t count) {
    using V = typename Step::Lane;
    constexpr int32_t kGroup = V::kWidth * Step::kUnrollCount;
    // A local copy of the coefficients: no store can alias it, so they stay in registers.
    const Op local = op;
    for (; count - i >= kGroup; i += kGroup) {
        V x[Step::kUnrollCount];
        for (int u = 0; u < Step::kUnrollCount; ++u) x[u] = V::Load(input + i + u * V::kWidth);
        for (int u = 0; u < Step::kUnrollCount; ++u) local(x[u]).Store(output + i + u * V::kWidth);
    }
    return i;
}

template <typename... Steps, typename Op, typename In, typename Out>
void RunMap(const Op& op, Out* output, const In* input, int32_t count) {
    int32_t i = 0;
    ((i = RunMapStep<Steps>(op, output, input, i, count)), ...);
}

// Fill form: positions start, start + step, ... added up one by one in double precision, each
// converted to the arithmetic lane type S (rounded to single precision for ScalarF), evaluated
// and stored. Sequential by nature; kUnroll elements per loop pass.
template <typename S, int kUnroll, typename Op, typename Out>
void RunFill(const Op& coefficients, Out* output, double x, double step, int32_t count) {
    using Element = typename S::Element;
    const Op op = coefficients; // a local copy, as in RunMapStep
    int32_t i = 0;
    for (; count - i >= kUnroll; i += kUnroll) {
        for (int u = 0; u < kUnroll; ++u) {
            op(S::Broadcast(static_cast<Element>(x))).Store(output + i + u);
            x += step;
        }
    }
    for (; i < count; ++i) {
        op(S::Broadcast(static_cast<Element>(x))).Store(output + i);
        x += step;
    }
}

} // namespace
