/*
 * Ties an envelope to a graph editor: it maps between envelope units and pixels, finds what lies
 * under the mouse and tells listeners about changes. UpdateTransform stores an offset, origin,
 * scale and inverse for each axis from the plot rectangle and the visible range. PixelToX and
 * PixelToY rely on these, so the transform has to be current before a hit test or a drag. The hit
 * tests hold the envelope's lock in shared mode and return an index, or -1 for a miss. A second
 * graph class paints a vertical position line.
 */
#include "graph/editors/YEnvelopeGraph.h"

#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YStyleBase.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <algorithm>
#include <cmath>

using namespace yenvelopeflags;

namespace {

bool UsesCurvature(const YEnvelopePoint& p) {
    // A type outside the table is read as the nearest valid one, so that it cannot index past the
    // ends.
    const int32_t t = std::clamp(p.type, 0, kEnvelopePointTypeCount - 1);
    return (kEnvelopePointTypes[t].capabilities & 3) != 0;
}

} // namespace

// Gives the widest span that smoothing around point i can reach. Take points at x 0, 4 and 10 and
// the middle one: by default the span runs to the midpoints on both sides, 2 to 7. With
// kProportional it is symmetric and uses the smaller half distance, 2 to 6. Kind 2 ignores the
// neighbours and takes a fifth of the x range on each side.
void EnvelopeSmoothingRange(const YEnvelope& e, int32_t i, double& left, double& right) {
    const YEnvelopePoint& p = e.GetPoint(i);
    const int32_t count = e.GetCount();
    if (e.kind == 2) {
        const double h = (e.MaxX - e.MinX) * 0.2;
        left = p.x - h;
        right = p.x + h;
        return;
    }
    if (p.flags & kProportional) {
        // The huge number stands for a missing neighbour, so that min picks the side that exists.
        const double before = i > 0 ? (p.x - e.GetPoint(i - 1).x) / 2 : 1.7e308;
        const double after = i + 1 < count ? (e.GetPoint(i + 1).x - p.x) / 2 : 1.7e308;
        const double h = std::min(before, after);
        left = p.x - h;
        right = p.x + h;
        return;
    }
    const bool hasBefore = i > 0;
    const bool hasAfter = i + 1 < count;
    left = hasBefore ? (p.x + e.GetPoint(i - 1).x) / 2 : p.x;
    right = hasAfter ? (p.x + e.GetPoint(i + 1).x) / 2 : p.x;
    // An end point mirrors its one real side: with points at 0 and 4, the first gets -2 to 2. A
    // single point gets an empty span at its own x.
    if (!hasBefore) left = p.x - (right - p.x);
    if (!hasAfter) right = p.x + (p.x - left);
}

// Shrinks the span of EnvelopeSmoothingRange by the point's factors, where 0 leaves the end at the
// point and 1 keeps it in full. For a point at 4 with the span 2 to 7, factors 0.5 and 1 give 3
// and 7. Kind 2 and kLockSides use the first factor on both sides.
void EnvelopeSmoothingEnds(const YEnvelope& e, int32_t i, double& left, double& right) {
    EnvelopeSmoothingRange(e, i, left, right);
    const YEnvelopePoint& p = e.GetPoint(i);
    const double s1 = p.SmoothX1;
    const double s2 = (e.kind == 2 || (p.flags & kLockSides)) ? s1 : p.SmoothX2;
    left = p.x + s1 * (left - p.x);
    right = p.x + s2 * (right - p.x);
}

// Reads point i + 1 as well, so i must not be the last point.
void CurvatureHandlePosition(const YEnvelope& e, YEnvelopeSegments& table, int32_t i, double& x, double& y) {
    const YEnvelopePoint& p = e.GetPoint(i);
    const YEnvelopePoint& q = e.GetPoint(i + 1);
    const int32_t type = std::clamp(p.type, 0, kEnvelopePointTypeCount - 1);
    if (kEnvelopePointTypes[type].capabilities & 4) {
        // On a nearly vertical segment the curve has no single value at that x, so the handle goes
        // halfway between the two y values.
        if (std::fabs(p.x - q.x) < 1e-5) {
            x = p.x;
            y = (p.y + q.y) / 2;
        } else {
            x = (p.x + q.x) / 2;
            y = table.ValueAt(x);
        }
        return;
    }
    // Blends the two points linearly: with p.c at 0.5, y values of 0 and 10 give (1.5 * 10 + 0.5 *
    // 0) / 2 = 7.5, and at 0 the handle is midway.
    x = ((p.cx + 1) * q.x + (1 - p.cx) * p.x) / 2;
    y = ((p.c + 1) * q.y + (1 - p.c) * p.y) / 2;
}

