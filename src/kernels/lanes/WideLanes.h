/*
 * Gives templates one vocabulary over vector registers of 2 to 16 floats or doubles: arithmetic,
 * comparisons, rounding, integer conversion and access to the exponent and significand bits. Data
 * enters through Load or Splat and leaves through Store; comparisons and sign tests yield a mask,
 * which the mask operators combine and Select, Any or All consume. TruncToInt leads to the integer
 * lanes, whose bits become masks again through TestBit and IsNegative. A template reaches the
 * matching types through the Scalar, Int and Mask aliases, and RunInGroups steps by kLanes. The
 * functions share no mutable state, so the only order to keep is that of the data.
 */
#pragma once

// Lane types of the AVX2 and AVX-512 kernel builds: thin value wrappers over one vector register each,
// so that a kernel body is written once as a template and instantiated for every width. Every operator
// is one instruction that rounds on its own; a fused multiply-add is only ever the explicit Fma().
//
// Everything here lives in an anonymous namespace on purpose. A source that includes this header is
// compiled with AVX2 or AVX-512 enabled; an inline function with external linkage compiled there could
// be chosen by the linker for callers in the SSE2 build, and then run on a processor without AVX.

#if !defined(__AVX2__) || !defined(__FMA__)
#error "WideLanes.h is for the AVX2 and AVX-512 builds only"
#endif

// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" register and then warn, once
// inlined, that it may be used uninitialised; the warning lies in the compiler's own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "kernels/lanes/LaneGroups.h"

#include <cstdint>

