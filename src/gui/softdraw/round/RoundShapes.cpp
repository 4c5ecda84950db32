#include "gui/softdraw/round/RoundShapes.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/BlitRows.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/round/ShapeWindows.h"
#include "gui/softdraw/round/RoundShapeGeometry.h"
#include "gui/softdraw/shapes/BlendWord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace softdraw {
namespace {

inline uint32_t LoadWord(const YColor* pixel) {
    uint32_t word;
    std::memcpy(&word, static_cast<const void*>(pixel), 4);
    return word;
}
inline void StoreWord(YColor* pixel, uint32_t word) { std::memcpy(static_cast<void*>(pixel), &word, 4); }

// Four pixels at a time with SSE2 (part of every x86-64 processor), exact with the scalar rules:
// Copy stores the colour word; AlphaBlend keeps the alpha bytes and gives each channel
// (d x (255 - a) + s x a) >> 8 in 16-bit lanes (the sum never exceeds 255 x 255). Each returns how
// many leading pixels it did; the scalar loop finishes the rest.
#if defined(__SSE2__)
inline int64_t StoreRun4(YColor* pixels, int64_t count, uint32_t word) {
    // Long runs go in aligned blocks of 64 bytes, which the store unit takes faster than single
    // unaligned stores; the first pixels up to a 16-byte boundary are stored one by one.
    const __m128i value = _mm_set1_epi32(static_cast<int32_t>(word));
    int64_t done = 0;
    for (; done < count && (reinterpret_cast<uintptr_t>(pixels + done) & 15u) != 0; ++done) StoreWord(pixels + done, word);
    for (; done + 16 <= count; done += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + done);
        _mm_store_si128(at, value);
        _mm_store_si128(at + 1, value);
        _mm_store_si128(at + 2, value);
        _mm_store_si128(at + 3, value);
    }
    for (; done + 4 <= count; done += 4) _mm_store_si128(reinterpret_cast<__m128i*>(pixels + done), value);
    return done;
}
// The opaque AlphaBlend: blue, green and red replaced, the alpha bytes kept; aligned blocks of 64
// bytes after the first pixels up to a 16-byte boundary.
inline int64_t ReplaceColourRun4(YColor* pixels, int64_t count, uint32_t rgb) {
    const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(rgb & 0x00FFFFFFu));
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const auto replace = [&](__m128i* at) { _mm_store_si128(at, _mm_or_si128(_mm_and_si128(_mm_load_si128(at), alphaBytes), colour)); };
    int64_t done = 0;
    for (; done < count && (reinterpret_cast<uintptr_t>(pixels + done) & 15u) != 0; ++done)
        StoreWord(pixels + done, (LoadWord(pixels + done) & 0xFF000000u) | rgb);
    for (; done + 16 <= count; done += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + done);
        replace(at);
        replace(at + 1);
        replace(at + 2);
        replace(at + 3);
    }
    for (; done + 4 <= count; done += 4) replace(reinterpret_cast<__m128i*>(pixels + done));
    return done;
}
inline int64_t BlendRun4(YColor* pixels, int64_t count, uint32_t source, uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i weighted =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(source)), zero),
                        _mm_set1_epi16(static_cast<int16_t>(alpha)));
    const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(255u - alpha));
    int64_t done = 0;
    for (; done + 4 <= count; done += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + done);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), weighted), 8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), weighted), 8);
        const __m128i blended = _mm_packus_epi16(low, high);
        _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(alphaBytes, blended), _mm_and_si128(alphaBytes, d)));
    }
    return done;
}
// A run of four to eight pixels (the rows of small discs) as two vectors that may overlap, both
// loaded before either is stored: no loop, whose varying count the processor would mispredict, and
// the overlap is replaced twice with the same value.
inline bool ReplaceColourShortRun(YColor* pixels, int64_t count, uint32_t rgb) {
    if (count < 4 || count > 8) return false;
    const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(rgb & 0x00FFFFFFu));
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    auto* first = reinterpret_cast<__m128i*>(pixels);
    auto* last = reinterpret_cast<__m128i*>(pixels + count - 4);
    const __m128i a = _mm_loadu_si128(first);
    const __m128i b = _mm_loadu_si128(last);
    _mm_storeu_si128(first, _mm_or_si128(_mm_and_si128(a, alphaBytes), colour));
    _mm_storeu_si128(last, _mm_or_si128(_mm_and_si128(b, alphaBytes), colour));
    return true;
}
#else
inline bool ReplaceColourShortRun(YColor*, int64_t, uint32_t) { return false; }
inline int64_t StoreRun4(YColor*, int64_t, uint32_t) { return 0; }
inline int64_t ReplaceColourRun4(YColor*, int64_t, uint32_t) { return 0; }
inline int64_t BlendRun4(YColor*, int64_t, uint32_t, uint32_t) { return 0; }
#endif

