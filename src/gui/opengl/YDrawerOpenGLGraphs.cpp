// Graphs: the curve of a graph as a band with soft rims, the area between a curve and its
// baseline, and the band between two curves, each as triangle strips from the work buffers.

#include "core/values/YColorPair.h"
#include "core/YLockGuard.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>

// Turns arrays of points into triangle strips, two vertices per point. Vertices, colours and
// normals go into buffers the drawer keeps between calls, so a body must be done with them before
// another method fills them again. The thick line builds a solid band, takes the direction of its
// rims from BuildVertexNormals, and hands thin pens to PolyLineF. The bodies run inside
// RunGuarded, which is entered a second time on that path.
void YDrawerOpenGL::PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        const int32_t n = points.GetCount();
        if (n < 3) return;
        if (pen.width < 2) {
            PolyLineF(points, pen, offset);
            return;
        }
        const YColor& color = pen.color;
        Prelude(color, pen.mode);
        YGLVertex* band = m_vertices.Grow(2 * n);
        YGLVertex* rim = m_vertices2.Grow(2 * n);
        uint32_t* colors = m_colors.Grow(2 * n);
        // Half the height of the solid core. Width 4 gives 1.5, a core 3 high, and the two
        // one-unit rims fade from full to nothing, adding about half a unit each.
        const float f = pen.width * 0.5f - 0.5f;
        for (int32_t i = 0; i < n; ++i) {
            const auto x = static_cast<float>(points[i].x + offset.x);
            const auto y = static_cast<float>(points[i].y + offset.y);
            band[2 * i] = {x, y - f};
            band[2 * i + 1] = {x, y + f};
        }
        // Only the first spacing is tested; the passes below take it as one unit for the whole
        // curve.
        if (points[1].x == points[0].x + 1) {
            // Each pass takes in the extent of one neighbour, alternating sides, so steep stretches
            // keep the line's thickness.
            auto widen = [&](int32_t into, int32_t from) {
                band[2 * into].y = std::min({band[2 * into].y, band[2 * from].y, band[2 * from + 1].y});
                band[2 * into + 1].y = std::max({band[2 * into + 1].y, band[2 * from].y, band[2 * from + 1].y});
            };
            for (int32_t k = 2; k <= pen.width; ++k) {
                // The walk runs against the direction of copying, so a point reads its neighbour
                // before this pass changes it; the other way round, one extreme would spread along
                // the whole curve. Width 4 makes passes 2, 3 and 4, so a point takes in two
                // neighbours on its left and one on its right.
                if (k % 2 == 0)
                    for (int32_t j = n - 2; j >= 0; --j) widen(j + 1, j);
                else
                    for (int32_t j = 0; j <= n - 2; ++j) widen(j, j + 1);
            }
        }
        BuildVertexNormals(points.GetItems(), n, 1.0);
        const YPointF* normals = m_normals.GetItems();
        for (int32_t i = 0; i < n; ++i) {
            colors[2 * i] = PackGLColor(color, color.alpha);
            colors[2 * i + 1] = PackGLColor(color, 0);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
        glVertexPointer(2, GL_FLOAT, 0, rim);
        for (const int32_t side : {0, 1}) {
            // The normals of a curve running left to right point towards larger y, so the upper
            // edge steps against them.
            const float sign = side == 0 ? -1.0f : 1.0f;
            for (int32_t i = 0; i < n; ++i) {
                const YGLVertex edge = band[2 * i + side];
                rim[2 * i] = edge;
                rim[2 * i + 1] = {edge.x + sign * static_cast<float>(normals[i].x),
                                  edge.y + sign * static_cast<float>(normals[i].y)};
            }
            // Client arrays are read before glDrawArrays returns, so the second side can reuse the
            // rim buffer.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
        }
        glDisableClientState(GL_COLOR_ARRAY);
        // Drawing with a colour array leaves the current colour undefined, so it is set again for
        // the core.
        glColor4ub(color.red, color.green, color.blue, color.alpha);
        glVertexPointer(2, GL_FLOAT, 0, band);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
    });
}

// Pairs each curve point with the baseline point at the same x, and GL blends the colours between
// them. With baseline 100 and offset.y 5 the baseline vertices lie at 105. Fewer than three points
// draw nothing.
void YDrawerOpenGL::PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                                         const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::PaintHorizontalGraph", [&] {
        const int32_t n = points.GetCount();
        if (n < 3) return;
        CloseStrip();
        ApplyScissor();
        YColor second;
        colors.GetSecond(second);
        glColor4ub(second.red, second.green, second.blue, second.alpha);
        SetGLBlendForMode(mode);
        YGLVertex* v = m_vertices.Grow(2 * n);
        uint32_t* c = m_colors.Grow(2 * n);
        const bool uniform = colors.IsUniform();
        YColor first;
        colors.GetFirst(first);
        for (int32_t i = 0; i < n; ++i) {
            const auto x = static_cast<float>(points[i].x + offset.x);
            v[2 * i] = {x, static_cast<float>(points[i].y + offset.y)};
            v[2 * i + 1] = {x, static_cast<float>(baseline + offset.y)};
            c[2 * i] = PackGLColor(first, first.alpha);
            // Baseline vertices of a two-colour source take the second colour, so the fill never
            // reads an entry that no call wrote.
            c[2 * i + 1] = uniform ? c[2 * i] : PackGLColor(second, second.alpha);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
        glDisableClientState(GL_COLOR_ARRAY);
    });
}

// Pairs the two curves by index, each point keeping its own x. Surplus points in lower are
// ignored, while a shorter lower draws nothing, since the loop would read past its end.
void YDrawerOpenGL::PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                                 int32_t mode, const YPoint& offset) {
    RunGuarded("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        const int32_t n = upper.GetCount();
        if (n < 3 || lower.GetCount() < n) return;
        Prelude(color, mode);
        YGLVertex* v = m_vertices.Grow(2 * n);
        for (int32_t i = 0; i < n; ++i) {
            v[2 * i] = {static_cast<float>(upper[i].x + offset.x), static_cast<float>(upper[i].y + offset.y)};
            v[2 * i + 1] = {static_cast<float>(lower[i].x + offset.x), static_cast<float>(lower[i].y + offset.y)};
        }
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
    });
}
