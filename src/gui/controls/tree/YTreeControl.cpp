// The tree control's items, rows, opening and closing, checking, selection, scrolling to an item,
// its description and its saved state.

#include "gui/controls/tree/YTreeControl.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YScrollBar.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
YControl* MakeTreeControl(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) { return new YTreeControl(p, YString()); });
}

// The top counts as part of its own subtree; callers that want to keep the top exclude it
// themselves.
bool IsInSubtree(const YTreeItem* item, const YTreeItem* top) {
    for (const YTreeItem* i = item; i; i = i->GetParent())
        if (i == top) return true;
    return false;
}

// Every item below the top (not the top itself), depth first.
template <class Visit> void ForEachDescendant(YTreeItem* top, Visit visit) {
    WalkTreeItems(top, [](YTreeItem*) { return true; }, visit);
}
} // namespace

void RegisterTreeControl(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("treecontrol"), &MakeTreeControl);
}

YTreeControl::YTreeControl(YControl* parent, const YString& name) : YControl(parent, name) {
    SetControlType(kControl);
    tabStop = true;
    m_scrollBar = new YScrollBar(this, YString("VScrollBar"), YScrollBar::kVertical, 0, 100, 0, 10);
    (new YSideLayout(this, YSideLayout::kRight))->AddChild(m_scrollBar);
    // Scrolling only repaints. The row list does not depend on the scroll position, so no rebuild
    // is needed.
    m_scrollBar->GetNotifyEvent(kOnChange).Add([this](YControl&) { Invalidate(); });
}

YTreeControl::~YTreeControl() {
    // Handlers of this tree's own members (as a target) go before the items they may point to.
    DisconnectAllEvents();
    if (treeFlags & kOwnsTree) delete m_root;
}

// Replaces the whole tree. The rows, the selection and the pending item point into the old tree,
// so they are cleared before anything is rebuilt. The tree control keeps ownership of the returned
// root.
YTreeItem* YTreeControl::CreateRoot() {
    if (treeFlags & kOwnsTree) delete m_root;
    m_rows.clear();
    m_current = nullptr;
    m_pending = nullptr;
    m_root = new YTreeItem;
    m_root->caption = YSharedText(YString(), 1);
    treeFlags |= kOwnsTree;
    RebuildVisibleRows();
    return m_root;
}

void YTreeControl::DeleteRoot() {
    m_rows.clear();
    m_current = nullptr;
    m_pending = nullptr;
    // A root that the control does not own is only let go, not deleted.
    if (treeFlags & kOwnsTree) delete m_root;
    m_root = nullptr;
    RebuildVisibleRows();
    Invalidate();
}

// An item keeps its old row number after it disappears under a closed parent. The number therefore
// counts only if that row still holds this very item; a leftover 3 whose slot now holds another
// item answers -1.
int32_t YTreeControl::GetRowOf(const YTreeItem* item) const {
    if (!item || item->row < 0 || item->row >= static_cast<int32_t>(m_rows.size())) return -1;
    return m_rows[static_cast<size_t>(item->row)] == item ? item->row : -1;
}

int32_t YTreeControl::GetScrollPosition() const { return m_scrollBar->GetPosition(); }

YRect YTreeControl::GetContentRect() {
    const YPoint origin = GetContentAreaOrigin();
    // The rows start where the tree's own button strips end.
    YRect rect = GetLayoutFreeArea();
    // The call is qualified because the scroll bar's own GetPosition answers the scroll position,
    // not its place in the parent.
    if (m_scrollBar->IsVisible())
        rect.right = std::min(rect.right, origin.x + m_scrollBar->YControl::GetPosition().x - m_scrollBar->GetBorderX() - 1);
    return rect;
}