// Turns a colour into one that stands out from it and leaves alpha alone. Black becomes white and
// anything with a channel of 128 or more becomes black. A darker colour keeps its hue and is
// scaled until its strongest channel is 255, so 60, 30, 0 becomes 255, 127, 0. Black is handled
// first because the scaling divides by top.
void ContrastColor(YColor& color) {
    const int32_t top = std::max({color.blue, color.green, color.red});
    if (top == 0) {
        color.blue = color.green = color.red = 255;
    } else if (top >= 128) {
        color.blue = color.green = color.red = 0;
    } else {
        color.blue = static_cast<uint8_t>(color.blue * 255 / top);
        color.green = static_cast<uint8_t>(color.green * 255 / top);
        color.red = static_cast<uint8_t>(color.red * 255 / top);
    }
}

YEnvelopeGraph::YEnvelopeGraph() {
    ResetInputs();
    m_xOverride.SetIntegerLines(0, 10, 1);
    m_yOverride.SetIntegerLines(0, 10, 1);
    // Gives the graph an envelope from the start, which the segment table on the next line needs.
    CreateOwnEnvelope();
    m_segments.Update(*m_envelope, true, false);
}

YEnvelopeGraph::~YEnvelopeGraph() {
    // The editor may point at this graph's grids and lock: leave it before they go.
    if (owner) {
        // Each pointer is cleared only if it leads to this graph's member, since another graph in
        // the same editor may have set its own.
        if (owner->gridLock == &m_gridLock) owner->gridLock = nullptr;
        if (owner->xGridOverride == &m_xOverride) owner->xGridOverride = nullptr;
        if (owner->leftYGridOverride == &m_yOverride) owner->leftYGridOverride = nullptr;
        owner->ForgetGraph(*this);
    }
    if (options & kOwnsEnvelope) delete m_envelope;
}

void YEnvelopeGraph::ResetInputs() {
    for (YEnvelopeGraphInput& s : m_inputs) s.Reset();
}

// Deletes an owned envelope before making the new one, so whoever listens to the old one must
// detach first.
void YEnvelopeGraph::CreateOwnEnvelope() {
    if (options & kOwnsEnvelope) delete m_envelope;
    m_envelope = new YEnvelope();
    options |= kOwnsEnvelope;
}

void YEnvelopeGraph::SetEnvelope(YEnvelope* envelope, bool owned) {
    // With the same envelope only the ownership changes. Going on would delete an owned envelope
    // and then store the dangling pointer.
    if (envelope == m_envelope) {
        options = static_cast<uint8_t>(owned ? options | kOwnsEnvelope : options & ~kOwnsEnvelope);
        return;
    }
    if (options & kOwnsEnvelope) delete m_envelope;
    m_envelope = envelope;
    options = static_cast<uint8_t>(owned ? options | kOwnsEnvelope : options & ~kOwnsEnvelope);
}

void YEnvelopeGraph::NotifyPointChanged(int32_t index) {
    if (!m_envelope) return;
    // The stamp advances before the event, so listeners already see the new one. An index of -1
    // means the envelope as a whole.
    m_envelope->AdvanceStamp();
    YEventArgs args;
    args.sender = static_cast<YGraph*>(this);
    args.data[0] = index;
    m_envelope->pointChanged.ExecuteImmediately(args);
}

void YEnvelopeGraph::NotifyEnvelopeChanged() { NotifyPointChanged(-1); }

// Reports a mouse edit. Without kNotifyAtOnce the stamp still advances, but the event is only
// marked as pending in the state. Otherwise a segment reports both its ends, a drag with fewer
// than two selected points reports the point in the state, and a larger selection reports each
// selected point.
void YEnvelopeGraph::NotifyInputChange(YEnvelopeGraphInput& state) {
    if (!m_envelope) return;
    if (!(options & kNotifyAtOnce)) {
        m_envelope->AdvanceStamp();
        state.notifyPending = 1;
        return;
    }
    if (state.kind == YEnvelopeGraphInput::kSegment || m_envelope->CountSelected() < 2) {
        NotifyPointChanged(state.index);
        if (state.kind == YEnvelopeGraphInput::kSegment) NotifyPointChanged(state.index + 1);
        return;
    }
    for (int32_t i = 0; i < m_envelope->GetCount(); ++i)
        if (m_envelope->GetPoint(i).flags & kSelected) NotifyPointChanged(i);
}

