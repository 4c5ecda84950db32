// Mouse and key editing of the envelope graph, per pointer, and its cursor and help.

#include "graph/editors/YEnvelopeGraph.h"

#include "graph/editors/YCursorCodes.h"
#include "graph/editors/YEnvelopePointIndex.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YModifierKeys.h"
#include "graph/editors/YPointInRect.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/control/YControl.h"
#include "gui/window/YControlMessage.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

using namespace yenvelopeflags;

namespace {

// Turns pointer, wheel and key messages into edits of the envelope, with one input state per
// pointer so several touch points can drag at once. A left press hit-tests the curve's parts and
// stores the kind and index of what it grabbed, moves then go to the drag routine for that kind,
// and the release ends the drag and delivers any pending change. An index below zero means no
// drag, and moves with a button held then draw or erase points instead. The drag routines edit
// under the envelope's exclusive lock and notify once it is released.
bool IsLocked(const YEnvelopePoint& p) { return (p.flags & kLocked) != 0; }

} // namespace

// Raises pointChanged once for a gesture whose change was marked pending, and does nothing without
// a pending change or an envelope. OnLeftUp sets the index to -1 before calling this after a drag,
// so listeners then get -1 in data[0] and not the index of the dragged point.
void YEnvelopeGraph::Deliver(YEnvelopeGraphInput& state) {
    if (!state.notifyPending || !m_envelope) return;
    // The stamp moves on before the listeners run, so a listener that repaints already finds the
    // paint cache's stamped data stale.
    m_envelope->AdvanceStamp();
    YEventArgs args;
    // Listeners receive the sender as a YGraph, one of this class's several bases, and must read
    // it back as that type.
    args.sender = static_cast<YGraph*>(this);
    args.data[0] = state.index;
    m_envelope->pointChanged.ExecuteImmediately(args);
}

// Converts the position to control pixels, picks the pointer's state and hands the message on.
// Returns 1 when the message was acted on and 0 when it was left alone.
int32_t YEnvelopeGraph::OnMessage(YGraphEditor& editor, YControlMessage& message) {
    if (!m_envelope) return 0;
    // Keeps the index inside m_inputs: finger 20 ends up sharing state 15, and a negative finger
    // counts as the mouse.
    const int32_t r = std::clamp(message.finger, 0, kInputCount - 1);
    YEnvelopeGraphInput& state = m_inputs[r];
    const YPoint p = editor.WindowToControl(message.position);
    const uint8_t mods = message.inputState;
    switch (message.type) {
    case YControlMessage::kLeftDown:
        return OnLeftDown(editor, message, state, p);
    case YControlMessage::kRightDown:
        // The reset comes before the Ctrl test, so a plain right press also ends this pointer's
        // drag and drops its pending change. The menu itself waits for the button's release.
        state.Reset();
        if (!(mods & kCtrl)) return 0;
        state.startX = p.x;
        state.startY = p.y;
        // The previous column equals the current one because the stroke starts here. OnMove later
        // passes startX, the column of the preceding step.
        ErasePointsAt(editor, r, p.x, p.y, p.x);
        return 1;
    case YControlMessage::kMiddleDown:
        state.startX = p.x;
        state.startY = p.y;
        DrawAt(editor, r, p.x, p.y, p.x);
        return 1;
    case YControlMessage::kLeftUp:
        return OnLeftUp(editor, message, state);
    case YControlMessage::kRightUp:
        return OnRightUp(editor, message, state, p);
    case YControlMessage::kMiddleUp:
        if (!state.notifyPending) return 0;
        Deliver(state);
        return 1;
    case YControlMessage::kLeftDoubleClick:
        return OnDoubleClick(editor, message, r, p);
    case YControlMessage::kMove:
        return OnMove(editor, message, r, p);
    case YControlMessage::kWheel:
        return OnWheel(editor, message, p);
    case YControlMessage::kKeyUp:
        return OnKeyUp(editor, message);
    case YControl::kMessageFocusLost:
        // The releases may never arrive once the focus is gone, so the drags end here and do not
        // resume on a later move.
        ResetInputs();
        editor.Invalidate();
        return 0;
    default:
        return 0;
    }
}

