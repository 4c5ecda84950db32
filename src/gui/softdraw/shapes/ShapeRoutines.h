#pragma once

// The drawing routines of the lines and shapes, one per drawing mode: each is a template over the
// mode's pixel operator, so the mode is chosen once per call and its rule runs inside the walk.
// Coverage c reaches the rule as the effective alpha ((colour alpha + 1) x c) >> 8; the shapes
// that cover whole pixels use c = 255, which gives the colour's own alpha.

#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/BlitRows.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "gui/softdraw/shapes/BlendWord.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace softdraw {

// The 32-bit value of a colour as it lies in the pixel array.
inline uint32_t PixelValue(const YColor& color) {
    uint32_t value;
    std::memcpy(&value, &color, sizeof value);
    return value;
}

// Four pixels at a time as bytes and as 16-bit lanes (GCC and Clang vector extensions, SSE2 on
// the plainest x86-64).
typedef uint8_t YPixelBytes4 __attribute__((vector_size(16)));
typedef uint16_t YPixelLanes4 __attribute__((vector_size(32)));
typedef uint32_t YPixelWords4 __attribute__((vector_size(16)));

// n pixels set to the colour, all four bytes. Long runs go to the C library's 32-bit fill (wchar_t
// is 32 bits here), which uses the widest stores the processor has.
inline void FillPixels(YColor* pixels, int32_t n, const YColor& color) {
    const uint32_t value = PixelValue(color);
    static_assert(sizeof(wchar_t) == sizeof(uint32_t), "the 32-bit fill needs a 32-bit wchar_t");
    if (n >= 32) {
        std::wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(value), static_cast<size_t>(n));
        return;
    }
    const YPixelWords4 four = {value, value, value, value};
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(bytes + 4 * static_cast<size_t>(i), &four, sizeof four);
    for (; i < n; ++i) std::memcpy(bytes + 4 * static_cast<size_t>(i), &value, sizeof value);
}

// n pixels blended towards the colour by a (1 to 254), alpha bytes kept: each channel becomes
// (d x (255 - a) + s x a) >> 8, which never exceeds 65025 and so fits a 16-bit lane; the alpha
// lane is multiplied by 256 and shifted back, which keeps it.
inline void BlendPixels(YColor* pixels, int32_t n, const YColor& color, uint32_t a) {
    const auto keep = static_cast<uint16_t>(255u - a);
    const auto sb = static_cast<uint16_t>(color.blue * a), sg = static_cast<uint16_t>(color.green * a),
               sr = static_cast<uint16_t>(color.red * a);
    const YPixelLanes4 weight = {keep, keep, keep, 256, keep, keep, keep, 256, keep, keep, keep, 256, keep, keep, keep, 256};
    const YPixelLanes4 source = {sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0};
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        YPixelBytes4 four;
        std::memcpy(&four, bytes + 4 * static_cast<size_t>(i), sizeof four);
        YPixelLanes4 lanes = __builtin_convertvector(four, YPixelLanes4);
        lanes = (lanes * weight + source) >> 8;
        four = __builtin_convertvector(lanes, YPixelBytes4);
        std::memcpy(bytes + 4 * static_cast<size_t>(i), &four, sizeof four);
    }
    for (; i < n; ++i) BlendPixelWord(pixels + i, PixelValue(color), a);
}

// A run of n pixels of one row, all with the effective alpha a. Opaque copies are block stores.
template <class Op> inline void ApplyRun(YColor* pixels, int32_t n, const YColor& color, uint32_t a) {
    if constexpr (std::is_same_v<Op, OpCopy>) {
        FillPixels(pixels, n, YColor{color.blue, color.green, color.red, static_cast<uint8_t>(a)});
    } else if constexpr (std::is_same_v<Op, OpAlphaBlend>) {
        if (a == 0) return;
        if (a == 255) {
            // Blue, green and red become the colour's; the alpha bytes stay.
            const uint32_t value = PixelValue(color) & 0x00FFFFFFu;
            auto* bytes = reinterpret_cast<unsigned char*>(pixels);
            for (int32_t i = 0; i < n; ++i) {
                uint32_t p;
                std::memcpy(&p, bytes + 4 * static_cast<size_t>(i), sizeof p);
                p = (p & 0xFF000000u) | value;
                std::memcpy(bytes + 4 * static_cast<size_t>(i), &p, sizeof p);
            }
            return;
        }
        // Whole vectors of the processor's widest rows first, the rest four pixels at a time.
        const int32_t done = n >= 8 ? BlitRows().blendColor(pixels, n, color, a) : 0;
        BlendPixels(pixels + done, n - done, color, a);
    } else {
        for (int32_t i = 0; i < n; ++i) Op::Apply(pixels[i], color, a);
    }
}

