/*
 * Recycles temporary memory blocks through locked lists. Requests up to 65536 bytes round up to
 * one of five fixed capacities, each with its own list, where the first waiting block fits; larger
 * ones search one shared list by capacity. The size class stored in a block leads its release back
 * to the right list.
 */
#include "audio/dsp/YScratchBlocks.h"

#include "core/YLockGuard.h"
#include "system/module/YFrameworkGlobals.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kLargestClassBytes = 65536;

YScratchBufferList& ListOfClass(int32_t sizeClass) {
    return sizeClass < 0 ? GetLargeScratchBufferList() : GetScratchBufferPool().GetList(sizeClass);
}

int32_t ClassCapacity(int32_t sizeClass) { return 256 << (2 * sizeClass); }

// Grows a big block's memory to exactly bytes; its contents need not survive.
void GrowBlock(YScratchBlock& block, int32_t bytes) {
    // Swapping memory and capacity keeps the block's own record linked in its list, while the old
    // memory goes away with the temporary record.
    YScratchBlock* grown = YScratchBufferNode::Create(-1, bytes);
    std::swap(block.block, grown->block);
    std::swap(block.capacity, grown->capacity);
    YScratchBufferNode::Destroy(grown);
}

YScratchBlock* AcquireBig(int32_t bytes) {
    YScratchBufferList& list = GetLargeScratchBufferList();
    YLockGuard guard(&list.GetLock(), true, 0);
    YScratchBlock* head = list.GetHead();
    if (!head) return YScratchBufferNode::Create(-1, bytes);
    YScratchBlock* taken = nullptr;
    if (head->capacity >= bytes) {
        taken = head;
    } else {
        YScratchBlock* largest = head;
        for (YScratchBlock* block = YScratchBufferList::NextOf(*head); block;
             block = YScratchBufferList::NextOf(*block)) {
            if (block->capacity >= bytes) {
                taken = block;
                break;
            }
            if (block->capacity > largest->capacity) largest = block;
        }
        // Growing the largest block reuses a listed one instead of adding another: with 70000 and
        // 100000 waiting, a request for 120000 enlarges the second.
        if (!taken) {
            GrowBlock(*largest, bytes);
            taken = largest;
        }
    }
    list.Unlink(taken);
    return taken;
}

} // namespace

int32_t ScratchSizeClass(int32_t bytes) {
    if (bytes < 3) return 0;
    // 256 bytes give power 8 and class 0, 257 give 9 and class 1 (1024 bytes), 65536 give 16 and
    // class 4. Zero has to return earlier, as subtracting 1 would wrap to a huge unsigned value.
    const int32_t power = std::bit_width(static_cast<uint32_t>(bytes) - 1); // 2^power >= bytes
    return std::max(0, (power - 7) / 2);
}

YScratchBlock* AcquireScratchBuffer(int32_t bytes) {
    if (bytes > kLargestClassBytes) return AcquireBig(bytes);
    const int32_t sizeClass = ScratchSizeClass(bytes);
    YScratchBufferList& list = ListOfClass(sizeClass);
    YLockGuard guard(&list.GetLock(), true, 0);
    if (YScratchBlock* head = list.GetHead()) {
        list.Unlink(head);
        return head;
    }
    return YScratchBufferNode::Create(sizeClass, ClassCapacity(sizeClass));
}

void ReleaseScratchBuffer(YScratchBlock* const* block) noexcept {
    if (!block || !*block) return;
    YScratchBufferList& list = ListOfClass((*block)->sizeClass);
    // Waiting never fails for these locks, so the release cannot throw.
    list.GetLock().Lock(true, 0, 0);
    list.Push(*block);
    list.GetLock().Unlock(0);
}

// Pieces round up to 32 bytes, so 9 floats take 64 and offsets stay multiples of 32 if the first
// one was. A request that does not fit returns null and leaves the offset alone.
float* YScratchArea::TakeFloats(int32_t count) {
    const int32_t bytes = (count * 4 + 31) / 32 * 32;
    if (count < 0 || bytes > m_end - m_offset) return nullptr;
    float* floats = reinterpret_cast<float*>(m_block->block + m_offset);
    m_offset += bytes;
    return floats;
}