// Decides what a press grabs, testing point, curvature handle, smoothing controller and curve in
// that order. The first unlocked hit wins, and a press on nothing starts the rubber band.
// GetCursor tests in the same order, so a change here needs the same change there.
int32_t YEnvelopeGraph::OnLeftDown(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state,
                                   YPoint p) {
    // Recovers the pointer's number from the address, so state must be an element of m_inputs.
    // Numbers above 0 are touch points and get the wider hit tolerances.
    const int32_t r = static_cast<int32_t>(&state - m_inputs);
    const bool wide = r > 0;
    // Done before the bounds check, so a press outside the client area still leaves the pointer
    // without a drag.
    state.Reset(p.x, p.y);
    if (!Inside(editor.GetEditorClientRect(), p)) return 0;
    YEnvelope& e = *m_envelope;
    // Drawing leaves the index at -1, which is what sends the following moves to the drawing
    // branch of OnMove.
    if ((message.inputState & kCtrl) || e.kind == 1) {
        DrawAt(editor, r, p.x, p.y, p.x);
        return 1;
    }
    YLockGuard guard(e.lock, true, kEnvelopeExclusive);
    bool left = false;
    int32_t i = HitPoint(editor, wide, p.x, p.y);
    if (i >= 0 && IsDraggable(e.GetPoint(i))) {
        state.index = i;
        const bool selected = (e.GetPoint(i).flags & kSelected) != 0;
        // Grabbing one of several selected points drags them all. Grabbing any other point clears
        // the selection and drags that point alone.
        if (selected && e.CountSelected() > 1) {
            state.kind = YEnvelopeGraphInput::kSelection;
        } else {
            state.kind = YEnvelopeGraphInput::kPoint;
            e.DeselectAll();
        }
    } else if ((i = HitCurvatureHandle(editor, wide, p.x, p.y)) >= 0 && !IsLocked(e.GetPoint(i))) {
        state.kind = YEnvelopeGraphInput::kCurvature;
        state.index = i;
    } else if ((i = HitSmoothingController(editor, wide, p.x, p.y, left)) >= 0 && !IsLocked(e.GetPoint(i))) {
        // The side comes from the pointer's place relative to the point, not from the hit test's
        // left result. A press exactly on the point's column takes the right side.
        state.kind = p.x < XToPixel(e.GetPoint(i).x) ? YEnvelopeGraphInput::kSmoothLeft
                                                      : YEnvelopeGraphInput::kSmoothRight;
        state.index = i;
    } else if ((i = HitCurve(editor, wide, p.x, p.y)) >= 0 && !IsLocked(e.GetPoint(i)) &&
               !IsLocked(e.GetPoint(i + 1))) {
        state.kind = YEnvelopeGraphInput::kSegment;
        state.index = i;
    } else {
        state.kind = YEnvelopeGraphInput::kRubberBand;
        // The rubber band has no point to name. The 0 only marks the drag as active, since a
        // negative index would send moves to the drawing branch.
        state.index = 0;
        // Both corners start at the pressed position. OnMove shifts only elements 2 and 3, so 0
        // and 1 stay as the anchor until the release.
        m_selection[0] = m_selection[2] = PixelToX(editor, p.x, false);
        m_selection[1] = m_selection[3] = PixelToY(editor, p.y, false);
        if (!(message.inputState & kShift)) e.DeselectAll();
        editor.Invalidate();
    }
    return 1;
}

// Ends the pointer's drag. For a rubber band it also turns the rectangle into a selection, while
// after a drawing stroke it only delivers the pending change.
int32_t YEnvelopeGraph::OnLeftUp(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state) {
    if (state.index < 0) {
        if (!state.notifyPending) return 0;
        Deliver(state);
        return 1;
    }
    state.index = -1;
    if (state.kind == YEnvelopeGraphInput::kRubberBand) {
        YEnvelope& e = *m_envelope;
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        // With Shift held the points inside the band are added to the selection; without it they
        // replace it.
        if (!(message.inputState & kShift)) e.DeselectAll();
        // The band can be dragged in any direction, so its corners are put low to high before the
        // comparison. A drag from x 0.8 back to 0.3 gives the range 0.3 to 0.8; unswapped, no
        // point could satisfy both bounds.
        if (m_selection[0] > m_selection[2]) std::swap(m_selection[0], m_selection[2]);
        if (m_selection[1] > m_selection[3]) std::swap(m_selection[1], m_selection[3]);
        for (int32_t i = 0; i < e.GetCount(); ++i) {
            YEnvelopePoint& p = e.GetPoint(i);
            // The small tolerance keeps points that lie on the band's edge from being lost to
            // rounding in the pixel conversion.
            if (m_selection[0] <= p.x + 1e-10 && p.x <= m_selection[2] + 1e-10 && m_selection[1] <= p.y + 1e-10 &&
                p.y <= m_selection[3] + 1e-10)
                p.flags |= kSelected;
        }
    }
    editor.Invalidate();
    Deliver(state);
    return 1;
}