// The row height is the largest of the item height, the font's line height and the style's scaled
// minimum. The item height is scaled too unless it is given in pixels. Without a YStyle the item
// height is used as it stands and the check box size stays unchanged.
void YTreeControl::UpdateRowMetrics() {
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    int32_t height = itemHeight;
    if (style) {
        if (!(listFlags & kItemHeightInPixels)) height = style->ScaleY(itemHeight);
        if (const YFontFace* face = style->GetFont(GetFontIndex(), this, GetPaintState()).GetFace())
            height = std::max(height, face->GetLineHeight());
        height = std::max(height, style->ScaleY(style->GetMetric(kMetricTreeItemHeight)));
        m_checkBoxSize = style->ScaleX(style->GetMetric(kMetricCheckBoxSize));
    }
    m_rowHeight = height;
}

// The bar counts pixels, not rows: 50 rows of 20 pixels give the range 0..999, and the page is the
// height of the content rectangle.
void YTreeControl::SyncScrollBar() {
    const YRect content = GetContentRect();
    const int32_t page = content.bottom - content.top + 1;
    // Multiplied in 64 bits and capped, so that a huge tree cannot overflow the range.
    const int32_t total = static_cast<int32_t>(std::min<int64_t>(
        static_cast<int64_t>(m_rows.size()) * std::max(m_rowHeight, 0), 0x7FFFFFFF));
    m_scrollBar->SetRange(0, total - 1, m_scrollBar->GetPosition(), std::max(page, 1), false);
    // An item asked for before the control had its size is scrolled to once it has one.
    if (m_pending && page > 0 && m_rowHeight > 0) {
        YTreeItem* pending = m_pending;
        // Cleared before the call because ScrollToNode may open parents and rebuild, which comes
        // back here; a pending item still set would be handled again each time.
        m_pending = nullptr;
        ScrollToNode(pending);
    }
}

// Lists the items that can currently be seen, in display order, and writes each one's row number
// into it. It must run after any change to the tree or to an open state, as painting positions and
// GetRowOf rely on the list. The selection survives only if its item is still listed.
void YTreeControl::RebuildVisibleRows() {
    UpdateRowMetrics();
    m_rows.clear();
    bool currentMet = false;
    if (m_root) {
        const bool showRoot = (treeFlags & kShowRoot) != 0;
        auto append = [this, &currentMet](YTreeItem* item) {
            item->row = static_cast<int32_t>(m_rows.size());
            m_rows.push_back(item);
            if (item == m_current) currentMet = true;
        };
        if (showRoot) append(m_root);
        // Closed items are listed but not entered. A closed root that is not shown itself leaves
        // no rows at all.
        if (m_root->IsOpen()) WalkTreeItems(m_root, [](YTreeItem* item) { return item->IsOpen(); }, append);
    }
    bool selectionChanged = false;
    if (!currentMet && m_current) {
        m_current = nullptr;
        selectionChanged = true;
    }
    // As long as there are rows, one of them is selected; a lost selection falls to the first row.
    if (!m_current && !m_rows.empty()) {
        m_current = m_rows.front();
        selectionChanged = true;
    }
    SyncScrollBar();
    // Reached with an item still pending when the content has no height yet. ScrollToNode then
    // opens the item's parents at once and stores the item again for a later attempt.
    if (m_pending && m_rowHeight > 0) {
        YTreeItem* pending = m_pending;
        m_pending = nullptr;
        ScrollToNode(pending);
    }
    // A changed selection is brought into view; the guard keeps the scroll change from starting
    // another rebuild of the same step.
    int32_t idle = 0;
    if (selectionChanged && m_rebuildGuard.compare_exchange_strong(idle, 1)) {
        ScrollToNode(m_current);
        m_rebuildGuard.store(0);
    }
}

void YTreeControl::Actualise() {
    RebuildVisibleRows();
    Invalidate();
}

