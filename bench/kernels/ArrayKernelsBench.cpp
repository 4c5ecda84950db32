// The single-precision array kernels in each build beside their plain loops and the copies.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/arrays/ArrayKernels.h"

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
        array_bench::Variants(&autovec::NegateF, &autovec_avx2::NegateF, &autovec_avx512::NegateF),
        Shape{1, 2}, [](NegateFFn f, Arrays& a, int32_t n) { f(a[0], n); });
    RegisterKernel<float>(
        "LinearRampF",
        Builds(&kernels_sse2::LinearRampF, &kernels_avx2::LinearRampF, &kernels_avx512::LinearRampF),
        array_bench::Variants(&autovec::LinearRampF, &autovec_avx2::LinearRampF,
                              &autovec_avx512::LinearRampF),
        Shape{1, 1},
        [](LinearRampFFn f, Arrays& a, int32_t n) { benchmark::DoNotOptimize(f(a[0], n, 0.25, 1e-3)); });
    RegisterKernel<float>(
        "ClampF", Builds(&kernels_sse2::ClampF, &kernels_avx2::ClampF, &kernels_avx512::ClampF),
        array_bench::Variants(&autovec::ClampF, &autovec_avx2::ClampF, &autovec_avx512::ClampF), Shape{2, 2},
        [](ClampFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, -0.5f, 0.5f); });
    // The count is of pairs here, so that the bytes compare with the other kernels'.
    RegisterKernel<float>(
        "DeinterleavePairsF",
        Builds(&kernels_sse2::DeinterleavePairsF, &kernels_avx2::DeinterleavePairsF,
               &kernels_avx512::DeinterleavePairsF),
        array_bench::Variants(&autovec::DeinterleavePairsF, &autovec_avx2::DeinterleavePairsF,
                              &autovec_avx512::DeinterleavePairsF),
        Shape{3, 2, 2}, [](DeinterleavePairsFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], 2 * n); });
    RegisterKernel<float>(
        "AddScaledF",
        Builds(&kernels_sse2::AddScaledF, &kernels_avx2::AddScaledF, &kernels_avx512::AddScaledF),
        array_bench::Variants(&autovec::AddScaledF, &autovec_avx2::AddScaledF, &autovec_avx512::AddScaledF),
        Shape{2, 3}, [](AddScaledFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 1e-3f); });
    RegisterKernel<float>(
        "OffsetScaleF",
        Builds(&kernels_sse2::OffsetScaleF, &kernels_avx2::OffsetScaleF, &kernels_avx512::OffsetScaleF),
        array_bench::Variants(&autovec::OffsetScaleF, &autovec_avx2::OffsetScaleF,
                              &autovec_avx512::OffsetScaleF),
        Shape{2, 2}, [](OffsetScaleFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.5f, 0.75f); });
    RegisterKernel<float>(
        "ScaleOffsetF",
        Builds(&kernels_sse2::ScaleOffsetF, &kernels_avx2::ScaleOffsetF, &kernels_avx512::ScaleOffsetF),
        array_bench::Variants(&autovec::ScaleOffsetF, &autovec_avx2::ScaleOffsetF,
                              &autovec_avx512::ScaleOffsetF),
        Shape{2, 2}, [](ScaleOffsetFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.75f, 0.5f); });
    RegisterKernel<float>("ScaledCopyToTwoF",
                          Builds(&kernels_sse2::ScaledCopyToTwoF, &kernels_avx2::ScaledCopyToTwoF,
                                 &kernels_avx512::ScaledCopyToTwoF),
                          array_bench::Variants(&autovec::ScaledCopyToTwoF, &autovec_avx2::ScaledCopyToTwoF,
                                                &autovec_avx512::ScaledCopyToTwoF),
                          Shape{3, 3},
                          [](ScaledCopyToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.5f); });
    RegisterKernel<float>("AddScaledToTwoF",
                          Builds(&kernels_sse2::AddScaledToTwoF, &kernels_avx2::AddScaledToTwoF,
                                 &kernels_avx512::AddScaledToTwoF),
                          array_bench::Variants(&autovec::AddScaledToTwoF, &autovec_avx2::AddScaledToTwoF,
                                                &autovec_avx512::AddScaledToTwoF),
                          Shape{3, 5},
                          [](AddScaledToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 1e-3f); });
    RegisterKernel<float>(
        "ProductToTwoF",
        Builds(&kernels_sse2::ProductToTwoF, &kernels_avx2::ProductToTwoF, &kernels_avx512::ProductToTwoF),
        array_bench::Variants(&autovec::ProductToTwoF, &autovec_avx2::ProductToTwoF,
                              &autovec_avx512::ProductToTwoF),
        Shape{4, 4}, [](ProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); });
    RegisterKernel<float>("AddProductToTwoF",
                          Builds(&kernels_sse2::AddProductToTwoF, &kernels_avx2::AddProductToTwoF,
                                 &kernels_avx512::AddProductToTwoF),
                          array_bench::Variants(&autovec::AddProductToTwoF, &autovec_avx2::AddProductToTwoF,
                                                &autovec_avx512::AddProductToTwoF),
                          Shape{4, 6},
                          [](AddProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); });
    RegisterKernel<float>(
        "WeightedSumF",
        Builds(&kernels_sse2::WeightedSumF, &kernels_avx2::WeightedSumF, &kernels_avx512::WeightedSumF),
        array_bench::Variants(&autovec::WeightedSumF, &autovec_avx2::WeightedSumF,
                              &autovec_avx512::WeightedSumF),
        Shape{3, 3}, [](WeightedSumFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.25f, 0.75f); });
    RegisterKernel<float>("ConjugateProductF",
                          Builds(&kernels_sse2::ConjugateProductF, &kernels_avx2::ConjugateProductF,
                                 &kernels_avx512::ConjugateProductF),
                          array_bench::Variants(&autovec::ConjugateProductF, &autovec_avx2::ConjugateProductF,
                                                &autovec_avx512::ConjugateProductF),
                          Shape{3, 3, 2},
                          [](ConjugateProductFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n); });
    RegisterKernel<float>(
        "FourthPowerF",
        Builds(&kernels_sse2::FourthPowerF, &kernels_avx2::FourthPowerF, &kernels_avx512::FourthPowerF),
        array_bench::Variants(&autovec::FourthPowerF, &autovec_avx2::FourthPowerF,
                              &autovec_avx512::FourthPowerF),
        Shape{2, 2}, [](FourthPowerFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); });
    return true;
}

const bool g_registered = RegisterArrayKernels();

} // namespace