// With Ctrl or Shift held, the release ends an erase stroke and shows no menu. Otherwise it
// collects the points the menu will act on from what lies under the pointer.
int32_t YEnvelopeGraph::OnRightUp(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state,
                                  YPoint p) {
    if (message.inputState & (kCtrl | kShift)) {
        if (!state.notifyPending) return 0;
        Deliver(state);
        return 1;
    }
    YEnvelope& e = *m_envelope;
    std::vector<YEnvelopePoint*> points;
    bool insert = true;
    bool left = false;
    int32_t i = -1;
    if (e.kind == 1) {
        CollectMenuPoints(points);
    } else if ((i = HitPoint(editor, false, p.x, p.y)) >= 0) {
        // A hit on one of several selected points offers the menu for the selection, and a hit on
        // any other point offers it for that point alone.
        if ((e.GetPoint(i).flags & kSelected) && e.CountSelected() > 1)
            CollectMenuPoints(points);
        else
            points.push_back(&e.GetPoint(i));
        // Only a direct hit on a point clears the insert flag passed to ShowMenu; handles, the
        // curve and empty space keep it set.
        insert = false;
    } else if ((i = HitCurvatureHandle(editor, false, p.x, p.y)) >= 0) {
        points.push_back(&e.GetPoint(i));
    } else if ((i = HitSmoothingController(editor, false, p.x, p.y, left)) >= 0) {
        points.push_back(&e.GetPoint(i));
    } else if ((i = HitCurve(editor, false, p.x, p.y)) >= 0) {
        // Segment i runs from point i to point i + 1, so both of its ends go to the menu.
        points.push_back(&e.GetPoint(i));
        points.push_back(&e.GetPoint(i + 1));
    } else {
        CollectMenuPoints(points);
    }
    ShowMenu(editor, p, points, insert);
    return 1;
}

// Tries the actions in turn: delete the point under the pointer, zero a curvature or smoothing
// handle, and otherwise insert a point. A locked handle is not zeroed, so the double click falls
// through to the insertion.
int32_t YEnvelopeGraph::OnDoubleClick(YGraphEditor& editor, YControlMessage& message, int32_t r, YPoint p) {
    (void)message;
    if (!Inside(editor.GetEditorClientRect(), p)) return 0;
    if (DeletePointAt(editor, r, p.x, p.y)) {
        NotifyEnvelopeChanged();
        return 1;
    }
    YEnvelope& e = *m_envelope;
    // Any negative value means that no handle was reset. The index is kept so that the
    // notification can run after the lock's scope has ended.
    int32_t changed = -2;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        bool left = false;
        int32_t i = HitCurvatureHandle(editor, r > 0, p.x, p.y);
        if (i >= 0 && !IsLocked(e.GetPoint(i))) {
            e.GetPoint(i).cx = 0;
            e.GetPoint(i).c = 0;
            changed = i;
        } else if ((i = HitSmoothingController(editor, r > 0, p.x, p.y, left)) >= 0 && !IsLocked(e.GetPoint(i))) {
            e.GetPoint(i).SmoothX1 = 0;
            e.GetPoint(i).SmoothX2 = 0;
            changed = i;
        } else {
            e.DeselectAll();
        }
    }
    if (changed >= 0) {
        editor.Invalidate();
        NotifyPointChanged(changed);
        return 1;
    }
    InsertPointAt(editor, r, p.x, p.y, 0, true);
    return 1;
}