void YTreeControl::ScrollToNode(YTreeItem* item) {
    if (!item) return;
    // An item without a row usually sits below a closed parent, so the whole chain above it is
    // opened and the rows are rebuilt before its position is worked out.
    if (GetRowOf(item) < 0) {
        bool opened = false;
        for (YTreeItem* a = item->GetParent(); a; a = a->GetParent())
            if (!a->IsOpen()) {
                a->SetOpen(true);
                opened = true;
            }
        if (opened) Actualise();
    }
    const YRect content = GetContentRect();
    if (m_rowHeight <= 0 || content.bottom < content.top) {
        m_pending = item;
        return;
    }
    const int32_t row = GetRowOf(item);
    // Still no row after opening the parents, as for a root that is not shown: there is nothing to
    // scroll to.
    if (row < 0) return;
    // The bar takes the end of a span as the first value after it.
    m_scrollBar->MakeVisible(row * m_rowHeight, (row + 1) * m_rowHeight, true);
    Invalidate();
}

// The row is limited to the list, so -1 means the first row and a number too large means the last.
// Without a usable size the item itself is remembered, not its number, because row numbers may
// change before the scroll happens.
void YTreeControl::ScrollToItem(int32_t row) {
    if (m_rows.empty()) return;
    row = std::clamp(row, 0, static_cast<int32_t>(m_rows.size()) - 1);
    const YRect content = GetContentRect();
    if (m_rowHeight > 0 && content.bottom >= content.top) {
        m_scrollBar->MakeVisible(row * m_rowHeight, (row + 1) * m_rowHeight, true);
        Invalidate();
    } else {
        m_pending = m_rows[static_cast<size_t>(row)];
    }
}

void YTreeControl::SetCurrent(YTreeItem* item, bool notify) {
    // Set before scrolling: ScrollToNode may open parents and rebuild, and the rebuild then finds
    // the new item and keeps it selected. A null item just clears the selection.
    m_current = item;
    ScrollToNode(item);
    Invalidate();
    if (notify) PostChange();
}

void YTreeControl::SelectRow(int32_t row, bool notify) {
    if (row < 0 || row >= static_cast<int32_t>(m_rows.size())) return;
    YTreeItem* item = m_rows[static_cast<size_t>(row)];
    // Selecting the current row again neither scrolls nor notifies.
    if (item == m_current) return;
    SetCurrent(item, notify);
}

void YTreeControl::ToggleOpen(YTreeItem* item) {
    if (!item || !item->HasChildren()) return;
    if (item->IsOpen()) {
        item->SetOpen(false);
        // A selection inside the closing branch moves up to the closed item; otherwise the rebuild
        // would no longer find it and would select the first row.
        if (m_current && m_current != item && IsInSubtree(m_current, item)) m_current = item;
        OnItemClosed(item);
    } else {
        item->SetOpen(true);
        OnItemOpening(item);
        // The children need row numbers before the scrolling below can reach them.
        RebuildVisibleRows();
        // As many children as fit show while the item itself stays in view.
        ScrollToNode(item->GetChild(item->GetChildCount() - 1));
        // Comes second so that it wins when the branch is taller than the view.
        ScrollToNode(item);
    }
    Actualise();
    PostItemEvent(openEvent, item);
    PostChange();
}

// The event is queued and carries the item as a bare pointer in data[1], so the item must still
// exist when the handlers run.
void YTreeControl::PostItemEvent(YControlEvent& event, YTreeItem* item) {
    YEventArgs args;
    args.sender = this;
    args.data[1] = reinterpret_cast<intptr_t>(item);
    event.AddPendingEvent(&GetGlobalPendingEventOwner(), args);
}

void YTreeControl::ToggleCheck(YTreeItem* item) {
    if (!item || !item->IsEnabled()) return;
    // Any state other than 0 is cleared, so a check state above 1 goes to 0 first.
    item->SetCheck(item->GetCheck() == 0 ? 1 : 0);
    const int32_t row = GetRowOf(item);
    if (row >= 0) {
        const YRect content = GetContentRect();
        // Only this row is repainted: row 4 with 20-pixel rows, content top 0 and scroll position
        // 30 covers 50..69. An item without a row still changes its state and sends its event.
        const int32_t top = row * m_rowHeight + content.top - GetScrollPosition();
        InvalidateRect({content.left, top, content.right, top + m_rowHeight - 1});
    }
    PostItemEvent(checkEvent, item);
}

