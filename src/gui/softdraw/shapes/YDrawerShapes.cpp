// The software drawer's lines, rectangles, polylines, polygons, triangles, graphs and pixels.

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/values/YColorPair.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"
#include "gui/softdraw/shapes/ShapeRoutines.h"

#include <cmath>
#include <limits>

using namespace softdraw;

namespace {

// Vertex plus offset with the 32-bit wrap of the drawing coordinates.
inline YPoint Moved(const YPoint& point, const YPoint& offset) {
    // The sum is taken in unsigned arithmetic because signed overflow is undefined behaviour. With
    // x = 2147483647 and an offset of 1 the result is -2147483648.
    return YPoint{static_cast<int32_t>(static_cast<uint32_t>(point.x) + static_cast<uint32_t>(offset.x)),
                  static_cast<int32_t>(static_cast<uint32_t>(point.y) + static_cast<uint32_t>(offset.y))};
}

// The tolerance is absolute and applies to each axis separately. A coordinate that is not a number
// fails the comparison, so such a point never counts as equal, not even to itself.
inline bool Near(const YPointF& a, const YPointF& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

// The routine of the floating-point lines for an operator; "Add" is the smooth line.
template <class Op> void DrawLineOfMode(YBitmap& target, const YPointF& start, const YPointF& end, const YColor& color) {
    // The member forwards to softdraw::DrawSmoothLine, which runs DrawLineF with OpAdd, so both
    // branches end in the same sampling walk.
    if constexpr (std::is_same_v<Op, OpAdd>)
        target.DrawSmoothLine(start, end, color);
    else
        DrawLineF<Op>(target, start, end, color);
}

// The integer and floating-point lines side by side: the target's current point of each, when two
// points count as the same, and the line routine of an operator.
inline YPoint& CurrentOf(YBitmap& target, const YPoint&) { return target.CurrentPoint(); }
// The second argument only selects the overload by its type; its value is not read. This lets the
// templates below serve both point types with one body.
inline YPointF& CurrentOf(YBitmap& target, const YPointF&) { return target.CurrentPointF(); }
inline bool Same(const YPoint& a, const YPoint& b) { return a == b; }
inline bool Same(const YPointF& a, const YPointF& b) { return Near(a, b); }
template <class Op> void DrawSegment(YBitmap& target, const YPoint& start, const YPoint& end, const YColor& color) {
    DrawLine<Op>(target, start, end, color);
}
template <class Op> void DrawSegment(YBitmap& target, const YPointF& start, const YPointF& end, const YColor& color) {
    DrawLineOfMode<Op>(target, start, end, color);
}

// One step of a line strip: its first point only becomes the current point, each later one is
// drawn to from the current point and becomes it.
template <class Point>
void LineStripTo(YBitmap* target, int32_t& counter, const Point& point, const YLineStyle& pen) {
    if (!target) return;
    // A counter of zero or less marks the start of a strip. The point is stored whatever the pen's
    // mode is and whether or not the target has pixels.
    if (counter <= 0) {
        CurrentOf(*target, point) = point;
        ++counter;
        return;
    }
    Point& current = CurrentOf(*target, point);
    // A mode outside this range neither draws nor moves the current point. A point that counts as
    // the same leaves the current point where it was, so small steps add up instead of getting
    // lost: of two floating-point steps of 6e-11 along x the first is skipped, and the second, now
    // 1.2e-10 away, is drawn.
    if (pen.mode >= kModeAlphaBlend && pen.mode <= kModeDarkenByContrast && !Same(point, current)) {
        const YColor color = pen.color;
        const Point start = current;
        if (HasPixels(target))
            WithModeOperator(pen.mode, [&]<class Op>() { DrawSegment<Op>(*target, start, point, color); });
        // This stays outside the pixel test, so a strip on a target without pixels still advances
        // and later segments start at the right place.
        current = point;
    }
    ++counter;
}

// The lines between the `count` vertices that `vertexAt` gives, skipping repeated ones; each vertex
// reached becomes the current point.
template <class VertexAt>
void PolyLineVertices(YBitmap* target, int32_t count, const YLineStyle& pen, VertexAt vertexAt) {
    if (!target) return;
    WithModeOperator(pen.mode, [&]<class Op>() {
        // With fewer than two vertices the current point is left untouched as well.
        if (count < 2) return;
        auto previous = vertexAt(0);
        CurrentOf(*target, previous) = previous;
        for (int32_t i = 1; i < count; ++i) {
            const auto vertex = vertexAt(i);
            // The comparison is with the last vertex drawn to, not with the direct neighbour,
            // because previous only advances after a segment. Skipped vertices therefore leave no
            // gap in the line.
            if (Same(vertex, previous)) continue;
            const YColor color = pen.color;
            // The line routines return by themselves when the pixel array is null, so the current
            // point moves on even then.
            DrawSegment<Op>(*target, previous, vertex, color);
            CurrentOf(*target, vertex) = vertex;
            previous = vertex;
        }
    });
}

// The closed edge list of `count` vertices; false when `moved` cannot place one of them.
template <class Moved> bool AddClosedEdges(YPolygonEdgeList& edges, int32_t count, Moved moved) {
    if (count <= 0) return true;
    YPoint previous;
    // Starting from the last vertex makes the first edge the closing one: three vertices give the
    // edges 2-0, 0-1 and 1-2. An empty outline counts as success and leaves the list empty, which
    // FillEdgeList then ignores. After a failure the list may hold some of the edges, so it must
    // not be filled.
    if (!moved(count - 1, previous)) return false;
    for (int32_t i = 0; i < count; ++i) {
        YPoint current;
        if (!moved(i, current)) return false;
        AddPolygonEdge(edges, previous, current);
        previous = current;
    }
    return true;
}

} // namespace

void YBitmap::DrawSmoothLine(YPointF start, YPointF end, const YColor& color) {
    // The namespace is needed here, since the plain name would find this member before the free
    // function.
    softdraw::DrawSmoothLine(*this, start, end, color);
}

namespace softdraw {

bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArray& points, const YPoint& offset) {
    const int32_t n = points.GetCount();
    const auto moved = [&](int32_t i, YPoint& p) {
        // The sums are made in 64 bits so that an overflow can be seen and refused, where the
        // polylines wrap: 2147483647 + 1 stays 2147483648 and rejects the whole polygon.
        const int64_t x = int64_t{points[i].x} + offset.x, y = int64_t{points[i].y} + offset.y;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
        p = YPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return true;
    };
    return AddClosedEdges(edges, n, moved);
}

bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArrayF& points, const YPoint& offset) {
    const int32_t n = points.GetCount();
    // Truncation toward zero; a sum that is not a number or leaves the 32-bit range cannot be
    // converted and rejects the polygon.
    const auto moved = [&](int32_t i, YPoint& p) {
        const double x = static_cast<double>(offset.x) + points[i].x, y = static_cast<double>(offset.y) + points[i].y;
        // The limits are exclusive and lie one beyond the 32-bit range, because truncation brings
        // the fractions back inside: 2147483647.9 becomes 2147483647 and -2147483648.5 becomes
        // -2147483648.
        constexpr double kLow = -2147483649.0, kHigh = 2147483648.0;
        // The test is written as a negated "inside", since every comparison with a value that is
        // not a number is false. Asking for "outside" directly would let such a value through to
        // the conversion.
        if (!(x > kLow && x < kHigh && y > kLow && y < kHigh)) return false;
        p = YPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return true;
    };
    return AddClosedEdges(edges, n, moved);
}

} // namespace softdraw