void YEnvelopeGraph::ComputeTransform(YGraphEditor& editor) {
    const YEnvelope& e = *m_envelope;
    const YRect& plot = editor.GetPlotRect();
    const double w = e.MaxX - e.MinX;
    double x0 = e.MinX, x1 = e.MaxX;
    // With a range of 0 to 10 and a view of 0.2 to 0.7, x0 is 2 and x1 is 7. On a plot from pixel
    // 100 to 600 that makes 100 pixels per unit, and pixel 350 maps back to 250 * 0.01 + 2 = 4.5.
    if (flags & kFollowViewX) {
        x0 = e.MinX + w * editor.GetXStart();
        x1 = e.MinX + w * editor.GetXEnd();
    }
    m_xOffset = -x0;
    m_xOrigin = plot.left;
    m_xScale = MappingRatio(plot.right - plot.left, x1 - x0);
    m_xInverse = MappingRatio(x1 - x0, plot.right - plot.left);
    const double h = e.MaxY - e.MinY;
    double y0 = e.MinY, y1 = e.MaxY;
    if (flags & kFollowViewY) {
        y0 = e.MinY + h * editor.GetYStart();
        y1 = e.MinY + h * editor.GetYEnd();
    }
    m_yOffset = -y0;
    // Pixels count downwards while values grow upwards, so the origin is the bottom edge and the
    // scale is negative.
    m_yOrigin = plot.bottom;
    m_yScale = MappingRatio(plot.top - plot.bottom, y1 - y0);
    m_yInverse = MappingRatio(y1 - y0, plot.top - plot.bottom);
    // The reciprocals cover the whole range and not the visible part, because snapping works on
    // fractions of the whole axis.
    m_xRangeReciprocal = MappingRatio(1, w);
    m_yRangeReciprocal = MappingRatio(1, h);
}

void YEnvelopeGraph::UpdateGridOverrides(YGraphEditor& editor) {
    // The first graph to get here lends its lock and later ones share it, so the overrides change
    // under one lock. The destructor takes it back.
    if (!editor.gridLock) editor.gridLock = &m_gridLock;
    YLockGuard guard(editor.gridLock);
    const int32_t ux = m_envelope->OverrideUnitsX;
    const int32_t uy = m_envelope->OverrideUnitsY;
    // Unit counts outside 3 to 100 drop the override: 12 sets one up, while 2 or 101 clears it.
    if (ux >= 3 && ux <= 100) {
        m_xOverride.SetIntegerLines(1, ux, 1);
        editor.xGridOverride = &m_xOverride;
    } else {
        editor.xGridOverride = nullptr;
    }
    if (uy >= 3 && uy <= 100) {
        m_yOverride.SetIntegerLines(1, uy, 1);
        editor.leftYGridOverride = &m_yOverride;
    } else {
        editor.leftYGridOverride = nullptr;
    }
}

void YEnvelopeGraph::UpdateTransform(YGraphEditor& editor) {
    // Guards both calls below, which use the envelope without a check.
    if (!m_envelope) return;
    ComputeTransform(editor);
    UpdateGridOverrides(editor);
}

void YEnvelopeGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY) {
    minX = m_envelope->MinX;
    maxX = m_envelope->MaxX;
    minY = m_envelope->MinY;
    maxY = m_envelope->MaxY;
}

// Fills rect as left x, low y, right x, high y in envelope units. An axis that does not follow the
// view reports its full range.
void YEnvelopeGraph::GetVisibleRange(double rect[4], YGraphEditor& editor) {
    const YEnvelope& e = *m_envelope;
    const bool fx = (flags & kFollowViewX) != 0;
    const bool fy = (flags & kFollowViewY) != 0;
    const double w = e.MaxX - e.MinX;
    const double h = e.MaxY - e.MinY;
    rect[0] = e.MinX + w * (fx ? editor.GetXStart() : 0.0);
    rect[2] = e.MinX + w * (fx ? editor.GetXEnd() : 1.0);
    rect[1] = e.MinY + h * (fy ? editor.GetYStart() : 0.0);
    rect[3] = e.MinY + h * (fy ? editor.GetYEnd() : 1.0);
}

