/*
 * Holds list-view items as untyped pointers, cast back to YListItem on the way out, and reorders
 * them without touching the items themselves.
 */
#include "core/containers/YListItemSource.h"

#include <algorithm>

YListItemSource::~YListItemSource() {
    if (!m_owned) return;
    // Without the cast, delete would get a void* and run no destructor.
    for (int32_t i = 0; i < m_items.GetCount(); ++i) delete static_cast<YListItem*>(m_items[i]);
}

YListItem* YListItemSource::GetItem(int32_t index) const {
    if (index < 0 || index >= m_items.GetCount()) return nullptr;
    return static_cast<YListItem*>(m_items[index]);
}

int32_t YListItemSource::IndexOf(const YListItem* item) const {
    for (int32_t i = 0; i < m_items.GetCount(); ++i)
        if (m_items[i] == item) return i;
    return -1;
}

int32_t YListItemSource::Move(int32_t from, int32_t to) {
    const int32_t last = m_items.GetCount() - 1;
    if (last < 0) return -1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    void** items = m_items.GetItems();
    // A one-place rotation: from 1 to 3 turns A B C D into A C D B.
    if (from < to)
        std::rotate(items + from, items + from + 1, items + to + 1);
    else if (to < from)
        std::rotate(items + to, items + from, items + from + 1);
    return to;
}