// Continues whatever the press began. Without a drag, the held buttons choose between drawing and
// erasing, and middle is tested before left and left before right.
int32_t YEnvelopeGraph::OnMove(YGraphEditor& editor, YControlMessage& message, int32_t r, YPoint p) {
    editor.Invalidate();
    YEnvelopeGraphInput& state = m_inputs[r];
    const uint8_t mods = message.inputState;
    if (state.index < 0) {
        if (mods & YControlMessage::kMiddleButton) {
            DrawAt(editor, r, p.x, p.y, state.startX);
        } else if (mods & YControlMessage::kLeftButton) {
            // A left button held without a drag draws only in drawing mode or with Ctrl; otherwise
            // the move is left unhandled.
            if (m_envelope->kind != 1 && !(mods & kCtrl)) return 0;
            DrawAt(editor, r, p.x, p.y, state.startX);
        } else if ((mods & YControlMessage::kRightButton) && (mods & kCtrl)) {
            ErasePointsAt(editor, r, p.x, p.y, state.startX);
        } else {
            return 0;
        }
        state.startX = p.x;
        state.startY = p.y;
        return 1;
    }
    // Cleared on each move and set again by the drag routine if a modifier is held, so pressing or
    // releasing the key in mid-drag takes effect at once.
    state.fine = 0;
    switch (state.kind) {
    case YEnvelopeGraphInput::kRubberBand:
        m_selection[2] = PixelToX(editor, p.x, false);
        m_selection[3] = PixelToY(editor, p.y, false);
        break;
    case YEnvelopeGraphInput::kPoint:
    case YEnvelopeGraphInput::kSelection:
        DragPoints(editor, message, state, p);
        break;
    case YEnvelopeGraphInput::kCurvature:
        DragCurvature(editor, message, state, p);
        break;
    case YEnvelopeGraphInput::kSegment:
        DragSegment(editor, message, state, p);
        break;
    default:
        DragSmoothing(editor, state, p);
        break;
    }
    // In a fine drag the pointer is sent back to the anchor after each step, and the position that
    // SetMousePosition returns becomes the next anchor. The routines measure fine steps from
    // startX and startY, so storing p instead would lose track of the pointer's real place.
    if (state.fine && (p.x != state.startX || p.y != state.startY)) {
        const YPoint set = editor.SetMousePosition({state.startX, state.startY}, p, r > 0);
        state.startX = set.x;
        state.startY = set.y;
    } else {
        state.startX = p.x;
        state.startY = p.y;
    }
    return 1;
}

// Moves the grabbed point, or the whole selection with it. The grabbed point sets the distance,
// and the others follow by the same amount.
void YEnvelopeGraph::DragPoints(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state,
                                YPoint p) {
    YEnvelope& e = *m_envelope;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        // The envelope may have lost points since the press, so the stored index is checked again
        // under the lock.
        if (state.index >= e.GetCount()) return;
        YEnvelopePoint* g = &e.GetPoint(state.index);
        if (!IsDraggable(*g)) return;
        std::vector<YEnvelopePoint*> set;
        if (state.kind == YEnvelopeGraphInput::kPoint) {
            set.push_back(g);
        } else {
            for (int32_t i = 0; i < e.GetCount(); ++i)
                if (e.GetPoint(i).flags & kSelected) set.push_back(&e.GetPoint(i));
        }
        auto moveX = [&](double dx) {
            // Only the grabbed point is held to the range here, and the shortened distance applies
            // to all. With a range of 0 to 1 and the point at 0.9, a dx of 0.3 becomes 0.1 for
            // every point that moves.
            dx = std::clamp(g->x + dx, e.MinX, e.MaxX) - g->x;
            for (YEnvelopePoint* q : set)
                if (!(q->flags & (kXFixed | kLocked))) q->x += dx;
        };
        auto moveY = [&](double dy) {
            dy = std::clamp(g->y + dy, e.MinY, e.MaxY) - g->y;
            for (YEnvelopePoint* q : set)
                if (!(q->flags & (kYFixed | kLocked))) q->y += dy;
        };
        if (message.inputState & (kCtrl | kShift)) {
            state.fine = 1;
            double v[4];
            GetVisibleRange(v, editor);
            // Fine steps scale with the visible range, so zooming in makes them finer. Ten pixels
            // across a visible width of 2 move the point by 2 * 10 * 1e-4 = 0.002.
            if (!(g->flags & kXFixed)) moveX((v[2] - v[0]) * (p.x - state.startX) * 1e-4);
            // The difference is reversed against the x case because pixel rows grow downwards
            // while values grow upwards.
            if (!(g->flags & kYFixed)) moveY((v[3] - v[1]) * (state.startY - p.y) * 1e-4);
        } else {
            // Alt snaps both axes even when the envelope's own grid snapping is off.
            const bool alt = (message.inputState & kAlt) != 0;
            const bool snapX = alt || e.SnapToGridX;
            const bool snapY = alt || e.SnapToGridY;
            if (!(g->flags & kXFixed)) {
                if (state.kind == YEnvelopeGraphInput::kPoint)
                    g->x = PixelToX(editor, p.x, snapX);
                else
                    moveX(PixelToX(editor, p.x, snapX) - g->x);
            }
            if (!(g->flags & kYFixed)) {
                if (state.kind == YEnvelopeGraphInput::kPoint)
                    g->y = PixelToY(editor, p.y, snapY);
                else
                    moveY(PixelToY(editor, p.y, snapY) - g->y);
            }
        }
        e.Normalize();
        // Normalize can change the point's place in the order, for example after it was dragged
        // past a neighbour. The index is looked up again so that the next move still drags the
        // same point.
        state.index = IndexOf(e, g);
    }
    NotifyInputChange(state);
}

