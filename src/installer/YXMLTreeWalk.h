#pragma once

#include "xml/YXMLItem.h"

// The next item of the tree below root in pre-order, without recursion; nullptr after the last.
inline YXMLItem* NextInTree(YXMLItem* item, const YXMLItem* root) {
    if (item->GetFirstSubItem()) return item->GetFirstSubItem();
    while (item != root) {
        if (item->GetNext()) return item->GetNext();
        item = item->GetParent();
    }
    return nullptr;
}
