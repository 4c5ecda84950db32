// The point operations of the envelope graph at a pixel position: insert, delete, draw and erase.

#include "graph/editors/YEnvelopeGraph.h"

#include "graph/editors/YEnvelopePointIndex.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <algorithm>
#include <cmath>

using namespace yenvelopeflags;

namespace {

// A point with any one of these flags is passed over by DeletePointAt and ErasePointsAt, and
// DrawAt does not remove it either.
constexpr uint8_t kProtected = kXFixed | kYFixed | kLocked;

// Moves the last point of the list to index h.
void MoveLastTo(YEnvelope& e, int32_t h) {
    // Neighbour swaps keep the other points in their order. With points a, b, c, d and h = 1, d is
    // swapped with c and then with b, which gives a, d, b, c.
    for (int32_t i = e.GetCount() - 1; i > h; --i) e.points.Swap(i, i - 1);
}

} // namespace

// Builds the point from the pixel position, puts it in x order and then thins out a neighbour that
// has become redundant. The sign of direction selects the side to thin: DrawAt passes previousX -
// x, so a negative value means that the pointer moved right. Zero thins nothing.
void YEnvelopeGraph::InsertPointAt(YGraphEditor& editor, int32_t r, int32_t x, int32_t y, int32_t direction,
                                   bool onCurve) {
    YEnvelope& e = *m_envelope;
    if (e.GetCount() >= maximumPointCount) return;
    YEnvelopeGraphInput& state = m_inputs[r];
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        const double ex = PixelToX(editor, x, e.SnapToGridX);
        // h becomes the index of the first point that lies beyond ex, so a new point goes after
        // those with the same x. With points at 0, 0.5 and 1 and ex = 0.5, h is 2.
        int32_t h = 0;
        while (h < e.GetCount() && !(e.GetPoint(h).x > ex)) ++h;
        double ey = 0;
        if (onCurve && !e.SnapToGridY && HitCurve(editor, false, x, y) >= 0) {
            m_segments.Update(e, true, false);
            ey = m_segments.ValueAt(ex);
        } else {
            ey = PixelToY(editor, y, e.SnapToGridY);
        }
        auto* point = new YEnvelopePoint(ex, ey, 0.0);
        if (e.kind == 2) point->SmoothX1 = 0.5;
        // The type comes from the left neighbour, or from the first point when the new one goes in
        // front. This has to happen before the append, while h still refers to the old list.
        if (e.GetCount() > 0) point->CopyTypeFrom(e.GetPoint(h > 0 ? h - 1 : 0));
        e.AppendPoint(point);
        MoveLastTo(e, std::clamp(h, 0, e.GetCount() - 1));
        e.Validate();
        // Validate works on the whole list, so the index is looked up by pointer afterwards
        // instead of being taken from h.
        const int32_t i = IndexOf(e, point);
        state.kind = YEnvelopeGraphInput::kPoint;
        state.index = i;
        if (i < 0) return;
        const int32_t count = e.GetCount();
        // Vertical distance in pixels between m and the line from a to (bx, by). With a at (0, 0),
        // b at (10, 10) and m at (5, 5.3) it is 0.3, which is under the limit of 0.5, so m would
        // be removed. A vertical line has no slope to divide by, so the height difference to a is
        // used.
        auto offLine = [&](const YEnvelopePoint& a, double bx, double by, const YEnvelopePoint& m) {
            const double ax = XToPixel(a.x), ay = YToPixel(a.y);
            const double mx = XToPixel(m.x), my = YToPixel(m.y);
            if (std::fabs(bx - ax) < 1e-12) return std::fabs(my - ay);
            const double lineY = ay + (by - ay) * (mx - ax) / (bx - ax);
            return std::fabs(my - lineY);
        };
        // Needs two points to the left, so the first point of the envelope is not removed here.
        // Taking out i - 1 shifts the new point down by one, and state.index follows it.
        if (direction < 0 && i >= 2) {
            if (offLine(e.GetPoint(i - 2), x, y, e.GetPoint(i - 1)) < 0.5) {
                e.RemovePoint(i - 1, false, true);
                state.index = i - 1;
            }
        } else if (direction > 0 && i < count - 2) {
            // On this side the removed point lies behind the new one, so state.index stays valid.
            // The bound count - 2 spares the last point.
            const YEnvelopePoint& far = e.GetPoint(i + 2);
            if (offLine(far, x, y, e.GetPoint(i + 1)) < 0.5) e.RemovePoint(i + 1, false, true);
        }
    }
    editor.Invalidate();
    NotifyInputChange(state);
}