void YDrawerToYBitmap::LineTo(const YPoint& point, const YLineStyle& pen) {
    // The counter is shared with LineToF, but each point type has its own current point. A strip
    // has to keep to one of the two calls, or a segment would start at the other type's old point.
    RunGuarded("YDrawerToYBitmap::LineTo", [&] { LineStripTo(m_target, m_lineStripCounter, point, pen); });
}

void YDrawerToYBitmap::Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::Line", [&] {
        if (!HasPixels(m_target)) return;
        const YColor color = pen.color;
        WithModeOperator(pen.mode, [&]<class Op>() { DrawLine<Op>(*m_target, from, to, color); });
    });
}

void YDrawerToYBitmap::LineToF(const YPointF& point, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::LineToF", [&] { LineStripTo(m_target, m_lineStripCounter, point, pen); });
}

void YDrawerToYBitmap::LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::Line", [&] {
        if (!HasPixels(m_target)) return;
        const YColor color = pen.color;
        WithModeOperator(pen.mode, [&]<class Op>() { DrawLineOfMode<Op>(*m_target, from, to, color); });
    });
}

// Ends integer strips too, as the counter is shared. Without this call the next strip would be
// joined to the last point of the previous one.
void YDrawerToYBitmap::EndLineToF() { m_lineStripCounter = 0; }

void YDrawerToYBitmap::Rectangle(YRect& rect, const YColor& color, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::Rectangle", [&] {
        if (!HasPixels(m_target)) return;
        const YColor colour = color;
        const YRect shape = rect;
        // This test comes before the choice by mode, because the surface operator ignores the
        // colour's alpha and keeps the alpha bytes of the border pixels.
        if (TakesSurfacePath(*m_target, mode, colour)) {
            RectangleOutline<OpOpaqueSurface>(*m_target, shape, colour);
            return;
        }
        WithModeOperator(mode, [&]<class Op>() { RectangleOutline<Op>(*m_target, shape, colour); });
    });
}

void YDrawerToYBitmap::FillRectangle(YRect& rect, const YColor& color, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::FillRectangle", [&] {
        if (!HasPixels(m_target)) return;
        const YColor colour = color;
        YRect shape = rect;
        // Opaque blending takes the block fill too, which stores all four bytes: a pixel whose
        // alpha was 0 ends with 255, whereas FillRectangleRoutine with OpAlphaBlend would keep the
        // 0.
        if (mode == kModeCopy || (mode == kModeAlphaBlend && colour.alpha == 255)) {
            // The block fill, which also marks the bitmap modified.
            FillBlock(*m_target, shape, colour);
            return;
        }
        WithModeOperator(mode, [&]<class Op>() { FillRectangleRoutine<Op>(*m_target, shape, colour); });
    });
}

