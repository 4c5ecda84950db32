#pragma once

#include "core/containers/YMergeSort.h"
#include "core/containers/YRemoval.h"

#include <cstdint>
#include <type_traits>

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
    void* const* GetItems() const { return m_items; }
    void** GetItems() { return m_items; }

    // Appends a pointer; the capacity grows to the next power of two above the count when full.
    void Add(void* pointer);
    // Removes the pointer at index and closes the gap; "Index out of range." outside [0, count),
    // leaving the array unchanged. With shrink the capacity follows the count down (exactly up to
    // 2, else the next power of two at or above it; 0 frees the storage).
    void RemoveAt(int32_t index, YCapacityAfterRemoval capacity = YCapacityAfterRemoval::Keep);
    // Forgets every pointer and frees the storage.
    void Clear() noexcept;

    // Sorts pointers to records stably by the record's first field, a signed 32-bit key.
    void SortByFirstKey();
    // Sorts stably as pointers to Record: before(a, b) answers whether *a must come before *b.
    template <class Record, class Before> void SortAs(Before before) {
        ysort::MergeSortRecords(m_items, m_count, [&before](void* a, void* b) noexcept {
            return before(static_cast<const Record*>(a), static_cast<const Record*>(b));
        });
    }

private:
    void** m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

// A growable array of objects that it owns and deletes through their virtual destructor, in the
// layout {items, capacity, count}.
template <class Object> class YOwnedArray {
    static_assert(std::has_virtual_destructor_v<Object>,
                  "owned objects are deleted through their virtual destructor");

public:
    YOwnedArray() noexcept = default;
    ~YOwnedArray() { DeleteAll(); }

    int32_t GetCount() const { return m_pointers.GetCount(); }
    int32_t GetCapacity() const { return m_pointers.GetCapacity(); }
    // Unchecked element access; the index must lie in [0, count).
    Object* operator[](int32_t index) const { return static_cast<Object*>(m_pointers[index]); }

    // Appends an object, which the array owns once this returns (when it throws, the caller
    // still does).
    void Add(Object* object) { m_pointers.Add(object); }
    // Removes the element at index, deleting it unless keep is set (the caller then owns it);
    // "Index out of range." outside [0, count), leaving the array unchanged. Shrink as in
    // YPointerArray::RemoveAt.
    void RemoveAt(int32_t index, YRemovedElement removed = YRemovedElement::Destroy,
                  YCapacityAfterRemoval capacity = YCapacityAfterRemoval::Keep) {
        Object* object = (index >= 0 && index < GetCount()) ? (*this)[index] : nullptr;
        m_pointers.RemoveAt(index, capacity);
        // Deleted once out of the array, so a destructor that looks at the array finds it whole.
        if (removed == YRemovedElement::Destroy) delete object;
    }
    // Deletes every element and frees the storage; capacity and count become 0.
    void DeleteAll() noexcept {
        for (int32_t i = 0; i < GetCount(); ++i) delete (*this)[i];
        m_pointers.Clear();
    }
    // Sorts stably: before(a, b) answers whether *a must come before *b.
    template <class Before> void Sort(Before before) { m_pointers.SortAs<Object>(before); }

private:
    YPointerArray m_pointers;
};
