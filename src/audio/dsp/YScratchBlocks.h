#pragma once

#include "core/containers/YScratchBufferList.h"

#include <cstdint>

// The signal code's work blocks: large temporary float arrays taken from one process-wide pool
// instead of the heap on every call. Five free lists serve the size classes 256 x 4^c bytes
// (c = 0..4); a sixth keeps the blocks above 64 KiB, each grown to the largest request it served.
// Each list has its own lock, so any thread may take and give back blocks. Blocks are never freed
// while the program runs; the module's shut-down empties the lists.
using YScratchBlock = YScratchBufferNode;

// A block of at least bytes (its memory not cleared), owned by the caller until it is given back.
// Throws "Could not acquire lock." when a list cannot be locked, std::bad_alloc without memory.
YScratchBlock* AcquireScratchBuffer(int32_t bytes);
// Puts the block back at the front of its list, so it is handed out next; null does nothing. The
// caller's pointer is left as it is and must not be used afterwards. Never throws.
void ReleaseScratchBuffer(YScratchBlock* const* block) noexcept;

// The size class of a request of at most 64 KiB: the smallest class whose blocks hold it.
int32_t ScratchSizeClass(int32_t bytes);

// A block held for one scope: the caller carves its arrays out of it one after the other, and the
// block goes back on every way out, exceptions included.
class YScratchArea {
public:
    explicit YScratchArea(int32_t bytes) : m_block(AcquireScratchBuffer(bytes)), m_end(bytes) {}
    YScratchArea(const YScratchArea&) = delete;
    YScratchArea& operator=(const YScratchArea&) = delete;
    ~YScratchArea() { ReleaseScratchBuffer(&m_block); }

    // The next count floats, 32-byte aligned; null when the block has no room for them.
    float* TakeFloats(int32_t count);
    YScratchBlock* GetBlock() const { return m_block; }

private:
    YScratchBlock* m_block;
    int32_t m_end;
    int32_t m_offset = 0;
};
