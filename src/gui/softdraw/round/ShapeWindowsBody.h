#pragma once

// The window routines behind ShapeWindows.h, written once over the vector types of the row kernels
// (blits/BlitRowsBody.h) and compiled once per instruction set. Everything here has internal
// linkage, so no routine compiled for a wider set can stand in for the baseline's.

#include "gui/softdraw/blits/BlitRows.h"
#include "gui/softdraw/blits/BlitRowsBody.h"
#include "gui/softdraw/round/ShapeWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace softdraw {
namespace {

// Lanes a..b of a window at full coverage: kLaneRanges.bytes[a][b][i] is 255 for a <= i <= b.
struct LaneRangeTable {
    alignas(16) uint8_t bytes[16][16][16];
    constexpr LaneRangeTable() : bytes{} {
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                for (int i = 0; i < 16; ++i) bytes[a][b][i] = a <= i && i <= b ? 255 : 0;
    }
};
constexpr LaneRangeTable kLaneRanges;

// The AlphaBlend of one pixel word, as BlendWord.
inline uint32_t BlendOneWord(uint32_t d, uint32_t s, uint32_t a) {
    if (a == 0) return d;
    if (a == 255) return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
    const uint32_t keep = 255u - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * keep + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((d & 0x0000FF00u) * keep + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (d & 0xFF000000u) | rb | g;
}

// The blend of d through a window's terms (WordBlendTerms), each byte (byte x rest + source) >> 8.
template <class V>
typename V::T BlendThroughTerms(typename V::T d, typename V::T restLow, typename V::T restHigh, typename V::T sourceLow,
                                typename V::T sourceHigh) {
    using T = typename V::T;
    const T even = V::Set32(kEvenBytes);
    const T low = V::template Right16<8>(V::Add16(V::Mul16(V::And(d, even), restLow), sourceLow));
    const T high = V::Add16(V::Mul16(V::template Right16<8>(d), restHigh), sourceHigh);
    if constexpr (LaneMasks<V>::kHas) return LaneMasks<V>::template Ternary<0xAE>(even, high, low);
    else return V::Or(low, V::AndNot(even, high));
}

template <class V> class WindowPainter {
public:
    using T = typename V::T;

    WindowPainter(uint32_t* pixels, int64_t width, const YColor& colour)
        : m_pixels(pixels), m_width(width), m_s(Broadcast<V>(colour)), m_weight(V::Set32(colour.alpha + 1u)),
          m_word(colour.ToArgb()), m_alpha(colour.alpha) {}

    static constexpr int32_t kVectors = 16 / V::kPixels;

    // The weights of a window's vectors from its coverage bytes where `keep` has 255, which it has
    // in lanes lo..hi at most.
    void Weights(T* weights, const uint8_t* coverage, const uint8_t* keep, int64_t lo, int64_t hi) const {
        for (int64_t i = lo & ~int64_t{V::kPixels - 1}; i <= hi; i += V::kPixels) {
            const T c = V::And(V::LoadBytes(coverage + i), V::LoadBytes(keep + i));
            weights[i / V::kPixels] = V::template Right32<8>(V::Mul16(c, m_weight));
        }
    }

    // The window at column x (a multiple of 16, not negative) of row y with the weights of its
    // vectors that hold lanes lo..hi (the vectors beside them are left out); `coverage` and `keep`
    // are what the weights came from, for the lanes at the bitmap's right side.
    void Window(int64_t x, int64_t y, const T* weights, const uint8_t* coverage, const uint8_t* keep, int64_t lo,
                int64_t hi) const {
        uint32_t* row = m_pixels + y * m_width;
        if (x + 16 <= m_width) {
            for (int64_t i = lo & ~int64_t{V::kPixels - 1}; i <= hi; i += V::kPixels)
                V::Store(row + x + i, Blend<V>(V::Load(row + x + i), m_s, weights[i / V::kPixels]));
            return;
        }
        // At the bitmap's right side the window would reach past the row: lane by lane, inside it.
        for (int64_t i = 0; i < 16 && x + i < m_width; ++i) {
            const uint32_t a = ((m_alpha + 1u) * static_cast<uint32_t>(coverage[i] & keep[i])) >> 8;
            uint32_t d;
            std::memcpy(&d, row + x + i, 4);
            d = BlendOneWord(d, m_word, a);
            std::memcpy(row + x + i, &d, 4);
        }
    }

    void Window(int64_t x, int64_t y, const uint8_t* coverage, const uint8_t* keep, int64_t lo, int64_t hi) const {
        T weights[kVectors];
        Weights(weights, coverage, keep, lo, hi);
        Window(x, y, weights, coverage, keep, lo, hi);
    }

    void Rectangle(const YRect& rect, const YRect& clip, const RectangleBlend& blend) const {
        const int64_t left = std::max(rect.left, clip.left), right = std::min(rect.right, clip.right);
        const int64_t top = std::max(rect.top, clip.top), bottom = std::min(rect.bottom, clip.bottom);
        if (left > right || top > bottom || m_alpha == 0) return;
        const WordBlendTerms& terms = blend.full;
        const T keepRest = V::Set32(blend.keepRest);
        const T fullRestLow = V::Set32(terms.restLow), fullRestHigh = V::Set32(terms.restHigh);
        const T fullSourceLow = V::Set32(terms.sourceLow), fullSourceHigh = V::Set32(terms.sourceHigh);
        const uint8_t* full = kLaneRanges.bytes[0][15];
        for (int64_t at = left & ~int64_t{15}; at <= right; at += 16) {
            const int64_t lo = std::max<int64_t>(0, left - at), hi = std::min<int64_t>(15, right - at);
            const uint8_t* keep = kLaneRanges.bytes[lo][hi];
            if (at + 16 > m_width) {
                T weights[kVectors];
                Weights(weights, full, keep, lo, hi);
                for (int64_t y = top; y <= bottom; ++y) Window(at, y, weights, full, keep, lo, hi);
                continue;
            }
            // Vector by vector down the rows, through the terms of full coverage in the rectangle's
            // lanes and of none beside it.
            for (int64_t v = lo / V::kPixels; v <= hi / V::kPixels; ++v) {
                const T outside = V::Equal32(V::LoadBytes(keep + v * V::kPixels), V::Zero());
                const T restLow = V::Select(outside, keepRest, fullRestLow);
                const T restHigh = V::Select(outside, keepRest, fullRestHigh);
                const T sourceLow = V::AndNot(outside, fullSourceLow);
                const T sourceHigh = V::AndNot(outside, fullSourceHigh);
                uint32_t* row = m_pixels + top * m_width + at + v * V::kPixels;
                for (int64_t y = top; y <= bottom; ++y, row += m_width)
                    V::Store(row, BlendThroughTerms<V>(InRegister(V::Load(row)), restLow, restHigh, sourceLow, sourceHigh));
            }
        }
    }

    // The circle's vectors where its windows fit the clip (CircleWindowsFit), each blended through
    // its terms: a vector that meets the clip is painted whole.
    // Everything the loop reads is held in locals: the stores (through vector types) could alias
    // any member or the clip for all the compiler knows.
    void FittingCircle(const YRect& clip, int64_t cx, int64_t cy, const CircleVectors& vectors) const {
        FittingCircleOf(m_pixels, m_width, clip, cx, cy, vectors);
    }
    static void FittingCircleOf(uint32_t* const pixels, const int64_t width, const YRect& clip, int64_t cx, int64_t cy,
                                const CircleVectors& vectors) {
        constexpr int64_t kLanes = V::kPixels;
        const int64_t top = clip.top;
        // A vector from column x meets the clip where x - (left - lanes + 1) <= right - (left - lanes + 1).
        const int64_t from = int64_t{clip.left} - kLanes + 1;
        const auto columns = static_cast<uint64_t>(int64_t{clip.right} - from);
        const auto rows = static_cast<uint64_t>(int64_t{clip.bottom} - top);
        const int64_t base = cx - (cx & (kLanes - 1));
        const CircleVectors::Piece* piece = vectors.pieces.data();
        const size_t count = vectors.pieces.size();
        const uint32_t* terms = vectors.Terms();
        const auto blend = [&](uint32_t* at, const uint32_t* t) {
            V::Store(at, BlendThroughTerms<V>(V::Load(at), V::Load(t), V::Load(t + kLanes), V::Load(t + 2 * kLanes),
                                              V::Load(t + 3 * kLanes)));
        };
        // Most circles lie wholly inside the clip: their pieces need no test.
        if (count != 0 && cy + vectors.top >= top && static_cast<uint64_t>(cy + vectors.bottom - top) <= rows &&
            base + vectors.left >= from && static_cast<uint64_t>(base + vectors.right - from) <= columns) {
            const int64_t origin = cy * width + base;
            for (size_t n = 0; n < count; ++n, terms += 4 * kLanes)
                blend(pixels + (origin + piece[n].dy * width + piece[n].column), terms);
            return;
        }
        for (size_t n = 0; n < count; ++n, terms += 4 * kLanes) {
            const int64_t y = cy + piece[n].dy, x = base + piece[n].column;
            if (static_cast<uint64_t>(y - top) > rows || static_cast<uint64_t>(x - from) > columns) continue;
            blend(pixels + y * width + x, terms);
        }
    }

    void Circle(const YRect& clip, YPoint centre, int32_t radius, const CoverageWindow* windows, size_t count,
                const CircleVectors* vectors) const {
        const int64_t cx = centre.x, cy = centre.y;
        if (vectors && CircleWindowsFit(clip, m_width, cx, radius)) {
            FittingCircle(clip, cx, cy, *vectors);
            return;
        }
        for (size_t n = 0; n < count; ++n) {
            const CoverageWindow& w = windows[n];
            const int64_t y = cy + w.dy;
            if (y < clip.top || y > clip.bottom) continue;
            const int64_t x = cx + w.dx;
            const int64_t lo = std::max<int64_t>(0, clip.left - x), hi = std::min<int64_t>(w.last, clip.right - x);
            if (lo > hi) continue;
            // Window lane j is coverage lane j - k: the padded bytes from 16 - k.
            const int64_t at = (x + lo) & ~int64_t{15};
            const int64_t k = x - at;
            const int64_t first = std::max<int64_t>(0, lo + k), last = std::min<int64_t>(15, hi + k);
            Window(at, y, w.padded + 16 - k, kLaneRanges.bytes[first][last], first, last);
            if (x + hi >= at + 16) {
                const int64_t from = std::max<int64_t>(0, lo + k - 16), to = hi + k - 16;
                Window(at + 16, y, w.padded + 32 - k, kLaneRanges.bytes[from][to], from, to);
            }
        }
    }

private:
    uint32_t* m_pixels;
    int64_t m_width;
    T m_s, m_weight;
    uint32_t m_word, m_alpha;
};

template <class V>
void WindowRectangleOf(uint32_t* pixels, int64_t width, const RectangleBlend& blend, const YRect& rect,
                       const YRect& clip) {
    WindowPainter<V>(pixels, width, blend.colour).Rectangle(rect, clip, blend);
}

template <class V>
void WindowCircleOf(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& clip, YPoint centre,
                    int32_t radius, const CoverageWindow* windows, size_t count, const CircleVectors* vectors) {
    WindowPainter<V>(pixels, width, colour).Circle(clip, centre, radius, windows, count, vectors);
}

template <class V>
void FittingCircleOf(uint32_t* pixels, int64_t width, const YRect& clip, YPoint centre, const CircleVectors& vectors) {
    WindowPainter<V>::FittingCircleOf(pixels, width, clip, centre.x, centre.y, vectors);
}

} // namespace
} // namespace softdraw
