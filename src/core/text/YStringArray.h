#pragma once

#include "core/containers/YRemoval.h"
#include "core/text/YString.h"

#include <cstdint>

// The growable array of texts: argument lists, split results, file and name lists. It owns its
// elements and moves them inside its storage by plain byte copies (a YString holds no pointer
// into itself). The layout {items, capacity, count} is the one every array of the framework has.
class YStringArray {
public:
    YStringArray() noexcept = default;
    // The copy's capacity fits the count (exactly up to 2, else the next power of two).
    YStringArray(const YStringArray& other);
    YStringArray(YStringArray&& other) noexcept;
    YStringArray& operator=(const YStringArray& other) {
        Assign(other);
        return *this;
    }
    YStringArray& operator=(YStringArray&& other) noexcept;
    ~YStringArray();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    // Unchecked element access; the index must lie in [0, count).
    YString& operator[](int32_t index) { return m_items[index]; }
    const YString& operator[](int32_t index) const { return m_items[index]; }
    YString* begin() { return m_items; }
    YString* end() { return m_items + m_count; }
    const YString* begin() const { return m_items; }
    const YString* end() const { return m_items + m_count; }

    // Appends a copy; the capacity grows to the next power of two above the count when full.
    void Add(const YString& text);
    // Stores a copy at index (clamped to [0, count]), moving the later elements up; returns the
    // index used.
    int32_t InsertAt(int32_t index, const YString& text);
    // Removes the element at index; "Index out of range." outside [0, count). With keep the
    // element is not released: the caller has taken its record over. With shrink the capacity
    // follows the count down (exactly up to 2, else the next power of two; 0 frees the storage).
    void RemoveAt(int32_t index, YRemovedElement removed = YRemovedElement::Destroy,
                  YCapacityAfterRemoval capacity = YCapacityAfterRemoval::Keep);
    // Becomes a copy of other, with a capacity that fits its count.
    void Assign(const YStringArray& other);

    // The elements with separator between each two; the empty text for an empty array.
    YString Join(const YString& separator) const;
    // Sorts stably by YString::CompareNoCase (case and accents ignored).
    void Sort();
    // Inserts a copy into an array sorted by YString::CompareNoCase, before the first element
    // that is not less than it (among equal texts the last one when it is the array's last
    // element), and returns its index.
    int32_t InsertSorted(const YString& text);

private:
    void MakeRoomForOne();
    void Release() noexcept;
    bool Holds(const YString& text) const { return &text >= m_items && &text < m_items + m_count; }

    YString* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

// The insertion position for text between the elements start and end of an array sorted by
// YString::CompareNoCase (both indices inside the array): -1 when end is below start, so an empty
// array gives -1; 0 when start equals end; start when
// that element is not less than the text; end when that element is not greater; otherwise by
// bisection, an equal element giving its own index, and neighbours giving end with atEnd set,
// else start.
int32_t FindInsertPosition(int32_t start, int32_t end, const YStringArray& array, const YString& text,
                           bool atEnd);
