// The list box on screen: painting the visible rows through the style and the rows themselves,
// and the mouse and keys (selection, check boxes, select on move, row moves, drags, the wheel).

#include "gui/controls/YListBox.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/RectGeometry.h"
#include "gui/controls/ControlHitAreas.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YTexturedStyle.h"

#include <algorithm>

namespace {
using hitareas::kHitMove;
using hitareas::kHitNo;
using keycodes::kKeyA;
using keycodes::kKeyDelete;
using keycodes::kKeyDown;
using keycodes::kKeyEnd;
using keycodes::kKeyEnter;
using keycodes::kKeyEscape;
using keycodes::kKeyHome;
using keycodes::kKeyLeft;
using keycodes::kKeyPageDown;
using keycodes::kKeyPageUp;
using keycodes::kKeyRight;
using keycodes::kKeySpace;
using keycodes::kKeyUp;

using rectgeometry::Intersect;

using rectgeometry::Holds;

// The style's row background, or a plain tint of the shape colour under a style without row images.
void PaintRowBackground(YListBox& list, YDrawer& drawer, YRect rect, uint8_t state, bool current) {
    if (auto* style = dynamic_cast<YTexturedStyle*>(&list.GetStyle())) {
        style->PaintRowBackground(list, drawer, rect, state, current);
        return;
    }
    // Without a textured style only selected rows get a background, at a third of the shape
    // colour's alpha, so 255 becomes 85 and the text stays readable over it.
    if (!(state & YListItem::kStateSelected)) return;
    YColor shape;
    drawer.GetColor(shape, 1);
    shape.alpha = static_cast<uint8_t>(shape.alpha / 3);
    drawer.FillRectangle(rect, shape, kModeAlphaBlend);
}

void PaintCheck(YListBox& list, YDrawer& drawer, int32_t check, YRect rect) {
    if (auto* style = dynamic_cast<YTexturedStyle*>(&list.GetStyle())) {
        style->PaintCheckIcon(list, drawer, check, rect);
        return;
    }
    YColor shape;
    drawer.GetColor(shape, 1);
    drawer.Rectangle(rect, shape, kModeAlphaBlend);
    // The low two bits pick the mark: 0 leaves the empty frame, 2 fills it at half alpha, and 1 or
    // 3 fill it at full alpha. The mark sits two pixels inside the frame.
    if ((check & 3) == 0) return;
    YRect mark{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if ((check & 3) == 2) shape.alpha = static_cast<uint8_t>(shape.alpha / 2);
    drawer.FillRectangle(mark, shape, kModeAlphaBlend);
}
} // namespace

// --- Painting ---

void YListBox::PaintContent(YDrawer& drawer) {
    if (!m_model) return;
    // A size change after the last refresh makes the row layout stale, so it is rebuilt before row
    // rectangles are asked for.
    if (GetSize() != m_refreshedSize) RefreshFromModel();
    // Prepare comes before the count is read, so a model that fills or trims its rows there is
    // painted with the right number of them.
    m_model->Prepare(&drawer);
    const int32_t count = m_model->GetCount();
    if (count == 0 || m_rowHeight < 1) return;
    YDrawerClipSaver saver(drawer);
    const YRect area = GetRowArea();
    const YRect visible = Intersect(saver.GetSavedClip(), area);
    if (visible.IsEmpty()) return;
    // Only the rows from the first visible one on are looked at, whatever the list's length.
    const int64_t first = static_cast<int64_t>(m_scroller->GetPosition() / m_rowHeight) * m_columnCount;
    // Position 50 with rows 20 high and 3 columns gives 50 / 20 * 3 = 6, the first index of the
    // third line. The product is 64 bits wide so that it cannot overflow.
    for (int64_t index = std::max<int64_t>(first, 0); index < count; ++index) {
        YRect rect;
        GetItemRect(rect, static_cast<int32_t>(index));
        // Stopping here relies on GetItemRect placing higher indexes at the same height or lower.
        // Rows above the clip are skipped rather than ending the loop.
        if (rect.top > area.bottom) break;
        const YRect clip = Intersect(rect, visible);
        if (clip.IsEmpty()) continue;
        // The clip is the overlap of the row, the row area and the clip in force on entry, so a
        // half-scrolled row cannot paint over what surrounds the list.
        drawer.SetClipRectangle(clip);
        DrawItem(drawer, rect, static_cast<int32_t>(index));
    }
}

void YListBox::DrawItem(YDrawer& drawer, const YRect& rect, int32_t index) {
    YListItem* item = GetItem(index);
    if (!item) return;
    const bool current = index == *m_selection;
    uint8_t state = item->GetStateFlags();
    // A single-selection list tracks its choice in m_selection and not in the row's selected flag,
    // so the bit is added here for painting. In a multiple selection the row's own flag decides.
    if (current && !(flags & kMultiSelect)) state |= YListItem::kStateSelected;
    uint8_t controlState = GetPaintState();
    if (!item->IsEnabled()) controlState &= static_cast<uint8_t>(~kPaintEnabled);
    // A row that paints itself ends the work here, before the drawer's paint state is touched, so
    // nothing needs restoring on this path.
    if (item->PaintRow(*this, drawer, rect, state, index)) return;
    const uint8_t savedState = drawer.GetPaintState();
    uint8_t rowState = controlState;
    // With this bit set, the focused look belongs to the current row alone: it is added there even
    // if the control lacks it and removed from the other rows.
    if (flags2 & 1) rowState = current ? (rowState | kPaintFocused) : (rowState & static_cast<uint8_t>(~kPaintFocused));
    drawer.SetPaintState(rowState);
    YColor fill;
    YColor frame;
    YRect row = rect;
    // Row colours replace the style's background entirely. A colour with zero alpha is skipped, so
    // a row can ask for a fill without a frame or the reverse.
    if (item->GetRowColors(*this, state, rect, fill, frame)) {
        if (fill.alpha != 0) drawer.FillRectangle(row, fill, kModeAlphaBlend);
        if (frame.alpha != 0) drawer.Rectangle(row, frame, kModeAlphaBlend);
    } else {
        PaintRowBackground(*this, drawer, row, state, current);
    }
    int32_t captionLeft = rect.left;
    if ((baseFlags & kItemChecks) && item->GetHasCheckBox()) {
        const YRect box = CheckBoxRect(rect);
        PaintCheck(*this, drawer, state & YListItem::kStateCheckMask, box);
        // The caption starts one margin after the box. With the row at 0, a margin of 3 and a box
        // size of 13, the box covers 3 to 15 and the caption begins at 19.
        captionLeft = box.right + 1 + checkBoxMargin;
    }
    DrawItemText(drawer, item->GetCaption(), {captionLeft, rect.top, rect.right, rect.bottom}, rowState, index);
    drawer.SetPaintState(savedState);
}

void YListBox::DrawItemText(YDrawer& drawer, const YSharedText& caption, const YRect& rect, uint8_t state,
                            int32_t /*index*/) {
    auto* text = const_cast<YText*>(caption.Get());
    // A row without a caption paints no text. The check comes before the paint state is changed,
    // so returning here leaves the drawer as it was.
    if (!text) return;
    const YRect narrowed{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    const uint8_t saved = drawer.GetPaintState();
    drawer.SetPaintState(state);
    text->Paint(this, drawer, narrowed, 1, 255);
    drawer.SetPaintState(saved);
}

// Painting, clicks and the hit area all take the box from here, so they agree on where it is.
// Edges are inclusive, hence the - 1. The box is centred by halving both sizes: a row of 20 and a
// box of 13 give an offset of 10 - 6 = 4.
YRect YListBox::CheckBoxRect(const YRect& row) const {
    const int32_t left = row.left + checkBoxMargin;
    const int32_t top = row.top + m_rowHeight / 2 - checkBoxSize / 2;
    return {left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

// --- Input ---

YPoint YListBox::ToControl(const YControlMessage& message) const { return WindowToControl(message.position); }

// An x of -1 in m_grab means that no row is grabbed. HandleButtonDown sets the grab only on a
// press over a row whose model allows it.
bool YListBox::IsRowMoving() const { return (flags & kItemMovable) && m_buttonHeld && m_grab.x != -1; }

int32_t YListBox::OnMessage(YControlMessage& message) {
    // An empty list leaves all messages to the base control. The handlers below count on at least
    // one row, for instance when HandleKey clamps its target to the last index.
    if (GetCount() == 0) return YControl::OnMessage(message);
    const YPoint point = ToControl(message);
    m_pointer = point;
    switch (message.type) {
    case YControlMessage::kRightDown:
    case YControlMessage::kRightUp: {
        m_grab = {-1, -1};
        const int32_t index = HitTestItem(point);
        if (index >= 0) OnItemClicked(message, index);
        return 1;
    }
    case YControlMessage::kLeftUp: {
        // The gesture is ended before the position is tested, so a release outside the rows still
        // finishes a row move instead of leaving it pending.
        m_doubleClick = 0;
        m_grab = {-1, -1};
        m_buttonHeld = 0;
        FinishRowMove();
        if (!Holds(GetRowArea(), point)) return YControl::OnMessage(message);
        const int32_t index = HitTestItem(point);
        if (index >= 0 && index == *m_selection) OnItemClicked(message, index);
        return 1;
    }
    case YControlMessage::kMove:
        // Here the pointer alone selects. The message keeps its move type, so HandleButtonDown
        // starts no grab and toggles no check box; it only passes the row under the pointer to
        // OnItemClicked.
        if (flags & kSelectOnMove) {
            HandleButtonDown(message, point);
        } else {
            HandleButtonHeldMove(point);
        }
        return 1;
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick:
        HandleButtonDown(message, point);
        return 1;
    case YControlMessage::kWheel:
        // A wheel turn with Control, Alt or Shift held belongs to the base control. A plain turn
        // is consumed even when select on move keeps the list from scrolling.
        if (message.inputState & (YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift))
            return YControl::OnMessage(message);
        if (!(flags & kSelectOnMove)) m_scroller->OnWheel(message.wheelDelta);
        return 1;
    case YControlMessage::kKeyDown: return HandleKey(message);
    case YControlMessage::kKeyUp:
        switch (message.key) {
        case kKeyEnter: {
            const YListItem* current = GetItem(*m_selection);
            // These are the conditions under which HandleKey consumes the press of Enter, so the
            // base control does not receive a release whose press the list used.
            if ((flags & kMultiSelect) || ((baseFlags & kItemChecks) && current && current->GetHasCheckBox()) ||
                m_activationEvent.GetHandlerCount() > 0)
                return 1;
            return YControl::OnMessage(message);
        }
        case kKeyEscape: return (flags & kMultiSelect) ? 1 : YControl::OnMessage(message);
        case kKeySpace: return (baseFlags & kItemChecks) ? 1 : YControl::OnMessage(message);
        case kKeyPageUp: case kKeyPageDown: case kKeyEnd: case kKeyHome: case kKeyLeft: case kKeyUp:
        case kKeyRight: case kKeyDown: case kKeyDelete: return 1;
        default: return YControl::OnMessage(message);
        }
    case YControlMessage::kFocus:
        // A focus message also closes an unfinished row move, so its moved event is posted even if
        // no button release reaches the list.
        m_buttonHeld = 0;
        FinishRowMove();
        return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}

void YListBox::HandleButtonDown(YControlMessage& message, YPoint point) {
    const bool press = message.type == YControlMessage::kLeftDown || message.type == YControlMessage::kLeftDoubleClick;
    // Only a real press resets the gesture. A move under select on move also comes through here
    // and must not wipe the state of a press in progress.
    if (press) {
        m_doubleClick = message.type == YControlMessage::kLeftDoubleClick ? 1 : 0;
        m_moveStart = m_moveTarget = -1;
        m_grab = {-1, -1};
    }
    if (!Holds(GetRowArea(), point)) return;
    if (press) m_buttonHeld = 1;
    const int32_t index = HitTestItem(point);
    if (index < 0) return;
    YListItem* item = m_model->GetItem(index);
    // A single press on the box toggles the check and returns before the grab and the selection,
    // so the current row stays as it is. The second press of a double click skips this branch and
    // acts on the row.
    if (message.type == YControlMessage::kLeftDown && (baseFlags & kItemChecks) && item->GetHasCheckBox()) {
        YRect rect;
        GetItemRect(rect, index);
        if (Holds(CheckBoxRect(rect), point)) {
            ToggleCheck(index, true);
            return;
        }
    }
    if (press && m_model->CanGrab(index)) {
        YRect rect;
        GetItemRect(rect, index);
        // The grab is kept relative to the row's corner: a press at (15, 47) on a row at (0, 40)
        // stores (15, 7).
        m_grab = {point.x - rect.left, point.y - rect.top};
    }
    if ((flags & kSkipDisabled) && !item->IsEnabled()) return;
    OnItemClicked(message, index);
}

void YListBox::HandleButtonHeldMove(YPoint point) {
    if (!m_buttonHeld) return;
    const int32_t target = HitTestItem(point);
    // Dragging out is tried before moving rows, so a list with both flags starts a drag wherever
    // the row under the pointer permits it.
    if ((flags & kDragOut) && target >= 0 && m_model->CanDragOut(target)) {
        StartDragDrop(dragText);
        return;
    }
    if (!(flags & kItemMovable)) return;
    const int32_t current = *m_selection;
    if (!m_doubleClick && target >= 0 && target != current) {
        // The start is recorded once per gesture while the target follows the pointer. Dragging
        // row 2 over 3 and then 4 moves it 2 to 3 and 3 to 4, but reports (2, 3) and then (2, 4).
        if (m_moveStart < 0) m_moveStart = current;
        bool moved = true;
        if (!(flags & kMultiSelect)) {
            // A single row moves only if the press grabbed it. A negative answer from the model
            // refuses the move and leaves the selection where it was.
            moved = m_grab.x != -1 && m_model->MoveItem(current, target) >= 0;
        } else {
            MoveSelectedRows(current, target);
        }
        if (moved) {
            *m_selection = target;
            m_selectionHasValue = 1;
            m_anchor = m_moveTarget = target;
            ScrollToItem(target);
            Invalidate();
            YEventArgs args;
            args.sender = this;
            args.data[0] = m_moveStart;
            args.data[1] = m_moveTarget;
            m_movingEvent.ExecuteImmediately(args);
            return;
        }
    }
    if (m_grab.x != -1) Invalidate();
}

void YListBox::MoveSelectedRows(int32_t current, int32_t target) {
    const int32_t last = GetCount() - 1;
    const int32_t delta = target - current;
    std::vector<int32_t> rows;
    // The selected indexes are collected before anything moves, because the moves below change
    // which row stands at an index.
    for (int32_t i = 0; i <= last; ++i)
        if (m_model->GetItem(i)->IsSelected()) rows.push_back(i);
    if (delta < 0) {
        // Going up, the topmost row moves first, so the rows still to come keep their collected
        // indexes. The value next is the lowest free place and keeps the block in order at the
        // edge: rows 1 and 2 moved by -2 go to 0 and 1.
        int32_t next = 0;
        for (const int32_t row : rows) {
            const int32_t to = std::clamp(std::max(next, row + delta), 0, last);
            m_model->MoveItem(row, to);
            next = std::max(next, row + delta) + 1;
        }
    } else if (delta > 0) {
        // Going down mirrors this from the bottom. With last = 4, rows 2 and 3 moved by 2 are
        // handled as 3 to 4 and then 2 to 3.
        int32_t next = last;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const int32_t to = std::clamp(std::min(next, *it + delta), 0, last);
            m_model->MoveItem(*it, to);
            next = std::min(next, *it + delta) - 1;
        }
    }
}

void YListBox::FinishRowMove() {
    // Without a recorded start there is nothing to report, which lets button release, focus change
    // and drop all call this freely. Clearing the start below keeps one gesture from being
    // reported twice.
    if (m_moveStart < 0) return;
    PostControlEvent(m_movedEvent, m_moveStart, m_moveTarget);
    m_moveStart = m_moveTarget = -1;
    PostNotify(m_selectionEvent);
    Invalidate();
}

void YListBox::OnDragFinished(bool dropped) {
    // The window system reports whether the drop was taken; a cancelled drag only ends the gesture.
    if (dropped) {
        FinishRowMove();
    } else {
        m_moveStart = m_moveTarget = -1;
    }
    m_buttonHeld = 0;
}

int32_t YListBox::HandleKey(YControlMessage& message) {
    const int32_t current = *m_selection;
    const int32_t last = GetCount() - 1;
    const bool multi = (flags & kMultiSelect) != 0;
    // Whole rows per page: a page of 105 pixels and rows of 20 give 5, which the page keys
    // multiply by the column count. A row height of 0 gives 0 and avoids the division.
    const int32_t pageRows = m_rowHeight > 0 ? m_scroller->GetPage() / m_rowHeight : 0;
    int32_t target = 0;
    switch (message.key) {
    case kKeyEnter: {
        if (multi) {
            if (const YListItem* item = GetItem(current)) SetItemSelected(current, !item->IsSelected(), true);
            return 1;
        }
        const YListItem* item = GetItem(current);
        if ((baseFlags & kItemChecks) && item && item->GetHasCheckBox()) {
            ToggleCheck(current, true);
            return 1;
        }
        if (m_activationEvent.GetHandlerCount() > 0) {
            PostNotify(m_activationEvent);
            return 1;
        }
        // With no use for Enter in the list, the base control gets a copy of the press turned into
        // a release. The caller's message keeps its type.
        YControlMessage up = message;
        up.type = YControlMessage::kKeyUp;
        return YControl::OnMessage(up);
    }
    case kKeyEscape:
        if (!multi) return YControl::OnMessage(message);
        SelectAll(false, false);
        return 1;
    case kKeySpace:
        if (!(baseFlags & kItemChecks)) return YControl::OnMessage(message);
        ToggleCheckOfSelected();
        return 1;
    case kKeyPageUp: target = current - pageRows * m_columnCount; break;
    case kKeyPageDown: target = current + pageRows * m_columnCount; break;
    case kKeyEnd: target = last; break;
    case kKeyHome: target = 0; break;
    case kKeyLeft:
        // With one column there is nothing beside the row, so the key is consumed without moving
        // the selection.
        if (m_columnCount < 2) return 1;
        target = current - 1;
        break;
    case kKeyRight:
        if (m_columnCount < 2) return 1;
        target = current + 1;
        break;
    case kKeyUp: target = current - m_columnCount; break;
    case kKeyDown: target = current + m_columnCount; break;
    case kKeyDelete: return OnDeleteKey() ? 1 : YControl::OnMessage(message);
    case kKeyA:
        if (multi && (message.inputState & YControlMessage::kControl)) {
            SelectAll(true, true);
            return 1;
        }
        return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
    // Keys select through the same path as clicks, so Shift extends from the anchor and Control
    // toggles the target. Targets past an end are clamped: Up from index 1 in three columns gives
    // -2 and lands on 0.
    OnItemClicked(message, std::clamp(target, 0, last));
    return 1;
}

// Space: the current row of a single selection; on a multiple selection the selected rows, which
// all take the check that the current row (or the first selected one) does not have.
void YListBox::ToggleCheckOfSelected() {
    int32_t row = *m_selection;
    if (flags & kMultiSelect) {
        const YListItem* current = GetItem(row);
        if (!current || !current->IsSelected()) {
            row = -1;
            for (int32_t i = 0; i < GetCount() && row < 0; ++i)
                if (m_model->GetItem(i)->IsSelected()) row = i;
        }
    }
    const YListItem* item = GetItem(row);
    if (item && item->GetHasCheckBox()) ToggleCheck(row, true);
}

void YListBox::OnItemClicked(YControlMessage& message, int32_t index) {
    const int32_t count = GetCount();
    if (message.type == YControlMessage::kLeftUp || index < 0 || index >= count) return;
    YListItem* item = m_model->GetItem(index);
    // The row's own hook is asked first, and the list's hook runs only if the row answers false.
    // Key presses, moves and the right release match none of these cases and go straight to the
    // selection.
    bool handled = false;
    if (message.type == YControlMessage::kLeftDoubleClick)
        handled = item->OnDoubleClick(*this) || OnItemDoubleClicked(index);
    else if (message.type == YControlMessage::kRightDown)
        handled = item->OnRightDown(*this) || OnItemRightClicked(index);
    else if (message.type == YControlMessage::kLeftDown)
        handled = item->OnLeftDown(*this) || OnItemPressed(index);
    if (handled) {
        // A hook that took the click also ends the gesture, so later pointer moves do not drag the
        // row.
        m_buttonHeld = 0;
        m_grab = {-1, -1};
        Invalidate();
        return;
    }
    if (!(flags & kMultiSelect)) {
        SetSelectedBinding(YBinding<int32_t>(index), true);
        return;
    }
    const int32_t current = *m_selection;
    const bool shift = (message.inputState & YControlMessage::kShift) != 0;
    const auto deselectAll = [this, count] {
        for (int32_t i = 0; i < count; ++i) m_model->GetItem(i)->SetSelected(false);
        Invalidate();
    };
    // Shift selects the span between the anchor and the row in either direction: anchor 5 and
    // index 2 select 2 to 5. This branch leaves the anchor alone, so the next Shift click pivots
    // on the same row.
    if (shift) {
        deselectAll();
        for (int32_t i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i)
            m_model->GetItem(i)->SetSelected(true);
        InvalidateItem(index);
        InvalidateItem(current);
        *m_selection = index;
        m_selectionHasValue = 1;
        ScrollToItem(index);
    } else {
        if (message.inputState & YControlMessage::kControl) {
            item->SetSelected(!item->IsSelected());
        } else if (index == current) {
            // A click on the current row, when it is already selected, keeps the other selected
            // rows, so the group can be dragged. Only if all rows are selected does it clear them,
            // this one included.
            if (!item->IsSelected()) {
                deselectAll();
                item->SetSelected(true);
            } else if (AreAllSelected()) {
                deselectAll();
            }
        } else {
            // With dragsWindow set, a click on an already selected row keeps the whole group
            // selected.
            if (!(dragsWindow && item->IsSelected())) deselectAll();
            item->SetSelected(true);
        }
        InvalidateItem(index);
        SetSelectedBinding(YBinding<int32_t>(index), false);
    }
    PostNotify(m_selectionEvent);
}

int32_t YListBox::GetHitArea(YPoint point) {
    // A row move in progress decides the hit area before check boxes are considered, so the answer
    // stays the same as the pointer crosses other rows.
    if (IsRowMoving()) return kHitMove;
    if (baseFlags & kItemChecks) {
        const int32_t index = HitTestItem(point);
        if (const YListItem* item = GetItem(index); item && item->GetHasCheckBox()) {
            YRect rect;
            GetItemRect(rect, index);
            if (Holds(CheckBoxRect(rect), point)) return item->IsEnabled() ? kHitLink : kHitNo;
        }
    }
    return YControl::GetHitArea(point);
}