// The block fill of opaque copies: the rectangle cut to the clip, every pixel the colour with all
// four bytes, and the bitmap marked modified, as the bitmap's own fill does.
inline void FillBlock(YBitmap& target, YRect rect, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels || target.ClipRectangle(rect)) return;
    const int64_t width = target.GetWidth();
    for (int32_t y = rect.top; y <= rect.bottom; ++y) FillPixels(pixels + y * width + rect.left, rect.GetWidth(), color);
    target.MarkModified();
}

// Integer line, one pixel wide and antialiased, cut to the target's clip rectangle; in a band of
// rows, the whole paint's line, of which the band's rows are drawn.
template <class Op> void DrawLine(YBitmap& target, YPoint start, YPoint end, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const uint32_t alpha = color.alpha;
    WalkLine(target.GetWholeClip(), start, end, [&](int32_t x, int32_t y, int32_t c) {
        if (target.DrawsRow(y))
            Op::Apply(pixels[y * width + x], color, EffectiveAlpha(alpha, static_cast<uint32_t>(c)));
    });
}

#if defined(__SSE2__)
// The 2 x 2 pixels of a line sample blended at once, each by its own effective alpha: exact with
// OpAlphaBlend pixel by pixel. Each channel becomes (d x (255 - a) + s x a) >> 8 in a 16-bit lane
// (the sum never exceeds 255 x 255); a = 255 stores the colour, a = 0 and the alpha bytes keep the
// pixel.
class YLineSampleBlender {
public:
    explicit YLineSampleBlender(const YColor& color)
        : m_source(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(PixelValue(color) & 0x00FFFFFFu)),
                                     _mm_setzero_si128())),
          m_alpha(color.alpha + 1u) {
        m_source = _mm_unpacklo_epi64(m_source, m_source);
    }

    // `pixel` is the sample's top left pixel, `stride` the row length. The coverages and effective
    // alphas are worked out in 16-bit lanes (no product exceeds 256 x 255), in the order top left,
    // top right, bottom left, bottom right.
    void Blend(YColor* pixel, int64_t stride, const YLineSample& sample) const {
        const uint32_t u = sample.u, v = sample.v;
        const __m128i across = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int32_t>((256 - u) | (u + 1) << 16)), 0);
        const __m128i down = _mm_set_epi32(0, 0, static_cast<int32_t>(v | v << 16),
                                           static_cast<int32_t>((255 - v) | (255 - v) << 16));
        const __m128i coverage = _mm_srli_epi16(_mm_mullo_epi16(across, down), 8);
        const __m128i alpha = _mm_srli_epi16(_mm_mullo_epi16(coverage, _mm_set1_epi16(static_cast<int16_t>(m_alpha))), 8);
        const __m128i pairs = _mm_unpacklo_epi16(alpha, alpha);
        auto* top = reinterpret_cast<__m128i*>(pixel);
        auto* bottom = reinterpret_cast<__m128i*>(pixel + stride);
        const __m128i zero = _mm_setzero_si128();
        const __m128i rowTop = _mm_unpacklo_epi8(_mm_loadl_epi64(top), zero);
        const __m128i rowBottom = _mm_unpacklo_epi8(_mm_loadl_epi64(bottom), zero);
        const __m128i mixedTop = Mix(rowTop, _mm_unpacklo_epi32(pairs, pairs));
        const __m128i mixedBottom = Mix(rowBottom, _mm_unpackhi_epi32(pairs, pairs));
        const __m128i packed = _mm_packus_epi16(mixedTop, mixedBottom);
        _mm_storel_epi64(top, packed);
        _mm_storel_epi64(bottom, _mm_srli_si128(packed, 8));
    }

private:
    __m128i Mix(__m128i d, __m128i a) const {
        const __m128i full = _mm_set1_epi16(255);
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const __m128i mixed =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), _mm_mullo_epi16(m_source, a)), 8);
        const __m128i opaque = _mm_cmpeq_epi16(a, full);
        const __m128i coloured = _mm_or_si128(_mm_and_si128(opaque, m_source), _mm_andnot_si128(opaque, mixed));
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(a, _mm_setzero_si128()), alphaLanes);
        return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, coloured));
    }

    __m128i m_source;
    uint32_t m_alpha;
};
#endif

