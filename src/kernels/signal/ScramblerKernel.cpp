/*
 * Scrambles bytes in place with a rolling XOR, two per pass; an odd length leaves one for the tail
 * loop.
 */
#include "kernels/signal/ScramblerKernel.h"

#include "kernels/signal/ScramblerKernelBody.h"

namespace kernels_sse2 {

void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key) {
    ScrambleBytesBody<2>(buffer, length, key);
}

} // namespace kernels_sse2

#define KW_KERNEL_LIST "kernels/signal/ScramblerKernelList.h"
#include "kernels/YKernelListDefinitions.h"
