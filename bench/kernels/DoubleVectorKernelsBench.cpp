// The double-precision ramp, scale and 2D vector kernels in each build beside their plain loops and
// the copies.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/arrays/DoubleVectorKernels.h"

namespace {

using array_bench::RegisterKernel;
using array_bench::Shape;
using Arrays = array_bench::BenchArrays<double>;

bool RegisterDoubleVectorKernels() {
    array_bench::RegisterCopies(sizeof(double));
    array_bench::RegisterCopies(2 * sizeof(double));
    RegisterKernel<double>(
        "LinearRampD",
        YKernelVariants<LinearRampDFn>{&kernels_sse2::LinearRampD, &kernels_avx2::LinearRampD,
                                       &kernels_avx512::LinearRampD},
        array_bench::Variants(&autovec::LinearRampD, &autovec_avx2::LinearRampD,
                              &autovec_avx512::LinearRampD),
        Shape{1, 1},
        [](LinearRampDFn f, Arrays& a, int32_t n) { benchmark::DoNotOptimize(f(a[0], n, 0.25, 1e-3)); });
    RegisterKernel<double>(
        "ScaleOffsetD",
        YKernelVariants<ScaleOffsetDFn>{&kernels_sse2::ScaleOffsetD, &kernels_avx2::ScaleOffsetD,
                                        &kernels_avx512::ScaleOffsetD},
        array_bench::Variants(&autovec::ScaleOffsetD, &autovec_avx2::ScaleOffsetD,
                              &autovec_avx512::ScaleOffsetD),
        Shape{2, 2}, [](ScaleOffsetDFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.75, 0.5); });
    RegisterKernel<double>(
        "NormalizeVectors2D",
        YKernelVariants<NormalizeVectors2DFn>{&kernels_sse2::NormalizeVectors2D,
                                              &kernels_avx2::NormalizeVectors2D,
                                              &kernels_avx512::NormalizeVectors2D},
        array_bench::Variants(&autovec::NormalizeVectors2D, &autovec_avx2::NormalizeVectors2D,
                              &autovec_avx512::NormalizeVectors2D),
        Shape{2, 2, 2}, [](NormalizeVectors2DFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); });
    RegisterKernel<double>(
        "PerpendicularVectors2D",
        YKernelVariants<PerpendicularVectors2DFn>{&kernels_sse2::PerpendicularVectors2D,
                                                  &kernels_avx2::PerpendicularVectors2D,
                                                  &kernels_avx512::PerpendicularVectors2D},
        array_bench::Variants(&autovec::PerpendicularVectors2D, &autovec_avx2::PerpendicularVectors2D,
                              &autovec_avx512::PerpendicularVectors2D),
        Shape{2, 2, 2}, [](PerpendicularVectors2DFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); });
    RegisterKernel<double>("FourthPowerD",
                           YKernelVariants<FourthPowerDFn>{&kernels_sse2::FourthPowerD,
                                                           &kernels_avx2::FourthPowerD,
                                                           &kernels_avx512::FourthPowerD},
                           array_bench::Variants(&autovec::FourthPowerD, &autovec_avx2::FourthPowerD,
                                                 &autovec_avx512::FourthPowerD),
                           Shape{2, 2}, [](FourthPowerDFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); });
    return true;
}

const bool g_registered = RegisterDoubleVectorKernels();

} // namespace
