#pragma once

// A growable array of plain records in 32-byte-aligned heap storage, with no room inside the
// object: the layout {items, capacity, count}. Vector code reads the records with aligned loads;
// work buffers, edge lists and argument vectors keep their records in it.

#include "core/containers/YArrayCapacity.h"
#include "core/YException.h"
#include "core/containers/YInlineArray.h"

#include <cstdint>
#include <new>
#include <type_traits>

template <class T> class YAlignedBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "aligned buffers move their records by bytes");
    using Heap = yarray::YHeapBlock<32>;

public:
    YAlignedBuffer() noexcept = default;
    YAlignedBuffer(const YAlignedBuffer&) = delete;
    YAlignedBuffer& operator=(const YAlignedBuffer&) = delete;
    ~YAlignedBuffer() { Free(); }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    T* GetItems() { return m_items; }
    const T* GetItems() const { return m_items; }
    // Unchecked element access; the index must lie in [0, count).
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }

    // Appends a record; a full buffer grows to the next power of two above the count.
    void Add(const T& item) {
        if (m_count == m_capacity) {
            const T copy = item; // the record may lie in the storage that moves
            SetCapacity(yarray::GrowthCapacity(m_count));
            m_items[m_count++] = copy;
            return;
        }
        m_items[m_count++] = item;
    }
    // Removes the record at index, moves the later ones down and fits the capacity to the count
    // (exactly up to 2, else the next power of two; 0 frees the storage). "Index out of range."
    // outside [0, count), leaving the buffer unchanged.
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= m_count) ThrowIndexOutOfRange();
        yarray::RelocateItems(m_items + index, m_items + index + 1, m_count - index - 1);
        --m_count;
        const int32_t capacity = yarray::ShrunkCapacity(m_count);
        if (capacity == m_capacity) return;
        try {
            SetCapacity(capacity);
        } catch (const std::bad_alloc&) {
            // A failed shrink only leaves more room than needed.
        }
    }
    // Frees the storage; capacity and count become 0.
    void Free() noexcept {
        Heap::Free(m_items);
        m_items = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

private:
    void SetCapacity(int32_t capacity) {
        if (capacity == 0) return Free();
        const std::size_t kept = static_cast<std::size_t>(m_count) * sizeof(T);
        m_items =
            static_cast<T*>(Heap::Resize(m_items, kept, static_cast<std::size_t>(capacity) * sizeof(T)));
        m_capacity = capacity;
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