double YEnvelopeGraph::PixelToX(YGraphEditor& editor, double px, bool snap) {
    double x = (px - m_xOrigin) * m_xInverse - m_xOffset;
    if (snap) {
        const YEnvelope& e = *m_envelope;
        // SnapX takes and returns a fraction of the axis, hence the way to 0..1 and back. Without
        // snapping, a pixel outside the visible plot gives an x outside the visible range.
        x = e.MinX + (e.MaxX - e.MinX) * editor.SnapX((x - e.MinX) * m_xRangeReciprocal);
    }
    return x;
}

double YEnvelopeGraph::PixelToY(YGraphEditor& editor, double py, bool snap) {
    double y = (py - m_yOrigin) * m_yInverse - m_yOffset;
    if (snap) {
        const YEnvelope& e = *m_envelope;
        y = e.MinY + (e.MaxY - e.MinY) * editor.SnapY((y - e.MinY) * m_yRangeReciprocal);
    }
    return y;
}

// Scales a pixel size to the style: 6 at a factor of 1.5 gives 9, and 18 when wide. Factors within
// 0.01 of 1 leave it unchanged.
int32_t YEnvelopeGraph::S(YGraphEditor& editor, int32_t n, bool wide) const {
    const double factor = editor.GetStyle().GetScaleFactor();
    const int32_t scaled = std::fabs(factor - 1) < 0.01 ? n : static_cast<int32_t>(std::lround(n * factor));
    return wide ? 2 * scaled : scaled;
}

bool YEnvelopeGraph::IsDraggable(const YEnvelopePoint& p) const {
    // A point fixed on one axis can still be dragged along the other; only both together, or
    // kLocked, rule it out.
    return !(p.flags & kLocked) && (p.flags & (kXFixed | kYFixed)) != (kXFixed | kYFixed);
}

int32_t YEnvelopeGraph::HitPoint(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    if (!m_envelope) return -1;
    YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
    const int32_t t = S(editor, 6, wide);
    for (int32_t i = 0; i < m_envelope->GetCount(); ++i) {
        const YEnvelopePoint& p = m_envelope->GetPoint(i);
        const auto px = static_cast<int32_t>(XToPixel(p.x));
        const auto py = static_cast<int32_t>(YToPixel(p.y));
        // The target is a square around the point. Where points overlap, the lowest index wins.
        if (std::abs(px - x) <= t && std::abs(py - y) <= t) return i;
    }
    return -1;
}

void YEnvelopeGraph::GetCurvatureHandle(int32_t segment, double& x, double& y) {
    // HitCurvatureHandle already holds this lock in shared mode when it calls here, so the lock
    // has to admit a nested shared entry.
    YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
    CurvatureHandlePosition(*m_envelope, m_segments, segment, x, y);
}

int32_t YEnvelopeGraph::HitCurvatureHandle(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    if (!m_envelope) return -1;
    YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
    const int32_t t = S(editor, 4, wide);
    // Stops one short of the count, because the last point begins no segment.
    for (int32_t i = 0; i + 1 < m_envelope->GetCount(); ++i) {
        if (!UsesCurvature(m_envelope->GetPoint(i))) continue;
        double hx = 0, hy = 0;
        GetCurvatureHandle(i, hx, hy);
        if (std::fabs(XToPixel(hx) - x) <= t && std::fabs(YToPixel(hy) - y) <= t) return i;
    }
    return -1;
}

int32_t YEnvelopeGraph::HitCurve(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    if (!m_envelope) return -1;
    YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
    const int32_t count = m_envelope->GetCount();
    if (count == 0 || m_segments.GetPieceCount() == 0) return -1;
    const double ex = PixelToX(editor, x, false);
    const double cy = YToPixel(m_segments.ValueAt(ex));
    // Measures the vertical distance only, at the curve's value for the mouse x, so on steep parts
    // the target is narrow sideways.
    if (std::fabs(cy - y) > S(editor, 2, wide)) return -1;
    const int32_t segment = m_envelope->FindSegment(ex);
    // An x before the first point or from the last one on belongs to no segment and counts as a
    // miss.
    return segment >= 0 && segment < count - 1 ? segment : -1;
}

int32_t YEnvelopeGraph::HitSmoothingController(YGraphEditor& editor, bool wide, int32_t x, int32_t y,
                                               bool& leftSide) {
    if (!m_envelope) return -1;
    YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
    if (m_envelope->GetCount() < 2) return -1;
    const int32_t ty = S(editor, 6, wide);
    const int32_t tx = S(editor, 8, wide);
    for (int32_t i = 0; i < m_envelope->GetCount(); ++i) {
        const YEnvelopePoint& p = m_envelope->GetPoint(i);
        const double px = XToPixel(p.x);
        if (std::fabs(YToPixel(p.y) - y) > ty) continue;
        // Near the point a fixed width counts, so that it can still be caught when its smoothing
        // span is tiny. Farther out, the span between the smoothing ends decides.
        bool hit = std::fabs(px - x) <= tx;
        if (!hit) {
            double l = 0, r = 0;
            EnvelopeSmoothingEnds(*m_envelope, i, l, r);
            hit = x >= XToPixel(l) && x <= XToPixel(r);
        }
        if (hit) {
            leftSide = x < px;
            return i;
        }
    }
    return -1;
}

