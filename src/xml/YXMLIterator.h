#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <vector>

class YXMLItem;
class YXMLItemList;

// Walks over the direct sub-items of an item that have one name (the whole name, ignoring case and
// accents), the reading idiom of every document user:
//     for (YXMLSubItemIterator it(item, "file"); it.Next();) use(*it.GetCurrent());
// It holds no references: take the next item before removing the current one.
class YXMLSubItemIterator {
public:
    YXMLSubItemIterator(YXMLItem& item, const YString& name);

    // Starts over on the item's sub-items; the filter stays.
    void Rewind(YXMLItem& item, bool beforeFirst);
    // Moves to the next sub-item whose whole name equals the filter (an empty filter matches only
    // empty names). False at the end of the list, and on every call after that.
    bool Next();
    // The same, but a name matches when it begins with the filter.
    bool NextWithPrefix();
    YXMLItem* GetCurrent() const { return m_current; }

private:
    template <class Matches> bool Advance(Matches matches);

    const YXMLItemList* m_list = nullptr;
    YXMLItem* m_current = nullptr;
    bool m_beforeFirst = true;
    YString m_filter;
};

// Walks depth-first over a whole tree in document order: the start item, then every item before
// its own sub-items, siblings in list order. The walk keeps its cursors on the heap, so the depth
// of a document does not reach the stack.
class YXMLTreeIterator {
public:
    YXMLTreeIterator() = default;
    YXMLTreeIterator(const YXMLTreeIterator&) = delete;
    YXMLTreeIterator& operator=(const YXMLTreeIterator&) = delete;

    // Starts a walk at the item, forgetting any earlier one.
    void Start(YXMLItem& item);
    // The next item in document order (the start item first); false at the end.
    bool Next();
    YXMLItem* GetCurrent() const { return m_current; }
    // The number of open cursors: 1 right after Start.
    int32_t GetDepth() const { return static_cast<int32_t>(m_cursors.size()); }

private:
    struct Cursor {
        YXMLItem* current;
        bool beforeFirst;
    };

    void Push(YXMLItem& item);

    std::vector<Cursor> m_cursors;
    YXMLItem* m_current = nullptr;
    bool m_startPending = false;
};