void YDrawerToYBitmap::FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second,
                                             int32_t direction, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::FillRectangleGradient", [&] {
        const YRect shape = rect;
        const YColor from = first, to = second;
        FillGradientStripes(shape, from, to, direction, mode);
    });
}

void YDrawerToYBitmap::FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::FillTriangle", [&] {
        // The null test has to precede the copy of the colour below.
        if (mode < kModeAlphaBlend || mode > kModeDarkenByContrast || !color || !HasPixels(m_target)) return;
        const YColor colour = *color;
        const YPoint vertices[3] = {a, b, c};
        WithModeOperator(mode, [&]<class Op>() { FillTriangleVertices<Op>(*m_target, vertices, colour); });
    });
}

void YDrawerToYBitmap::PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PolyLine", [&] {
        PolyLineVertices(m_target, points.GetCount(), pen, [&](int32_t i) { return Moved(points[i], offset); });
    });
}

void YDrawerToYBitmap::PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PolyLine", [&] {
        // The offset is added in floating point, so the vertices keep their fractions and nothing
        // wraps.
        const double ox = offset.x, oy = offset.y;
        PolyLineVertices(m_target, points.GetCount(), pen,
                         [&](int32_t i) { return YPointF{ox + points[i].x, oy + points[i].y}; });
    });
}

void YDrawerToYBitmap::FillPolygon(const YPointArray& points, const YColor& color, int32_t mode,
                                   const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::FillPolygon", [&] {
        if (!HasPixels(m_target)) return;
        WithModeOperator(mode, [&]<class Op>() {
            const YColor colour = color;
            FillVertexList<Op>(*m_target, points, offset, colour);
        });
    });
}

void YDrawerToYBitmap::FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode,
                                    const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::FillPolygon", [&] {
        if (!HasPixels(m_target)) return;
        WithModeOperator(mode, [&]<class Op>() {
            const YColor colour = color;
            FillVertexListF<Op>(*m_target, points, offset, colour);
        });
    });
}

void YDrawerToYBitmap::PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen,
                                               const YPoint& offset) {
    PolyLineF(points, pen, offset);
}

namespace {

// Gives a graph list its own count back when a fill is done, also when a step of it throws.
class YGraphListRestorer {
public:
    // The count is read here, so the object must be created before the first point is added, and
    // the list must outlive it.
    explicit YGraphListRestorer(YPointArrayF& points) : m_points(points), m_count(points.GetCount()) {}
    YGraphListRestorer(const YGraphListRestorer&) = delete;
    YGraphListRestorer& operator=(const YGraphListRestorer&) = delete;
    ~YGraphListRestorer() {
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        try {
            m_points.Truncate(m_count);
        } catch (...) {
            // Only the fitting of the storage can fail; the count is back already.
        }
    }

private:
    YPointArrayF& m_points;
    int32_t m_count;
};

} // namespace

void YDrawerToYBitmap::PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                                            const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PaintHorizontalGraph", [&] {
        const int32_t n = points.GetCount();
        if (n < 2) return;
        YGraphListRestorer restorer(points);
        const double base = baseline;
        // Two points on the baseline close the area under the curve: (0,5) and (10,8) with
        // baseline 20 gain (10,20) and (0,20). The offset moves them along with the others.
        points.Add(YPointF{points[n - 1].x, base});
        points.Add(YPointF{points[0].x, base});
        YColor color;
        colors.GetSecond(color);
        // FillPolygonF enters RunGuarded again from inside this one, so the guard has to allow
        // nesting.
        FillPolygonF(points, color, mode, offset);
    });
}

void YDrawerToYBitmap::PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower,
                                                    const YColor& color, int32_t mode, const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PaintHorizontalIntervalGraph", [&] {
        const int32_t n = upper.GetCount();
        if (n < 2) return;
        YGraphListRestorer restorer(upper);
        // The lower list may be the upper one itself; its points are read before they move.
        const YPointArrayF lowerCopy = &lower == &upper ? upper : YPointArrayF{};
        const YPointArrayF& source = &lower == &upper ? lowerCopy : lower;
        // The lower points are appended backwards so that the outline does not cross itself: upper
        // (0,1), (10,2) and lower (0,5), (10,6) give (0,1), (10,2), (10,6), (0,5).
        for (int32_t i = source.GetCount() - 1; i >= 0; --i) upper.Add(source[i]);
        const YColor colour = color;
        FillPolygonF(upper, colour, mode, offset);
    });
}

void YDrawerToYBitmap::SetPixel(const YPoint& point, const YColor& color) {
    if (!HasPixels(m_target)) return;
    const YRect& clip = m_target->GetClip();
    // The clip's edges are inclusive: with right = 9, x = 9 is written and x = 10 is dropped.
    if (point.x < clip.left || point.x > clip.right || point.y < clip.top || point.y > clip.bottom) return;
    // The colour replaces the pixel, alpha included, with no mode applied.
    m_target->PixelAt(point.x, point.y) = color;
}
