#pragma once

#include "kernels/YKernelPointer.h"

#include <cstdint>

// ScrambleBytes(buffer, length, key): a rolling XOR over bytes in place. Each byte is XORed with the
// key byte, and the key then advances to ((key + addend) mod 256) XOR mask. The key is read from
// and written back through its pointer, so consecutive calls continue one key sequence; scrambling
// in pieces equals scrambling in one pass, and running it twice from the same key restores the
// bytes. A length of 0 or less changes nothing.

// The constants of the key schedule. Every writer and reader of scrambled data must use the same
// pair: data written with one pair reads back only with that pair. These are the defaults, and
// with them every starting key runs through all 256 key values before it repeats.
struct YScrambleKeySchedule {
    static constexpr uint8_t kAddend = 0x3B;
    static constexpr uint8_t kMask = 0x5A;
};

using ScrambleBytesFn = void (*)(uint8_t* buffer, int32_t length, uint8_t* key);

extern YKernelPointer<ScrambleBytesFn> ScrambleBytes;

// Each step depends on the key of the step before, so the variants unroll instead of vectorising.
// There is no AVX-512 variant: at that level the pointer takes the SSE2 one.
namespace kernels_sse2 {
void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key);
}
namespace kernels_avx2 {
void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key);
}