// Sets the curvature of the segment that starts at the grabbed index. The type's capability bits
// decide the way: 1 allows cx to change, 2 allows c, and 4 makes the drag relative instead of
// placing the handle under the pointer.
void YEnvelopeGraph::DragCurvature(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state,
                                   YPoint p) {
    YEnvelope& e = *m_envelope;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        const int32_t i = state.index;
        if (i < 0 || i + 1 >= e.GetCount()) return;
        YEnvelopePoint& P = e.GetPoint(i);
        const YEnvelopePoint& Q = e.GetPoint(i + 1);
        const int32_t caps = kEnvelopePointTypes[std::clamp(P.type, 0, kEnvelopePointTypeCount - 1)].capabilities;
        const double ddx = (state.startX - p.x) * 0.005;
        const double ddy = state.startY - p.y;
        // The sign flips on a rising segment. Dragging up 20 pixels in relative mode changes c by
        // -0.1 there and by +0.1 on a falling or flat one.
        const double signedDy = Q.y > P.y ? -ddy : ddy;
        if (message.inputState & (kCtrl | kShift)) {
            state.fine = 1;
            if (caps & 1) P.cx += ddx * 0.1;
            if (caps & 2) P.c += signedDy * 0.005 * 0.1;
        } else if (caps & 4) {
            if (caps & 1) P.cx += ddx;
            if (caps & 2) P.c += signedDy * 0.005;
        } else {
            // A vertical step has no width and a flat segment no height to place the handle in: that
            // value stays, where the division would give infinity or 0 / 0.
            if ((caps & 1) && Q.x != P.x) P.cx = 2 * (PixelToX(editor, p.x, false) - P.x) / (Q.x - P.x) - 1;
            if ((caps & 2) && Q.y != P.y) P.c = 2 * (PixelToY(editor, p.y, false) - P.y) / (Q.y - P.y) - 1;
        }
        P.cx = std::clamp(P.cx, -1.0, 1.0);
        P.c = std::clamp(P.c, -1.0, 1.0);
        // The other selected points take over the resulting values, not the change, so their
        // earlier differences are lost. Locked points keep theirs.
        if ((P.flags & kSelected) && e.CountSelected() > 1)
            for (int32_t k = 0; k < e.GetCount(); ++k) {
                YEnvelopePoint& o = e.GetPoint(k);
                if (k == i || !(o.flags & kSelected) || IsLocked(o)) continue;
                o.cx = P.cx;
                o.c = P.c;
            }
    }
    NotifyInputChange(state);
}

