#include "xml/YXMLAttributeList.h"

#include "xml/YXMLRecordPool.h"

#include <algorithm>
#include <cstddef>

YXMLAttributeNode* YXMLAttributeNode::Create(const YHashedString& key, const YVariant& value) {
    // The hash is worked out from the copied text, so a key whose hash was given in advance cannot
    // bring a wrong one into a document.
    const YXMLSharedKey ownKey{YHashedString(YString(key.GetText()))};
    return GetAttributeNodePool().New(ownKey, value);
}

YXMLAttributeNode* YXMLAttributeNode::CreateShared(const YXMLSharedKey& key, const YVariant& value) {
    return GetAttributeNodePool().New(key, value);
}

YXMLAttributeNode* YXMLAttributeNode::CreateCopy(const YXMLAttributeNode& source) {
    return GetAttributeNodePool().New(source.m_key, source.m_value);
}

YXMLAttributeNode* YXMLAttributeNode::CreateEmpty(const YXMLSharedKey& key) {
    return GetAttributeNodePool().New(key);
}

void YXMLAttributeNode::Destroy(YXMLAttributeNode* node) noexcept { GetAttributeNodePool().Delete(node); }

// Delegating makes the list whole before copying, so the destructor frees what a failed copy
// appended.
YXMLAttributeList::YXMLAttributeList(const YXMLAttributeList& source) : YXMLAttributeList() {
    AppendCopiesOf(source);
}

YXMLAttributeList& YXMLAttributeList::operator=(const YXMLAttributeList& source) {
    if (this == &source) return *this;
    Clear(false);
    AppendCopiesOf(source);
    return *this;
}

YXMLAttributeList::~YXMLAttributeList() { Clear(false); }

void YXMLAttributeList::AppendCopiesOf(const YXMLAttributeList& source) {
    for (const YXMLAttributeNode& node : source.m_nodes) Append(YXMLAttributeNode::CreateCopy(node));
}

YXMLAttributeNode* YXMLAttributeList::Find(const YHashedString& key) const {
    const uint32_t hash = key.GetHash();
    for (YXMLAttributeNode& node : m_nodes) {
        // Keys of different hashes never compare equal; most nodes are passed over on it. A node
        // that shares the very key asked with (a writer's shared name) needs no text compared.
        const YHashedString& own = node.GetKey();
        if (&own == &key) return &node;
        if (own.GetHash() == hash && own.Compare(key) == 0) return &node;
    }
    return nullptr;
}

YXMLAttributeNode* YXMLAttributeList::FindLast(const YHashedString& key) const {
    const uint32_t hash = key.GetHash();
    for (YXMLAttributeNode* node = m_nodes.GetLast(); node; node = node->GetPrevious()) {
        const YHashedString& own = node->GetKey();
        if (&own == &key || (own.GetHash() == hash && own.Compare(key) == 0)) return node;
    }
    return nullptr;
}

void YXMLAttributeList::Append(YXMLAttributeNode* node) noexcept { m_nodes.Append(node); }

void YXMLAttributeList::Remove(YXMLAttributeNode* node, bool keep) noexcept {
    m_nodes.Unlink(node);
    if (!keep) YXMLAttributeNode::Destroy(node);
}

void YXMLAttributeList::TakeAll(YXMLAttributeList& other) noexcept { m_nodes.TakeAll(other.m_nodes); }

void YXMLAttributeList::Clear(bool detach) noexcept {
    if (detach) {
        m_nodes.DetachAll([](YXMLAttributeNode*) {});
        return;
    }
    Fetch();
    m_nodes.DetachAll(YXMLAttributeNode::Destroy);
}
