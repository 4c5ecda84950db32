/*
 * Keeps a growable array of pointers to attribute nodes that the list owns. Both Add overloads end
 * in Append, which puts the new node last, so FindSorted's binary search holds only after a Sort
 * with no Add since.
 */
#include "net/YHTTPHeaderList.h"

#include "core/containers/YArrayCapacity.h"
#include "core/containers/YMergeSort.h"
#include "core/values/YVariant.h"
#include "xml/YXMLAttributeList.h"

YHTTPHeaderList::~YHTTPHeaderList() { Clear(false, true); }

void YHTTPHeaderList::Add(const YString& name, const YString& value) {
    YVariant text;
    text.SetText(value);
    Add(name, text);
}

void YHTTPHeaderList::Add(const YString& name, const YVariant& value) {
    YXMLAttributeNode* node = YXMLAttributeNode::Create(YHashedString(name), value);
    try {
        Append(node);
    } catch (...) {
        // Until Append has stored the node, no list owns it, so a failed growth must return it
        // here.
        YXMLAttributeNode::Destroy(node);
        throw;
    }
}

void YHTTPHeaderList::Append(YXMLAttributeNode* node) {
    if (m_count == m_capacity) {
        const int32_t capacity = yarray::GrowthCapacity(m_count);
        m_entries = static_cast<YXMLAttributeNode**>(yarray::ResizeStorage(m_entries, capacity, sizeof(*m_entries)));
        // Set only after the resize, so a throw there leaves the old capacity in force.
        m_capacity = capacity;
    }
    m_entries[m_count++] = node;
}

void YHTTPHeaderList::Clear(bool keepEntries, bool freeStorage) noexcept {
    if (!keepEntries)
        for (int32_t i = 0; i < m_count; ++i) YXMLAttributeNode::Destroy(m_entries[i]);
    // Without freeStorage the array and its capacity stay for the next Append.
    m_count = 0;
    if (freeStorage) {
        yarray::ResizeStorage(m_entries, 0, sizeof(*m_entries));
        m_entries = nullptr;
        m_capacity = 0;
    }
}

// Sort and FindSorted must share this order, or the search would miss entries.
int32_t CompareHeaderNames(const YString& first, const YString& second) noexcept {
    return first.CompareNoCase(second);
}

void YHTTPHeaderList::Sort() {
    ysort::MergeSortRecords(m_entries, m_count, [](const YXMLAttributeNode* a, const YXMLAttributeNode* b) noexcept {
        return CompareHeaderNames(YString(a->GetName()), YString(b->GetName())) < 0;
    });
}

const YXMLAttributeNode* YHTTPHeaderList::FindSorted(const YString& name) const {
    int32_t low = 0;
    // An empty list gives -1, which skips the loop and returns null.
    int32_t high = m_count - 1;
    while (low <= high) {
        // With five entries the first probe is 2, then 0 or 3.
        const int32_t middle = low + (high - low) / 2;
        const int32_t order = CompareHeaderNames(YString(m_entries[middle]->GetName()), name);
        if (order == 0) return m_entries[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}
