#pragma once

#include "core/containers/YIntrusiveList.h"
#include "core/text/YString.h"
#include "core/values/YVariant.h"
#include "xml/Forward.h"
#include "xml/YTaggedSlot.h"
#include "xml/YXMLCompactValue.h"
#include "xml/YXMLPrefetch.h"
#include "xml/YXMLShared.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// An attribute name with its hash, shared by the nodes that carry it.
using YXMLSharedKey = YXMLShared<YHashedString>;

// One named, typed value of an item: a record of the program-wide attribute-node pool, linked into
// its item's attribute list. Names are keys with their case-insensitive hash, so most mismatches
// cost one comparison of hashes.
class YXMLAttributeNode {
public:
    // A pool node holding a copy of the key's text, with the hash worked out from that text
    // again, and a copy of the value. Not linked into any list.
    static YXMLAttributeNode* Create(const YHashedString& key, const YVariant& value);
    // A pool node with the same key (hash copied) and a copy of the value.
    static YXMLAttributeNode* CreateCopy(const YXMLAttributeNode& source);
    // A pool node sharing the key (which must carry the hash of its own text) and a copy of the
    // value: for writers that set the same names on many items.
    static YXMLAttributeNode* CreateShared(const YXMLSharedKey& key, const YVariant& value);
    // A pool node sharing the key, and the empty text for a value: for the document readers, whose
    // keys are made from their own texts and so carry the right hash. Not linked into any list.
    static YXMLAttributeNode* CreateEmpty(const YXMLSharedKey& key);
    // Destroys an unlinked node and returns it to the pool. Null does nothing.
    static void Destroy(YXMLAttributeNode* node) noexcept;

    YXMLAttributeNode(const YXMLAttributeNode&) = delete;
    YXMLAttributeNode& operator=(const YXMLAttributeNode&) = delete;

    YXMLAttributeNode* GetPrevious() const { return m_link.previous; }
    YXMLAttributeNode* GetNext() const { return m_link.next; }
    const YHashedString& GetKey() const { return m_key.Get(); }
    const YShortString& GetName() const { return m_key.Get().GetText(); }
    // The value as a variant. The node keeps it compactly until it is first asked for this way;
    // from then on it holds a variant of its own, so a tree is still used by one thread at a time.
    YVariant& GetValue() { return m_value.GetFull(); }
    const YVariant& GetValue() const { return const_cast<YXMLCompactValue&>(m_value).GetFull(); }
    // Reads and writes that leave a compact value compact.
    YVariant CopyValue() const { return m_value.ToVariant(); }
    YString GetValueText() const { return m_value.ToText(); }
    // The value as the variant's ToInt64 gives it.
    int64_t GetValueInteger() const { return m_value.ToInteger(); }
    void SetValue(const YVariant& value) { m_value.Assign(value); }
    void SetValueText(const YString& text) { m_value.AssignText(text); }
    void SetValueInt8(int8_t value) { m_value.AssignInt8(value); }
    void SetValueUnits(const char16_t* units, int32_t count) { m_value.AssignUnits(units, count); }
    // Takes a variant of the program-wide variant pool as the value.
    void AdoptValue(YVariant* full) noexcept { m_value.Adopt(full); }

private:
    friend class YXMLAttributeList;
    friend class YRecordPool<YXMLAttributeNode>;

    YXMLAttributeNode(const YXMLSharedKey& key, const YVariant& value) : m_key(key) { m_value.Assign(value); }
    YXMLAttributeNode(const YXMLSharedKey& key, const YXMLCompactValue& value) : m_key(key) {
        m_value.AssignCopy(value);
    }
    explicit YXMLAttributeNode(const YXMLSharedKey& key) : m_key(key) {}
    ~YXMLAttributeNode() = default;

    YIntrusiveListNode<YXMLAttributeNode> m_link;
    YXMLSharedKey m_key;
    YXMLCompactValue m_value;
};

// An item's attributes in the order they were appended. The list does not keep names unique:
// YXMLItem::SetAttribute does, while readers append what they read. It owns its nodes.
class YXMLAttributeList {
public:
    YXMLAttributeList() = default;
    // Copies of the source's nodes (hashes copied) in their order; the slot stays empty.
    YXMLAttributeList(const YXMLAttributeList& source);
    // Destroys the list's nodes, then appends copies of the source's.
    YXMLAttributeList& operator=(const YXMLAttributeList& source);
    // Destroys every node, then releases the slot.
    ~YXMLAttributeList();

    YXMLAttributeNode* GetFirst() const { return m_nodes.GetFirst(); }
    YXMLAttributeNode* GetLast() const { return m_nodes.GetLast(); }
    int32_t GetCount() const { return m_nodes.GetCount(); }
    YTaggedSlot& GetSlot() { return m_slot.Get(); }
    void ReleaseSlot() noexcept { m_slot.Release(); }

    // The first node whose key equals the given one (hash first, then the text ignoring case and
    // accents), or null.
    YXMLAttributeNode* Find(const YHashedString& key) const;
    // The same from the end: the last such node. Where a list holds one node of the name, as one
    // whose names a single writer appended does, it is the one Find gives, found without passing
    // the nodes before it.
    YXMLAttributeNode* FindLast(const YHashedString& key) const;
    // Links an unlinked node at the end; the list owns it from then on.
    void Append(YXMLAttributeNode* node) noexcept;
    // Unlinks a node of this list and clears its links; unless kept it is destroyed, else the
    // caller owns it.
    void Remove(YXMLAttributeNode* node, bool keep) noexcept;
    // Moves every node of the other list, in order, to the end of this one.
    void TakeAll(YXMLAttributeList& other) noexcept;
    // Empties the list. With detach the nodes only lose their links and belong to whoever took
    // them over; otherwise each is destroyed and returned to the pool. The slot stays.
    void Clear(bool detach) noexcept;
    // Asks for the memory of the nodes ahead of a walk over them, where they lie close together.
    void Fetch() const noexcept {
        // The nodes of one item were mostly made one after the other, so they lie together between
        // the first and the last: fetching that stretch at once spares the walk a wait per node.
        const auto* first = reinterpret_cast<const char*>(m_nodes.GetFirst());
        const auto* last = reinterpret_cast<const char*>(m_nodes.GetLast());
        if (!first || !last) return;
        const char* low = std::min(first, last);
        const char* high = std::max(first, last) + sizeof(YXMLAttributeNode);
        static constexpr std::ptrdiff_t kLongestStretch = 1024;
        if (high - low > kLongestStretch) return;
        for (const char* line = low; line < high; line += 64) yxml::FetchLine(line);
    }

private:
    void AppendCopiesOf(const YXMLAttributeList& source);

    YIntrusiveList<YXMLAttributeNode, &YXMLAttributeNode::m_link> m_nodes;
    YLazyTaggedSlot m_slot;
};