// The leading pixels of a long opaque run done by the row set, out of line: the short runs' inlined
// loops stay as small as they were.
[[gnu::noinline]] int64_t ReplaceColourLongRun(YColor* pixels, int64_t count, uint32_t rgb) {
    return BlitRows().replaceColour(pixels, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)), rgb);
}

// A run of pixels at one effective alpha: Copy and AlphaBlend (the common shapes of controls) by
// whole words, every other mode by its operator pixel by pixel.
template <class Op> inline void ApplyRun(YColor* pixels, int64_t count, const YColor& color, uint32_t alpha) {
    if constexpr (std::is_same_v<Op, OpCopy>) {
        const uint32_t word = YColor{color.blue, color.green, color.red, static_cast<uint8_t>(alpha)}.ToArgb();
        for (int64_t i = StoreRun4(pixels, count, word); i < count; ++i) StoreWord(pixels + i, word);
    } else if constexpr (std::is_same_v<Op, OpAlphaBlend>) {
        if (alpha == 0) return;
        const uint32_t source = color.ToArgb();
        if (alpha == 255) {
            const uint32_t rgb = source & 0x00FFFFFFu;
            if (ReplaceColourShortRun(pixels, count, rgb)) return;
            // A long run (a wide shape's row) goes through the processor's widest vectors; a short one
            // (a small disc's) stays here, where the call would cost it more than it saves.
            const int64_t i0 = count >= 64 ? ReplaceColourLongRun(pixels, count, rgb) : 0;
            for (int64_t i = i0 + ReplaceColourRun4(pixels + i0, count - i0, rgb); i < count; ++i)
                StoreWord(pixels + i, (LoadWord(pixels + i) & 0xFF000000u) | rgb);
            return;
        }
        for (int64_t i = BlendRun4(pixels, count, source, alpha); i < count; ++i) BlendPixelWord(pixels + i, source, alpha);
    } else {
        for (int64_t i = 0; i < count; ++i) Op::Apply(pixels[i], color, alpha);
    }
}

// The stage that applies a drawing mode's operator to the target's pixels.
template <class Op> class ModeStage {
public:
    ModeStage(YBitmap& target, const YColor& color)
        : m_pixels(target.GetPixels()), m_stride(target.GetWidth()), m_color(color),
          m_fullAlpha(EffectiveAlpha(color.alpha, 255)) {}

    void Pixel(int32_t x, int32_t y, uint32_t coverage) {
        if constexpr (std::is_same_v<Op, OpAlphaBlend>)
            BlendPixelWord(m_pixels + y * m_stride + x, m_color.ToArgb(), EffectiveAlpha(m_color.alpha, coverage));
        else
            Op::Apply(m_pixels[y * m_stride + x], m_color, EffectiveAlpha(m_color.alpha, coverage));
    }
    void Span(int32_t x0, int32_t x1, int32_t y) {
        ApplyRun<Op>(m_pixels + y * m_stride + x0, int64_t{x1} - x0 + 1, m_color, m_fullAlpha);
    }
    void Column(int32_t x, int32_t y0, int32_t y1) {
        for (int64_t y = y0; y <= y1; ++y) Op::Apply(m_pixels[y * m_stride + x], m_color, m_fullAlpha);
    }

private:
    YColor* m_pixels;
    int64_t m_stride;
    const YColor m_color;
    const uint32_t m_fullAlpha;
};

