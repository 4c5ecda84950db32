#pragma once

#include "core/containers/YInlineArray.h"

#include <bit>
#include <cstdint>
#include <cstring>

// A float or double array of the analysis code in 32-byte-aligned heap storage, laid out as
// {items, capacity, count}. Capacities are powers of two from 3 entries on, so that vector code
// may run over whole lanes; the entries are not cleared when the array grows.
template <class T> class YSignalArray {
    using Heap = yarray::YHeapBlock<32>;

public:
    YSignalArray() noexcept = default;
    YSignalArray(const YSignalArray&) = delete;
    YSignalArray& operator=(const YSignalArray&) = delete;
    ~YSignalArray() { Heap::Free(m_items); }

    T* GetItems() { return m_items; }
    const T* GetItems() const { return m_items; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }

    // The capacity for count entries: count itself up to 2, else the next power of two.
    static int32_t RoundedCapacity(int32_t count) {
        if (count <= 2) return count < 0 ? 0 : count;
        return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(count)));
    }
    // At least count entries in use; the array grows (keeping its entries) but never shrinks.
    void GrowTo(int32_t count) {
        if (count <= m_count) return;
        const int32_t capacity = RoundedCapacity(count);
        if (capacity > m_capacity) Reallocate(capacity);
        m_count = count;
    }
    // Exactly count entries in use: the storage is re-allocated to the rounded capacity when it
    // grows beyond it, or whenever it differs when the array shrinks or stays.
    void SetCount(int32_t count) {
        const int32_t capacity = RoundedCapacity(count);
        if (count > m_count ? capacity > m_capacity : capacity != m_capacity) Reallocate(capacity);
        m_count = count < 0 ? 0 : count;
    }
    void Fill(T value) {
        for (int32_t i = 0; i < m_count; ++i) m_items[i] = value;
    }

private:
    void Reallocate(int32_t capacity) {
        const std::size_t kept = static_cast<std::size_t>(m_count < capacity ? m_count : capacity) * sizeof(T);
        if (capacity == 0) {
            Heap::Free(m_items);
            m_items = nullptr;
        } else {
            m_items = static_cast<T*>(Heap::Resize(m_items, kept, static_cast<std::size_t>(capacity) * sizeof(T)));
        }
        m_capacity = capacity;
        if (m_count > capacity) m_count = capacity;
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
