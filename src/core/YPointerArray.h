#pragma once

#include <cstdint>

// A growable array of pointers that it does not own, in the layout {items, capacity, count}.
class YPointerArray {
public:
    YPointerArray() noexcept = default;
    YPointerArray(const YPointerArray&) = delete;
    YPointerArray& operator=(const YPointerArray&) = delete;
    ~YPointerArray();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    // Unchecked element access; the index must lie in [0, count).
    void* operator[](int32_t index) const { return m_items[index]; }

    // Appends a pointer; the capacity grows to the next power of two above the count when full.
    void Add(void* pointer);
    // Sorts pointers to records stably by the record's first field, a signed 32-bit key.
    void SortByFirstKey();

private:
    void** m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
