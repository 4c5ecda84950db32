#pragma once

// Arrays that keep their first K items inside the owning object and move to the heap only when
// they outgrow it: graph and envelope painting, analysis values, hash-map buckets. The layout is
// {items, capacity, count, room for K items}; the items pointer is null at capacity 0, points at
// the inline room for capacities 1 to K and at a heap block of exactly capacity items above K.
//
// Items are relocated by plain byte copies (plain records, pointers, texts, which hold no pointer
// into themselves); they are constructed and destroyed only when they enter and leave the array.

#include "core/containers/YMergeSort.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace yarray {

// Heap blocks of the inline arrays. Numeric data asks for 32-byte alignment so that vector code
// may load it with aligned loads; the other arrays take whatever the C heap gives.
template <std::size_t Alignment> struct YHeapBlock {
    static constexpr bool kOverAligned = Alignment > alignof(std::max_align_t);

    static void* Allocate(std::size_t bytes) {
        void* block = kOverAligned ? std::aligned_alloc(Alignment, RoundUp(bytes)) : std::malloc(bytes);
        if (!block) throw std::bad_alloc();
        return block;
    }

    // A block of newBytes that starts with the first keptBytes of the old block.
    static void* Resize(void* block, std::size_t keptBytes, std::size_t newBytes) {
        if constexpr (!kOverAligned) {
            void* resized = std::realloc(block, newBytes);
            if (!resized) throw std::bad_alloc();
            return resized;
        } else {
            // realloc would not keep the alignment.
            void* resized = Allocate(newBytes);
            if (block) std::memcpy(resized, block, std::min(keptBytes, newBytes));
            std::free(block);
            return resized;
        }
    }

    static void Free(void* block) noexcept { std::free(block); }

private:
    // aligned_alloc wants a size that is a multiple of the alignment.
    static std::size_t RoundUp(std::size_t bytes) { return (bytes + Alignment - 1) / Alignment * Alignment; }
};

template <class T> void RelocateItems(T* to, const T* from, int32_t count) noexcept {
    if (count > 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from),
                     static_cast<std::size_t>(count) * sizeof(T));
}

// The capacity for n items of an inline array with K items inside: n itself inside, otherwise
// the next power of two at or above n, so that appending costs amortised constant time.
template <int32_t K> int32_t FittingCapacity(int32_t n) {
    if (n <= K) return std::max(n, 0);
    if (n > (1 << 30)) throw std::bad_alloc();
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
}

} // namespace yarray

