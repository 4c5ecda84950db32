// Lines, rectangles and polygons: immediate-mode primitives for the fixed shapes, vertex arrays for
// the floating-point polylines, and ribbons with soft rims for thick ones.

#include "core/YLockGuard.h"
#include "gui/opengl/RectOrder.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// Sends lines, rectangles, triangles and polygons to GL, mostly between a glBegin and glEnd inside
// one call. LineTo and LineToF differ: they leave a line strip open from call to call and count
// its points in m_stripCount, until CloseStrip ends it. Thick PolyLineF lines go through
// BuildVertexNormals, whose result in m_normals gives the offsets for a solid core and two fading
// rims. Integer coordinates are pixel centres, so filled rectangles and triangles are grown
// outwards to cover their border pixels. Unit returns a zero vector for two equal points, which
// keeps FillTriangle from dividing by zero.
YPointF Unit(const YPoint& from, const YPoint& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    return length > 0 ? YPointF{dx / length, dy / length} : YPointF{};
}

} // namespace

// The first point of a strip sets blend mode and width; later points change just the colour,
// because GL rejects width and blend changes between glBegin and glEnd. A pen with another width
// therefore takes effect only in a new strip.
void YDrawerOpenGL::LineTo(const YPoint& point, const YLineStyle& pen) {
    RunGuarded("YDrawerOpenGL::LineTo", [&] {
        if (m_stripCount == 0) {
            Prelude(pen.color, pen.mode);
            glLineWidth(static_cast<float>(pen.width));
            glBegin(GL_LINE_STRIP);
        } else {
            glColor4ub(pen.color.red, pen.color.green, pen.color.blue, pen.color.alpha);
        }
        glVertex2i(point.x, point.y);
        ++m_stripCount;
    });
}

// Shares the point count with LineTo, so integer and floating-point calls can extend the same
// strip.
void YDrawerOpenGL::LineToF(const YPointF& point, const YLineStyle& pen) {
    RunGuarded("YDrawerOpenGL::LineToF", [&] {
        if (m_stripCount == 0) {
            Prelude(pen.color, pen.mode);
            glLineWidth(static_cast<float>(pen.width));
            glBegin(GL_LINE_STRIP);
        } else {
            glColor4ub(pen.color.red, pen.color.green, pen.color.blue, pen.color.alpha);
        }
        glVertex2f(static_cast<float>(point.x), static_cast<float>(point.y));
        ++m_stripCount;
    });
}

void YDrawerOpenGL::EndLineToF() {
    // Ending a strip that was never begun would leave a GL error for the next upload to find.
    RunGuarded("YDrawerOpenGL::LineToF", [&] { CloseStrip(); });
}

void YDrawerOpenGL::Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) {
    RunGuarded("YDrawerOpenGL::Line", [&] {
        Prelude(pen.color, pen.mode);
        glLineWidth(static_cast<float>(pen.width));
        glBegin(GL_LINES);
        glVertex2i(from.x, from.y);
        glVertex2i(to.x, to.y);
        glEnd();
    });
}

void YDrawerOpenGL::LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) {
    RunGuarded("YDrawerOpenGL::LineToF", [&] {
        Prelude(pen.color, pen.mode);
        glLineWidth(static_cast<float>(pen.width));
        glBegin(GL_LINES);
        glVertex2f(static_cast<float>(from.x), static_cast<float>(from.y));
        glVertex2f(static_cast<float>(to.x), static_cast<float>(to.y));
        glEnd();
    });
}

void YDrawerOpenGL::Rectangle(YRect& rect, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::Rectangle", [&] {
        Prelude(color, mode);
        OrderRectangle(rect);
        glLineWidth(1.0f);
        glBegin(GL_LINE_LOOP);
        glVertex2i(rect.left, rect.top);
        glVertex2i(rect.right, rect.top);
        glVertex2i(rect.right, rect.bottom);
        glVertex2i(rect.left, rect.bottom);
        glEnd();
    });
}

// Extends each side by half a pixel so the border pixels are covered whole: left 2 and right 4
// become 1.5 and 4.5, three pixels wide.
void YDrawerOpenGL::FillRectangle(YRect& rect, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::FillRectangle", [&] {
        Prelude(color, mode);
        OrderRectangle(rect);
        glBegin(GL_QUADS);
        glVertex2f(rect.left - 0.5f, rect.top - 0.5f);
        glVertex2f(rect.right + 0.5f, rect.top - 0.5f);
        glVertex2f(rect.right + 0.5f, rect.bottom + 0.5f);
        glVertex2f(rect.left - 0.5f, rect.bottom + 0.5f);
        glEnd();
    });
}

