/*
 * Steps through items in two ways: one iterator filters a single sibling list by name, the other
 * visits a whole tree with a stack of cursors, one per open level. Call Next before using
 * GetCurrent. Sibling links are read from items already returned, so these must stay alive while
 * the walk still needs them.
 */
#include "xml/YXMLIterator.h"

#include "xml/YXMLItem.h"

YXMLSubItemIterator::YXMLSubItemIterator(YXMLItem& item, const YString& name) : m_filter(name) {
    Rewind(item, true);
}

void YXMLSubItemIterator::Rewind(YXMLItem& item, bool beforeFirst) {
    m_list = &item.GetSubItems();
    m_current = m_list->GetFirst();
    m_beforeFirst = beforeFirst;
}

template <class Matches> bool YXMLSubItemIterator::Advance(Matches matches) {
    // With beforeFirst false, the first call steps past the first sub-item without testing its
    // name.
    if (m_beforeFirst)
        m_beforeFirst = false;
    else if (m_current)
        m_current = m_current->GetNext();
    while (m_current && !matches(m_current->GetName())) m_current = m_current->GetNext();
    return m_current != nullptr;
}

bool YXMLSubItemIterator::Next() {
    return Advance([this](const YString& name) { return name.CompareNoCase(m_filter) == 0; });
}

bool YXMLSubItemIterator::NextWithPrefix() {
    return Advance([this](const YString& name) {
        return name.CompareNoCase(0, m_filter, 0, m_filter.GetLength()) == 0 &&
               name.GetLength() >= m_filter.GetLength();
    });
}

void YXMLTreeIterator::Push(YXMLItem& item) { m_cursors.push_back(Cursor{item.GetFirstSubItem(), true}); }

void YXMLTreeIterator::Start(YXMLItem& item) {
    m_cursors.clear();
    Push(item);
    m_current = &item;
    m_startPending = true;
}

bool YXMLTreeIterator::Next() {
    if (m_startPending) {
        m_startPending = false;
        return m_current != nullptr;
    }
    while (!m_cursors.empty()) {
        Cursor& cursor = m_cursors.back();
        if (cursor.beforeFirst)
            cursor.beforeFirst = false;
        else if (cursor.current)
            cursor.current = cursor.current->GetNext();
        YXMLItem* reached = cursor.current;
        if (!reached) {
            m_cursors.pop_back();
            continue;
        }
        m_current = reached;
        // The push may reallocate the vector and leave cursor dangling, so only the copied pointer
        // is used from here. Sub-items added later to an item that had none are not visited.
        if (reached->GetFirstSubItem()) Push(*reached);
        return true;
    }
    m_current = nullptr;
    return false;
}