// Opening reaches every descendant. Closing touches only the direct children, so deeper items keep
// their state and reappear as they were. The item's own flag is left alone, while its ancestors
// all take the requested state.
void YTreeControl::SetOpenAll(YTreeItem* item, bool open, bool actualise) {
    if (!item) return;
    if (open)
        ForEachDescendant(item, [](YTreeItem* i) { i->SetOpen(true); });
    else
        for (int32_t i = 0; i < item->GetChildCount(); ++i) item->GetChild(i)->SetOpen(false);
    bool changed = false;
    for (YTreeItem* a = item->GetParent(); a; a = a->GetParent())
        if (a->IsOpen() != open) {
            a->SetOpen(open);
            changed = true;
        }
    if (changed && actualise) Actualise();
}

void YTreeControl::DeleteChildren(YTreeItem* item) {
    if (!item) return;
    // The rows and the remembered items must not keep pointers into the deleted subtree.
    if (m_current && m_current != item && IsInSubtree(m_current, item)) m_current = nullptr;
    if (m_pending && m_pending != item && IsInSubtree(m_pending, item)) m_pending = nullptr;
    // Emptied before the deletion, so that no row points to a freed item in the meantime. If the
    // selection was in the subtree, the rebuild picks the first row.
    m_rows.clear();
    item->DeleteChildren();
    RebuildVisibleRows();
}

// The root has no parent and cannot be removed this way; DeleteRoot does that. Unlike
// DeleteChildren, this moves a lost selection to the parent; if that is a root not shown, the
// rebuild falls back to the first row.
void YTreeControl::RemoveItem(YTreeItem* item) {
    YTreeItem* parent = item ? item->GetParent() : nullptr;
    if (!parent) return;
    // The subtree tests follow parent links, so they must run before the item is removed.
    if (m_current && IsInSubtree(m_current, item)) m_current = parent;
    if (m_pending && IsInSubtree(m_pending, item)) m_pending = nullptr;
    m_rows.clear();
    parent->RemoveChild(item);
    RebuildVisibleRows();
}

// A visible root takes the first level itself, so everything moves one level in.
int32_t YTreeControl::Level(const YTreeItem* item) const {
    return item->GetDepth() + ((treeFlags & kShowRoot) ? 1 : 0);
}

YSharedText YTreeControl::GetNodeCaption(YTreeItem* item) { return item->caption; }

YString YTreeControl::GetItemStateName(const YTreeItem* item) const { return item->GetText(); }

// Ignores case and answers the first match, so of several siblings with the same name only the
// first can be found again from a saved state.
YTreeItem* YTreeControl::FindChildByStateName(const YTreeItem* item, const YString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (int32_t i = 0; i < item->GetChildCount(); ++i)
        if (GetItemStateName(item->GetChild(i)).CompareNoCase(name) == 0) return item->GetChild(i);
    return nullptr;
}

void YTreeControl::GetContentSize(int32_t& width, int32_t& height) {
    UpdateRowMetrics();
    width = 0;
    // Asks only for the minimum number of rows, not for the whole tree: 5 rows of 20 pixels give
    // 100. The metrics are refreshed first because no rebuild need have happened yet.
    height = minVisibleRows * m_rowHeight;
}

// --- Description ---