void YDrawerOpenGL::FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                                          int32_t mode) {
    RunGuarded("YDrawerOpenGL::FillRectangleGradient", [&] {
        if (rect.IsEmpty()) return;
        // Colours are set per vertex below, so this setup goes without one. The open strip is
        // closed first, because state changes such as the blend mode are errors inside it.
        CloseStrip();
        ApplyScissor();
        SetGLBlendForMode(mode);
        const float l = rect.left - 0.5f;
        const float t = rect.top - 0.5f;
        const float r = rect.right + 0.5f;
        const float b = rect.bottom + 0.5f;
        auto vertex = [](const YColor& c, float x, float y) {
            glColor4ub(c.red, c.green, c.blue, c.alpha);
            glVertex2f(x, y);
        };
        glBegin(GL_QUADS);
        // Direction 1 runs the gradient from left to right, any other value from top to bottom.
        // The corners go round the quad in order; a crossed order would fold it.
        if (direction == 1) {
            vertex(first, l, t);
            vertex(first, l, b);
            vertex(second, r, b);
            vertex(second, r, t);
        } else {
            vertex(first, l, t);
            vertex(first, r, t);
            vertex(second, r, b);
            vertex(second, l, b);
        }
        glEnd();
    });
}

// Moves each corner outwards by half the sum of the unit directions of the two edges, both taken
// as arriving at it. With a (0, 0), b (10, 0) and c (0, 10), ab is (1, 0) and ca is (0, -1), so a
// moves to (-0.5, -0.5). A null colour draws nothing.
void YDrawerOpenGL::FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::FillTriangle", [&] {
        if (!color) return;
        Prelude(*color, mode);
        const YPointF ab = Unit(a, b);
        const YPointF bc = Unit(b, c);
        const YPointF ca = Unit(c, a);
        glBegin(GL_TRIANGLES);
        glVertex2f(static_cast<float>(a.x + 0.5 * (ca.x - ab.x)), static_cast<float>(a.y + 0.5 * (ca.y - ab.y)));
        glVertex2f(static_cast<float>(b.x + 0.5 * (ab.x - bc.x)), static_cast<float>(b.y + 0.5 * (ab.y - bc.y)));
        glVertex2f(static_cast<float>(c.x + 0.5 * (bc.x - ca.x)), static_cast<float>(c.y + 0.5 * (bc.y - ca.y)));
        glEnd();
    });
}

void YDrawerOpenGL::PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::PolyLine", [&] {
        if (points.GetCount() < 3) return;
        Prelude(pen.color, pen.mode);
        glLineWidth(static_cast<float>(pen.width));
        glBegin(GL_LINE_STRIP);
        for (const YPoint& p : points) glVertex2i(p.x + offset.x, p.y + offset.y);
        glEnd();
    });
}

// Needs at least four points, so a three-point array draws nothing. GL closes the outline itself
// and defines GL_POLYGON for convex shapes only.
void YDrawerOpenGL::FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::FillPolygon", [&] {
        if (points.GetCount() < 4) return;
        Prelude(color, mode);
        glBegin(GL_POLYGON);
        for (const YPoint& p : points) glVertex2i(p.x + offset.x, p.y + offset.y);
        glEnd();
    });
}

void YDrawerOpenGL::FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode,
                                 const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::FillPolygon", [&] {
        if (points.GetCount() < 4) return;
        Prelude(color, mode);
        glBegin(GL_POLYGON);
        for (const YPointF& p : points)
            glVertex2f(static_cast<float>(p.x + offset.x), static_cast<float>(p.y + offset.y));
        glEnd();
    });
}

