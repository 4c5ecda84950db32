// The stereo gain, pan and width kernel in each build beside its plain loops and the copies.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/signal/StereoKernel.h"

namespace {

using array_bench::RegisterKernel;
using array_bench::Shape;
using Arrays = array_bench::BenchArrays<float>;

// The kernel's builds, by the rule of its row.
#define KW_KERNEL(name, Routine, builds)                                                                     \
    const YKernelVariants<name##Fn> k##name##Builds KW_RULE_##builds(name);
#include "kernels/signal/StereoKernelList.h"
#undef KW_KERNEL

bool RegisterStereoKernel() {
    const YKernelVariants<StereoGainPanWidthFFn>& builds = kStereoGainPanWidthFBuilds;
    array_bench::RegisterCopies(sizeof(float));
    // Store form without gains, and the heaviest form: gain array and adding.
    RegisterKernel<float>("StereoGainPanWidthF", builds,
                          array_bench::Variants(&autovec::StereoGainPanWidthF,
                                                &autovec_avx2::StereoGainPanWidthF,
                                                &autovec_avx512::StereoGainPanWidthF),
                          Shape{4, 4}, [](StereoGainPanWidthFFn f, Arrays& a, int32_t n) {
                              f(a[0], a[1], a[2], a[3], n, 0.8f, -0.25f, 0.6f, 0, nullptr);
                          });
    RegisterKernel<float>("StereoGainPanWidthF+gains+add", builds,
                          array_bench::Variants(&autovec::StereoGainPanWidthF,
                                                &autovec_avx2::StereoGainPanWidthF,
                                                &autovec_avx512::StereoGainPanWidthF),
                          Shape{5, 7}, [](StereoGainPanWidthFFn f, Arrays& a, int32_t n) {
                              f(a[0], a[1], a[2], a[3], n, 1.0f, 0.25f, 0.6f, 1, a[4]);
                          });
    return true;
}

const bool g_registered = RegisterStereoKernel();

} // namespace
