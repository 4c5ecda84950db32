#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// MD5OfMessages(messages, count, length, digests): the MD5 digests of count messages of the same
// length, in bytes a multiple of 64, each written as its 16 digest bytes (the chaining words A, B,
// C, D, each little-endian) at digests + 16 × its index. The messages are hashed side by side, one
// per vector lane, which a single long message cannot be: the verification of a download's blocks
// is the case this serves. A count of 0 or less writes nothing.
using MD5OfMessagesRoutine = void(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests);

// Adler32(adler, data, length): the Adler-32 checksum of the adler value so far (1 for no bytes)
// followed by the length bytes at data, as zlib's adler32() computes it. The SSE2 build sums 16
// bytes a step, the AVX2 build 32; a length of 0 or less returns adler unchanged.
using Adler32Routine = uint32_t(uint32_t adler, const uint8_t* data, int64_t length);

// Crc32(crc, data, length): the CRC-32 (the polynomial of zip and PNG) of the crc value so far (0 for
// no bytes) followed by the length bytes at data, as zlib's crc32() computes it. The SSE2 build
// looks up eight bytes a step in tables; the AVX2 build folds 64 bytes a step by carry-less
// multiplication where the processor has it (else it runs the tables). A length of 0 or less
// returns crc unchanged.
using Crc32Routine = uint32_t(uint32_t crc, const uint8_t* data, int64_t length);

// The pointers and each build's routines: SSE2 hashes four messages at a time, AVX2 eight.
#define KW_KERNEL_LIST "kernels/hash/DigestKernelList.h"
#include "kernels/YKernelListDeclarations.h"
