// The tree control's rows painted through the style (background, lines, expander boxes, captions,
// check boxes), its mouse, wheel and key handling, its cursor and its help text.

#include "gui/controls/tree/YTreeControl.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/RectGeometry.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YScrollBar.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
using keycodes::kKeyDown;
using keycodes::kKeyEnd;
using keycodes::kKeyEnter;
using keycodes::kKeyHome;
using keycodes::kKeyPageDown;
using keycodes::kKeyPageUp;
using keycodes::kKeySpace;
using keycodes::kKeyUp;

// The same keys that the key-down switch in OnMessage handles; their releases are answered with 1
// there, so a key added to that switch belongs here as well.
bool IsTreeKey(uint32_t key) {
    return key == kKeyEnter || key == kKeySpace || key == kKeyPageUp || key == kKeyPageDown || key == kKeyEnd ||
           key == kKeyHome || key == kKeyUp || key == kKeyDown;
}

using rectgeometry::Intersect;
} // namespace

void YTreeControl::PaintContent(YDrawer& drawer) {
    if (!m_root) return;
    // The window's style may have changed (another DPI factor, another style) since the last rebuild.
    UpdateRowMetrics();
    // Comes before the content rectangle and the scroll position are read, because the rows are
    // placed from both.
    SyncScrollBar();
    const YRect content = GetContentRect();
    YDrawerClipSaver saver(drawer, content);
    YRect clip;
    drawer.GetClipRectangle(clip);
    // A row height of zero would make the division that finds the first row fail.
    if (clip.IsEmpty() || m_rowHeight <= 0) return;
    const int32_t h = m_rowHeight;
    const int32_t s = GetScrollPosition();
    const auto count = static_cast<int32_t>(m_rows.size());
    // Only the rows in view are visited, however long the list is.
    for (int32_t i = std::max(s / h, 0); i < count; ++i) {
        // With rows 20 high and a scroll position of 50, the loop starts at row 2, whose top lies
        // 10 above the content, so a partly scrolled-out row is still painted.
        const int32_t top = i * h + content.top - s;
        // Tops only grow with the index, so the first row below the clip ends the loop.
        if (top > clip.bottom) break;
        const YRect strip = Intersect({content.left, top, content.right, top + h - 1}, clip);
        if (strip.IsEmpty()) continue;
        YDrawerClipSaver row(drawer, strip);
        // The row gets its full rectangle, not the clipped strip, so its layout stays the same
        // however little of it is in view.
        PaintRow(drawer, {content.left + 2, top, content.right - 2, top + h - 1}, content, i);
    }
}

