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

namespace {

constexpr YKernelVariants<FillPowerSegmentFFn> kFillPowerSegmentF{
    &kernels_sse2::FillPowerSegmentF, &kernels_avx2::FillPowerSegmentF, &kernels_avx512::FillPowerSegmentF};
constexpr YKernelVariants<MapPowerSegmentFFn> kMapPowerSegmentF{
    &kernels_sse2::MapPowerSegmentF, &kernels_avx2::MapPowerSegmentF, &kernels_avx512::MapPowerSegmentF};
constexpr YKernelVariants<MapTwoPiecePowerSegmentFFn> kMapTwoPiecePowerSegmentF{
    &kernels_sse2::MapTwoPiecePowerSegmentF, &kernels_avx2::MapTwoPiecePowerSegmentF,
    &kernels_avx2::MapTwoPiecePowerSegmentF};
constexpr YKernelVariants<FillPowerSegmentDFn> kFillPowerSegmentD{
    &kernels_sse2::FillPowerSegmentD, &kernels_avx2::FillPowerSegmentD, &kernels_avx512::FillPowerSegmentD};
constexpr YKernelVariants<MapPowerSegmentDFn> kMapPowerSegmentD{
    &kernels_sse2::MapPowerSegmentD, &kernels_avx2::MapPowerSegmentD, &kernels_avx512::MapPowerSegmentD};
constexpr YKernelVariants<MapTwoPiecePowerSegmentDFn> kMapTwoPiecePowerSegmentD{
    &kernels_sse2::MapTwoPiecePowerSegmentD, &kernels_avx2::MapTwoPiecePowerSegmentD,
    &kernels_avx2::MapTwoPiecePowerSegmentD};

} // namespace

constinit YKernelPointer<FillPowerSegmentFFn> FillPowerSegmentF{
    KernelWrapper<FillPowerSegmentF, kFillPowerSegmentF>()};
constinit YKernelPointer<MapPowerSegmentFFn> MapPowerSegmentF{
    KernelWrapper<MapPowerSegmentF, kMapPowerSegmentF>()};
constinit YKernelPointer<MapTwoPiecePowerSegmentFFn> MapTwoPiecePowerSegmentF{
    KernelWrapper<MapTwoPiecePowerSegmentF, kMapTwoPiecePowerSegmentF>()};
constinit YKernelPointer<FillPowerSegmentDFn> FillPowerSegmentD{
    KernelWrapper<FillPowerSegmentD, kFillPowerSegmentD>()};
constinit YKernelPointer<MapPowerSegmentDFn> MapPowerSegmentD{
    KernelWrapper<MapPowerSegmentD, kMapPowerSegmentD>()};
constinit YKernelPointer<MapTwoPiecePowerSegmentDFn> MapTwoPiecePowerSegmentD{
    KernelWrapper<MapTwoPiecePowerSegmentD, kMapTwoPiecePowerSegmentD>()};