// A target without pixels has nothing to paint into; its width is checked here rather than left
// to an empty clip rectangle.
inline bool CanPaint(const YBitmap& target) {
    return target.GetPixels() && target.GetWidth() > 0 && target.GetHeight() > 0 && !target.GetClip().IsEmpty();
}

template <class Walk> void PaintInMode(YBitmap& target, const YColor& color, int32_t mode, Walk&& walk) {
    if (!CanPaint(target)) return;
    WithModeOperator(mode, [&]<class Op>() {
        ModeStage<Op> stage(target, color);
        walk(stage);
    });
}

// The widest x with x^2 + dy^2 <= k^2 + k, or 0 where there is none.
int64_t DiscRowHalfWidth(int64_t k, int64_t dy) {
    const int64_t limit = k * k + k - dy * dy;
    if (limit <= 0) return 0;
    int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(limit)));
    while (x * x > limit) --x;
    while ((x + 1) * (x + 1) <= limit) ++x;
    return x;
}

// The opaque stand-ins. The shape is a box whose corners are quarter circles of radius k about
// the corner centres (xl or xr, yt or yb); a row dy rows beyond its corner centre row reaches
// ext(dy) columns beyond the corner centre column, the widest x with x^2 + dy^2 <= k^2 + k (the
// circle through the pixel centres half a pixel outside radius k).
class OpaqueBox {
public:
    OpaqueBox(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t k)
        : m_top(top), m_bottom(bottom), m_xl(left + k), m_xr(right - k), m_yt(top + k), m_yb(bottom - k), m_k(k) {}

    template <class Stage> void Walk(Stage& stage, const round::ClipBounds& clip, bool filled) const {
        const int64_t from = std::max(m_top, clip.top), to = std::min(m_bottom, clip.bottom);
        // A box beside the clip rectangle has no pixel in it: every span lies within its columns.
        if (from > to || m_xr + m_k < clip.left || m_xl - m_k > clip.right) return;
        // Each row's extent is worked out once: the walk keeps the rows above and below at hand.
        int64_t above = filled ? kNone : Extent(from - 1);
        int64_t e = Extent(from);
        for (int64_t y = from; y <= to; ++y) {
            if (filled) {
                round::ClippedSpan(stage, clip, m_xl - e, m_xr + e, y);
                if (y < to) e = Extent(y + 1);
                continue;
            }
            const int64_t below = Extent(y + 1);
            const int64_t beside = std::min(above, below);
            above = e;
            const int64_t current = e;
            e = below;
            if (beside == kNone) {
                round::ClippedSpan(stage, clip, m_xl - current, m_xr + current, y);
                continue;
            }
            // The outline keeps the pixels of the row that its neighbour rows do not cover.
            const int64_t inner = std::min(current, beside + 1);
            round::ClippedSpan(stage, clip, m_xl - current, m_xl - inner, y);
            round::ClippedSpan(stage, clip, m_xr + inner, m_xr + current, y);
        }
    }

private:
    static constexpr int64_t kNone = std::numeric_limits<int64_t>::min();

    int64_t Extent(int64_t y) const {
        if (y < m_top || y > m_bottom) return kNone;
        return DiscRowHalfWidth(m_k, std::max({m_yt - y, y - m_yb, int64_t{0}}));
    }

    int64_t m_top, m_bottom, m_xl, m_xr, m_yt, m_yb, m_k;
};

// The half-widths of a filled opaque disc's rows by their distance from its centre row, the extents
// of its box (OpaqueBox::Extent), kept for the last radius up to kKeptDiscRadius drawn on the
// thread: a run of dots of one size works them out once.
constexpr int64_t kKeptDiscRadius = 64;

const int64_t* DiscHalfWidths(int64_t r) {
    thread_local int64_t kept = -1;
    thread_local int64_t widths[kKeptDiscRadius + 1];
    if (kept != r) {
        for (int64_t dy = 0; dy <= r; ++dy) widths[dy] = DiscRowHalfWidth(r, dy);
        kept = r;
    }
    return widths;
}