// Leaves in m_normals one vector per point, square to the curve and scaled to the length scale. It
// needs at least two points, since entry 0 is copied from entry 1.
void YDrawerOpenGL::BuildVertexNormals(const YPointF* points, int32_t n, double scale) {
    YPointF* normals = m_normals.Grow(n);
    auto normalise = [](YPointF& v) {
        // The floor of 1e-10 keeps the root above zero: two equal points give a zero vector
        // instead of a division by zero.
        const double f = 1.0 / std::sqrt(std::max(v.x * v.x + v.y * v.y, 1e-10));
        v.x *= f;
        v.y *= f;
    };
    for (int32_t i = n - 1; i >= 1; --i) {
        normals[i] = YPointF{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
        normalise(normals[i]);
    }
    normals[0] = normals[1];
    // A quarter turn: a segment pointing right, (1, 0), becomes (0, 1), towards larger y.
    for (int32_t i = 0; i < n; ++i) normals[i] = YPointF{-normals[i].y, normals[i].x};
    // Entry i holds the normal of the segment ending at i, entry i + 1 that of the segment leaving
    // it. Going upwards means entry i + 1 is still unmixed when read. Where the curve doubles back
    // the sum nearly vanishes and has no usable direction, so the arriving segment's normal stays.
    for (int32_t i = 1; i <= n - 2; ++i) {
        const YPointF sum{normals[i].x + normals[i + 1].x, normals[i].y + normals[i + 1].y};
        if (std::fabs(sum.x) + std::fabs(sum.y) > 0.5) normals[i] = sum;
    }
    for (int32_t i = 1; i <= n - 2; ++i) normalise(normals[i]);
    if (std::fabs(scale - 1.0) >= 1e-10)
        for (int32_t i = 0; i < n; ++i) {
            normals[i].x *= scale;
            normals[i].y *= scale;
        }
}

void YDrawerOpenGL::PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::PolyLineF", [&] {
        const int32_t n = points.GetCount();
        if (n < 3) return;
        CloseStrip();
        ApplyScissor();
        const YColor& color = pen.color;
        auto at = [&](int32_t i) { return YPointF{points[i].x + offset.x, points[i].y + offset.y}; };
        if (pen.width <= 1) {
            glColor4ub(color.red, color.green, color.blue, color.alpha);
            SetGLBlendForMode(pen.mode);
            glLineWidth(static_cast<float>(pen.width));
            YGLVertex* v = m_vertices.Grow(n);
            for (int32_t i = 0; i < n; ++i) {
                const YPointF p = at(i);
                v[i] = {static_cast<float>(p.x), static_cast<float>(p.y)};
            }
            glVertexPointer(2, GL_FLOAT, 0, v);
            glDrawArrays(GL_LINE_STRIP, 0, n);
            return;
        }
        SetGLBlendForMode(pen.mode);
        // Above zero here, because widths up to 1 have returned, so the division for k below is
        // sound. Width 4 gives h 1.5 and k about 1.67, which puts the outer rim at 2.5, one unit
        // beyond the core.
        const double h = pen.width * 0.5 - 0.5;
        BuildVertexNormals(points.GetItems(), n, h);
        const YPointF* normals = m_normals.GetItems();
        const double k = (1 + h) / h;
        YGLVertex* v = m_vertices.Grow(2 * n);
        uint32_t* colors = m_colors.Grow(2 * n);
        for (int32_t i = 0; i < n; ++i) {
            // Even entries are the outer, transparent ends of a rim and odd ones lie on the core,
            // matching the vertex order below.
            colors[2 * i] = PackGLColor(color, 0);
            colors[2 * i + 1] = PackGLColor(color, color.alpha);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
        glVertexPointer(2, GL_FLOAT, 0, v);
        for (const double side : {1.0, -1.0}) {
            for (int32_t i = 0; i < n; ++i) {
                const YPointF p = at(i);
                const YPointF d{normals[i].x * side, normals[i].y * side};
                v[2 * i] = {static_cast<float>(p.x + k * d.x), static_cast<float>(p.y + k * d.y)};
                v[2 * i + 1] = {static_cast<float>(p.x + d.x), static_cast<float>(p.y + d.y)};
            }
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
        }
        glDisableClientState(GL_COLOR_ARRAY);
        // The current colour is undefined after drawing with a colour array, hence the fresh call.
        glColor4ub(color.red, color.green, color.blue, color.alpha);
        // The vertex pointer still refers to v, so refilling the buffer is enough to draw the
        // core.
        for (int32_t i = 0; i < n; ++i) {
            const YPointF p = at(i);
            v[2 * i] = {static_cast<float>(p.x + normals[i].x), static_cast<float>(p.y + normals[i].y)};
            v[2 * i + 1] = {static_cast<float>(p.x - normals[i].x), static_cast<float>(p.y - normals[i].y)};
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
    });
}
