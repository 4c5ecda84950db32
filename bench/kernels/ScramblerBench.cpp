// The byte scrambler. The key chain makes every build sequential; the builds differ only in unrolling,
// and the AVX-512 level runs the SSE2 routine.

#include "PolyAutovec.h"
#include "PolyBenchSupport.h"
#include "kernels/signal/ScramblerKernel.h"

#include <memory>
#include <vector>

namespace {

#define KW_KERNEL KW_KERNEL_BENCH_BUILDS
#include "kernels/signal/ScramblerKernelList.h"
#undef KW_KERNEL

const bool kRegistered = [] {
    poly_bench::RegisterKernel("ScrambleBytes", [](int32_t count) {
        const auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(count), uint8_t{0x5A});
        const auto key = std::make_shared<uint8_t>(0x21);
        const auto call = [=](ScrambleBytesFn routine) {
            return [=] { routine(bytes->data(), count, key.get()); };
        };
        return poly_bench::BenchCase{
            {call(kScrambleBytesBuilds[0]), call(kScrambleBytesBuilds[1]), call(kScrambleBytesBuilds[2])},
            nullptr,
            {call(&autovec::ScrambleBytes), call(&autovec_avx2::ScrambleBytes),
             call(&autovec_avx512::ScrambleBytes)}};
    });
    return true;
}();

} // namespace
