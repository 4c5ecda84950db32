#pragma once

// The read buffer of the pack routines: one megabyte, aligned to 32 bytes for the checksum and
// copy kernels.

#include <cstdint>
#include <new>

namespace packread {

inline constexpr int64_t kReadBufferSize = 1048576;

struct AlignedBlock {
    uint8_t* data = static_cast<uint8_t*>(::operator new[](kReadBufferSize, std::align_val_t(32)));
    AlignedBlock() = default;
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    ~AlignedBlock() { ::operator delete[](data, std::align_val_t(32)); }
};

} // namespace packread
