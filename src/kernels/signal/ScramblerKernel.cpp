#include "kernels/signal/ScramblerKernel.h"

#include "kernels/signal/ScramblerKernelBody.h"

namespace kernels_sse2 {

void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key) {
    ScrambleBytesBody<2>(buffer, length, key);
}

} // namespace kernels_sse2

namespace {
constexpr YKernelVariants<ScrambleBytesFn> kScrambleBytes{
    &kernels_sse2::ScrambleBytes, &kernels_avx2::ScrambleBytes, &kernels_sse2::ScrambleBytes};
}

constinit YKernelPointer<ScrambleBytesFn> ScrambleBytes{KernelWrapper<ScrambleBytes, kScrambleBytes>()};
