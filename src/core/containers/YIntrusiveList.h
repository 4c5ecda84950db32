#pragma once

#include <cstdint>

// The links an object carries to sit in one YIntrusiveList; an object in several lists carries
// one node per list.
template <class T> struct YIntrusiveListNode {
    T* previous = nullptr;
    T* next = nullptr;
};

// Sorts a doubly linked list {first, last, count} in place by swapping neighbours: a forward
// pass carries items for which compare(predecessor, item) is positive towards the end, then, when
// it swapped anything, a backward pass carries items the other way, and so on while both passes
// swap. Only strictly greater neighbours move, so equal items keep their order; only the links
// change. previousOf(item) and nextOf(item) give references to the item's two links.
template <class Item, class PreviousOf, class NextOf, class Compare>
void SortLinks(Item*& first, Item*& last, int32_t count, PreviousOf previousOf, NextOf nextOf,
               Compare compare) {
    if (count < 2 || !first) return;
    // Puts b before its predecessor a, keeping the list's ends in step.
    auto swapWithPredecessor = [&](Item* a, Item* b) {
        Item* before = previousOf(a);
        Item* after = nextOf(b);
        (before ? nextOf(before) : first) = b;
        (after ? previousOf(after) : last) = a;
        previousOf(b) = before;
        nextOf(b) = a;
        previousOf(a) = b;
        nextOf(a) = after;
    };
    for (;;) {
        bool forwardSwapped = false;
        for (Item* item = nextOf(first); item;) {
            Item* predecessor = previousOf(item);
            if (compare(*predecessor, *item) > 0) {
                swapWithPredecessor(predecessor, item);
                forwardSwapped = true;
                item = nextOf(predecessor); // the greater item moves on
            } else {
                item = nextOf(item);
            }
        }
        if (!forwardSwapped) return;
        bool backwardSwapped = false;
        for (Item* item = previousOf(last); item;) {
            Item* successor = nextOf(item);
            if (compare(*item, *successor) > 0) {
                swapWithPredecessor(item, successor);
                backwardSwapped = true;
                item = previousOf(successor); // the smaller item moves on
            } else {
                item = previousOf(item);
            }
        }
        if (!backwardSwapped) return;
    }
}

// A doubly linked list of objects that carry their own links, named by the member that holds
// them (a YIntrusiveListNode<T> member of T or of a base of T): linking and unlinking never
// allocate and cannot fail. The list does not own its objects; an object must be unlinked (or the
// list emptied) before it is destroyed.
template <class T, auto Node> class YIntrusiveList {
public:
    class Iterator {
    public:
        explicit Iterator(T* item) : m_item(item) {}
        T& operator*() const { return *m_item; }
        T* operator->() const { return m_item; }
        // The next object is read before the step, so the current one may be unlinked first.
        Iterator& operator++() {
            m_item = Links(m_item).next;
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
    static T* NextOf(const T& item) { return Links(&item).next; }
    static T* PreviousOf(const T& item) { return Links(&item).previous; }

    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

    // Links an unlinked object in at the end.
    void Append(T* item) noexcept { InsertBefore(item, nullptr); }
    // Links an unlinked object in before a linked one, or at the end when before is null.
    void InsertBefore(T* item, T* before) noexcept {
        T* after = before ? Links(before).previous : m_last;
        Links(item) = {after, before};
        (after ? Links(after).next : m_first) = item;
        (before ? Links(before).previous : m_last) = item;
        ++m_count;
    }
    // Unlinks an object of this list; its links are cleared.
    void Unlink(T* item) noexcept {
        YIntrusiveListNode<T>& node = Links(item);
        (node.previous ? Links(node.previous).next : m_first) = node.next;
        (node.next ? Links(node.next).previous : m_last) = node.previous;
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
        Links(other.m_first).previous = m_last;
        (m_last ? Links(m_last).next : m_first) = other.m_first;
        m_last = other.m_last;
        m_count += other.m_count;
        other.Forget();
    }
    // Moves every object of the other list to the front of this one, in order.
    void TakeAllAtFront(YIntrusiveList& other) noexcept {
        if (!other.m_first) return;
        Links(other.m_last).next = m_first;
        (m_first ? Links(m_first).previous : m_last) = other.m_last;
        m_first = other.m_first;
        m_count += other.m_count;
        other.Forget();
    }
    // Empties the list, then hands each object, unlinked, to release in order (which may destroy
    // it).
    template <class Release> void DetachAll(Release release) noexcept {
        T* item = m_first;
        Forget();
        while (item) {
            T* next = Links(item).next;
            Links(item) = {};
            release(item);
            item = next;
        }
    }
    // Whether the object is linked into this list: a walk, for checks on rare paths.
    bool Holds(const T* item) const {
        for (const T* each = m_first; each; each = Links(each).next)
            if (each == item) return true;
        return false;
    }
    // Puts the objects in the order of compare(a, b) (negative, 0 or positive), stably; only the
    // links change.
    template <class Compare> void SortStably(Compare compare) {
        SortLinks(
            m_first, m_last, m_count, [](T* item) -> T*& { return Links(item).previous; },
            [](T* item) -> T*& { return Links(item).next; }, compare);
    }

private:
    static YIntrusiveListNode<T>& Links(T* item) noexcept { return item->*Node; }
    static const YIntrusiveListNode<T>& Links(const T* item) noexcept { return item->*Node; }

    void Forget() noexcept {
        m_first = nullptr;
        m_last = nullptr;
        m_count = 0;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    int32_t m_count = 0;
};