void YTreeControl::LoadListSettings(const YXMLItem& item) {
    YControl::LoadDescription(item);
    bool flag = false;
    if (controlattributes::ReadBool(item, "itemchecks", flag))
        listFlags = static_cast<uint8_t>(flag ? listFlags | kItemChecks : listFlags & ~kItemChecks);
    controlattributes::ReadInt(item, "itemheight", itemHeight);
    controlattributes::ReadInt(item, "minvisiblerows", minVisibleRows);
    // A damaged description must not ask for negative or absurd rows.
    itemHeight = std::clamp(itemHeight, 0, controlvalues::kMaxRowHeight);
    minVisibleRows = std::clamp(minVisibleRows, 0, controlvalues::kMaxVisibleRows);
    if (controlattributes::ReadBool(item, "showroot", flag))
        treeFlags = static_cast<uint8_t>(flag ? treeFlags | kShowRoot : treeFlags & ~kShowRoot);
}

void YTreeControl::LoadDescription(const YXMLItem& item) {
    LoadListSettings(item);
    // Replaces any earlier tree. Only the first "item" element is read, and it describes the root;
    // its own items become the branches.
    YTreeItem* root = CreateRoot();
    YTreeItem* selected = nullptr;
    if (const YXMLItem* first = item.FindSubItem(YString("item")))
        selected = root->LoadDescription(*first);
    else
        root->caption = YSharedText(YString(), 1);
    Actualise();
    // The described selection is set without a change notification. The rows were rebuilt just
    // before, which already selected the first row, hence the comparison.
    if (selected && selected != m_current) {
        m_current = selected;
        ScrollToNode(selected);
        Invalidate();
    }
    bool flag = false;
    // Sets the same flag as "itemchecks"; being read later, it decides when both are given.
    if (controlattributes::ReadBool(item, "checkboxes", flag))
        listFlags = static_cast<uint8_t>(flag ? listFlags | kItemChecks : listFlags & ~kItemChecks);
    if (controlattributes::ReadBool(item, "showroot", flag))
        treeFlags = static_cast<uint8_t>(flag ? treeFlags | kShowRoot : treeFlags & ~kShowRoot);
    // Applied after the items, so it overrides their own open states. A false value closes only
    // the first level below the root.
    if (controlattributes::ReadBool(item, "open", flag)) {
        if (flag)
            ForEachDescendant(root, [](YTreeItem* i) { i->SetOpen(true); });
        else
            for (int32_t i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->SetOpen(false);
        // Nothing else rebuilds the rows before the tree is first painted.
        RebuildVisibleRows();
    }
}

// --- State ---

bool YTreeControl::SaveWindowState(YXMLItem& item) {
    bool saved = YControl::SaveWindowState(item);
    // A tree without a state item of its own shares its window's: only its own keys are replaced.
    while (YXMLItem* old = item.FindSubItem(YString("selected"))) item.RemoveSubItem(old, false);
    if (m_current) {
        std::vector<const YTreeItem*> path;
        // Collected from the item upwards and written in reverse, so loading can walk down from
        // the root: B inside A is stored as A, then B. The root is left out, and a selected root
        // therefore gives an empty path.
        for (const YTreeItem* i = m_current; i && i != m_root; i = i->GetParent())
            if (!GetItemStateName(i).IsEmpty()) path.push_back(i);
        YXMLItem& selected = item.AppendSubItem(YString("selected"));
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            controlattributes::SetText(selected.AppendSubItem(YString("item")), "id", GetItemStateName(*it));
        saved = true;
    }
    if (!m_root) return saved;
    // A hidden root that is closed would end SaveNodeState at once when there are no check boxes,
    // and no open state below it would be stored.
    if (!(treeFlags & kShowRoot)) m_root->SetOpen(true);
    SaveNodeState(m_root, item);
    return true;
}

// Answers whether the item had anything worth storing, itself or below it. The caller keeps the
// element only then, so a branch in its default state leaves no trace.
bool YTreeControl::SaveNodeState(YTreeItem* item, YXMLItem& state) {
    bool wrote = false;
    const bool checks = (listFlags & kItemChecks) != 0;
    if (checks && item->GetCheck() != 0) {
        controlattributes::SetInt8(state, "check", 1);
        wrote = true;
    }
    if (item->IsOpen()) {
        controlattributes::SetInt8(state, "open", 1);
        wrote = true;
    } else if (!checks) {
        // Without check boxes, open states below a closed item are not stored. With them the walk
        // goes on, since a checked item may lie inside a closed branch: a closed A with a checked
        // B is stored for the sake of B.
        return wrote;
    }
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
        YTreeItem* child = item->GetChild(i);
        const YString text = GetItemStateName(child);
        // An item without a name could not be found again when loading.
        if (text.IsEmpty()) continue;
        YXMLItem& sub = state.AppendSubItem(YString("item"));
        if (SaveNodeState(child, sub)) {
            controlattributes::SetText(sub, "id", text);
            wrote = true;
        } else {
            state.RemoveSubItem(&sub, false);
        }
    }
    return wrote;
}

