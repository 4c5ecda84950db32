#pragma once

// The tree control: a tree of items shown as a scrolling list of rows, each open item's children
// below it one level further in; items may carry check boxes; one item is the current one. The rows
// are rebuilt from the tree when it changes, so painting and input only touch the rows in view.

#include "gui/control/YControl.h"
#include "gui/controls/tree/YTreeItem.h"
#include "system/events/YEvent.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YGUITypeRegistry;
class YScrollBar;
class YTreeControl;

class YTreeControl : public YControl {
public:
    // List flags.
    static constexpr uint8_t kItemChecks = 1;
    static constexpr uint8_t kItemHeightInPixels = 2;
    // Tree flags.
    static constexpr uint8_t kOwnsTree = 1;
    static constexpr uint8_t kShowRoot = 2;
    static constexpr uint8_t kClickOpens = 4;
    static constexpr uint8_t kClickClosesOthers = 8;
    // Style metrics of the rows.
    static constexpr int32_t kMetricTreeItemHeight = 10;
    static constexpr int32_t kMetricCheckBoxSize = 11;
    // Line metrics, by index.
    enum LineMetric : int32_t { kDrawLines, kLeftMargin, kIndent, kLineOffset, kLineGap, kExpanderSize };

    YTreeControl(YControl* parent, const YString& name);
    ~YTreeControl() override;

    // --- The tree ---
    // A new root (enabled, open, with children allowed), owned by the control; the old one is
    // deleted when owned.
    YTreeItem* CreateRoot();
    // Deletes the tree (when owned); no root, rows or selection afterwards.
    void DeleteRoot();
    YTreeItem* GetRoot() const { return m_root; }
    YTreeItem* GetCurrentItem() const { return m_current; }
    const std::vector<YTreeItem*>& GetRows() const { return m_rows; }
    // The row of a shown item, -1 when it is not among the rows.
    int32_t GetRowOf(const YTreeItem* item) const;

    // --- Rows and scrolling ---
    void UpdateRowMetrics();
    void RebuildVisibleRows();
    void RebuildRows() { RebuildVisibleRows(); }
    // Opens the item's closed ancestors and scrolls its row into view (later, while the control has
    // no size yet).
    void ScrollToNode(YTreeItem* item);
    void MakeItemVisible(YTreeItem* item) { ScrollToNode(item); }
    void ScrollToItem(int32_t row);
    void SelectRow(int32_t row, bool notify);
    void ToggleOpen(YTreeItem* item);
    void ToggleCheck(YTreeItem* item);
    void SetOpenAll(YTreeItem* item, bool open, bool actualise);
    void DeleteChildren(YTreeItem* item);
    // Removes the item from its parent (not the root); the selection falls to the parent when it
    // lay inside the removed subtree.
    void RemoveItem(YTreeItem* item);
    // Makes the item the selection, brought into view, with or without the change notification.
    void SelectItem(YTreeItem* item, bool notify) { SetCurrent(item, notify); }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetScrollPosition() const;
    YScrollBar* GetScrollBar() const { return m_scrollBar; }
    // The row under a point of the control, -1 when there is none.
    int32_t RowAt(YPoint point);
    // The part of the control beside the scroll bar, in control coordinates.
    YRect GetContentRect();

    // --- Control operations ---
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    // The row height follows the style's font and metrics: the rows are measured again.
    void OnStyleChanged() override { RebuildVisibleRows(); }
    virtual void SaveHelpText(YXMLItem& item);
    virtual void PaintRow(YDrawer& drawer, const YRect& rowRect, const YRect& visible, int32_t row);
    virtual YSharedText GetNodeCaption(YTreeItem* item);
    virtual bool SaveNodeState(YTreeItem* item, YXMLItem& state);
    virtual void LoadNodeState(YTreeItem* item, const YXMLItem& state);
    YSharedText GetItemCaption(YTreeItem* item) { return GetNodeCaption(item); }
    bool SaveItemState(YTreeItem* item, YXMLItem& state) { return SaveNodeState(item, state); }
    void LoadItemState(YTreeItem* item, const YXMLItem& state) { LoadNodeState(item, state); }
    // The name under which an item's state is saved and found again: its caption's text, unless
    // the tree names its items otherwise (captions that carry counts or markup).
    virtual YString GetItemStateName(const YTreeItem* item) const;
    YTreeItem* FindChildByStateName(const YTreeItem* item, const YString& name) const;

    // --- Settings (the list part) ---
    uint8_t listFlags = 0;
    int32_t itemHeight = 0;
    int32_t minVisibleRows = 5;
    int32_t checkBoxSpacing = 4;
    uint8_t treeFlags = kOwnsTree | kShowRoot | kClickClosesOthers;
    std::array<int32_t, 6> lineMetrics{1, 2, 14, 5, 2, 9};

    // Queued as pending events with the tree as sender and the item in the second data word
    // (ItemOf), so that handlers run after the input that toggled the item, never inside it.
    YControlEvent checkEvent;
    YControlEvent openEvent;
    static YTreeItem* ItemOf(const YEventArgs& args) { return reinterpret_cast<YTreeItem*>(args.data[1]); }

protected:
    // Called while an item opens, before its rows are built: a tree that lists children lazily
    // fills the item here.
    virtual void OnItemOpening(YTreeItem* item) { ListChildren(item); }
    // A tree that lists children lazily fills the item here; state loading and the saved
    // selection ask for it before they look for a child by name.
    virtual void ListChildren(YTreeItem* /*item*/) {}
    // Called after an item was closed by the user or by loaded state.
    virtual void OnItemClosed(YTreeItem* /*item*/) {}
    // The start of state loading: the root and everything below it closed and unchecked.
    virtual void ResetForStateLoad(YTreeItem* root);
    // The list settings of a description (item checks, row height, rows shown, the root row),
    // read over the control's own; the items are the caller's to read.
    void LoadListSettings(const YXMLItem& item);

private:
    struct RowGeometry;
    int32_t Level(const YTreeItem* item) const;
    void SyncScrollBar();
    void SetCurrent(YTreeItem* item, bool notify);
    void PostItemEvent(YControlEvent& event, YTreeItem* item);

    YTreeItem* m_root = nullptr;
    YTreeItem* m_current = nullptr;
    YTreeItem* m_pending = nullptr;
    std::vector<YTreeItem*> m_rows;
    int32_t m_rowHeight = 0;
    int32_t m_checkBoxSize = 0;
    std::atomic<int32_t> m_rebuildGuard{0};
    YScrollBar* m_scrollBar = nullptr;
};

void RegisterTreeControl(YGUITypeRegistry& registry);
