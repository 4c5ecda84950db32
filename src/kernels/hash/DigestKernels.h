#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// MD5OfMessages(messages, count, length, digests): the MD5 digests of count messages of the same
// length, in bytes a multiple of 64, each written as its 16 digest bytes (the chaining words A, B,
// C, D, each little-endian) at digests + 16 × its index. The messages are hashed side by side, one
// per vector lane, which a single long message cannot be: the verification of a download's blocks
// is the case this serves. A count of 0 or less writes nothing.
using MD5OfMessagesRoutine = void(const uint8_t* const* messages, int32_t count, int64_t length, uint8_t* digests);

// The pointer and each build's routine: SSE2 hashes four messages at a time, AVX2 eight.
#define KW_KERNEL_LIST "kernels/hash/DigestKernelList.h"
#include "kernels/YKernelListDeclarations.h"