void YEnvelopeGraph::DragSegment(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state,
                                 YPoint p) {
    YEnvelope& e = *m_envelope;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        const int32_t i = state.index;
        if (i < 0 || i + 1 >= e.GetCount()) return;
        double dy = 0;
        if (message.inputState & kCtrl) {
            state.fine = 1;
            // When the graph follows the vertical view, the span shrinks to the visible part. With
            // a range of 0 to 1 and half of it in view, 10 pixels give 10 * 1e-4 * 0.5 = 0.0005.
            const double span = (flags & kFollowViewY) ? (editor.GetYEnd() - editor.GetYStart()) * (e.MaxY - e.MinY)
                                                       : e.MaxY - e.MinY;
            dy = (state.startY - p.y) * 1e-4 * span;
        } else {
            // The segment table must match the current points before ValueAt reads the curve from
            // it, because the previous move changed them.
            m_segments.Update(e, true, false);
            // The distance from the curve to the pointer at the pointer's x, so repeated moves
            // correct themselves and do not add up pixel errors.
            dy = PixelToY(editor, p.y, e.SnapToGridY) - m_segments.ValueAt(PixelToX(editor, p.x, e.SnapToGridX));
        }
        for (int32_t k : {i, i + 1}) {
            YEnvelopePoint& q = e.GetPoint(k);
            // A fixed or locked end stays put, so the segment tilts instead of shifting as a
            // whole.
            if (!(q.flags & (kYFixed | kLocked))) q.y += dy;
        }
        e.Normalize();
    }
    NotifyInputChange(state);
}

// Sets a smoothing factor from how far the pointer lies between the point and the end of its
// smoothing range on the dragged side.
void YEnvelopeGraph::DragSmoothing(YGraphEditor& editor, YEnvelopeGraphInput& state, YPoint p) {
    YEnvelope& e = *m_envelope;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        const int32_t i = state.index;
        if (i < 0 || i >= e.GetCount()) return;
        YEnvelopePoint& P = e.GetPoint(i);
        double left = 0, right = 0;
        EnvelopeSmoothingRange(e, i, left, right);
        const double extent = (state.kind == YEnvelopeGraphInput::kSmoothLeft ? left : right) - P.x;
        // On the left side both differences are negative, so the quotient is still positive: point
        // at 4, range end at 2 and pointer at 3 give -1 / -2 = 0.5. A side without room gets 0
        // instead of a division by zero.
        double f = extent != 0 ? (PixelToX(editor, p.x, false) - P.x) / extent : 0;
        f = std::clamp(f, 0.0, 1.0);
        if (P.flags & kLockSides) {
            P.SmoothX1 = P.SmoothX2 = f;
        } else if (state.kind == YEnvelopeGraphInput::kSmoothLeft) {
            P.SmoothX1 = f;
        } else {
            P.SmoothX2 = f;
        }
        if ((P.flags & kSelected) && e.CountSelected() > 1)
            for (int32_t k = 0; k < e.GetCount(); ++k) {
                YEnvelopePoint& o = e.GetPoint(k);
                if (k == i || !(o.flags & kSelected) || IsLocked(o)) continue;
                o.SmoothX1 = P.SmoothX1;
                o.SmoothX2 = P.SmoothX2;
            }
    }
    NotifyInputChange(state);
}

// Changes smoothing only when the pointer is over a smoothing controller, with no modifier held
// and outside drawing mode. Otherwise it returns 0 and leaves the message alone.
int32_t YEnvelopeGraph::OnWheel(YGraphEditor& editor, YControlMessage& message, YPoint p) {
    YEnvelope& e = *m_envelope;
    if ((message.inputState & (kCtrl | kAlt | kShift)) || e.kind == 1) return 0;
    bool left = false;
    const int32_t hit = HitSmoothingController(editor, message.finger > 0, p.x, p.y, left);
    if (hit < 0) return 0;
    int32_t selected = 0;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        selected = e.CountSelected();
        // Turning the wheel over a selected point changes the whole selection; over an unselected
        // one it changes that point alone, whatever else is selected.
        const bool all = (e.GetPoint(hit).flags & kSelected) && selected > 0;
        const int32_t delta = message.wheelDelta;
        // A delta of 240 gives 2 steps. Deltas smaller than 120, such as 40 or -40, still count as
        // one step in their direction instead of being cut to 0.
        const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        const double change = steps * 0.05;
        for (int32_t i = 0; i < e.GetCount(); ++i) {
            YEnvelopePoint& q = e.GetPoint(i);
            if (all ? !(q.flags & kSelected) : i != hit) continue;
            if (q.flags & kLockSides) {
                // Both sides are set from the left factor, so linked sides come out equal even if
                // they differed before.
                q.SmoothX1 = q.SmoothX2 = std::clamp(q.SmoothX1 + change, 0.0, 1.0);
            } else {
                q.SmoothX1 = std::clamp(q.SmoothX1 + change, 0.0, 1.0);
                q.SmoothX2 = std::clamp(q.SmoothX2 + change, 0.0, 1.0);
            }
        }
    }
    // With two or more points selected, the notification carries -1 instead of the index of a
    // single point.
    NotifyPointChanged(selected < 2 ? hit : -1);
    editor.Invalidate();
    return 1;
}

