#pragma once

#include "core/containers/YPointerArray.h"

#include <cstdint>

// An item that list views show through a YListItemSource.
class YListItem {
public:
    YListItem() = default;
    YListItem(const YListItem&) = delete;
    YListItem& operator=(const YListItem&) = delete;
    virtual ~YListItem() = default;
};

// The items a list view shows, in order. An owning source deletes its items when it goes;
// another one only forgets them, leaving them to whoever made them.
class YListItemSource {
public:
    explicit YListItemSource(bool owned) : m_owned(owned) {}
    YListItemSource(const YListItemSource&) = delete;
    YListItemSource& operator=(const YListItemSource&) = delete;
    virtual ~YListItemSource();

    // Called when the items have changed; the base does nothing.
    virtual void OnItemsChanged() {}
    virtual int32_t GetCount() const { return m_items.GetCount(); }
    // The item at the index, or null outside [0, count).
    virtual YListItem* GetItem(int32_t index) const;
    // The first index that holds the item, or -1.
    virtual int32_t IndexOf(const YListItem* item) const;
    // Takes the item at from out and puts it back at to, the items between shifting by one; both
    // indices are clamped to the items. Returns the clamped to, or -1 when there are no items.
    virtual int32_t Move(int32_t from, int32_t to);

    // Appends an item; an owning source owns it once this returns.
    void Add(YListItem* item) { m_items.Add(item); }
    bool IsOwned() const { return m_owned; }

private:
    YPointerArray m_items;
    bool m_owned;
};