// Returns false without notifying or repainting when the envelope is at its minimum count, no
// point is hit or the hit point is protected.
bool YEnvelopeGraph::DeletePointAt(YGraphEditor& editor, int32_t r, int32_t x, int32_t y) {
    YEnvelope& e = *m_envelope;
    if (e.GetCount() <= minimumPointCount) return false;
    bool removed = false;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        // The hit test runs under the same exclusive lock as the removal, so the index still means
        // the same point when it is used.
        const int32_t hit = HitPoint(editor, r > 0, x, y);
        if (hit >= 0 && !(e.GetPoint(hit).flags & kProtected)) {
            e.RemovePoint(hit, false, true);
            e.Validate();
            removed = true;
        }
    }
    if (!removed) return false;
    NotifyInputChange(m_inputs[r]);
    editor.Invalidate();
    return true;
}

void YEnvelopeGraph::DrawAt(YGraphEditor& editor, int32_t r, int32_t x, int32_t y, int32_t previousX) {
    YEnvelope& e = *m_envelope;
    const int32_t w = S(editor, 3, false);
    // The range covers the pixels swept since the last call, without previousX itself, plus a
    // margin ahead. With w = 3, a move from 100 to 110 gives 101 to 113, and a move from 110 to
    // 100 gives 97 to 109.
    int32_t lo = x > previousX ? previousX + 1 : x - w;
    int32_t hi = x < previousX ? previousX - 1 : x + w;
    bool kept = false;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        // With grid snapping the range is moved to the grid lines and widened by a pixel at each
        // end, so that truncation to whole pixels does not miss a point on such a line.
        if (e.SnapToGridX) {
            lo = static_cast<int32_t>(XToPixel(PixelToX(editor, lo, true))) - 1;
            hi = static_cast<int32_t>(XToPixel(PixelToX(editor, hi, true))) + 1;
        }
        lo = std::max(lo, static_cast<int32_t>(std::lround(XToPixel(e.MinX))));
        hi = std::min(hi, static_cast<int32_t>(std::lround(XToPixel(e.MaxX))));
        for (int32_t i = 0; i < e.GetCount();) {
            YEnvelopePoint& p = e.GetPoint(i);
            const auto px = static_cast<int32_t>(XToPixel(p.x));
            if (px < lo || px > hi) {
                ++i;
                continue;
            }
            // Without grid snapping, unprotected points in the range make way for the new one. The
            // index stays put, because the next point moves into the freed place. With snapping
            // the points remain and only take the new height.
            if (!(p.flags & kProtected) && !e.SnapToGridX) {
                e.RemovePoint(i, false, true);
                continue;
            }
            if (!(p.flags & kYFixed)) p.y = PixelToY(editor, y, e.SnapToGridY);
            // A point whose y is fixed also counts as kept, so no second point is inserted beside
            // it.
            kept = true;
            ++i;
        }
        e.Validate();
        e.RemoveDuplicatePoints();
    }
    if (!kept && e.GetCount() < maximumPointCount) {
        // InsertPointAt takes the envelope lock itself, so the call comes after the guarded block
        // has ended. The index it stored is then reset to -1.
        InsertPointAt(editor, r, x, y, previousX - x, false);
        m_inputs[r].index = -1;
    }
    NotifyInputChange(m_inputs[r]);
    editor.Invalidate();
}

void YEnvelopeGraph::ErasePointsAt(YGraphEditor& editor, int32_t r, int32_t x, int32_t y, int32_t previousX) {
    (void)y;
    YEnvelope& e = *m_envelope;
    const int32_t w = S(editor, 3, false);
    // Unlike DrawAt, a pointer at rest reaches only to the right: with w = 3 and x = 100 the range
    // is 100 to 103.
    const int32_t lo = x > previousX ? previousX + 1 : (x == previousX ? x : x - w);
    const int32_t hi = x < previousX ? previousX - 1 : x + w;
    bool removed = false;
    {
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        for (int32_t i = 0; i < e.GetCount();) {
            const YEnvelopePoint& p = e.GetPoint(i);
            const auto px = static_cast<int32_t>(XToPixel(p.x));
            if (px >= lo && px <= hi && !(p.flags & kProtected)) {
                e.RemovePoint(i, false, true);
                removed = true;
            } else {
                ++i;
            }
        }
        e.Validate();
    }
    if (removed) NotifyInputChange(m_inputs[r]);
    editor.Invalidate();
}
