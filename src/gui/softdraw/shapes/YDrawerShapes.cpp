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
    return YPoint{static_cast<int32_t>(static_cast<uint32_t>(point.x) + static_cast<uint32_t>(offset.x)),
                  static_cast<int32_t>(static_cast<uint32_t>(point.y) + static_cast<uint32_t>(offset.y))};
}

inline bool Near(const YPointF& a, const YPointF& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

// The routine of the floating-point lines for an operator; "Add" is the smooth line.
template <class Op> void DrawLineOfMode(YBitmap& target, const YPointF& start, const YPointF& end, const YColor& color) {
    if constexpr (std::is_same_v<Op, OpAdd>)
        DrawSmoothLine(target, start, end, color);
    else
        DrawLineF<Op>(target, start, end, color);
}

} // namespace

namespace softdraw {

bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArray& points, const YPoint& offset) {
    const int32_t n = points.GetCount();
    if (n <= 0) return true;
    const auto moved = [&](int32_t i, YPoint& p) {
        const int64_t x = int64_t{points[i].x} + offset.x, y = int64_t{points[i].y} + offset.y;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
        p = YPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return true;
    };
    YPoint previous;
    if (!moved(n - 1, previous)) return false;
    for (int32_t i = 0; i < n; ++i) {
        YPoint current;
        if (!moved(i, current)) return false;
        AddPolygonEdge(edges, previous, current);
        previous = current;
    }
    return true;
}

bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArrayF& points, const YPoint& offset) {
    const int32_t n = points.GetCount();
    if (n <= 0) return true;
    // Truncation toward zero; a sum that is not a number or leaves the 32-bit range cannot be
    // converted and rejects the polygon.
    const auto moved = [&](int32_t i, YPoint& p) {
        const double x = static_cast<double>(offset.x) + points[i].x, y = static_cast<double>(offset.y) + points[i].y;
        constexpr double kLow = -2147483649.0, kHigh = 2147483648.0;
        if (!(x > kLow && x < kHigh && y > kLow && y < kHigh)) return false;
        p = YPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return true;
    };
    YPoint previous;
    if (!moved(n - 1, previous)) return false;
    for (int32_t i = 0; i < n; ++i) {
        YPoint current;
        if (!moved(i, current)) return false;
        AddPolygonEdge(edges, previous, current);
        previous = current;
    }
    return true;
}

} // namespace softdraw

void YDrawerToYBitmap::LineTo(const YPoint& point, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::LineTo", [&] {
        if (!m_target) return;
        if (m_lineStripCounter <= 0) {
            m_target->CurrentPoint() = point;
            ++m_lineStripCounter;
            return;
        }
        YPoint& current = m_target->CurrentPoint();
        if (pen.mode >= kModeAlphaBlend && pen.mode <= kModeDarkenByContrast && !(point == current)) {
            const YColor color = pen.color;
            const YPoint start = current;
            if (HasPixels(m_target))
                WithModeOperator(pen.mode, [&]<class Op>() { DrawLine<Op>(*m_target, start, point, color); });
            current = point;
        }
        ++m_lineStripCounter;
    });
}

void YDrawerToYBitmap::Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::Line", [&] {
        if (!HasPixels(m_target)) return;
        const YColor color = pen.color;
        WithModeOperator(pen.mode, [&]<class Op>() { DrawLine<Op>(*m_target, from, to, color); });
    });
}

void YDrawerToYBitmap::LineToF(const YPointF& point, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::LineToF", [&] {
        if (!m_target) return;
        if (m_lineStripCounter <= 0) {
            m_target->CurrentPointF() = point;
            ++m_lineStripCounter;
            return;
        }
        YPointF& current = m_target->CurrentPointF();
        if (pen.mode >= kModeAlphaBlend && pen.mode <= kModeDarkenByContrast && !Near(current, point)) {
            const YColor color = pen.color;
            const YPointF start = current;
            if (HasPixels(m_target))
                WithModeOperator(pen.mode, [&]<class Op>() { DrawLineOfMode<Op>(*m_target, start, point, color); });
            current = point;
        }
        ++m_lineStripCounter;
    });
}

