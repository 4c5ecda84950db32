// The SSE2 build of the stereo gain, pan and width kernel, and its pointer.
#include "kernels/signal/StereoKernelBody.h"

namespace {
constexpr YKernelVariants<StereoGainPanWidthFFn> kStereoGainPanWidthF{&kernels_sse2::StereoGainPanWidthF,
                                                                      &kernels_avx2::StereoGainPanWidthF,
                                                                      &kernels_avx512::StereoGainPanWidthF};
} // namespace

constinit YKernelPointer<StereoGainPanWidthFFn> StereoGainPanWidthF{
    KernelWrapper<StereoGainPanWidthF, kStereoGainPanWidthF>()};
