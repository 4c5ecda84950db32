// SSE2 build of the power segment kernels, and their kernel pointers. Every element goes through the C
// library's powf (pow) twice, each operation rounded on its own.

#include "kernels/segments/PowerSegmentKernels.h"

#include "kernels/segments/SegmentFormulas.h"
#include "kernels/segments/SegmentPositions.h"

namespace {

template <class T> void MapPower(const double* block, T* output, const T* input, int32_t count) {
    const PowerCoefficients<T> c = PowerBlock<T>(block);
    for (int32_t i = 0; i < count; ++i) output[i] = PowerValue<false>(c, input[i]);
}

// Both halves in double precision, whatever the precision of the arrays.
template <class T> void MapTwoPiecePower(const double* block, T* output, const T* input, int32_t count) {
    const PowerCoefficients<double> first = PowerBlock<double>(block);
    const PowerCoefficients<double> second = PowerBlock<double>(block + 6);
    const double split = block[12];
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[i];
        output[i] = static_cast<T>(PowerValue<false>(split > x ? first : second, x));
    }
}

} // namespace

namespace kernels_sse2 {

void FillPowerSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    WriteSegmentPositionsF(output, start, step, count);
    MapPower(block, output, output, count);
}

void MapPowerSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapPower(block, output, input, count);
}

void MapTwoPiecePowerSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapTwoPiecePower(block, output, input, count);
}

void FillPowerSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    WriteSegmentPositionsD(output, start, step, count);
    MapPower(block, output, output, count);
}

void MapPowerSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapPower(block, output, input, count);
}

void MapTwoPiecePowerSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTwoPiecePower(block, output, input, count);
}

} // namespace kernels_sse2

// The variants tables and the kernel pointers.
#define KW_KERNEL_LIST "kernels/segments/PowerSegmentKernelList.h"
#include "kernels/YKernelListDefinitions.h"
