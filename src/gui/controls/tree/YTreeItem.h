#pragma once

// One node of a tree control: its links, depth, children (owned, in order), flags and caption, and
// an optional object of the owner's kept with it.

#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <memory>
#include <vector>

class YXMLItem;

// Visits the items of the subtree below the top in depth-first order (not the top itself), going
// into an item's children only where descend(item) says so. Follows the item links without a stack,
// asking early for each next sibling: trees of a million items do not fit the caches.
template <class Descend, class Visit> void WalkTreeItems(class YTreeItem* top, Descend descend, Visit visit);

// What an owner keeps with an item; deleted with the item.
class YTreeItemData {
public:
    virtual ~YTreeItemData() = default;
};

class YTreeItem {
public:
    // Flag bits; they match the packed row state that the style's row painters take.
    static constexpr uint8_t kCheckMask = 0x03;
    static constexpr uint8_t kEnabled = 0x04;
    static constexpr uint8_t kCurrent = 0x08;
    static constexpr uint8_t kOpen = 0x10;
    static constexpr uint8_t kHasCheckBox = 0x20;
    static constexpr uint8_t kNewItemFlags = kEnabled | kOpen | kHasCheckBox;

    YTreeItem();
    // Deletes the whole subtree without recursion, so that any depth can go.
    ~YTreeItem();
    YTreeItem(const YTreeItem&) = delete;
    YTreeItem& operator=(const YTreeItem&) = delete;

    // Appends a new child with the new-item flags, linked after the last child.
    YTreeItem* AddChild(const YSharedText& caption);
    void DeleteChildren();
    // Unlinks the child and deletes it with its subtree; throws "Index out of range." when it is
    // not a child of this item.
    void RemoveChild(YTreeItem* child);

    YTreeItem* GetParent() const { return m_parent; }
    YTreeItem* GetNext() const { return m_next; }
    YTreeItem* GetPrevious() const { return m_previous; }
    YTreeItem* GetFirstChild() const { return m_firstChild; }
    int32_t GetDepth() const { return m_depth; }
    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    YTreeItem* GetChild(int32_t index) const { return m_children[static_cast<size_t>(index)].get(); }
    bool HasChildren() const { return !m_children.empty(); }
    // The child whose caption text equals the text without regard to case, or null.
    YTreeItem* FindChild(const YString& text) const;
    YString GetText() const;

    bool IsOpen() const { return (flags & kOpen) != 0; }
    void SetOpen(bool open) { flags = static_cast<uint8_t>(open ? flags | kOpen : flags & ~kOpen); }
    bool IsEnabled() const { return (flags & kEnabled) != 0; }
    bool HasCheckBox() const { return (flags & kHasCheckBox) != 0; }
    int32_t GetCheck() const { return flags & kCheckMask; }
    void SetCheck(int32_t state) { flags = static_cast<uint8_t>((flags & ~kCheckMask) | (state & kCheckMask)); }

    // Reads the caption, "check", "hascheckbox", "enabled", "open" and "selected" of the element and
    // its "item" sub-elements as children; answers the last node marked selected, or null.
    YTreeItem* LoadDescription(const YXMLItem& item);

    uint8_t flags = kNewItemFlags;
    YSharedText caption;
    std::unique_ptr<YTreeItemData> data;
    // The item's row while it is shown (checked against the rows before use).
    int32_t row = -1;

private:
    YTreeItem* m_parent = nullptr;
    YTreeItem* m_next = nullptr;
    YTreeItem* m_previous = nullptr;
    // Walks over many items follow the links and never touch the child arrays.
    YTreeItem* m_firstChild = nullptr;
    int32_t m_depth = 0;
    std::vector<std::unique_ptr<YTreeItem>> m_children;
};

template <class Descend, class Visit> void WalkTreeItems(YTreeItem* top, Descend descend, Visit visit) {
    YTreeItem* item = top->GetFirstChild();
    while (item) {
        if (YTreeItem* next = item->GetNext()) __builtin_prefetch(next);
        visit(item);
        if (item->GetFirstChild() && descend(item)) {
            item = item->GetFirstChild();
            continue;
        }
        while (item != top && !item->GetNext()) item = item->GetParent();
        if (item == top) return;
        item = item->GetNext();
    }
}

// The node of a tree read from a GUI description is a plain tree item.
using YTreeNode = YTreeItem;
