// AVX2 build of the power segment kernels: eight floats (four doubles), then four (two), with the vector
// power; the last elements with powf (pow). The two-piece kernels go one element at a time in double
// precision with pow and a fused final multiply-add; this build also serves them at the AVX-512 level.

#include "kernels/segments/PowerSegmentKernels.h"

#include "kernels/segments/PowerSegmentWide.h"

namespace this_isa = kernels_avx2;

namespace {

constexpr LaneList<F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x4, F64x2> kDoubleLanes;

template <class T> void MapTwoPiecePower(const double* block, T* output, const T* input, int32_t count) {
    const PowerCoefficients<double> first = PowerBlock<double>(block);
    const PowerCoefficients<double> second = PowerBlock<double>(block + 6);
    const double split = block[12];
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[i];
        output[i] = static_cast<T>(PowerValue<true>(split > x ? first : second, x));
    }
}

} // namespace

#include "kernels/segments/PowerSegmentKernelsWideBody.h"

// The two-piece kernels' AVX2 build, which also serves the AVX-512 level.
namespace kernels_avx2 {

void MapTwoPiecePowerSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapTwoPiecePower(block, output, input, count);
}

void MapTwoPiecePowerSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTwoPiecePower(block, output, input, count);
}

} // namespace kernels_avx2
