/*
 * Unrolls the same rolling XOR by four; length 7 leaves three single steps.
 */
#include "kernels/signal/ScramblerKernel.h"

#include "kernels/signal/ScramblerKernelBody.h"

namespace kernels_avx2 {

void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key) {
    ScrambleBytesBody<4>(buffer, length, key);
}

} // namespace kernels_avx2
