#pragma once

#include <cstdint>

// The links an object carries to sit in one YIntrusiveList; an object in several lists carries
// one node per list.
template <class T> struct YIntrusiveListNode {
    T* previous = nullptr;
    T* next = nullptr;
};

// A doubly linked list of objects that carry their own links, named by the member that holds
// them: linking and unlinking never allocate and cannot fail. The list does not own its objects;
// an object must be unlinked (or the list emptied) before it is destroyed.
template <class T, YIntrusiveListNode<T> T::*Node> class YIntrusiveList {
public:
    class Iterator {
    public:
        explicit Iterator(T* item) : m_item(item) {}
        T& operator*() const { return *m_item; }
        T* operator->() const { return m_item; }
        // The next object is read before the step, so the current one may be unlinked first.
        Iterator& operator++() {
            m_item = (m_item->*Node).next;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        T* m_item;
    };

    YIntrusiveList() noexcept = default;
    YIntrusiveList(const YIntrusiveList&) = delete;
    YIntrusiveList& operator=(const YIntrusiveList&) = delete;

    T* GetFirst() const { return m_first; }
    T* GetLast() const { return m_last; }
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return !m_first; }
    static T* NextOf(const T& item) { return (item.*Node).next; }
    static T* PreviousOf(const T& item) { return (item.*Node).previous; }

    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

    // Links an unlinked object in at the end.
    void Append(T* item) noexcept { InsertBefore(item, nullptr); }
    // Links an unlinked object in before a linked one, or at the end when before is null.
    void InsertBefore(T* item, T* before) noexcept {
        T* after = before ? (before->*Node).previous : m_last;
        item->*Node = {after, before};
        (after ? (after->*Node).next : m_first) = item;
        (before ? (before->*Node).previous : m_last) = item;
        ++m_count;
    }
    // Unlinks an object of this list; its links are cleared.
    void Unlink(T* item) noexcept {
        YIntrusiveListNode<T>& node = item->*Node;
        (node.previous ? (node.previous->*Node).next : m_first) = node.next;
        (node.next ? (node.next->*Node).previous : m_last) = node.previous;
        node = {};
        --m_count;
    }
    // Unlinks and returns the first object; null when the list is empty.
    T* TakeFirst() noexcept {
        T* item = m_first;
        if (item) Unlink(item);
        return item;
    }
    // Moves every object of the other list to the end of this one, in order.
    void TakeAll(YIntrusiveList& other) noexcept {
        if (!other.m_first) return;
        (other.m_first->*Node).previous = m_last;
        (m_last ? (m_last->*Node).next : m_first) = other.m_first;
        m_last = other.m_last;
        m_count += other.m_count;
        other.Forget();
    }
    // Empties the list, then hands each object, unlinked, to release in order (which may destroy
    // it).
    template <class Release> void DetachAll(Release release) noexcept {
        T* item = m_first;
        Forget();
        while (item) {
            T* next = (item->*Node).next;
            item->*Node = {};
            release(item);
            item = next;
        }
    }
    // Whether the object is linked into this list: a walk, for checks on rare paths.
    bool Holds(const T* item) const {
        for (const T* each = m_first; each; each = (each->*Node).next)
            if (each == item) return true;
        return false;
    }

private:
    void Forget() noexcept {
        m_first = nullptr;
        m_last = nullptr;
        m_count = 0;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    int32_t m_count = 0;
};
