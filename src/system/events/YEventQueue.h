#pragma once

#include "core/containers/YInlineArray.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The first-in first-out lists of the event code (queued calls of an event, an owner's entries):
// a ring over an inline-capacity array, so that taking the oldest item costs the same however
// many wait behind it. A burst of queued calls would otherwise move the whole rest of the list at
// every take, under the global event lock. Items are plain records; the storage grows to the next
// power of two above the count and is kept when items are taken.
template <class T, int32_t K> class YEventQueue {
    static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>);

public:
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int32_t GetCapacity() const { return m_slots.GetCount(); }

    // The index-th oldest item; the index must lie in [0, count).
    T& operator[](int32_t index) { return m_slots[Slot(index)]; }
    const T& operator[](int32_t index) const { return m_slots[Slot(index)]; }

    void Add(const T& item) {
        if (m_count == GetCapacity()) Grow();
        m_slots[Slot(m_count)] = item;
        ++m_count;
    }
    // Removes the oldest item and returns it; the queue must not be empty.
    T TakeFirst() {
        const T item = m_slots[m_head];
        m_head = m_head + 1 == GetCapacity() ? 0 : m_head + 1;
        if (--m_count == 0) m_head = 0;
        return item;
    }
    // Removes every item for which drop answers true, keeping the order of the others; returns the
    // number removed. The storage stays.
    template <class Drop> int32_t RemoveIf(Drop drop) {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_count; ++i) {
            const T item = (*this)[i];
            if (!drop(item)) (*this)[kept++] = item;
        }
        const int32_t removed = m_count - kept;
        m_count = kept;
        if (m_count == 0) m_head = 0;
        return removed;
    }
    // Calls visit with every item, oldest first.
    template <class Visit> void ForEach(Visit visit) {
        for (int32_t i = 0; i < m_count; ++i) visit((*this)[i]);
    }
    // Empties the queue and frees a heap block.
    void Clear() noexcept {
        m_slots.Clear();
        m_head = 0;
        m_count = 0;
    }

private:
    int32_t Slot(int32_t index) const {
        const int32_t slot = m_head + index;
        return slot >= GetCapacity() ? slot - GetCapacity() : slot;
    }
    // Moves the items, oldest first, to the start of a larger block.
    void Grow() {
        YInlineArray<T, K> grown;
        grown.Reserve(std::max(K, m_count + 1));
        for (int32_t i = 0; i < m_count; ++i) grown.Add((*this)[i]);
        while (grown.GetCount() < grown.GetCapacity()) grown.Add(T{});
        m_slots = std::move(grown);
        m_head = 0;
    }

    // Every slot of the storage counts as an item of the array; the ring is m_count items from
    // m_head on, wrapping at the end.
    YInlineArray<T, K> m_slots;
    int32_t m_head = 0;
    int32_t m_count = 0;
};