void YTreeControl::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    if (!m_root) return;
    // Cleared first so that the old selection does not carry over; the rebuild selects the first
    // row until the stored path has been followed.
    m_current = nullptr;
    // The saved state holds only open and checked items, so everything else must be reset or it
    // would keep its present state.
    ResetForStateLoad(m_root);
    LoadNodeState(m_root, item);
    Actualise();
    // The path names items by their captions: a name that no longer exists ends it there.
    YTreeItem* reached = m_root;
    if (const YXMLItem* selected = item.FindSubItem(YString("selected")))
        for (const YXMLItem* step = selected->GetFirstSubItem(); step; step = step->GetNext()) {
            if (step->GetName().CompareNoCase(YString("item")) != 0) continue;
            YString id;
            step->GetAttributeText(id, YHashedString("id"), YString());
            if (id.IsEmpty()) break;
            // Runs before the search, so that children it adds can be matched as well.
            ListChildren(reached);
            YTreeItem* child = FindChildByStateName(reached, id);
            if (!child) break;
            reached = child;
        }
    // Without a stored path, or when its first name is unknown, the root is selected. Nothing is
    // sent if the rebuild has already selected the item reached.
    if (reached != m_current) SetCurrent(reached, true);
}

void YTreeControl::ResetForStateLoad(YTreeItem* root) {
    const auto reset = [](YTreeItem* i) {
        // Clears just the open and check bits, directly in the flags; the other bits stay.
        i->flags = static_cast<uint8_t>(i->flags & ~(YTreeItem::kOpen | YTreeItem::kCheckMask));
    };
    reset(root);
    ForEachDescendant(root, reset);
}

// Applies one stored element to its item and then recurses into the children found by name. Stored
// names that match no child are skipped together with everything below them.
void YTreeControl::LoadNodeState(YTreeItem* item, const YXMLItem& state) {
    if (listFlags & kItemChecks) {
        int32_t check = 0;
        controlattributes::ReadInt(state, "check", check);
        item->SetCheck(check);
    }
    int32_t open = 0;
    controlattributes::ReadInt(state, "open", open);
    // Only the low byte counts: a stored 256 is a closed item.
    item->SetOpen((open & 0xFF) != 0);
    if (item->IsOpen())
        ListChildren(item);
    else
        OnItemClosed(item);
    // Also done for a closed item, because check states may be stored below it.
    for (const YXMLItem* sub = state.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString("item")) != 0) continue;
        YString id;
        sub->GetAttributeText(id, YHashedString("id"), YString());
        if (id.IsEmpty()) continue;
        ListChildren(item);
        if (YTreeItem* child = FindChildByStateName(item, id)) LoadNodeState(child, *sub);
    }
    // The outermost call gets here last, so in this mode the first-level items always end up
    // closed whatever was stored; deeper items keep their loaded state.
    if ((treeFlags & kClickOpens) && m_root)
        for (int32_t i = 0; i < m_root->GetChildCount(); ++i) m_root->GetChild(i)->SetOpen(false);
}
