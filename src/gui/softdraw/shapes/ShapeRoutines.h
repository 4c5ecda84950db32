#pragma once

// The drawing routines of the lines and shapes, one per drawing mode: each is a template over the
// mode's pixel operator, so the mode is chosen once per call and its rule runs inside the walk.
// Coverage c reaches the rule as the effective alpha ((colour alpha + 1) x c) >> 8; the shapes
// that cover whole pixels use c = 255, which gives the colour's own alpha.

#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cstdint>

namespace softdraw {

// A run of n pixels of one row, all with the effective alpha a. Opaque copies are block stores.
template <class Op> inline void ApplyRun(YColor* pixels, int32_t n, const YColor& color, uint32_t a) {
    if constexpr (std::is_same_v<Op, OpCopy>) {
        std::fill_n(pixels, n, YColor{color.blue, color.green, color.red, static_cast<uint8_t>(a)});
    } else if constexpr (std::is_same_v<Op, OpAlphaBlend>) {
        if (a == 0) return;
        if (a == 255) {
            for (int32_t i = 0; i < n; ++i) {
                pixels[i].blue = color.blue;
                pixels[i].green = color.green;
                pixels[i].red = color.red;
            }
            return;
        }
        // The blend of every pixel of the run shares the colour's weighted channels.
        const uint32_t keep = 255u - a, b = color.blue * a, g = color.green * a, r = color.red * a;
        for (int32_t i = 0; i < n; ++i) {
            YColor& p = pixels[i];
            p.blue = static_cast<uint8_t>((p.blue * keep + b) >> 8);
            p.green = static_cast<uint8_t>((p.green * keep + g) >> 8);
            p.red = static_cast<uint8_t>((p.red * keep + r) >> 8);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) Op::Apply(pixels[i], color, a);
    }
}

// Integer line, one pixel wide and antialiased, cut to the target's clip rectangle.
template <class Op> void DrawLine(YBitmap& target, YPoint start, YPoint end, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const uint32_t alpha = color.alpha;
    WalkLine(target.GetClip(), start, end, [&](int32_t x, int32_t y, int32_t c) {
        Op::Apply(pixels[y * width + x], color, EffectiveAlpha(alpha, static_cast<uint32_t>(c)));
    });
}

// Floating-point line, sampled along its length.
template <class Op> void DrawLineF(YBitmap& target, YPointF start, YPointF end, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const uint32_t alpha = color.alpha;
    WalkLineF(target.GetClip(), start, end, [&](int32_t x, int32_t y, int32_t c) {
        Op::Apply(pixels[y * width + x], color, EffectiveAlpha(alpha, static_cast<uint32_t>(c)));
    });
}

// The floating-point line of the "Add" mode: the colour added to the pixels it covers.
inline void DrawSmoothLine(YBitmap& target, YPointF start, YPointF end, const YColor& color) {
    DrawLineF<OpAdd>(target, start, end, color);
}

// A rectangle outline in the rule of a mode, each pixel at the colour's alpha.
template <class Op> void RectangleOutline(YBitmap& target, const YRect& rect, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const uint32_t a = color.alpha;
    struct Sink {
        YColor* pixels;
        int64_t width;
        const YColor& color;
        uint32_t a;
        void Row(int32_t y, int32_t x0, int32_t x1) {
            if (x0 <= x1) ApplyRun<Op>(pixels + y * width + x0, x1 - x0 + 1, color, a);
        }
        void Column(int32_t x, int32_t y0, int32_t y1) {
            for (int32_t y = y0; y <= y1; ++y) Op::Apply(pixels[y * width + x], color, a);
        }
    } sink{pixels, width, color, a};
    WalkRectangleOutline(target.GetClip(), rect, sink);
}

// The outline stored as the whole colour, alpha included: frames drawn around a bitmap.
inline void RectangleOutlineCopy(YBitmap& target, const YRect& rect, const YColor& color) {
    RectangleOutline<OpCopy>(target, rect, color);
}

// The opaque outline of a system bitmap's surface: the colour's blue, green and red become the
// border pixels, whose alpha bytes stay as they were.
struct OpOpaqueSurface {
    static void Apply(YColor& pixel, const YColor& color, uint32_t) {
        pixel.blue = color.blue;
        pixel.green = color.green;
        pixel.red = color.red;
    }
};

// A filled rectangle in the rule of a mode, row by row inside the clip.
template <class Op> void FillRectangleRoutine(YBitmap& target, YRect rect, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels || target.ClipRectangle(rect)) return;
    const int64_t width = target.GetWidth();
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        ApplyRun<Op>(pixels + y * width + rect.left, rect.right - rect.left + 1, color, color.alpha);
}

// The scan-line fill of an edge list in the rule of a mode; the list comes back sorted.
template <class Op> void FillEdgeList(YBitmap& target, YPolygonEdgeList& edges, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    YEdgeWalker::Fill(target.GetClip(), edges, [&](int32_t y, int32_t x0, int32_t x1) {
        ApplyRun<Op>(pixels + y * width + x0, x1 - x0 + 1, color, color.alpha);
    });
}

// The edges of a closed outline through the vertices, each moved by the offset. False (draw
// nothing) when a moved vertex leaves the 32-bit plane or is not a number.
bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArray& points, const YPoint& offset);
bool BuildEdgeList(YPolygonEdgeList& edges, const YPointArrayF& points, const YPoint& offset);

template <class Op>
void FillVertexList(YBitmap& target, const YPointArray& points, const YPoint& offset, const YColor& color) {
    YPolygonEdgeList edges;
    if (BuildEdgeList(edges, points, offset)) FillEdgeList<Op>(target, edges, color);
}

template <class Op>
void FillVertexListF(YBitmap& target, const YPointArrayF& points, const YPoint& offset, const YColor& color) {
    YPolygonEdgeList edges;
    if (BuildEdgeList(edges, points, offset)) FillEdgeList<Op>(target, edges, color);
}

template <class Op> void FillTriangleVertices(YBitmap& target, const YPoint* vertices, const YColor& color) {
    YPolygonEdgeList edges;
    YPoint previous = vertices[2];
    for (int32_t i = 0; i < 3; ++i) {
        AddPolygonEdge(edges, previous, vertices[i]);
        previous = vertices[i];
    }
    FillEdgeList<Op>(target, edges, color);
}

} // namespace softdraw