namespace {

// ---------------------------------------------------------------------------------------------------
// Masks of 128- and 256-bit lanes are full vectors of which only the sign bit of each lane counts
// (blendv and movemask read nothing else); masks of 512-bit lanes are opmask registers.

struct M32x4 {
    __m128 m;
};
// The bits below each lane's sign may be leftovers of a value or an integer, so a mask must not be
// used as an all-ones pattern to AND with data.
struct M32x8 {
    __m256 m;
};
// Kept apart from M32x4 although both fill 128 bits: here the sign bits that count are bits 63 and
// 127, there bits 31, 63, 95 and 127.
struct M64x2 {
    __m128d m;
};
struct M64x4 {
    __m256d m;
};

// The bitwise forms are right for masks with leftover low bits too, because each result sign bit
// depends only on the two input sign bits.
inline M32x4 operator&(M32x4 a, M32x4 b) { return {_mm_and_ps(a.m, b.m)}; }
inline M32x4 operator|(M32x4 a, M32x4 b) { return {_mm_or_ps(a.m, b.m)}; }
inline M32x4 operator^(M32x4 a, M32x4 b) { return {_mm_xor_ps(a.m, b.m)}; }
// Flipping the whole register flips the sign bits, which is all a mask needs. The all-ones pattern
// is made as an integer because as a float it is a NaN.
inline M32x4 operator!(M32x4 a) { return {_mm_xor_ps(a.m, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }
// movemask gathers the four sign bits into the low bits of an int, so signs set in lanes 0 and 2
// give 5, which is not 0.
inline bool Any(M32x4 a) { return _mm_movemask_ps(a.m) != 0; }

inline M32x8 operator&(M32x8 a, M32x8 b) { return {_mm256_and_ps(a.m, b.m)}; }
inline M32x8 operator|(M32x8 a, M32x8 b) { return {_mm256_or_ps(a.m, b.m)}; }
inline M32x8 operator^(M32x8 a, M32x8 b) { return {_mm256_xor_ps(a.m, b.m)}; }
inline M32x8 operator!(M32x8 a) { return {_mm256_xor_ps(a.m, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))}; }
inline bool Any(M32x8 a) { return _mm256_movemask_ps(a.m) != 0; }

inline M64x2 operator&(M64x2 a, M64x2 b) { return {_mm_and_pd(a.m, b.m)}; }
inline M64x2 operator|(M64x2 a, M64x2 b) { return {_mm_or_pd(a.m, b.m)}; }
inline M64x2 operator^(M64x2 a, M64x2 b) { return {_mm_xor_pd(a.m, b.m)}; }
inline M64x2 operator!(M64x2 a) { return {_mm_xor_pd(a.m, _mm_castsi128_pd(_mm_set1_epi32(-1)))}; }
inline bool Any(M64x2 a) { return _mm_movemask_pd(a.m) != 0; }

inline M64x4 operator&(M64x4 a, M64x4 b) { return {_mm256_and_pd(a.m, b.m)}; }
inline M64x4 operator|(M64x4 a, M64x4 b) { return {_mm256_or_pd(a.m, b.m)}; }
inline M64x4 operator^(M64x4 a, M64x4 b) { return {_mm256_xor_pd(a.m, b.m)}; }
inline M64x4 operator!(M64x4 a) { return {_mm256_xor_pd(a.m, _mm256_castsi256_pd(_mm256_set1_epi32(-1)))}; }
inline bool Any(M64x4 a) { return _mm256_movemask_pd(a.m) != 0; }

// ---------------------------------------------------------------------------------------------------
// 32-bit integer lanes, the result of truncating conversions. The integers of a double vector sit in a
// register of half the width; each integer type knows the float type whose lanes it belongs to.

struct F32x4;
struct F32x8;
struct F64x2;
struct F64x4;

// Signed 32-bit integers, one for each lane of F32x4. TruncToInt produces them and ToFloat turns
// them back.
struct I32x4 {
    __m128i v;
    static I32x4 Splat(int32_t x) { return {_mm_set1_epi32(x)}; }
};
struct I32x8 {
    __m256i v;
    static I32x8 Splat(int32_t x) { return {_mm256_set1_epi32(x)}; }
};
// Only the low two integers belong to lanes. Splat and the operators work on all four, which does
// no harm because ToFloat, TestBit and IsNegative read the low half alone.
struct I32Of64x2 {
    __m128i v; // two integers in the low half
    static I32Of64x2 Splat(int32_t x) { return {_mm_set1_epi32(x)}; }
};
// Same register as I32x4 but a separate type, so that overloads of TestBit and IsNegative can
// return masks of 64-bit lanes, which line up with F64x4.
struct I32Of64x4 {
    __m128i v;
    static I32Of64x4 Splat(int32_t x) { return {_mm_set1_epi32(x)}; }
};

// Integer arithmetic wraps around, as the vector instructions do.
inline I32x4 operator+(I32x4 a, I32x4 b) { return {_mm_add_epi32(a.v, b.v)}; }
// Together with Splat this isolates low bits: -3 & 3 gives 1, the remainder modulo 4 in the range
// 0 to 3, also for negative integers.
inline I32x4 operator&(I32x4 a, I32x4 b) { return {_mm_and_si128(a.v, b.v)}; }
inline I32x8 operator+(I32x8 a, I32x8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
inline I32x8 operator&(I32x8 a, I32x8 b) { return {_mm256_and_si256(a.v, b.v)}; }
inline I32Of64x2 operator+(I32Of64x2 a, I32Of64x2 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline I32Of64x2 operator&(I32Of64x2 a, I32Of64x2 b) { return {_mm_and_si128(a.v, b.v)}; }
inline I32Of64x4 operator+(I32Of64x4 a, I32Of64x4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline I32Of64x4 operator&(I32Of64x4 a, I32Of64x4 b) { return {_mm_and_si128(a.v, b.v)}; }

// Lanes whose integer has the given bit set, and lanes whose integer is negative.
template <int Bit> M32x4 TestBit(I32x4 a) { return {_mm_castsi128_ps(_mm_slli_epi32(a.v, 31 - Bit))}; }
// The shift moves the wanted bit into the sign position: for Bit 1 it is a shift by 30, which
// turns 2 into 0x80000000. Lower bits of the integer may stay set below it, which these masks
// allow. Bit must lie in 0 to 31.
template <int Bit> M32x8 TestBit(I32x8 a) { return {_mm256_castsi256_ps(_mm256_slli_epi32(a.v, 31 - Bit))}; }
template <int Bit> M64x2 TestBit(I32Of64x2 a) {
    // Each integer is first widened to 64 bits so that its flag lands in the sign bit of a double
    // lane. Bit 0 moves by 63 places, bit 31 by 32.
    return {_mm_castsi128_pd(_mm_slli_epi64(_mm_cvtepi32_epi64(a.v), 63 - Bit))};
}
template <int Bit> M64x4 TestBit(I32Of64x4 a) {
    return {_mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepi32_epi64(a.v), 63 - Bit))};
}
// The integer's own sign bit already is the mask, so no comparison is needed.
inline M32x4 IsNegative(I32x4 a) { return {_mm_castsi128_ps(a.v)}; }
inline M32x8 IsNegative(I32x8 a) { return {_mm256_castsi256_ps(a.v)}; }
// Sign extension copies bit 31 into bit 63, where a mask of 64-bit lanes is read.
inline M64x2 IsNegative(I32Of64x2 a) { return {_mm_castsi128_pd(_mm_cvtepi32_epi64(a.v))}; }
inline M64x4 IsNegative(I32Of64x4 a) { return {_mm256_castsi256_pd(_mm256_cvtepi32_epi64(a.v))}; }

// ---------------------------------------------------------------------------------------------------
// Floating-point lanes.

struct F32x4 {
    using Scalar = float;
    using Int = I32x4;
    using Mask = M32x4;
    // The stride of RunInGroups. It must equal the number of elements that Load reads and Store
    // writes, or groups would overlap or leave gaps.
    static constexpr int kLanes = 4;
    __m128 v;
    // No alignment is required, but all four elements must be readable. RunInGroups ensures that
    // its count covers a whole group before it calls the body.
    static F32x4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static F32x4 Splat(float x) { return {_mm_set1_ps(x)}; }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
};
struct F32x8 {
    using Scalar = float;
    using Int = I32x8;
    using Mask = M32x8;
    static constexpr int kLanes = 8;
    __m256 v;
    static F32x8 Load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static F32x8 Splat(float x) { return {_mm256_set1_ps(x)}; }
    void Store(float* p) const { _mm256_storeu_ps(p, v); }
};
// The aliases tie the three register types together: a template over L finds the integers in
// L::Int and the comparison result in L::Mask, whatever the element size.
struct F64x2 {
    using Scalar = double;
    using Int = I32Of64x2;
    using Mask = M64x2;
    static constexpr int kLanes = 2;
    __m128d v;
    static F64x2 Load(const double* p) { return {_mm_loadu_pd(p)}; }
    static F64x2 Splat(double x) { return {_mm_set1_pd(x)}; }
    void Store(double* p) const { _mm_storeu_pd(p, v); }
};
struct F64x4 {
    using Scalar = double;
    using Int = I32Of64x4;
    using Mask = M64x4;
    static constexpr int kLanes = 4;
    __m256d v;
    static F64x4 Load(const double* p) { return {_mm256_loadu_pd(p)}; }
    static F64x4 Splat(double x) { return {_mm256_set1_pd(x)}; }
    void Store(double* p) const { _mm256_storeu_pd(p, v); }
};

inline F32x4 operator+(F32x4 a, F32x4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F32x4 operator-(F32x4 a, F32x4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F32x4 operator*(F32x4 a, F32x4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F32x4 operator/(F32x4 a, F32x4 b) { return {_mm_div_ps(a.v, b.v)}; }
// Flips the sign bit alone, so 0 becomes -0 and a NaN stays a NaN. Subtracting from 0 would turn 0
// into +0 under the default rounding.
inline F32x4 operator-(F32x4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
// The product enters the sum unrounded. With a = b = 1 + 2^-12 and c = -(1 + 2^-11) the result is
// 2^-24, while rounding the product first loses that term and gives 0. Replacing one form by the
// other therefore changes results.
inline F32x4 Fma(F32x4 a, F32x4 b, F32x4 c) { return {_mm_fmadd_ps(a.v, b.v, c.v)}; }
// max(a, b) as the instruction does it: b when either is a NaN.
inline F32x4 Max(F32x4 a, F32x4 b) { return {_mm_max_ps(a.v, b.v)}; }
// andnot inverts its first operand, so this keeps every bit except the sign; -0 becomes 0 and a
// NaN stays a NaN.
inline F32x4 Abs(F32x4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
inline F32x4 Floor(F32x4 a) { return {_mm_floor_ps(a.v)}; }
// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The mode is part of the instruction,
// so the thread's current rounding mode has no influence.
inline F32x4 RoundEven(F32x4 a) { return {_mm_round_ps(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)}; }
// The comparisons are ordered and quiet: a lane with a NaN on either side is false for <, > and
// ==. Hence !(a < b) holds for NaN lanes and is not the same as "a is at least b".
inline M32x4 operator<(F32x4 a, F32x4 b) { return {_mm_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline M32x4 operator>(F32x4 a, F32x4 b) { return {_mm_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline M32x4 operator==(F32x4 a, F32x4 b) { return {_mm_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
// A value is unordered with itself only when it is a NaN.
inline M32x4 IsNan(F32x4 a) { return {_mm_cmp_ps(a.v, a.v, _CMP_UNORD_Q)}; }
// The value serves as its own mask, so -0 and NaNs with the sign bit set count as negative, which
// a comparison with 0 would not report.
inline M32x4 SignOf(F32x4 a) { return {a.v}; }
// blendv takes its second operand where the mask is set, so no goes first and yes second. Both
// sides are already computed for every lane; the mask only picks one.
inline F32x4 Select(M32x4 m, F32x4 yes, F32x4 no) { return {_mm_blendv_ps(no.v, yes.v, m.m)}; }
// Rounds toward zero: 2.9 gives 2 and -2.9 gives -2. A NaN or a value outside the int32 range
// gives 0x80000000, the most negative integer, so bound the input where that matters.
inline I32x4 TruncToInt(F32x4 a) { return {_mm_cvttps_epi32(a.v)}; }
// Integers up to 2^24 in magnitude convert exactly; larger ones may be rounded to the nearest
// float.
inline F32x4 ToFloat(I32x4 a) { return {_mm_cvtepi32_ps(a.v)}; }

inline F32x8 operator+(F32x8 a, F32x8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline F32x8 operator-(F32x8 a, F32x8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline F32x8 operator*(F32x8 a, F32x8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
inline F32x8 operator/(F32x8 a, F32x8 b) { return {_mm256_div_ps(a.v, b.v)}; }
inline F32x8 operator-(F32x8 a) { return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))}; }
inline F32x8 Fma(F32x8 a, F32x8 b, F32x8 c) { return {_mm256_fmadd_ps(a.v, b.v, c.v)}; }
// Operand order matters: Max(x, low) turns a NaN x into low, while Max(low, x) lets the NaN
// through. Two zeros of opposite sign also yield b.
inline F32x8 Max(F32x8 a, F32x8 b) { return {_mm256_max_ps(a.v, b.v)}; }
inline F32x8 Abs(F32x8 a) { return {_mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v)}; }
// Rounds toward minus infinity, so -1.5 gives -2, where TruncToInt would give -1.
inline F32x8 Floor(F32x8 a) { return {_mm256_floor_ps(a.v)}; }
inline F32x8 RoundEven(F32x8 a) {
    return {_mm256_round_ps(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)};
}
inline M32x8 operator<(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline M32x8 operator>(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline M32x8 operator==(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
inline M32x8 IsNan(F32x8 a) { return {_mm256_cmp_ps(a.v, a.v, _CMP_UNORD_Q)}; }
inline M32x8 SignOf(F32x8 a) { return {a.v}; }
inline F32x8 Select(M32x8 m, F32x8 yes, F32x8 no) { return {_mm256_blendv_ps(no.v, yes.v, m.m)}; }
inline I32x8 TruncToInt(F32x8 a) { return {_mm256_cvttps_epi32(a.v)}; }
inline F32x8 ToFloat(I32x8 a) { return {_mm256_cvtepi32_ps(a.v)}; }

inline F64x2 operator+(F64x2 a, F64x2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline F64x2 operator-(F64x2 a, F64x2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline F64x2 operator*(F64x2 a, F64x2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline F64x2 operator/(F64x2 a, F64x2 b) { return {_mm_div_pd(a.v, b.v)}; }
inline F64x2 operator-(F64x2 a) { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }
inline F64x2 Fma(F64x2 a, F64x2 b, F64x2 c) { return {_mm_fmadd_pd(a.v, b.v, c.v)}; }
inline F64x2 Max(F64x2 a, F64x2 b) { return {_mm_max_pd(a.v, b.v)}; }
inline F64x2 Abs(F64x2 a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
inline F64x2 Floor(F64x2 a) { return {_mm_floor_pd(a.v)}; }
inline F64x2 RoundEven(F64x2 a) { return {_mm_round_pd(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)}; }
inline M64x2 operator<(F64x2 a, F64x2 b) { return {_mm_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline M64x2 operator>(F64x2 a, F64x2 b) { return {_mm_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
inline M64x2 operator==(F64x2 a, F64x2 b) { return {_mm_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
inline M64x2 IsNan(F64x2 a) { return {_mm_cmp_pd(a.v, a.v, _CMP_UNORD_Q)}; }
inline M64x2 SignOf(F64x2 a) { return {a.v}; }
inline F64x2 Select(M64x2 m, F64x2 yes, F64x2 no) { return {_mm_blendv_pd(no.v, yes.v, m.m)}; }
// Writes the two integers to the low half and zeroes the upper half.
inline I32Of64x2 TruncToInt(F64x2 a) { return {_mm_cvttpd_epi32(a.v)}; }
// Every int32 is exactly representable as a double, so unlike the float form this never rounds.
inline F64x2 ToFloat(I32Of64x2 a) { return {_mm_cvtepi32_pd(a.v)}; }

inline F64x4 operator+(F64x4 a, F64x4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline F64x4 operator-(F64x4 a, F64x4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline F64x4 operator*(F64x4 a, F64x4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline F64x4 operator/(F64x4 a, F64x4 b) { return {_mm256_div_pd(a.v, b.v)}; }
inline F64x4 operator-(F64x4 a) { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }
inline F64x4 Fma(F64x4 a, F64x4 b, F64x4 c) { return {_mm256_fmadd_pd(a.v, b.v, c.v)}; }
inline F64x4 Max(F64x4 a, F64x4 b) { return {_mm256_max_pd(a.v, b.v)}; }
inline F64x4 Abs(F64x4 a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
inline F64x4 Floor(F64x4 a) { return {_mm256_floor_pd(a.v)}; }
inline F64x4 RoundEven(F64x4 a) {
    return {_mm256_round_pd(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)};
}
inline M64x4 operator<(F64x4 a, F64x4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline M64x4 operator>(F64x4 a, F64x4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
inline M64x4 operator==(F64x4 a, F64x4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
inline M64x4 IsNan(F64x4 a) { return {_mm256_cmp_pd(a.v, a.v, _CMP_UNORD_Q)}; }
inline M64x4 SignOf(F64x4 a) { return {a.v}; }
inline F64x4 Select(M64x4 m, F64x4 yes, F64x4 no) { return {_mm256_blendv_pd(no.v, yes.v, m.m)}; }
inline I32Of64x4 TruncToInt(F64x4 a) { return {_mm256_cvttpd_epi32(a.v)}; }
inline F64x4 ToFloat(I32Of64x4 a) { return {_mm256_cvtepi32_pd(a.v)}; }

// Bit-level pieces of the exponential and the logarithm.
// Pow2: 2^n for integral n whose biased exponent fits the field, by adding a magic number whose low
// mantissa bits then hold n + bias, and shifting those bits into the exponent field.
// Significand: the significand scaled into [0.5, 1), sign cleared. BiasedExponent: the raw exponent field.
inline F32x4 Pow2(F32x4 n) {
    // 8388735 is 2^23 + 127. Floats from 2^23 up to 2^24 are spaced by 1, so the low bits of the
    // sum read as the integer n + 127; for n = 3 they hold 130.
    const __m128i bits = _mm_castps_si128(_mm_add_ps(n.v, _mm_set1_ps(8388735.0f)));
    // The shift pushes out the exponent of the sum and leaves n + 127 as the new one with a zero
    // mantissa: 130 in the field is 2^3 = 8.
    return {_mm_castsi128_ps(_mm_slli_epi32(bits, 23))};
}
inline F32x4 Significand(F32x4 a) {
    const __m128i bits = _mm_and_si128(_mm_castps_si128(a.v), _mm_set1_epi32(0x007FFFFF));
    // 0x3F000000 is 0.5, exponent field 126. Any normal input thus equals its significand times
    // 2^(field - 126), sign aside: 12 gives 0.75 and field 130, and 0.75 * 2^4 = 12.
    return {_mm_castsi128_ps(_mm_or_si128(bits, _mm_set1_epi32(0x3F000000)))};
}
inline F32x4 BiasedExponent(F32x4 a) {
    // The shift brings the sign down to bit 8, and the mask with 255 drops it, so a and -a give
    // the same field. Zeros and subnormals give 0, infinities and NaNs 255.
    const __m128i field = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(a.v), 23), _mm_set1_epi32(255));
    return {_mm_cvtepi32_ps(field)};
}

// Valid results need n from -126 to 127. At the edges, -127 leaves an empty field and gives 0, and
// 128 fills it and gives infinity; beyond them the bits spill into the sign or come from a
// differently spaced sum.
inline F32x8 Pow2(F32x8 n) {
    const __m256i bits = _mm256_castps_si256(_mm256_add_ps(n.v, _mm256_set1_ps(8388735.0f)));
    return {_mm256_castsi256_ps(_mm256_slli_epi32(bits, 23))};
}
// Works on the bits alone, so zeros, subnormals, infinities and NaNs also come out as ordinary
// numbers in [0.5, 1). A caller has to treat those inputs separately.
inline F32x8 Significand(F32x8 a) {
    const __m256i bits = _mm256_and_si256(_mm256_castps_si256(a.v), _mm256_set1_epi32(0x007FFFFF));
    return {_mm256_castsi256_ps(_mm256_or_si256(bits, _mm256_set1_epi32(0x3F000000)))};
}
inline F32x8 BiasedExponent(F32x8 a) {
    const __m256i field =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(a.v), 23), _mm256_set1_epi32(255));
    return {_mm256_cvtepi32_ps(field)};
}

// From 2^52 up to 2^53 doubles are spaced by 1, so adding a small non-negative integer puts it
// unchanged into the low mantissa bits.
constexpr double kTwoPow52 = 0x1p52;
constexpr int64_t kDoubleMantissaBits = 0x000FFFFFFFFFFFFF;
// The bit pattern of 0.5: exponent field 1022 and an empty mantissa.
constexpr int64_t kHalfBits = 0x3FE0000000000000;

// The double form works with bias 1023: n = -1 leaves 1022 in the low bits, and the shift by 52
// makes that 0.5. Normal results need n from -1022 to 1023; -1023 gives 0 and 1024 gives infinity.
inline F64x2 Pow2(F64x2 n) {
    const __m128i bits = _mm_castpd_si128(_mm_add_pd(n.v, _mm_set1_pd(kTwoPow52 + 1023.0)));
    return {_mm_castsi128_pd(_mm_slli_epi64(bits, 52))};
}
inline F64x2 Significand(F64x2 a) {
    const __m128i bits = _mm_and_si128(_mm_castpd_si128(a.v), _mm_set1_epi64x(kDoubleMantissaBits));
    return {_mm_castsi128_pd(_mm_or_si128(bits, _mm_set1_epi64x(kHalfBits)))};
}
inline F64x2 BiasedExponent(F64x2 a) {
    // The field is placed in the mantissa of 2^52, which turns it into a double exactly.
    const __m128i field = _mm_and_si128(_mm_srli_epi64(_mm_castpd_si128(a.v), 52), _mm_set1_epi64x(0x7FF));
    const __m128d magic = _mm_set1_pd(kTwoPow52);
    // For 12 the field is 1026, the OR makes the double 2^52 + 1026, and the subtraction returns
    // exactly 1026. AVX2 has no direct conversion from 64-bit integers to doubles.
    return {_mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(field, _mm_castpd_si128(magic))), magic)};
}

inline F64x4 Pow2(F64x4 n) {
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(n.v, _mm256_set1_pd(kTwoPow52 + 1023.0)));
    return {_mm256_castsi256_pd(_mm256_slli_epi64(bits, 52))};
}
inline F64x4 Significand(F64x4 a) {
    const __m256i bits = _mm256_and_si256(_mm256_castpd_si256(a.v), _mm256_set1_epi64x(kDoubleMantissaBits));
    return {_mm256_castsi256_pd(_mm256_or_si256(bits, _mm256_set1_epi64x(kHalfBits)))};
}
inline F64x4 BiasedExponent(F64x4 a) {
    const __m256i field =
        _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(a.v), 52), _mm256_set1_epi64x(0x7FF));
    const __m256d magic = _mm256_set1_pd(kTwoPow52);
    return {_mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(field, _mm256_castpd_si256(magic))), magic)};
}

#if defined(__AVX512F__)
// ---------------------------------------------------------------------------------------------------
// 512-bit lanes with opmask registers.

struct M32x16 {
    __mmask16 m;
};
struct M64x8 {
    __mmask8 m;
};
inline M32x16 operator&(M32x16 a, M32x16 b) { return {static_cast<__mmask16>(a.m & b.m)}; }
inline M32x16 operator|(M32x16 a, M32x16 b) { return {static_cast<__mmask16>(a.m | b.m)}; }
inline M32x16 operator^(M32x16 a, M32x16 b) { return {static_cast<__mmask16>(a.m ^ b.m)}; }
// The bitwise operators compute in int. The cast brings the result back to the mask's width, which
// drops the high ones that ~ sets and without which brace initialisation would reject the
// narrowing.
inline M32x16 operator!(M32x16 a) { return {static_cast<__mmask16>(~a.m)}; }
inline bool Any(M32x16 a) { return a.m != 0; }
inline M64x8 operator&(M64x8 a, M64x8 b) { return {static_cast<__mmask8>(a.m & b.m)}; }
inline M64x8 operator|(M64x8 a, M64x8 b) { return {static_cast<__mmask8>(a.m | b.m)}; }
inline M64x8 operator^(M64x8 a, M64x8 b) { return {static_cast<__mmask8>(a.m ^ b.m)}; }
inline M64x8 operator!(M64x8 a) { return {static_cast<__mmask8>(~a.m)}; }
inline bool Any(M64x8 a) { return a.m != 0; }

struct I32x16 {
    __m512i v;
    static I32x16 Splat(int32_t x) { return {_mm512_set1_epi32(x)}; }
};
// Eight integers in a 256-bit register, as wide as I32x8 but paired with the eight double lanes of
// F64x8.
struct I32Of64x8 {
    __m256i v;
    static I32Of64x8 Splat(int32_t x) { return {_mm256_set1_epi32(x)}; }
};
inline I32x16 operator+(I32x16 a, I32x16 b) { return {_mm512_add_epi32(a.v, b.v)}; }
inline I32x16 operator&(I32x16 a, I32x16 b) { return {_mm512_and_si512(a.v, b.v)}; }
inline I32Of64x8 operator+(I32Of64x8 a, I32Of64x8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
inline I32Of64x8 operator&(I32Of64x8 a, I32Of64x8 b) { return {_mm256_and_si256(a.v, b.v)}; }
template <int Bit> M32x16 TestBit(I32x16 a) {
    // Tests the chosen bit directly into an opmask, so neither a shift nor a widening is needed.
    return {_mm512_test_epi32_mask(a.v, _mm512_set1_epi32(1 << Bit))};
}
template <int Bit> M64x8 TestBit(I32Of64x8 a) {
    // Opmasks carry no lane size, so the mask made from 32-bit integers applies to the 64-bit
    // lanes as it stands. The 256-bit form needs the AVX-512VL extension in the unit's target
    // options.
    return {_mm256_test_epi32_mask(a.v, _mm256_set1_epi32(1 << Bit))};
}
// Collects the sign bits into an opmask; this instruction belongs to the AVX-512DQ extension,
// which the unit's target options must include.
inline M32x16 IsNegative(I32x16 a) { return {_mm512_movepi32_mask(a.v)}; }
inline M64x8 IsNegative(I32Of64x8 a) { return {_mm256_movepi32_mask(a.v)}; }

struct F32x16 {
    using Scalar = float;
    using Int = I32x16;
    using Mask = M32x16;
    static constexpr int kLanes = 16;
    __m512 v;
    static F32x16 Load(const float* p) { return {_mm512_loadu_ps(p)}; }
    static F32x16 Splat(float x) { return {_mm512_set1_ps(x)}; }
    void Store(float* p) const { _mm512_storeu_ps(p, v); }
};
struct F64x8 {
    using Scalar = double;
    using Int = I32Of64x8;
    using Mask = M64x8;
    static constexpr int kLanes = 8;
    __m512d v;
    static F64x8 Load(const double* p) { return {_mm512_loadu_pd(p)}; }
    static F64x8 Splat(double x) { return {_mm512_set1_pd(x)}; }
    void Store(double* p) const { _mm512_storeu_pd(p, v); }
};

// The immediates for roundscale. Its upper four bits give the number of fraction bits to keep;
// they are 0 here, so the results are whole numbers.
constexpr int kRoundDown = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
constexpr int kRoundEven = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

inline F32x16 operator+(F32x16 a, F32x16 b) { return {_mm512_add_ps(a.v, b.v)}; }
inline F32x16 operator-(F32x16 a, F32x16 b) { return {_mm512_sub_ps(a.v, b.v)}; }
inline F32x16 operator*(F32x16 a, F32x16 b) { return {_mm512_mul_ps(a.v, b.v)}; }
inline F32x16 operator/(F32x16 a, F32x16 b) { return {_mm512_div_ps(a.v, b.v)}; }
inline F32x16 operator-(F32x16 a) { return {_mm512_xor_ps(a.v, _mm512_set1_ps(-0.0f))}; }
inline F32x16 Fma(F32x16 a, F32x16 b, F32x16 c) { return {_mm512_fmadd_ps(a.v, b.v, c.v)}; }
inline F32x16 Max(F32x16 a, F32x16 b) { return {_mm512_max_ps(a.v, b.v)}; }
inline F32x16 Abs(F32x16 a) { return {_mm512_andnot_ps(_mm512_set1_ps(-0.0f), a.v)}; }
inline F32x16 Floor(F32x16 a) { return {_mm512_roundscale_ps(a.v, kRoundDown)}; }
inline F32x16 RoundEven(F32x16 a) { return {_mm512_roundscale_ps(a.v, kRoundEven)}; }
inline M32x16 operator<(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)}; }
inline M32x16 operator>(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ)}; }
inline M32x16 operator==(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_EQ_OQ)}; }
inline M32x16 IsNan(F32x16 a) { return {_mm512_cmp_ps_mask(a.v, a.v, _CMP_UNORD_Q)}; }
// An opmask cannot alias the value as the narrower masks do, so the sign bits are extracted; -0
// still counts as negative.
inline M32x16 SignOf(F32x16 a) { return {_mm512_movepi32_mask(_mm512_castps_si512(a.v))}; }
// Takes yes where the mask bit is 1, with the same reversed operand order as blendv.
inline F32x16 Select(M32x16 m, F32x16 yes, F32x16 no) { return {_mm512_mask_blend_ps(m.m, no.v, yes.v)}; }
inline I32x16 TruncToInt(F32x16 a) { return {_mm512_cvttps_epi32(a.v)}; }
inline F32x16 ToFloat(I32x16 a) { return {_mm512_cvtepi32_ps(a.v)}; }
inline F32x16 Pow2(F32x16 n) {
    const __m512i bits = _mm512_castps_si512(_mm512_add_ps(n.v, _mm512_set1_ps(8388735.0f)));
    return {_mm512_castsi512_ps(_mm512_slli_epi32(bits, 23))};
}
// The 16-lane form takes the significand with the processor's get-mantissa operation.
inline F32x16 Significand(F32x16 a) {
    // For normal inputs this equals the bit-masking forms. Others need not match: a subnormal is
    // normalised first and a NaN stays a NaN, so a body must not rely on the significand of such
    // inputs being the same at every width.
    return {_mm512_getmant_ps(a.v, _MM_MANT_NORM_p5_1, _MM_MANT_SIGN_zero)};
}
inline F32x16 BiasedExponent(F32x16 a) {
    const __m512i field =
        _mm512_and_si512(_mm512_srli_epi32(_mm512_castps_si512(a.v), 23), _mm512_set1_epi32(255));
    return {_mm512_cvtepi32_ps(field)};
}

inline F64x8 operator+(F64x8 a, F64x8 b) { return {_mm512_add_pd(a.v, b.v)}; }
inline F64x8 operator-(F64x8 a, F64x8 b) { return {_mm512_sub_pd(a.v, b.v)}; }
inline F64x8 operator*(F64x8 a, F64x8 b) { return {_mm512_mul_pd(a.v, b.v)}; }
inline F64x8 operator/(F64x8 a, F64x8 b) { return {_mm512_div_pd(a.v, b.v)}; }
inline F64x8 operator-(F64x8 a) { return {_mm512_xor_pd(a.v, _mm512_set1_pd(-0.0))}; }
inline F64x8 Fma(F64x8 a, F64x8 b, F64x8 c) { return {_mm512_fmadd_pd(a.v, b.v, c.v)}; }
inline F64x8 Max(F64x8 a, F64x8 b) { return {_mm512_max_pd(a.v, b.v)}; }
inline F64x8 Abs(F64x8 a) { return {_mm512_andnot_pd(_mm512_set1_pd(-0.0), a.v)}; }
inline F64x8 Floor(F64x8 a) { return {_mm512_roundscale_pd(a.v, kRoundDown)}; }
inline F64x8 RoundEven(F64x8 a) { return {_mm512_roundscale_pd(a.v, kRoundEven)}; }
inline M64x8 operator<(F64x8 a, F64x8 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)}; }
inline M64x8 operator>(F64x8 a, F64x8 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)}; }
inline M64x8 operator==(F64x8 a, F64x8 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)}; }
inline M64x8 IsNan(F64x8 a) { return {_mm512_cmp_pd_mask(a.v, a.v, _CMP_UNORD_Q)}; }
inline M64x8 SignOf(F64x8 a) { return {_mm512_movepi64_mask(_mm512_castpd_si512(a.v))}; }
inline F64x8 Select(M64x8 m, F64x8 yes, F64x8 no) { return {_mm512_mask_blend_pd(m.m, no.v, yes.v)}; }
// The eight results fill a 256-bit register. As in the narrower forms, NaNs and values out of
// range become the most negative integer.
inline I32Of64x8 TruncToInt(F64x8 a) { return {_mm512_cvttpd_epi32(a.v)}; }
inline F64x8 ToFloat(I32Of64x8 a) { return {_mm512_cvtepi32_pd(a.v)}; }
inline F64x8 Pow2(F64x8 n) {
    const __m512i bits = _mm512_castpd_si512(_mm512_add_pd(n.v, _mm512_set1_pd(kTwoPow52 + 1023.0)));
    return {_mm512_castsi512_pd(_mm512_slli_epi64(bits, 52))};
}
// Masks bits as the narrower double forms do, so unlike the 16-lane float form it turns a NaN into
// an ordinary number in [0.5, 1).
inline F64x8 Significand(F64x8 a) {
    const __m512i bits = _mm512_and_si512(_mm512_castpd_si512(a.v), _mm512_set1_epi64(kDoubleMantissaBits));
    return {_mm512_castsi512_pd(_mm512_or_si512(bits, _mm512_set1_epi64(kHalfBits)))};
}
inline F64x8 BiasedExponent(F64x8 a) {
    const __m512i field =
        _mm512_and_si512(_mm512_srli_epi64(_mm512_castpd_si512(a.v), 52), _mm512_set1_epi64(0x7FF));
    const __m512d magic = _mm512_set1_pd(kTwoPow52);
    // The OR acts as an addition because the low mantissa bits of 2^52 are all zero, and the
    // difference of the two doubles is exact.
    return {_mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(field, _mm512_castpd_si512(magic))), magic)};
}
#endif // __AVX512F__

// ---------------------------------------------------------------------------------------------------
// Helpers over any lane type.

template <class L> L Splat(typename L::Scalar x) { return L::Splat(x); }

// Lanes where a is neither infinite nor a NaN.
template <class L> typename L::Mask IsFinite(L a) { return Abs(a) < L::Splat(__builtin_huge_val()); }

// True when no lane is clear. It works for both kinds of mask, since ! flips the very bits that
// Any reads.
template <class M> bool All(M m) { return !Any(!m); }

} // namespace
