/*
 * Grows a plain table of borrowed pointers and sorts it by the key each record begins with.
 */
#include "core/YPointerArray.h"

#include "core/YArrayCapacity.h"
#include "core/YMergeSort.h"

#include <cstring>

YPointerArray::~YPointerArray() {
    // Frees the table alone; the records it points to belong to others.
    std::free(m_items);
}

void YPointerArray::Add(void* pointer) {
    if (m_count == m_capacity) {
        const int32_t capacity = yarray::GrowthCapacity(m_count);
        m_items = static_cast<void**>(yarray::ResizeStorage(m_items, capacity, sizeof(void*)));
        m_capacity = capacity;
    }
    m_items[m_count++] = pointer;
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
    // The later record comes first in the argument list, and the strict comparison keeps records
    // with equal keys in their order.
    ysort::MergeSortRecords(m_items, m_count, [](const void* right, const void* left) noexcept {
        return FirstKeyOf(right) < FirstKeyOf(left);
    });
}