void PaintOpaqueBox(YBitmap& target, const OpaqueBox& box, const YColor& color, bool filled) {
    if (!CanPaint(target)) return;
    const round::ClipBounds clip(target.GetClip());
    ModeStage<OpAlphaBlend> stage(target, YColor{color.blue, color.green, color.red, 255});
    box.Walk(stage, clip, filled);
}

// The filled opaque disc of a small radius: the box's rows, each from the kept half-widths.
void PaintOpaqueDisc(YBitmap& target, YPoint centre, int64_t r, const YColor& color) {
    if (!CanPaint(target)) return;
    const round::ClipBounds clip(target.GetClip());
    const int64_t cx = centre.x, cy = centre.y;
    const int64_t from = std::max(cy - r, clip.top), to = std::min(cy + r, clip.bottom);
    if (from > to || cx + r < clip.left || cx - r > clip.right) return;
    const int64_t* widths = DiscHalfWidths(r);
    ModeStage<OpAlphaBlend> stage(target, YColor{color.blue, color.green, color.red, 255});
    // The rows of dots are a few pixels long: each word's colour is replaced in place, its alpha
    // byte kept, as the opaque run does.
    YColor* const pixels = target.GetPixels();
    const int64_t stride = target.GetWidth();
    const uint32_t rgb = YColor{color.blue, color.green, color.red, 255}.ToArgb() & 0x00FFFFFFu;
    for (int64_t y = from; y <= to; ++y) {
        const int64_t w = widths[y < cy ? cy - y : y - cy];
        const int64_t x0 = std::max(cx - w, clip.left), x1 = std::min(cx + w, clip.right);
        if (x1 - x0 >= 8) {
            stage.Span(static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(y));
            continue;
        }
        YColor* row = pixels + y * stride;
        for (int64_t x = x0; x <= x1; ++x) StoreWord(row + x, (LoadWord(row + x) & 0xFF000000u) | rgb);
    }
}

// A small circle's walk (outline or disc) recorded once about the centre (0, 0) with nothing cut
// away: its single pixels with their coverages and its full-coverage row runs, in the walk's order.
// A clipped outline walk visits exactly the whole walk's pixels inside the clip rectangle, in the
// same order, and so does a disc's walk under a clip that holds the whole disc: replaying the record
// cut to the clip paints what the walk paints; the widths, roots and coverages are worked out once
// per radius instead of once per circle.
constexpr int64_t kStampRadius = 64;

struct StampPiece {
    int16_t dx, dy;
    int16_t length; // 0: one pixel at `coverage`; otherwise a run of `length` pixels at coverage 255
    uint8_t coverage;
};

class StampRecorder {
public:
    explicit StampRecorder(std::vector<StampPiece>& pieces) : m_pieces(pieces) {}
    void Pixel(int32_t x, int32_t y, uint32_t coverage) {
        m_pieces.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), 0, static_cast<uint8_t>(coverage)});
    }
    void Span(int32_t x0, int32_t x1, int32_t y) {
        m_pieces.push_back({static_cast<int16_t>(x0), static_cast<int16_t>(y), static_cast<int16_t>(x1 - x0 + 1), 255});
    }
    void Column(int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) Pixel(x, y, 255);
    }

private:
    std::vector<StampPiece>& m_pieces;
};

// The kept record of the outline (filled false) or disc of radius 0..kStampRadius, made on the
// thread's first use of that shape.
const std::vector<StampPiece>& CircleStamp(int64_t r, bool filled) {
    thread_local std::vector<StampPiece> kept[2][kStampRadius + 1];
    thread_local bool made[2][kStampRadius + 1] = {};
    std::vector<StampPiece>& pieces = kept[filled][r];
    if (!made[filled][r]) {
        StampRecorder recorder(pieces);
        const int32_t reach = static_cast<int32_t>(r) + 2;
        const YRect whole{-reach, -reach, reach, reach};
        if (filled) round::WalkFillCircle(recorder, whole, YPoint{0, 0}, static_cast<int32_t>(r));
        else round::WalkCircleOutline(recorder, whole, YPoint{0, 0}, static_cast<int32_t>(r));
        made[filled][r] = true;
    }
    return pieces;
}

