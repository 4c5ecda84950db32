/*
 * Keeps untyped pointers in one heap block that is reallocated as the count changes, and sorts
 * them by a key read from the records they point to. The yarray helpers choose the capacities, and
 * m_capacity changes together with the block it describes.
 */
#include "core/containers/YPointerArray.h"

#include "core/containers/YArrayCapacity.h"
#include "core/YException.h"

#include <cstdlib>
#include <cstring>

YPointerArray::~YPointerArray() { std::free(m_items); }

void YPointerArray::Add(void* pointer) {
    if (m_count == m_capacity) {
        const int32_t capacity = yarray::GrowthCapacity(m_count);
        m_items = static_cast<void**>(yarray::ResizeStorage(m_items, capacity, sizeof(void*)));
        m_capacity = capacity;
    }
    m_items[m_count++] = pointer;
}

void YPointerArray::RemoveAt(int32_t index, YCapacityAfterRemoval capacityAfter) {
    if (index < 0 || index >= m_count) ThrowIndexOutOfRange();
    // The ranges overlap, hence memmove. With 5 pointers and index 1, the 3 behind it move down
    // one place; removing the last one moves 0 bytes.
    std::memmove(m_items + index, m_items + index + 1,
                 static_cast<std::size_t>(m_count - index - 1) * sizeof(void*));
    --m_count;
    if (capacityAfter == YCapacityAfterRemoval::Keep) return;
    const int32_t capacity = yarray::ShrunkCapacity(m_count);
    if (capacity == m_capacity) return;
    // What realloc does with a size of 0 depends on the C library, so the empty case frees the
    // block explicitly.
    if (capacity == 0) {
        Clear();
        return;
    }
    // A failed shrink only leaves more room than needed.
    if (void* smaller = std::realloc(m_items, static_cast<std::size_t>(capacity) * sizeof(void*))) {
        m_items = static_cast<void**>(smaller);
        m_capacity = capacity;
    }
}

void YPointerArray::Clear() noexcept {
    std::free(m_items);
    m_items = nullptr;
    m_capacity = 0;
    m_count = 0;
}

namespace {

int32_t FirstKeyOf(const void* record) {
    // Read by bytes: the records are of any type whose first field is the key.
    int32_t key;
    std::memcpy(&key, record, sizeof key);
    return key;
}

} // namespace

void YPointerArray::SortByFirstKey() {
    // Strictly less, so a record with an equal key is not moved ahead of an earlier one.
    ysort::MergeSortRecords(m_items, m_count, [](const void* right, const void* left) noexcept {
        return FirstKeyOf(right) < FirstKeyOf(left);
    });
}
