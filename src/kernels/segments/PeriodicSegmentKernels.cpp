// SSE2 build of the periodic and bell segment kernels, and their kernel pointers. Each operation rounds
// on its own; the C library's floorf, sinf and exp (floor, sin) are called once per element. The stairs
// go four floats (two doubles) per step and the single-precision pulses map eight floats per step, the
// other figures one element at a time.

#include "kernels/segments/PeriodicSegmentKernels.h"

#include "kernels/segments/SegmentFormulas.h"
#include "kernels/segments/SegmentPositions.h"

#include <emmintrin.h>

namespace {

template <class T, class Value> void MapEach(T* output, const T* input, int32_t count, Value&& value) {
    for (int32_t i = 0; i < count; ++i) output[i] = value(input[i]);
}

// Four floats (two doubles) per step with the processor's truncating conversions, which give the same
// results as the element-by-element code; the rest one at a time.
int32_t MapStairsLanes(const StairsCoefficients<float>& c, float* output, const float* input, int32_t count) {
    const __m128 start = _mm_set1_ps(c.start), rate = _mm_set1_ps(c.rate);
    const __m128 height = _mm_set1_ps(c.height), startValue = _mm_set1_ps(c.startValue);
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        const __m128 n =
            _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(input + i), start), rate)));
        _mm_storeu_ps(output + i, _mm_add_ps(_mm_mul_ps(n, height), startValue));
    }
    return i;
}

int32_t MapStairsLanes(const StairsCoefficients<double>& c, double* output, const double* input,
                       int32_t count) {
    const __m128d start = _mm_set1_pd(c.start), rate = _mm_set1_pd(c.rate);
    const __m128d height = _mm_set1_pd(c.height), startValue = _mm_set1_pd(c.startValue);
    int32_t i = 0;
    for (; count - i >= 2; i += 2) {
        const __m128d n =
            _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(input + i), start), rate)));
        _mm_storeu_pd(output + i, _mm_add_pd(_mm_mul_pd(n, height), startValue));
    }
    return i;
}

template <class T> void MapStairs(const double* block, T* output, const T* input, int32_t count) {
    const StairsCoefficients<T> c = StairsBlock<T>(block);
    for (int32_t i = MapStairsLanes(c, output, input, count); i < count; ++i)
        output[i] = StairsValue<false>(c, input[i]);
}

// Eight floats per step in two vectors, then four. The processor's truncating conversion gives the same
// counts as the element-by-element code (-2147483648 outside the range, an even count), and the lowest
// bit of each count, spread over its lane, picks the second level by flipping the bits in which the two
// levels differ: the levels come out exactly as stored.
int32_t MapPulsesLanes(const PulsesCoefficients<float>& c, float* output, const float* input, int32_t count) {
    const __m128 start = _mm_set1_ps(c.start), rate = _mm_set1_ps(c.rate);
    const __m128 first = _mm_set1_ps(c.first), difference = _mm_xor_ps(first, _mm_set1_ps(c.second));
    const auto level = [&](__m128 x) {
        const __m128i n = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(x, start), rate));
        const __m128 odd = _mm_castsi128_ps(_mm_srai_epi32(_mm_slli_epi32(n, 31), 31));
        return _mm_xor_ps(first, _mm_and_ps(odd, difference));
    };
    int32_t i = 0;
    for (; count - i >= 8; i += 8) {
        const __m128 low = level(_mm_loadu_ps(input + i));
        const __m128 high = level(_mm_loadu_ps(input + i + 4));
        _mm_storeu_ps(output + i, low);
        _mm_storeu_ps(output + i + 4, high);
    }
    for (; count - i >= 4; i += 4) _mm_storeu_ps(output + i, level(_mm_loadu_ps(input + i)));
    return i;
}

// The double-precision pulses go one element at a time.
int32_t MapPulsesLanes(const PulsesCoefficients<double>&, double*, const double*, int32_t) { return 0; }

template <class T> void MapPulses(const double* block, T* output, const T* input, int32_t count) {
    const PulsesCoefficients<T> c = PulsesBlock<T>(block);
    for (int32_t i = MapPulsesLanes(c, output, input, count); i < count; ++i)
        output[i] = PulsesValue(c, input[i]);
}

template <class T> void MapSaw(const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = SawBlock<T>(block);
    MapEach(output, input, count, [&](T x) { return SawValue<false>(c, x); });
}

template <class T> void MapTriangles(const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = TrianglesOrSinesBlock<T>(block);
    MapEach(output, input, count, [&](T x) { return TrianglesValue<false>(c, x); });
}

template <class T> void MapSines(const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = TrianglesOrSinesBlock<T>(block);
    MapEach(output, input, count, [&](T x) { return SinesValue<false>(c, x); });
}

} // namespace

namespace kernels_sse2 {

void FillStairsSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    WriteSegmentPositionsF(output, start, step, count);
    MapStairs(block, output, output, count);
}
void MapStairsSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapStairs(block, output, input, count);
}
void FillPulsesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillPulses(block, output, start, step, count);
}
void MapPulsesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapPulses(block, output, input, count);
}
void FillSawSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillSaw<false>(block, output, start, step, count);
}
void MapSawSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapSaw(block, output, input, count);
}
void FillTrianglesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillTriangles<false>(block, output, start, step, count);
}
void MapTrianglesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapTriangles(block, output, input, count);
}
void FillSinesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    WriteSegmentPositionsF(output, start, step, count);
    MapSines(block, output, output, count);
}
void MapSinesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapSines(block, output, input, count);
}
void FillAddBellSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillAddBell<false>(block, output, start, step, count);
}
void MapAddBellSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapAddBell<false>(block, output, input, count);
}

void FillStairsSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    WriteSegmentPositionsD(output, start, step, count);
    MapStairs(block, output, output, count);
}
void MapStairsSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapStairs(block, output, input, count);
}
void FillPulsesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillPulses(block, output, start, step, count);
}
void MapPulsesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapPulses(block, output, input, count);
}
void FillSawSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillSaw<false>(block, output, start, step, count);
}
void MapSawSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapSaw(block, output, input, count);
}
void FillTrianglesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillTriangles<false>(block, output, start, step, count);
}
void MapTrianglesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTriangles(block, output, input, count);
}
void FillSinesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    WriteSegmentPositionsD(output, start, step, count);
    MapSines(block, output, output, count);
}
void MapSinesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapSines(block, output, input, count);
}
void FillAddBellSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillAddBell<false>(block, output, start, step, count);
}
void MapAddBellSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapAddBell<false>(block, output, input, count);
}

} // namespace kernels_sse2

// The variants tables and the kernel pointers.
#define KW_KERNEL_LIST "kernels/segments/PeriodicSegmentKernelList.h"
#include "kernels/YKernelListDefinitions.h"
