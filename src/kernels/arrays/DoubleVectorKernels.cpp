// The SSE2 build of the double-precision ramp, scale and 2D vector kernels, and their pointers.
#include "kernels/arrays/DoubleVectorKernelsBody.h"

namespace {
template <typename Fn> using Variants = YKernelVariants<Fn>;

constexpr Variants<LinearRampDFn> kLinearRampD{&kernels_sse2::LinearRampD, &kernels_avx2::LinearRampD,
                                               &kernels_avx512::LinearRampD};
constexpr Variants<ScaleOffsetDFn> kScaleOffsetD{&kernels_sse2::ScaleOffsetD, &kernels_avx2::ScaleOffsetD,
                                                 &kernels_avx512::ScaleOffsetD};
constexpr Variants<NormalizeVectors2DFn> kNormalizeVectors2D{&kernels_sse2::NormalizeVectors2D,
                                                             &kernels_avx2::NormalizeVectors2D,
                                                             &kernels_avx512::NormalizeVectors2D};
constexpr Variants<PerpendicularVectors2DFn> kPerpendicularVectors2D{&kernels_sse2::PerpendicularVectors2D,
                                                                     &kernels_avx2::PerpendicularVectors2D,
                                                                     &kernels_avx512::PerpendicularVectors2D};
constexpr Variants<FourthPowerDFn> kFourthPowerD{&kernels_sse2::FourthPowerD, &kernels_avx2::FourthPowerD,
                                                 &kernels_avx512::FourthPowerD};
} // namespace

constinit YKernelPointer<LinearRampDFn> LinearRampD{KernelWrapper<LinearRampD, kLinearRampD>()};
constinit YKernelPointer<ScaleOffsetDFn> ScaleOffsetD{KernelWrapper<ScaleOffsetD, kScaleOffsetD>()};
constinit YKernelPointer<NormalizeVectors2DFn> NormalizeVectors2D{
    KernelWrapper<NormalizeVectors2D, kNormalizeVectors2D>()};
constinit YKernelPointer<PerpendicularVectors2DFn> PerpendicularVectors2D{
    KernelWrapper<PerpendicularVectors2D, kPerpendicularVectors2D>()};
constinit YKernelPointer<FourthPowerDFn> FourthPowerD{KernelWrapper<FourthPowerD, kFourthPowerD>()};