// Floating-point line, sampled along its length. AlphaBlend, the mode of curves, blends the four
// pixels of a sample inside the clip at once. In a band of rows the samples are the whole paint's,
// of which those in the band are drawn.
template <class Op> void DrawLineF(YBitmap& target, YPointF start, YPointF end, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const uint32_t alpha = color.alpha;
    const YRect& clip = target.GetClip();
    const YRect& walked = target.GetWholeClip();
    // A line wholly above or below the rows drawn (a band's, most often) has no pixel in them: a
    // sample covers its row and the next, and the walk may carry one a step past an end.
    if ((start.y + 3 < clip.top && end.y + 3 < clip.top) || (start.y - 3 > clip.bottom && end.y - 3 > clip.bottom))
        return;
    const auto plot = [&](int32_t x, int32_t y, int32_t c) {
        Op::Apply(pixels[y * width + x], color, EffectiveAlpha(alpha, static_cast<uint32_t>(c)));
    };
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Op, OpAlphaBlend>) {
        const YLineSampleBlender blender(color);
        WalkLineSamples(walked, start, end, [&](double x, double y) {
            const YLineSample sample(x, y);
            if (sample.Inside(clip))
                blender.Blend(pixels + sample.yi * width + sample.xi, width, sample);
            else
                sample.PlotEach(clip, plot);
        });
        return;
    }
#endif
    WalkLineSamples(walked, start, end, [&](double x, double y) { YLineSample(x, y).PlotEach(clip, plot); });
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

// Rectangles this narrow or narrower have the rows below them asked for ahead, this many rows down.
constexpr int32_t kNarrowColumnPixels = 4;
constexpr int32_t kColumnRowsAhead = 16;

// A filled rectangle in the rule of a mode, row by row inside the clip.
template <class Op> void FillRectangleRoutine(YBitmap& target, YRect rect, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels || target.ClipRectangle(rect)) return;
    const int64_t width = target.GetWidth();
    const int32_t count = rect.right - rect.left + 1;
    // A narrow column (a grid line) meets a new page in every row, where the processor's own
    // prefetching stops: its pixels some rows down are asked for ahead.
    if (count <= kNarrowColumnPixels) {
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            YColor* row = pixels + y * width + rect.left;
            if (y + kColumnRowsAhead <= rect.bottom) __builtin_prefetch(row + kColumnRowsAhead * width, 1);
            ApplyRun<Op>(row, count, color, color.alpha);
        }
        return;
    }
    for (int32_t y = rect.top; y <= rect.bottom; ++y) ApplyRun<Op>(pixels + y * width + rect.left, count, color, color.alpha);
}

// The scan-line fill of an edge list in the rule of a mode; the list comes back sorted.
template <class Op> void FillEdgeList(YBitmap& target, YPolygonEdgeList& edges, const YColor& color) {
    YColor* pixels = target.GetPixels();
    if (!pixels) return;
    const int64_t width = target.GetWidth();
    const auto spans = [&](int32_t y, int32_t x0, int32_t x1) {
        ApplyRun<Op>(pixels + y * width + x0, x1 - x0 + 1, color, color.alpha);
    };
    const int32_t count = edges.GetCount();
    if (count <= 0) return;
    SortEdgeList(edges.GetItems(), count);
    const YPolygonEdge* list = edges.GetItems();
    const YRect& clip = target.GetClip();
    if constexpr (std::is_same_v<Op, OpAlphaBlend> || std::is_same_v<Op, OpAdd>) {
        // A large outline's rows inside the clip, from its top row to its lowest, in parts
        // at once; the walk of each part starts at its first row.
        int32_t bottom = list[0].bottomY;
        for (int32_t i = 1; i < count; ++i) bottom = std::max(bottom, list[i].bottomY);
        const YRect rows{clip.left, std::max(clip.top, list[0].topY), clip.right, std::min(clip.bottom, bottom)};
        if (rows.IsEmpty()) return;
        ShareRows(rows, [&](const YRect& part) { YEdgeWalker::FillSorted(part, list, count, spans); });
        return;
    }
    YEdgeWalker::FillSorted(clip, list, count, spans);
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
