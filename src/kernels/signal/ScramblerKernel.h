#pragma once

#include "kernels/YKernelList.h"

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

using ScrambleBytesRoutine = void(uint8_t* buffer, int32_t length, uint8_t* key);

// The pointer and each build's routine. Each step depends on the key of the step before, so the
// builds unroll instead of vectorising.
#define KW_KERNEL_LIST "kernels/signal/ScramblerKernelList.h"
#include "kernels/YKernelListDeclarations.h"