// The record replayed about the centre and cut to the clip; a circle wholly inside the clip skips
// the tests.
template <class Stage>
void ReplayStamp(Stage& stage, const round::ClipBounds& clip, int64_t cx, int64_t cy, int64_t r,
                 const std::vector<StampPiece>& pieces) {
    if (clip.IsEmpty() || cx - r > clip.right || cx + r < clip.left || cy - r > clip.bottom || cy + r < clip.top) return;
    if (cx - r >= clip.left && cx + r <= clip.right && cy - r >= clip.top && cy + r <= clip.bottom) {
        const auto x = static_cast<int32_t>(cx), y = static_cast<int32_t>(cy);
        for (const StampPiece& p : pieces) {
            if (p.length == 0) stage.Pixel(x + p.dx, y + p.dy, p.coverage);
            else stage.Span(x + p.dx, x + p.dx + p.length - 1, y + p.dy);
        }
        return;
    }
    for (const StampPiece& p : pieces) {
        const int64_t x = cx + p.dx, y = cy + p.dy;
        if (p.length == 0) round::PixelIfInside(stage, clip, x, y, p.coverage);
        else if (y >= clip.top && y <= clip.bottom) round::ClippedSpan(stage, clip, x, x + p.length - 1, y);
    }
}

// Whether the clip rectangle holds the whole square of the radius about the centre.
bool ClipHoldsSquare(const YRect& clip, YPoint centre, int64_t r) {
    return centre.x - r >= clip.left && centre.x + r <= clip.right && centre.y - r >= clip.top &&
           centre.y + r <= clip.bottom;
}

// Circles up to kStampRadius from their record, larger ones by their walk. A disc that the clip
// cuts measures the pixels at the clip's edges, which its record does not hold: it is walked.
template <class Stage> void WalkCircle(Stage& stage, const YRect& clipRect, YPoint centre, int32_t radius, bool filled) {
    if (radius >= (filled ? 1 : 0) && radius <= kStampRadius &&
        (!filled || ClipHoldsSquare(clipRect, centre, radius))) {
        ReplayStamp(stage, round::ClipBounds(clipRect), centre.x, centre.y, radius, CircleStamp(radius, filled));
        return;
    }
    if (filled) round::WalkFillCircle(stage, clipRect, centre, radius);
    else round::WalkCircleOutline(stage, clipRect, centre, radius);
}

// The windows of a stamp: each visit's pixel goes into the window of its row that starts at the
// row's first column (16 columns a window), in the first layer after the one that took the pixel's
// last visit; windows are listed layer by layer. Visits of coverage 0 blend nothing and are left
// out.
std::vector<CoverageWindow> WindowsOfStamp(const std::vector<StampPiece>& pieces, int64_t r) {
    const int64_t size = 2 * r + 5, origin = r + 2;
    std::vector<int64_t> rowStart(static_cast<size_t>(size), INT64_MAX);
    const auto visit = [&](auto&& f) {
        for (const StampPiece& p : pieces) {
            if (p.length == 0) f(p.dx, p.dy, p.coverage);
            else
                for (int32_t i = 0; i < p.length; ++i) f(p.dx + i, p.dy, 255);
        }
    };
    visit([&](int64_t dx, int64_t dy, uint32_t) {
        int64_t& start = rowStart[static_cast<size_t>(dy + origin)];
        start = std::min(start, dx);
    });
    std::vector<int32_t> lastLayer(static_cast<size_t>(size * size), -1);
    std::vector<std::vector<CoverageWindow>> layers;
    // The window of (layer, row, window index), made on first use.
    std::vector<std::vector<int32_t>> slots;
    visit([&](int64_t dx, int64_t dy, uint32_t coverage) {
        if (coverage == 0) return;
        const int64_t start = rowStart[static_cast<size_t>(dy + origin)];
        const int64_t window = (dx - start) / 16, lane = (dx - start) % 16;
        int32_t& last = lastLayer[static_cast<size_t>((dy + origin) * size + dx + origin)];
        const auto layer = static_cast<size_t>(last + 1);
        last = static_cast<int32_t>(layer);
        if (layers.size() <= layer) {
            layers.resize(layer + 1);
            slots.resize(layer + 1, std::vector<int32_t>(static_cast<size_t>(size * size), -1));
        }
        int32_t& slot = slots[layer][static_cast<size_t>((dy + origin) * size + window)];
        if (slot < 0) {
            slot = static_cast<int32_t>(layers[layer].size());
            CoverageWindow w{static_cast<int16_t>(start + 16 * window), static_cast<int16_t>(dy), 0, {}};
            layers[layer].push_back(w);
        }
        CoverageWindow& w = layers[layer][static_cast<size_t>(slot)];
        w.padded[16 + lane] = static_cast<uint8_t>(coverage);
        w.last = std::max(w.last, static_cast<int32_t>(lane));
    });
    std::vector<CoverageWindow> out;
    for (const std::vector<CoverageWindow>& layer : layers) out.insert(out.end(), layer.begin(), layer.end());
    return out;
}

} // namespace