void YTreeControl::PaintRow(YDrawer& drawer, const YRect& rect, const YRect& /*visible*/, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size())) return;
    YTreeItem* item = m_rows[static_cast<size_t>(index)];
    // Without a textured style only the caption is painted; background, lines, expander and check
    // icon all need it.
    auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle());
    uint8_t state = GetPaintState();
    if (!item->IsEnabled()) state &= static_cast<uint8_t>(~kPaintEnabled);
    const uint8_t saved = drawer.GetPaintState();
    drawer.SetPaintState(state);
    const bool current = item == m_current;
    uint8_t flags = item->flags;
    // Set in the local copy only, so the item's own flags never change by painting. A disabled
    // current item goes without the bit, but the style still learns of it through the separate
    // argument.
    if (current && item->IsEnabled()) flags |= YTreeItem::kCurrent;
    if (style) style->PaintRowBackground(*this, drawer, rect, flags, current);

    const int32_t x0 = rect.left;
    const int32_t lm = lineMetrics[kLeftMargin];
    const int32_t w = lineMetrics[kIndent];
    const int32_t k = Level(item);
    // Left edge of the item's content: with the default margin 2 and indent 14, level 2 starts 30
    // to the right of x0. OnMessage and GetHitArea build their zones from the same metrics.
    const int32_t x1 = x0 + lm + k * w;
    const bool checkBox = (listFlags & kItemChecks) && item->HasCheckBox();
    // Centred vertically, with inclusive edges: a box of 13 in a row of 20 covers offsets 4 to 16.
    const YRect box{x1, rect.top + m_rowHeight / 2 - m_checkBoxSize / 2, x1 + m_checkBoxSize - 1,
                    rect.top + m_rowHeight / 2 - m_checkBoxSize / 2 + m_checkBoxSize - 1};
    const int32_t captionLeft = checkBox ? x1 + m_checkBoxSize - 1 + checkBoxSpacing : x1;

    if (lineMetrics[kDrawLines] != 0 && style) {
        // The item's own line runs in the column one level to its left; with the default metrics,
        // level 1 puts it at x0 + 7 and ends its horizontal branch at x0 + 14.
        int32_t lx = x0 + lm + (k - 1) * w + lineMetrics[kLineOffset];
        const int32_t mid = (rect.top + rect.bottom) / 2;
        // A last sibling's line stops at the middle and forms a corner; otherwise it runs on to
        // meet the next sibling's row.
        style->PaintTreeLine(*this, drawer, lx, rect.top, lx, item->GetNext() ? rect.bottom : mid);
        style->PaintTreeLine(*this, drawer, lx, mid, x0 + lm + k * w - lineMetrics[kLineGap], mid);
        if (item->HasChildren()) {
            const int32_t e = lineMetrics[kExpanderSize];
            const YRect expander{lx - e / 2, mid - e / 2, lx - e / 2 + e, mid - e / 2 + e};
            style->PaintTreeExpandBox(*this, drawer, expander, lx, mid, item->IsOpen());
        }
        // With the root row hidden, the walk ends below the root, which has no column of its own
        // then.
        const YTreeItem* stop = (treeFlags & kShowRoot) ? nullptr : m_root;
        for (const YTreeItem* a = item->GetParent(); a && a != stop; a = a->GetParent()) {
            lx -= w;
            // An ancestor with a later sibling has its line passing through this row; after a last
            // sibling the column stays blank.
            if (a->GetNext()) style->PaintTreeLine(*this, drawer, lx, rect.top, lx, rect.bottom);
        }
    }
    YSharedText caption = GetNodeCaption(item);
    if (auto* text = const_cast<YText*>(caption.Get()))
        text->Paint(this, drawer, {captionLeft, rect.top, rect.right, rect.bottom}, 1, 255);
    if (checkBox && style) style->PaintCheckIcon(*this, drawer, item->GetCheck(), box);
    // The drawer is shared by the rows, so a disabled row must not pass its state on to the next.
    drawer.SetPaintState(saved);
}

int32_t YTreeControl::RowAt(YPoint point) {
    if (m_rowHeight <= 0) return -1;
    const YRect content = GetContentRect();
    const int32_t row = (point.y - content.top + GetScrollPosition()) / m_rowHeight;
    // The top is tested on the point itself, because scrolling can hide a miss: with rows of 20,
    // scroll 50 and a point 5 above the content, the division gives row 2.
    if (point.y < content.top || row >= static_cast<int32_t>(m_rows.size())) return -1;
    return row;
}

