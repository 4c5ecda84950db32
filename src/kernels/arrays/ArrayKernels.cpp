// The SSE2 build of the single-precision array kernels, and their pointers.
#include "kernels/arrays/ArrayKernelsBody.h"

namespace {
template <typename Fn> using Variants = YKernelVariants<Fn>;

constexpr Variants<NegateFFn> kNegateF{&kernels_sse2::NegateF, &kernels_avx2::NegateF,
                                       &kernels_avx512::NegateF};
constexpr Variants<LinearRampFFn> kLinearRampF{&kernels_sse2::LinearRampF, &kernels_avx2::LinearRampF,
                                               &kernels_avx512::LinearRampF};
constexpr Variants<ClampFFn> kClampF{&kernels_sse2::ClampF, &kernels_avx2::ClampF, &kernels_avx512::ClampF};
constexpr Variants<DeinterleavePairsFFn> kDeinterleavePairsF{&kernels_sse2::DeinterleavePairsF,
                                                             &kernels_avx2::DeinterleavePairsF,
                                                             &kernels_avx512::DeinterleavePairsF};
constexpr Variants<AddScaledFFn> kAddScaledF{&kernels_sse2::AddScaledF, &kernels_avx2::AddScaledF,
                                             &kernels_avx512::AddScaledF};
constexpr Variants<OffsetScaleFFn> kOffsetScaleF{&kernels_sse2::OffsetScaleF, &kernels_avx2::OffsetScaleF,
                                                 &kernels_avx512::OffsetScaleF};
constexpr Variants<ScaleOffsetFFn> kScaleOffsetF{&kernels_sse2::ScaleOffsetF, &kernels_avx2::ScaleOffsetF,
                                                 &kernels_avx512::ScaleOffsetF};
constexpr Variants<ScaledCopyToTwoFFn> kScaledCopyToTwoF{
    &kernels_sse2::ScaledCopyToTwoF, &kernels_avx2::ScaledCopyToTwoF, &kernels_avx512::ScaledCopyToTwoF};
constexpr Variants<AddScaledToTwoFFn> kAddScaledToTwoF{
    &kernels_sse2::AddScaledToTwoF, &kernels_avx2::AddScaledToTwoF, &kernels_avx512::AddScaledToTwoF};
constexpr Variants<ProductToTwoFFn> kProductToTwoF{&kernels_sse2::ProductToTwoF, &kernels_avx2::ProductToTwoF,
                                                   &kernels_avx512::ProductToTwoF};
constexpr Variants<AddProductToTwoFFn> kAddProductToTwoF{
    &kernels_sse2::AddProductToTwoF, &kernels_avx2::AddProductToTwoF, &kernels_avx512::AddProductToTwoF};
constexpr Variants<WeightedSumFFn> kWeightedSumF{&kernels_sse2::WeightedSumF, &kernels_avx2::WeightedSumF,
                                                 &kernels_avx512::WeightedSumF};
constexpr Variants<ConjugateProductFFn> kConjugateProductF{
    &kernels_sse2::ConjugateProductF, &kernels_avx2::ConjugateProductF, &kernels_avx512::ConjugateProductF};
constexpr Variants<FourthPowerFFn> kFourthPowerF{&kernels_sse2::FourthPowerF, &kernels_avx2::FourthPowerF,
                                                 &kernels_avx512::FourthPowerF};
} // namespace

constinit YKernelPointer<NegateFFn> NegateF{KernelWrapper<NegateF, kNegateF>()};
constinit YKernelPointer<LinearRampFFn> LinearRampF{KernelWrapper<LinearRampF, kLinearRampF>()};
constinit YKernelPointer<ClampFFn> ClampF{KernelWrapper<ClampF, kClampF>()};
constinit YKernelPointer<DeinterleavePairsFFn> DeinterleavePairsF{
    KernelWrapper<DeinterleavePairsF, kDeinterleavePairsF>()};
constinit YKernelPointer<AddScaledFFn> AddScaledF{KernelWrapper<AddScaledF, kAddScaledF>()};
constinit YKernelPointer<OffsetScaleFFn> OffsetScaleF{KernelWrapper<OffsetScaleF, kOffsetScaleF>()};
constinit YKernelPointer<ScaleOffsetFFn> ScaleOffsetF{KernelWrapper<ScaleOffsetF, kScaleOffsetF>()};
constinit YKernelPointer<ScaledCopyToTwoFFn> ScaledCopyToTwoF{
    KernelWrapper<ScaledCopyToTwoF, kScaledCopyToTwoF>()};
constinit YKernelPointer<AddScaledToTwoFFn> AddScaledToTwoF{
    KernelWrapper<AddScaledToTwoF, kAddScaledToTwoF>()};
constinit YKernelPointer<ProductToTwoFFn> ProductToTwoF{KernelWrapper<ProductToTwoF, kProductToTwoF>()};
constinit YKernelPointer<AddProductToTwoFFn> AddProductToTwoF{
    KernelWrapper<AddProductToTwoF, kAddProductToTwoF>()};
constinit YKernelPointer<WeightedSumFFn> WeightedSumF{KernelWrapper<WeightedSumF, kWeightedSumF>()};
constinit YKernelPointer<ConjugateProductFFn> ConjugateProductF{
    KernelWrapper<ConjugateProductF, kConjugateProductF>()};
constinit YKernelPointer<FourthPowerFFn> FourthPowerF{KernelWrapper<FourthPowerF, kFourthPowerF>()};
