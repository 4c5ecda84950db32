#pragma once

// Capacity rules and raw storage of the framework's growable arrays {items, capacity, count}.
// Items are records that may be moved by plain byte copies; the storage comes from the C heap.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace yarray {

// The capacity for one more item when count items fill the storage: the smallest power of two
// above the count (1, 2, 4, 8, ...), so n appends cost O(log n) reallocations.
inline int32_t GrowthCapacity(int32_t count) {
    if (count <= 0) return 1;
    if (count >= (1 << 30)) throw std::bad_alloc();
    return static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(count)) << 1);
}

// The capacity that fits count items after a removal or for a copy: exactly the count up to 2,
// else the smallest power of two at or above it.
inline int32_t ShrunkCapacity(int32_t count) {
    if (count <= 2) return count < 0 ? 0 : count;
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(count)));
}

// Resizes raw storage to capacity items of itemSize bytes, keeping the contents; capacity 0 frees
// it and gives null. Failure throws std::bad_alloc and leaves the old storage as it was.
inline void* ResizeStorage(void* items, int32_t capacity, std::size_t itemSize) {
    if (capacity <= 0) {
        std::free(items);
        return nullptr;
    }
    void* resized = std::realloc(items, static_cast<std::size_t>(capacity) * itemSize);
    if (!resized) throw std::bad_alloc();
    return resized;
}

} // namespace yarray