void YDrawerToYBitmap::LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) {
    RunGuarded("YDrawerToYBitmap::Line", [&] {
        if (!HasPixels(m_target)) return;
        const YColor color = pen.color;
        WithModeOperator(pen.mode, [&]<class Op>() { DrawLineOfMode<Op>(*m_target, from, to, color); });
    });
}

void YDrawerToYBitmap::EndLineToF() { m_lineStripCounter = 0; }

void YDrawerToYBitmap::Rectangle(YRect& rect, const YColor& color, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::Rectangle", [&] {
        if (!HasPixels(m_target)) return;
        const YColor colour = color;
        const YRect shape = rect;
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
        if (mode == kModeCopy || (mode == kModeAlphaBlend && colour.alpha == 255)) {
            // The block fill, which also marks the bitmap modified.
            m_target->FillRectangle(shape, colour);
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
        if (mode < kModeAlphaBlend || mode > kModeDarkenByContrast || !color || !HasPixels(m_target)) return;
        const YColor colour = *color;
        const YPoint vertices[3] = {a, b, c};
        WithModeOperator(mode, [&]<class Op>() { FillTriangleVertices<Op>(*m_target, vertices, colour); });
    });
}

void YDrawerToYBitmap::PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PolyLine", [&] {
        if (!m_target) return;
        WithModeOperator(pen.mode, [&]<class Op>() {
            const int32_t n = points.GetCount();
            if (n < 2) return;
            YPoint previous = Moved(points[0], offset);
            m_target->CurrentPoint() = previous;
            for (int32_t i = 1; i < n; ++i) {
                const YPoint vertex = Moved(points[i], offset);
                if (vertex == previous) continue;
                const YColor color = pen.color;
                DrawLine<Op>(*m_target, previous, vertex, color);
                m_target->CurrentPoint() = vertex;
                previous = vertex;
            }
        });
    });
}

void YDrawerToYBitmap::PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerToYBitmap::PolyLine", [&] {
        if (!m_target) return;
        WithModeOperator(pen.mode, [&]<class Op>() {
            const int32_t n = points.GetCount();
            if (n < 2) return;
            const double ox = offset.x, oy = offset.y;
            YPointF previous{ox + points[0].x, oy + points[0].y};
            m_target->CurrentPointF() = previous;
            for (int32_t i = 1; i < n; ++i) {
                const YPointF vertex{ox + points[i].x, oy + points[i].y};
                if (Near(previous, vertex)) continue;
                const YColor color = pen.color;
                DrawLineOfMode<Op>(*m_target, previous, vertex, color);
                m_target->CurrentPointF() = vertex;
                previous = vertex;
            }
        });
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
    explicit YGraphListRestorer(YPointArrayF& points) : m_points(points), m_count(points.GetCount()) {}
    YGraphListRestorer(const YGraphListRestorer&) = delete;
    YGraphListRestorer& operator=(const YGraphListRestorer&) = delete;
    ~YGraphListRestorer() {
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
        points.Add(YPointF{points[n - 1].x, base});
        points.Add(YPointF{points[0].x, base});
        YColor color;
        colors.GetSecond(color);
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
        for (int32_t i = source.GetCount() - 1; i >= 0; --i) upper.Add(source[i]);
        const YColor colour = color;
        FillPolygonF(upper, colour, mode, offset);
    });
}

void YDrawerToYBitmap::SetPixel(const YPoint& point, const YColor& color) {
    if (!HasPixels(m_target)) return;
    const YRect& clip = m_target->GetClip();
    if (point.x < clip.left || point.x > clip.right || point.y < clip.top || point.y > clip.bottom) return;
    m_target->PixelAt(point.x, point.y) = color;
}
