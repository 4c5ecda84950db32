// The single-precision array kernels in each build beside their auto-vectorised loops and memcpy.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/ArrayKernels.h"

namespace {

using array_bench::BenchArrays;
using array_bench::RegisterKernel;
using array_bench::Shape;
using Arrays = BenchArrays<float>;

template <typename Fn> YKernelVariants<Fn> Builds(Fn sse2, Fn avx2, Fn avx512) {
    return {sse2, avx2, avx512};
}

bool RegisterArrayKernels() {
    array_bench::RegisterCopies(sizeof(float));
    array_bench::RegisterCopies(2 * sizeof(float));
    RegisterKernel<float>(
        "NegateF", Builds(&kernels_sse2::NegateF, &kernels_avx2::NegateF, &kernels_avx512::NegateF),
        &autovec::NegateF, Shape{1, 2}, [](NegateFFn f, Arrays& a, int32_t n) { f(a[0], n); });
    RegisterKernel<float>(
        "LinearRampF",
        Builds(&kernels_sse2::LinearRampF, &kernels_avx2::LinearRampF, &kernels_avx512::LinearRampF),
        &autovec::LinearRampF, Shape{1, 1},
        [](LinearRampFFn f, Arrays& a, int32_t n) { benchmark::DoNotOptimize(f(a[0], n, 0.25, 1e-3)); });
    RegisterKernel<float>("ClampF",
                          Builds(&kernels_sse2::ClampF, &kernels_avx2::ClampF, &kernels_avx512::ClampF),
                          &autovec::ClampF, Shape{2, 2},
                          [](ClampFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, -0.5f, 0.5f); });
    // The count is of pairs here, so that the bytes compare with the other kernels'.
    RegisterKernel<float>("DeinterleavePairsF",
                          Builds(&kernels_sse2::DeinterleavePairsF, &kernels_avx2::DeinterleavePairsF,
                                 &kernels_avx512::DeinterleavePairsF),
                          &autovec::DeinterleavePairsF, Shape{3, 2, 2},
                          [](DeinterleavePairsFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], 2 * n); });
    RegisterKernel<float>(
        "AddScaledF",
        Builds(&kernels_sse2::AddScaledF, &kernels_avx2::AddScaledF, &kernels_avx512::AddScaledF),
        &autovec::AddScaledF, Shape{2, 3},
        [](AddScaledFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 1e-3f); });
    RegisterKernel<float>(
        "OffsetScaleF",
        Builds(&kernels_sse2::OffsetScaleF, &kernels_avx2::OffsetScaleF, &kernels_avx512::OffsetScaleF),
        &autovec::OffsetScaleF, Shape{2, 2},
        [](OffsetScaleFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.5f, 0.75f); });
    RegisterKernel<float>(
        "ScaleOffsetF",
        Builds(&kernels_sse2::ScaleOffsetF, &kernels_avx2::ScaleOffsetF, &kernels_avx512::ScaleOffsetF),
        &autovec::ScaleOffsetF, Shape{2, 2},
        [](ScaleOffsetFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.75f, 0.5f); });
    RegisterKernel<float>("ScaledCopyToTwoF",
                          Builds(&kernels_sse2::ScaledCopyToTwoF, &kernels_avx2::ScaledCopyToTwoF,
                                 &kernels_avx512::ScaledCopyToTwoF),
                          &autovec::ScaledCopyToTwoF, Shape{3, 3},
                          [](ScaledCopyToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.5f); });
    RegisterKernel<float>("AddScaledToTwoF",
                          Builds(&kernels_sse2::AddScaledToTwoF, &kernels_avx2::AddScaledToTwoF,
                                 &kernels_avx512::AddScaledToTwoF),
                          &autovec::AddScaledToTwoF, Shape{3, 5},
                          [](AddScaledToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 1e-3f); });
    RegisterKernel<float>(
        "ProductToTwoF",
        Builds(&kernels_sse2::ProductToTwoF, &kernels_avx2::ProductToTwoF, &kernels_avx512::ProductToTwoF),
        &autovec::ProductToTwoF, Shape{4, 4},
        [](ProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); });
    RegisterKernel<float>("AddProductToTwoF",
                          Builds(&kernels_sse2::AddProductToTwoF, &kernels_avx2::AddProductToTwoF,
                                 &kernels_avx512::AddProductToTwoF),
                          &autovec::AddProductToTwoF, Shape{4, 6},
                          [](AddProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); });
    RegisterKernel<float>(
        "WeightedSumF",
        Builds(&kernels_sse2::WeightedSumF, &kernels_avx2::WeightedSumF, &kernels_avx512::WeightedSumF),
        &autovec::WeightedSumF, Shape{3, 3},
        [](WeightedSumFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.25f, 0.75f); });
    RegisterKernel<float>("ConjugateProductF",
                          Builds(&kernels_sse2::ConjugateProductF, &kernels_avx2::ConjugateProductF,
                                 &kernels_avx512::ConjugateProductF),
                          &autovec::ConjugateProductF, Shape{3, 3, 2},
                          [](ConjugateProductFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n); });
    RegisterKernel<float>(
        "FourthPowerF",
        Builds(&kernels_sse2::FourthPowerF, &kernels_avx2::FourthPowerF, &kernels_avx512::FourthPowerF),
        &autovec::FourthPowerF, Shape{2, 2},
        [](FourthPowerFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); });
    return true;
}

const bool g_registered = RegisterArrayKernels();

} // namespace