// Handles select all and delete selected. Both return 0 when there is nothing to do, and the
// deletion notifies only after its lock is released.
int32_t YEnvelopeGraph::OnKeyUp(YGraphEditor& editor, YControlMessage& message) {
    YEnvelope& e = *m_envelope;
    if (message.key == 65) {
        if (!(message.inputState & kCtrl)) return 0;
        {
            YLockGuard guard(e.lock, true, kEnvelopeExclusive);
            e.SelectAll();
        }
        editor.Invalidate();
        return 1;
    }
    if (message.key == 46) {
        {
            YLockGuard guard(e.lock, true, kEnvelopeExclusive);
            if (e.CountSelected() == 0) return 0;
            e.DeleteSelectedPoints();
        }
        NotifyEnvelopeChanged();
        editor.Invalidate();
        return 1;
    }
    return 0;
}

// Shows what a plain left press at this place would grab, or what the mouse is dragging now. Only
// state 0 is consulted, so touch drags do not change the cursor.
int32_t YEnvelopeGraph::GetCursor(YGraphEditor& editor, YPoint point) {
    if (!m_envelope) return -1;
    const YEnvelopeGraphInput& s = m_inputs[0];
    if (s.index >= 0) {
        if (s.fine) return kCursorHollow;
        // Indexed by the drag kind constants 0 to 6, so the order must follow them: kSegment is 4
        // and gives the up and down arrow. A new kind needs an entry here and a wider clamp.
        static constexpr int32_t kByKind[] = {kCursorArrow,         kCursorMove,        kCursorMove,
                                              kCursorLink,          kCursorArrowUpDown, kCursorArrowLeftRight,
                                              kCursorArrowLeftRight};
        return kByKind[std::clamp(s.kind, 0, 6)];
    }
    const uint8_t state = editor.GetInputState();
    if (state & kAlt) return -1;
    YEnvelope& e = *m_envelope;
    if (e.kind == 1) return kCursorPen;
    YLockGuard guard(e.lock, true, kEnvelopeShared);
    bool left = false;
    int32_t i = HitPoint(editor, false, point.x, point.y);
    if (i >= 0 && IsDraggable(e.GetPoint(i))) return kCursorMove;
    if ((i = HitCurvatureHandle(editor, false, point.x, point.y)) >= 0 && !IsLocked(e.GetPoint(i))) return kCursorLink;
    if ((i = HitSmoothingController(editor, false, point.x, point.y, left)) >= 0 && !IsLocked(e.GetPoint(i)))
        return kCursorArrowLeftRight;
    if ((i = HitCurve(editor, false, point.x, point.y)) >= 0 && !IsLocked(e.GetPoint(i)) &&
        !IsLocked(e.GetPoint(i + 1)))
        return kCursorArrowUpDown;
    return (state & kCtrl) ? kCursorPen : kCursorArrow;
}

// Writes the control's name, its description and one sub item per gesture into the help item. A
// graph that is not enabled adds nothing.
void YEnvelopeGraph::SaveHelpText(YXMLItem& help) {
    if (!(flags & kEnabled)) return;
    static const char* const kGestures[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can "
        "move it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can set up "
        "its tension by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is "
        "a <i>smoothing controller</i>, you can drag its size. Hold <control>Shift</control> to drag more "
        "precisely. Hold <control>Ctrl</control> to create a new point and to remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be "
        "set. If there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor or to "
        "the entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. "
        "It is the same as holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If no point is selected, "
        "then all points are modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    YVariant name;
    name.SetText(YString("Envelope graph"));
    help.SetAttribute(YHashedString("controlname"), name);
    YVariant description;
    description.SetText(YString(
        "Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. An "
        "envelope has a potentially unlimited number of points, connected by several types of curves with "
        "adjustable curvature (drag the dot in the middle of each arc) and the surroundings of each point can "
        "also be automatically smoothed using the smoothness (horizontal pull rod) control. You can also "
        "literally draw the shape in drawing mode (available via the main context menu)."));
    help.SetAttribute(YHashedString("control"), description);
    for (const char* gesture : kGestures)
        help.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(gesture));
}
