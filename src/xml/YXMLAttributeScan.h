#pragma once

#include "xml/YXMLItem.h"

#include <array>
#include <cstddef>

// The first attribute of each of a few names, found in one walk over an item's attributes, as
// FindAttribute would find each. A document reader shares one key object among all the attributes
// of a name, so once a name has matched a key object, the items after it match by address and
// need no text compared. The key objects seen must stay alive while the scan is used: scan
// documents whose attributes are not removed meanwhile.
template <size_t Count> class YXMLAttributeScan {
public:
    using Found = std::array<const YXMLAttributeNode*, Count>;

    explicit YXMLAttributeScan(const std::array<const YHashedString*, Count>& wanted) : m_wanted(wanted) {}

    Found Scan(const YXMLItem& item) {
        Found found{};
        for (const YXMLAttributeNode* node = item.GetAttributes().GetFirst(); node; node = node->GetNext())
            for (size_t which = 0; which < Count; ++which)
                if (!found[which] && Matches(*node, which)) {
                    found[which] = node;
                    break;
                }
        return found;
    }

private:
    bool Matches(const YXMLAttributeNode& node, size_t which) {
        const YHashedString& own = node.GetKey();
        const YHashedString& key = *m_wanted[which];
        if (&own == &key || &own == m_seen[which]) return true;
        if (own.GetHash() != key.GetHash() || own.Compare(key) != 0) return false;
        m_seen[which] = &own;
        return true;
    }

    std::array<const YHashedString*, Count> m_wanted;
    std::array<const YHashedString*, Count> m_seen{};
};
