#pragma once

// Walks over item trees in document order without recursion: documents come from outside, and
// their nesting must not decide how deep the stack grows. The walks follow the sub-item lists and
// the items' parent links, so the tree must not change beneath them.

#include "xml/YXMLItem.h"

#include <cstdint>

// The item after the given one in document order within the subtree of top (top itself
// excluded), or null at the end. Start with top's first sub-item.
template <class Item> Item* NextInSubtree(Item* item, const YXMLItem& top) {
    if (item->GetFirstSubItem()) return item->GetFirstSubItem();
    while (item != &top) {
        if (item->GetNext()) return item->GetNext();
        item = item->GetParent();
    }
    return nullptr;
}

// Calls visit(item) for every item below top, in document order.
template <class Item, class Visit> void ForEachBelow(Item& top, Visit visit) {
    for (Item* item = top.GetFirstSubItem(); item; item = NextInSubtree(item, top)) visit(*item);
}

// Calls enter(item, depth) for top and every item below it in document order, and leave(item,
// depth) once all of an item's sub-items have been left; top has depth 0. The XML and YBX writers
// are driven by it.
template <class Item, class Enter, class Leave> void WalkTree(Item& top, Enter enter, Leave leave) {
    Item* item = &top;
    int32_t depth = 0;
    for (;;) {
        enter(*item, depth);
        if (item->GetFirstSubItem()) {
            item = item->GetFirstSubItem();
            ++depth;
            continue;
        }
        for (;;) {
            leave(*item, depth);
            if (item == &top) return;
            if (item->GetNext()) {
                item = item->GetNext();
                break;
            }
            item = item->GetParent();
            --depth;
        }
    }
}