const std::vector<CoverageWindow>& CircleWindows(int32_t radius, bool filled) {
    thread_local std::vector<CoverageWindow> kept[2][kStampRadius + 1];
    thread_local bool made[2][kStampRadius + 1] = {};
    const auto r = static_cast<size_t>(std::clamp<int32_t>(radius, 0, static_cast<int32_t>(kStampRadius)));
    if (!made[filled][r]) {
        kept[filled][r] = WindowsOfStamp(CircleStamp(static_cast<int64_t>(r), filled), static_cast<int64_t>(r));
        made[filled][r] = true;
    }
    return kept[filled][r];
}

void PaintRoundRectangle(YBitmap& target, const YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    PaintInMode(target, color, mode, [&](auto& stage) { round::WalkRoundRectOutline(stage, target.GetClip(), rect, radius); });
}

void PaintFillRoundRectangle(YBitmap& target, const YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    PaintInMode(target, color, mode, [&](auto& stage) { round::WalkFillRoundRect(stage, target.GetClip(), rect, radius); });
}

void PaintCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    PaintInMode(target, color, mode, [&](auto& stage) { WalkCircle(stage, target.GetClip(), centre, radius, false); });
}

void PaintFillCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    PaintInMode(target, color, mode, [&](auto& stage) { WalkCircle(stage, target.GetClip(), centre, radius, true); });
}

void PaintFillCircleWithin(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode,
                           const YRect& shapeClip) {
    PaintInMode(target, color, mode, [&](auto& stage) {
        if (radius >= 1 && radius <= kStampRadius && ClipHoldsSquare(shapeClip, centre, radius))
            ReplayStamp(stage, round::ClipBounds(target.GetClip()), centre.x, centre.y, radius,
                        CircleStamp(radius, true));
        else
            round::WalkFillCircle(stage, shapeClip, centre, radius, target.GetClip());
    });
}

void PaintOpaqueRoundRect(YBitmap& target, const YRect& rect, int32_t cornerSize, const YColor& color, bool filled) {
    const int64_t width = int64_t{rect.right} - rect.left + 1, height = int64_t{rect.bottom} - rect.top + 1;
    const int64_t k = std::max<int64_t>(0, std::min({int64_t{cornerSize}, width, height})) / 2;
    PaintOpaqueBox(target, OpaqueBox(rect.left, rect.top, rect.right, rect.bottom, k), color, filled);
}

void PaintOpaqueCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, bool filled) {
    if (radius < 0) return;
    const int64_t r = radius;
    if (filled && r <= kKeptDiscRadius) {
        PaintOpaqueDisc(target, centre, r, color);
        return;
    }
    PaintOpaqueBox(target, OpaqueBox(centre.x - r, centre.y - r, centre.x + r, centre.y + r, r), color, filled);
}

} // namespace softdraw
