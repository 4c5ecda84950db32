/*
 * Keeps attributes as a doubly linked list in the order they were appended, with nodes drawn from
 * and returned to a shared record pool. The list owns the nodes linked into it: Append and TakeAll
 * bring nodes in, while Remove with keep and Clear with detach leave them to the caller. Both ends
 * and the count must change together.
 */
#include "xml_net/YXMLAttributeList.h"

#include "xml_net/YXMLRecordPool.h"

YXMLAttributeNode* YXMLAttributeNode::Create(const YHashedString& key, const YVariant& value) {
    // The hash is worked out from the copied text, so a key whose hash was given in advance cannot
    // bring a wrong one into a document.
    const YHashedString ownKey{YString(key.GetText())};
    return GetAttributeNodePool().New(ownKey, value);
}

YXMLAttributeNode* YXMLAttributeNode::CreateCopy(const YXMLAttributeNode& source) {
    return GetAttributeNodePool().New(source.m_key, source.m_value);
}

YXMLAttributeNode* YXMLAttributeNode::CreateEmpty(const YHashedString& key) {
    return GetAttributeNodePool().New(key);
}

void YXMLAttributeNode::Destroy(YXMLAttributeNode* node) noexcept {
    GetAttributeNodePool().Delete(node);
}

// Delegating makes the list whole before copying, so the destructor frees what a failed copy
// appended.
YXMLAttributeList::YXMLAttributeList(const YXMLAttributeList& source) : YXMLAttributeList() {
    AppendCopiesOf(source);
}

YXMLAttributeList& YXMLAttributeList::operator=(const YXMLAttributeList& source) {
    // Without this test, Clear would destroy the very nodes about to be copied.
    if (this == &source) return *this;
    Clear(false);
    AppendCopiesOf(source);
    return *this;
}

YXMLAttributeList::~YXMLAttributeList() { Clear(false); }

void YXMLAttributeList::AppendCopiesOf(const YXMLAttributeList& source) {
    for (const YXMLAttributeNode* node = source.m_first; node; node = node->m_next)
        Append(YXMLAttributeNode::CreateCopy(*node));
}

// Scans from the front, so of two nodes with equal keys the earlier one is found; Append does not
// look for duplicates.
YXMLAttributeNode* YXMLAttributeList::Find(const YHashedString& key) const {
    for (YXMLAttributeNode* node = m_first; node; node = node->m_next) {
        if (node->m_key.Compare(key) == 0) return node;
    }
    return nullptr;
}

void YXMLAttributeList::Append(YXMLAttributeNode* node) noexcept {
    node->m_next = nullptr;
    node->m_previous = m_last;
    if (m_last)
        m_last->m_next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
}

// The node must be in this list, since its neighbours and the count are changed unchecked.
void YXMLAttributeList::Remove(YXMLAttributeNode* node, bool keep) noexcept {
    if (node->m_previous)
        node->m_previous->m_next = node->m_next;
    else
        m_first = node->m_next;
    if (node->m_next)
        node->m_next->m_previous = node->m_previous;
    else
        m_last = node->m_previous;
    --m_count;
    node->m_previous = nullptr;
    node->m_next = nullptr;
    if (!keep) YXMLAttributeNode::Destroy(node);
}

void YXMLAttributeList::TakeAll(YXMLAttributeList& other) noexcept {
    // An empty other would otherwise overwrite m_last with null.
    if (!other.m_first) return;
    other.m_first->m_previous = m_last;
    if (m_last)
        m_last->m_next = other.m_first;
    else
        m_first = other.m_first;
    // Relinks whole chains without copying: lists of 2 and 3 nodes become 5 and 0. The other list
    // must be a different one.
    m_last = other.m_last;
    m_count += other.m_count;
    other.m_first = nullptr;
    other.m_last = nullptr;
    other.m_count = 0;
}

void YXMLAttributeList::Clear(bool detach) noexcept {
    YXMLAttributeNode* node = m_first;
    m_first = nullptr;
    m_last = nullptr;
    m_count = 0;
    while (node) {
        // Read first, because the link is then cleared and the node may be destroyed.
        YXMLAttributeNode* next = node->m_next;
        node->m_previous = nullptr;
        node->m_next = nullptr;
        if (!detach) YXMLAttributeNode::Destroy(node);
        node = next;
    }
}