int32_t YTreeControl::OnMessage(YControlMessage& message) {
    if (!m_root) return YControl::OnMessage(message);
    SyncScrollBar();
    const YPoint point = WindowToControl(message.position);
    const YRect content = GetContentRect();
    const int32_t lm = lineMetrics[kLeftMargin];
    const int32_t w = lineMetrics[kIndent];
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick: {
        if (point.x < content.left || point.x > content.right || point.y < content.top || point.y > content.bottom)
            return YControl::OnMessage(message);
        const int32_t row = RowAt(point);
        // A click below the last row is consumed and leaves the selection alone.
        if (row < 0) return 1;
        YTreeItem* item = m_rows[static_cast<size_t>(row)];
        const int32_t k = Level(item);
        const int32_t x1 = content.left + lm + k * w;
        // Tested before the expander, since both zones include x1 and that column should go to the
        // check box.
        if ((listFlags & kItemChecks) && item->HasCheckBox() && point.x >= x1 && point.x <= x1 + m_checkBoxSize) {
            ToggleCheck(item);
            return 1;
        }
        // The whole indent column left of the content toggles, not just the painted box. A double
        // click arrives here too and toggles again.
        if (item->HasChildren() && point.x >= content.left + lm + (k - 1) * w && point.x <= x1) {
            ToggleOpen(item);
            return 1;
        }
        if (treeFlags & kClickOpens) {
            // Everything is closed first and the path to the clicked item reopened after it, so
            // just that branch stays open.
            if (treeFlags & kClickClosesOthers) SetOpenAll(m_root, false, false);
            for (YTreeItem* a = item; a; a = a->GetParent()) a->SetOpen(true);
            RebuildVisibleRows();
            // Closing other branches moves rows, so the index from before the rebuild is stale and
            // the row is looked up again.
            SelectRow(GetRowOf(item), true);
            Actualise();
            ScrollToItem(GetRowOf(item));
        } else {
            SelectRow(row, true);
            // Only this mode toggles on a double click; with kClickOpens the item has been opened
            // already.
            if (message.type == YControlMessage::kLeftDoubleClick) ToggleOpen(item);
        }
        return 1;
    }
    case YControlMessage::kWheel:
        // A wheel turn with a modifier is left to the base class; a plain one goes to the scroll
        // bar and does not touch the selection here.
        if (message.inputState & (YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift))
            return YControl::OnMessage(message);
        return m_scrollBar->OnMessage(message);
    case YControlMessage::kKeyDown: {
        if (!m_current) return YControl::OnMessage(message);
        const auto count = static_cast<int32_t>(m_rows.size());
        // This is -1 while the current item is not among the rows; the cases below have to cope
        // with that.
        const int32_t row = GetRowOf(m_current);
        // The page size is in pixels: 205 with rows of 20 moves by 10 rows.
        const int32_t perPage = m_rowHeight > 0 ? m_scrollBar->GetPageSize() / m_rowHeight : 1;
        switch (message.key) {
        case kKeyEnter:
            ToggleOpen(m_current);
            return 1;
        case kKeySpace:
            if ((listFlags & kItemChecks) && m_current->HasCheckBox())
                ToggleCheck(m_current);
            else
                ToggleOpen(m_current);
            return 1;
        case kKeyPageUp:
        case kKeyPageDown:
            // Without rows the upper bound would be -1, below the lower one, which std::clamp does
            // not allow.
            if (count > 0)
                SelectRow(std::clamp(row + (message.key == kKeyPageUp ? -perPage : perPage), 0, count - 1), true);
            return 1;
        case kKeyEnd:
            SelectRow(count - 1, true);
            return 1;
        case kKeyHome:
            SelectRow(0, true);
            return 1;
        case kKeyUp:
            if (row > 0) SelectRow(row - 1, true);
            return 1;
        case kKeyDown:
            // A current item that is not shown makes Down start at the first row, while Up does
            // nothing.
            SelectRow(row < 0 ? 0 : row + 1, true);
            return 1;
        default:
            return YControl::OnMessage(message);
        }
    }
    case YControlMessage::kKeyUp:
        if (IsTreeKey(message.key)) return 1;
        return YControl::OnMessage(message);
    default:
        return YControl::OnMessage(message);
    }
}

// Uses the same zones as the click handling in OnMessage; change both together, or the link cursor
// will show where a click does something else.
int32_t YTreeControl::GetHitArea(YPoint point) {
    if (m_root && !m_rows.empty()) {
        const int32_t row = RowAt(point);
        if (row >= 0) {
            const YTreeItem* item = m_rows[static_cast<size_t>(row)];
            const YRect content = GetContentRect();
            const int32_t k = Level(item);
            const int32_t x1 = content.left + lineMetrics[kLeftMargin] + k * lineMetrics[kIndent];
            if ((listFlags & kItemChecks) && item->HasCheckBox() && point.x >= x1 && point.x <= x1 + m_checkBoxSize)
                return kHitLink;
            if (item->HasChildren() && point.x >= x1 - lineMetrics[kIndent] && point.x <= x1) return kHitLink;
        }
    }
    return YControl::GetHitArea(point);
}

void YTreeControl::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("Tree-control"));
    // Each string becomes one "controlitem" element, in this order. A key changed in OnMessage
    // needs its sentence changed here.
    static const char* const kLines[] = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
        "<control>Page Up</control> and <control> Page Down</control> move the selection.",
        "<control>Enter</control> opens/closes the selected item.",
        "<control>Space</control> checks or unchecks the selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
    };
    for (const char* line : kLines)
        item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(line));
}
