// The cubic resampler at the source's own rate (contiguous loads) and at an uneven rate (loads lane
// by lane).

#include "PolyAutovec.h"
#include "PolyBenchSupport.h"
#include "kernels/signal/ResamplerKernels.h"

#include <memory>
#include <string>
#include <vector>

namespace {

#define KW_KERNEL KW_KERNEL_BENCH_BUILDS
#include "kernels/signal/ResamplerKernelList.h"
#undef KW_KERNEL

void RegisterResample(const std::string& name, double step) {
    poly_bench::RegisterKernel(name, [step](int32_t count) {
        // Enough source for every position, with the leading and trailing elements sample buffers keep.
        const int32_t length = static_cast<int32_t>(count * step) + 8;
        const auto source = std::make_shared<std::vector<float>>(static_cast<size_t>(length) + 4);
        for (size_t i = 0; i < source->size(); ++i) (*source)[i] = static_cast<float>(i % 17) * 0.1f - 0.8f;
        const auto out = std::make_shared<std::vector<float>>(static_cast<size_t>(count));
        const auto call = [=](CubicResampleFn routine) {
            return [=] { routine(out->data(), count, source->data() + 1, length - 2, 0.25, step); };
        };
        return poly_bench::BenchCase{
            {call(kCubicResampleBuilds[0]), call(kCubicResampleBuilds[1]), call(kCubicResampleBuilds[2])},
            nullptr,
            {call(&autovec::CubicResample), call(&autovec_avx2::CubicResample),
             call(&autovec_avx512::CubicResample)}};
    });
}

const bool kRegistered = [] {
    RegisterResample("CubicResampleStep1", 1.0);
    RegisterResample("CubicResampleStep1.37", 1.37);
    return true;
}();

} // namespace
