#pragma once

// The lookup every reader of GUI descriptions and control state items starts from: the value of an
// item's attribute, or null when the item has none of that name.

#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace controlvalues {

inline const YVariant* Find(const YXMLItem& item, const YString& key) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(key));
    return node ? &node->GetValue() : nullptr;
}
inline const YVariant* Find(const YXMLItem& item, const char* key) {
    return Find(item, YString::FromCString(key));
}

} // namespace controlvalues
