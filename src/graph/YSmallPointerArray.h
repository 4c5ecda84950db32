#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

// An owning list of object pointers that keeps up to 8 of them inline, so short lists (most
// envelopes) need no heap block. Growth: capacity n + 1 while below 8, then the next power of two.
template <class Object> class YSmallPointerArray {
public:
    static constexpr int32_t kInline = 8;

    YSmallPointerArray() = default;
    YSmallPointerArray(const YSmallPointerArray&) = delete;
    YSmallPointerArray& operator=(const YSmallPointerArray&) = delete;
    ~YSmallPointerArray() { DeleteAll(); }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsInline() const { return m_capacity > 0 && m_capacity <= kInline; }
    Object* operator[](int32_t index) const { return m_data[index]; }
    Object** GetData() const { return m_data; }

    // Never asked for less than the count.
    void SetCapacity(int32_t n) {
        if (n == m_capacity) return;
        Object** target = nullptr;
        std::unique_ptr<Object*[]> block;
        if (n > kInline) {
            block.reset(new Object*[static_cast<size_t>(n)]);
            target = block.get();
        } else if (n > 0) {
            target = m_inline;
        }
        if (target != nullptr && target != m_data && m_count > 0)
            std::memmove(target, m_data, sizeof(Object*) * static_cast<size_t>(m_count));
        m_heap = std::move(block);
        m_data = target;
        m_capacity = n;
    }

    void Append(Object* object) {
        std::unique_ptr<Object> owned(object);
        if (m_count >= m_capacity) SetCapacity(GrownCapacity(m_count));
        m_data[m_count++] = owned.release();
    }

    // Takes the element out without deleting it; the caller owns it.
    Object* Take(int32_t index) {
        Object* object = m_data[index];
        std::memmove(m_data + index, m_data + index + 1,
                     sizeof(Object*) * static_cast<size_t>(m_count - index - 1));
        --m_count;
        return object;
    }

    void Swap(int32_t a, int32_t b) { std::swap(m_data[a], m_data[b]); }

    // Deletes every element and releases the storage.
    void DeleteAll() {
        for (int32_t i = 0; i < m_count; ++i) delete m_data[i];
        m_count = 0;
        m_heap.reset();
        m_data = nullptr;
        m_capacity = 0;
    }

    // The capacity the list shrinks to: the count up to 8, else the smallest power of two not below it.
    static int32_t FittingCapacity(int32_t count) {
        if (count <= kInline) return count;
        int32_t c = 16;
        while (c < count) c *= 2;
        return c;
    }

private:
    static int32_t GrownCapacity(int32_t count) {
        if (count < kInline) return count + 1;
        int32_t c = 16;
        while (c <= count) c *= 2;
        return c;
    }
    Object** m_data = nullptr; // the inline room, the heap block or none
    std::unique_ptr<Object*[]> m_heap;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    Object* m_inline[kInline] = {};
};
