#pragma once

// Arrays of 8-byte items (points of two 32-bit coordinates, pairs of 32-bit values, pointers) with
// room for N items inside the object, so that the common small case allocates nothing. Beyond N the
// items live in a 32-byte aligned heap block of exactly the count: there is no growth reserve, so
// appending one item at a time above N reallocates on every append. The grid layout's cell tables
// take 64 items inside, the drawer's point arrays and the graph layers 32.
//
// Invariant: count 0 <=> items null; 1..N <=> items at the inline room; above N <=> items at a heap
// block of count items.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <class T, int32_t N> class YExactInlineArray {
    static_assert(sizeof(T) == 8, "the items are 8 bytes");
    static_assert(std::is_trivially_copyable_v<T>, "the items move by plain copies");
    static_assert(N >= 1, "room for at least one item inside");

public:
    static constexpr int32_t kInlineCapacity = N;
    static constexpr std::size_t kAlignment = 32;

    YExactInlineArray() = default;
    ~YExactInlineArray() { Resize(0); }
    YExactInlineArray(const YExactInlineArray& other) { *this = other; }
    YExactInlineArray& operator=(const YExactInlineArray& other) {
        if (this == &other) return *this;
        Resize(0);
        Resize(static_cast<uint32_t>(other.m_count));
        if (m_count > 0) std::memcpy(static_cast<void*>(m_items), other.m_items, Bytes(m_count));
        return *this;
    }

    int32_t GetCount() const { return m_count; }
    T* GetData() { return m_items; }
    const T* GetData() const { return m_items; }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }
    bool IsInline() const { return m_items == InlineRoom(); }

    // Changes the count, keeping the first min(old, new) items; added items are not initialised.
    void Resize(uint32_t newCount) {
        if (newCount > static_cast<uint32_t>(INT32_MAX) / sizeof(T)) throw std::bad_alloc();
        const auto n = static_cast<int32_t>(newCount);
        const int32_t o = m_count;
        if (n == 0) {
            if (o > N) std::free(m_items);
            m_items = nullptr;
        } else if (n <= N) {
            if (o > N) {
                std::memcpy(static_cast<void*>(InlineRoom()), m_items, Bytes(n));
                std::free(m_items);
            }
            m_items = InlineRoom();
        } else if (o >= 1 && o <= N) {
            T* block = Allocate(n);
            std::memcpy(static_cast<void*>(block), InlineRoom(), Bytes(o));
            m_items = block;
        } else {
            // From nothing or from one block to another: aligned reallocation keeps the first items.
            T* block = Allocate(n);
            if (o > 0) {
                std::memcpy(static_cast<void*>(block), m_items, Bytes(o < n ? o : n));
                std::free(m_items);
            }
            m_items = block;
        }
        m_count = n;
    }

    void Append(const T& item) {
        // The item may be one of our own, which the resize moves or frees: copied first.
        const T copy = item;
        const int32_t at = m_count;
        Resize(static_cast<uint32_t>(at + 1));
        m_items[at] = copy;
    }

private:
    static std::size_t Bytes(int32_t count) { return static_cast<std::size_t>(count) * sizeof(T); }
    static T* Allocate(int32_t count) {
        // aligned_alloc wants a multiple of the alignment; the block still holds exactly count items.
        const std::size_t bytes = (Bytes(count) + kAlignment - 1) / kAlignment * kAlignment;
        void* block = std::aligned_alloc(kAlignment, bytes);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    T* InlineRoom() { return reinterpret_cast<T*>(m_room); }
    const T* InlineRoom() const { return reinterpret_cast<const T*>(m_room); }

    T* m_items = nullptr;
    int32_t m_count = 0;
    alignas(T) unsigned char m_room[N * sizeof(T)];
};

template <class T = uint64_t> using YInlineArray64 = YExactInlineArray<T, 64>;
template <class T = uint64_t> using YInlineArray32 = YExactInlineArray<T, 32>;