// Collects the selected points, or all of them when none is selected. The pointers lead into the
// envelope itself, so they hold only while its points stay in place.
void YEnvelopeGraph::CollectMenuPoints(std::vector<YEnvelopePoint*>& out) {
    out.clear();
    if (!m_envelope) return;
    for (int32_t i = 0; i < m_envelope->GetCount(); ++i)
        if (m_envelope->GetPoint(i).flags & kSelected) out.push_back(&m_envelope->GetPoint(i));
    if (out.empty())
        for (int32_t i = 0; i < m_envelope->GetCount(); ++i) out.push_back(&m_envelope->GetPoint(i));
}

// Returns a reference to one variable shared by all graphs, so assigning to it replaces the
// built-in menu; null keeps that menu.
YEnvelopeGraph::MenuRunner& YEnvelopeGraph::GetMenuRunner() {
    static MenuRunner runner = nullptr;
    return runner;
}

void YEnvelopeGraph::ShowMenu(YGraphEditor& editor, const YPoint& position, std::vector<YEnvelopePoint*>& points,
                              bool insert) {
    if (MenuRunner runner = GetMenuRunner()) {
        runner(*this, editor, position, points, insert);
        return;
    }
    YEnvelopeGraphMenu menu(&editor, *this, &position, points, insert);
    menu.ExecuteMenu();
}

void YPositionLineGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    YNotifyEventArgs args;
    args.sender = this;
    // Runs before the value is read, so a listener can still move the line for this paint. It
    // fires even when nothing is drawn.
    beforePaint.ExecuteImmediately(args);
    const YColor color = GetColor(editor, drawer);
    if (count != 1) return;
    const double v = valuePtr ? *valuePtr : value;
    const double start = editor.GetXStart();
    const double end = editor.GetXEnd();
    if (v < start || v > end) return;
    const YRect& plot = editor.GetPlotRect();
    // For v 0.5 in a view of 0.25 to 0.75 on a plot from 100 to 500, x is 0.25 * 400 / 0.5 + 100 =
    // 300.
    const double x = (v - start) * (plot.right - plot.left) / (end - start) + plot.left;
    const double factor = editor.GetStyle().GetScaleFactor();
    const int32_t width = thickLine ? (std::fabs(factor - 1) < 0.01 ? 3 : static_cast<int32_t>(std::lround(3 * factor))) : 1;
    const YLineStyle pen{color, width, 1};
    if (integerLines) {
        const auto ix = static_cast<int32_t>(std::lround(x));
        drawer.Line({ix, plot.top}, {ix, plot.bottom}, pen);
    } else {
        drawer.LineF({x, static_cast<double>(plot.top)}, {x, static_cast<double>(plot.bottom)}, pen);
    }
    auto side = [&](int32_t glow, int32_t direction) {
        // Draws glow - 1 lines, each fainter than the one before: a glow of 4 and an alpha of 240
        // give 120, 80 and 60. A glow of 0 or 1 draws none.
        for (int32_t j = 1; j < glow; ++j) {
            YColor faded = color;
            faded.alpha = static_cast<uint8_t>(color.alpha / (j + 1));
            const double sx = x + direction * j;
            drawer.LineF({sx, static_cast<double>(plot.top)}, {sx, static_cast<double>(plot.bottom)},
                         YLineStyle{faded, 1, 1});
        }
    };
    side(leftGlow, -1);
    side(rightGlow, 1);
}

void YEnvelopeGraph::WriteDocumentation(YGraphEditor& editor, YDocumentationContext& context) {
    if (context.mode == 2) return; // the introduction document leaves the menu out
    std::vector<YEnvelopePoint*> points;
    CollectMenuPoints(points);
    const YPoint origin{0, 0};
    // The menu is built as for a real click but is documented instead of executed, so its position
    // does not matter.
    YEnvelopeGraphMenu menu(&editor, *this, &origin, points, true);
    menu.DocumentAsSubWindow(context, YString(), 1);
}