template <class T, int32_t K, std::size_t HeapAlignment = alignof(T)> class YInlineArray {
    static_assert(K >= 1 && K <= 64, "inline arrays keep 1 to 64 items inside");
    using Heap = yarray::YHeapBlock<std::max(HeapAlignment, alignof(T))>;

public:
    static constexpr int32_t kInlineCapacity = K;

    YInlineArray() noexcept = default;
    YInlineArray(const YInlineArray& other) { CopyFrom(other); }
    YInlineArray(YInlineArray&& other) noexcept { TakeFrom(other); }
    YInlineArray& operator=(const YInlineArray& other) {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    YInlineArray& operator=(YInlineArray&& other) noexcept {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    ~YInlineArray() { Free(); }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    // True while the items live inside the object (capacity 1 to K).
    bool IsInline() const { return m_items == InlineItems(); }
    T* GetItems() { return m_items; }
    const T* GetItems() const { return m_items; }
    // Unchecked element access; the index must lie in [0, count).
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // Moves the items between the inline room and the heap: 0 frees everything; 1 to K keeps the
    // items inside; above K a heap block of exactly k items. Items beyond k are dropped, so the
    // count never exceeds the capacity.
    void SetCapacity(int32_t k);
    // Room for n items: above K, n is rounded up to a power of two. Never shrinks.
    void Reserve(int32_t n) {
        const int32_t wanted = yarray::FittingCapacity<K>(n);
        if (m_capacity < wanted) SetCapacity(wanted);
    }
    // Lowers the count to n (0 for a negative n) and fits the capacity to it: the count itself up
    // to K, else the next power of two; a count of 0 frees the storage. A larger n does nothing.
    void Truncate(int32_t n) {
        if (n > m_count) return;
        DropFrom(std::max(n, 0));
        const int32_t target = yarray::FittingCapacity<K>(m_count);
        if (target != m_capacity) SetCapacity(target);
    }
    // Empties the array and frees a heap block.
    void Clear() noexcept { Free(); }

    void Add(const T& item) { InsertAt(m_count, item); }
    // Stores a copy at index (clamped to [0, count]), moving the later items up; returns the index.
    int32_t InsertAt(int32_t index, const T& item) {
        index = std::clamp(index, 0, m_count);
        T copy(item); // the item may live in this array, which the growth below moves
        ::new (static_cast<void*>(OpenSlot(index))) T(std::move(copy));
        return index;
    }
    // Removes the item at an index inside [0, count); the capacity stays.
    void RemoveAt(int32_t index) {
        std::destroy_at(m_items + index);
        yarray::RelocateItems(m_items + index, m_items + index + 1, m_count - index - 1);
        --m_count;
    }

protected:
    // Makes room at index (inside [0, count]) by moving the later items up one place and returns
    // the raw slot, which the caller must construct at once; the count already includes it.
    T* OpenSlot(int32_t index) {
        if (m_count == m_capacity) Reserve(m_count + 1);
        yarray::RelocateItems(m_items + index + 1, m_items + index, m_count - index);
        ++m_count;
        return m_items + index;
    }

private:
    T* InlineItems() { return std::launder(reinterpret_cast<T*>(m_inline)); }
    const T* InlineItems() const { return std::launder(reinterpret_cast<const T*>(m_inline)); }

    void DropFrom(int32_t n) noexcept {
        if (n >= m_count) return;
        std::destroy(m_items + n, m_items + m_count);
        m_count = n;
    }

    void Free() noexcept {
        DropFrom(0);
        if (m_capacity > K) Heap::Free(m_items);
        m_items = nullptr;
        m_capacity = 0;
    }

    void CopyFrom(const YInlineArray& other) {
        SetCapacity(other.m_count == 0 ? 0 : yarray::FittingCapacity<K>(other.m_count));
        for (const T& item : other) ::new (static_cast<void*>(m_items + m_count++)) T(item);
    }

    void TakeFrom(YInlineArray& other) noexcept {
        if (other.m_capacity > K) {
            m_items = other.m_items;
        } else if (other.m_capacity > 0) {
            m_items = InlineItems();
            yarray::RelocateItems(m_items, other.m_items, other.m_count);
        }
        m_capacity = other.m_capacity;
        m_count = other.m_count;
        other.m_items = nullptr;
        other.m_capacity = 0;
        other.m_count = 0;
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    alignas(T) unsigned char m_inline[K * sizeof(T)];
};

template <class T, int32_t K, std::size_t HeapAlignment>
void YInlineArray<T, K, HeapAlignment>::SetCapacity(int32_t k) {
    k = std::max(k, 0);
    DropFrom(k);
    const std::size_t bytes = static_cast<std::size_t>(k) * sizeof(T);
    if (k == 0) {
        Free();
    } else if (k > K && m_capacity > 0 && m_capacity <= K) {
        T* block = static_cast<T*>(Heap::Allocate(bytes));
        yarray::RelocateItems(block, m_items, m_count);
        m_items = block;
    } else if (k > K) {
        const std::size_t kept = static_cast<std::size_t>(m_count) * sizeof(T);
        m_items = static_cast<T*>(Heap::Resize(m_capacity > K ? m_items : nullptr, kept, bytes));
    } else if (m_capacity > K) {
        T* block = m_items;
        yarray::RelocateItems(InlineItems(), block, m_count);
        Heap::Free(block);
        m_items = InlineItems();
    } else {
        m_items = InlineItems();
    }
    m_capacity = k;
}

// The inline arrays of plain records and numbers that the graph, envelope and analysis code keep.
template <class Record>
requires(sizeof(Record) == 16) using YAlignedArray16x32 = YInlineArray<Record, 32, 32>;
template <class Record>
requires(sizeof(Record) == 120) using YAlignedArray120x8 = YInlineArray<Record, 8, 32>;
template <class Record>
requires(sizeof(Record) == 64) using YAlignedArray64x8 = YInlineArray<Record, 8, 32>;
template <class Record>
requires(sizeof(Record) == 72) using YAlignedArray72x8 = YInlineArray<Record, 8, 32>;

// Analysis values and graph positions: doubles in 32-byte aligned storage, 8 inside.
class YDoubleArray : public YInlineArray<double, 8, 32> {
public:
    // Ascending, stably; values within 1e-10 of each other count as equal and keep their order.
    void Sort() {
        ysort::MergeSortRecords(GetItems(), GetCount(),
                                [](double right, double left) noexcept { return right < left - 1e-10; });
    }
};

// Orders keys by their natural order, as a signed three-way result.
struct YNumericKeyOrder {
    template <class Key> int32_t operator()(const Key& a, const Key& b) const noexcept {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
};

// A small array kept in ascending key order (entries have a 'key' field; equal keys may stand
// side by side): hash-map buckets, glyph maps, reverse code-page maps. Small buckets are scanned,
// larger ones bisected.
template <class Entry, int32_t K = 4, class Order = YNumericKeyOrder>
class YSortedBucket : private YInlineArray<Entry, K> {
    using Base = YInlineArray<Entry, K>;

public:
    // Everything that cannot break the order.
    using Base::begin;
    using Base::Clear;
    using Base::end;
    using Base::GetCapacity;
    using Base::GetCount;
    using Base::GetItems;
    using Base::IsEmpty;
    using Base::IsInline;
    using Base::operator[];
    using Base::RemoveAt;
    using Base::Reserve;
    using Base::SetCapacity;
    using Base::Truncate;

    using Key = std::remove_cvref_t<decltype(std::declval<Entry&>().key)>;

    // Where an entry with this key goes: before the first entry whose key is not less, scanning up
    // to 7 entries; from 8 on the end when the key is at or above the last, 0 when at or below
    // the first, else by bisection (an equal key met on the way gives its index).
    int32_t FindInsertPosition(const Key& key) const;
    // Inserts in key order and returns the position.
    int32_t Insert(Entry entry) {
        const int32_t position = FindInsertPosition(entry.key);
        ::new (static_cast<void*>(this->OpenSlot(position))) Entry(std::move(entry));
        return position;
    }
    // Appends an entry whose key is not below any key in the bucket, as a bucket being refilled
    // from one already in order is; entries of equal keys keep the order they are appended in.
    void AppendInOrder(Entry&& entry) {
        ::new (static_cast<void*>(this->OpenSlot(this->GetCount()))) Entry(std::move(entry));
    }
    // The index of an entry with this key (any one of equal entries), or -1.
    int32_t Find(const Key& key) const;

private:
    int32_t CompareAt(int32_t index, const Key& key) const { return Order()((*this)[index].key, key); }
};

template <class Entry, int32_t K, class Order>
int32_t YSortedBucket<Entry, K, Order>::FindInsertPosition(const Key& key) const {
    const int32_t count = this->GetCount();
    if (count < 8) {
        int32_t position = 0;
        while (position < count && CompareAt(position, key) < 0) ++position;
        return position;
    }
    if (CompareAt(count - 1, key) <= 0) return count;
    if (CompareAt(0, key) >= 0) return 0;
    // Here the key lies strictly between the entries start and end.
    int32_t start = 0;
    int32_t end = count - 1;
    while (end - start > 1) {
        const int32_t middle = start + (end - start) / 2;
        const int32_t order = CompareAt(middle, key);
        if (order == 0) return middle;
        if (order < 0)
            start = middle;
        else
            end = middle;
    }
    return end;
}

template <class Entry, int32_t K, class Order>
int32_t YSortedBucket<Entry, K, Order>::Find(const Key& key) const {
    int32_t start = 0;
    int32_t end = this->GetCount() - 1;
    while (start <= end) {
        const int32_t middle = start + (end - start) / 2;
        const int32_t order = CompareAt(middle, key);
        if (order == 0) return middle;
        if (order < 0)
            start = middle + 1;
        else
            end = middle - 1;
    }
    return -1;
}
