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

// The lane-mask type of an instruction set that has lane masks, an empty one otherwise.
struct NoLaneMask {};
template <class M, bool = M::kHas> struct LaneMaskType {
    using Type = NoLaneMask;
};
template <class M> struct LaneMaskType<M, true> {
    using Type = typename M::Mask;
};

// BlendPaired of one source with its source-only terms and constants worked out once.
template <class V> class SourceBlendOf {
public:
    using T = typename V::T;
    using M = LaneMasks<V>;

    explicit SourceBlendOf(T s)
        : m_s(s), m_even(V::Set32(kEvenBytes)), m_alphaByte(V::Set32(kAlphaByte)), m_sourceLow(V::And(s, m_even)),
          m_sourceHigh(V::template Right16<8>(s)) {}

    // The blend of d with paired weights w.
    T operator()(T d, T w) const {
        const T rest = V::Sub16(m_even, w);
        const T low = V::template Right16<8>(V::Add16(V::Mul16(V::And(d, m_even), rest), V::Mul16(m_sourceLow, w)));
        const T high = V::Add16(V::Mul16(V::template Right16<8>(d), rest), V::Mul16(m_sourceHigh, w));
        if constexpr (M::kHas) {
            const T r = M::Move(M::template Ternary<0xAE>(m_even, high, low), M::Equal(w, m_even), m_s);
            return M::template TernaryIn<0xE2>(d, M::Test(w, w), m_alphaByte, r);
        } else {
            T r = V::Or(low, V::AndNot(m_even, high));
            r = V::Select(V::Equal32(w, m_even), m_s, r);
            r = V::Select(V::Equal32(w, V::Zero()), d, r);
            return V::Select(m_alphaByte, d, r);
        }
    }

private:
    T m_s, m_even, m_alphaByte, m_sourceLow, m_sourceHigh;
};

// BlendPaired with one set of paired weights for many targets: what depends only on the source and
// the weights is worked out once.
template <class V> class FixedWeightBlend {
public:
    using T = typename V::T;
    using M = LaneMasks<V>;

    FixedWeightBlend() = default;
    FixedWeightBlend(T s, T w)
        : m_s(s), m_rest(V::Sub16(V::Set32(kEvenBytes), w)), m_sourceLow(V::Mul16(V::And(s, V::Set32(kEvenBytes)), w)),
          m_sourceHigh(V::Mul16(V::template Right16<8>(s), w)) {
        if constexpr (M::kHas) {
            m_full = M::Equal(w, V::Set32(kEvenBytes));
            m_some = M::Test(w, w);
        } else {
            m_fullLanes = V::Equal32(w, V::Set32(kEvenBytes));
            m_noLanes = V::Equal32(w, V::Zero());
        }
    }

    T operator()(T d) const {
        const T even = V::Set32(kEvenBytes);
        const T low = V::template Right16<8>(V::Add16(V::Mul16(V::And(d, even), m_rest), m_sourceLow));
        const T high = V::Add16(V::Mul16(V::template Right16<8>(d), m_rest), m_sourceHigh);
        if constexpr (M::kHas) {
            const T r = M::Move(M::template Ternary<0xAE>(even, high, low), m_full, m_s);
            return M::template TernaryIn<0xE2>(d, m_some, V::Set32(kAlphaByte), r);
        } else {
            T r = V::Or(low, V::AndNot(even, high));
            r = V::Select(m_fullLanes, m_s, r);
            r = V::Select(m_noLanes, d, r);
            return V::Select(V::Set32(kAlphaByte), d, r);
        }
    }

private:
    // Lane masks where the instruction set has them, compare vectors where it has not.
    using Mask = typename LaneMaskType<M>::Type;

    T m_s{}, m_rest{}, m_sourceLow{}, m_sourceHigh{};
    T m_fullLanes{}, m_noLanes{};
    Mask m_full{}, m_some{};
};

template <class V> class WindowPainter {
public:
    using T = typename V::T;
    using SourceBlend = SourceBlendOf<V>;

    WindowPainter(uint32_t* pixels, int64_t width, const YColor& colour)
        : m_pixels(pixels), m_width(width), m_s(Broadcast<V>(colour)), m_weight(V::Set32(colour.alpha + 1u)),
          m_pairWeight(V::Set32((colour.alpha + 1u) * 0x10001u)), m_word(colour.ToArgb()), m_alpha(colour.alpha) {}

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

    void Rectangle(const YRect& rect, const YRect& clip) const {
        const int64_t left = std::max(rect.left, clip.left), right = std::min(rect.right, clip.right);
        const int64_t top = std::max(rect.top, clip.top), bottom = std::min(rect.bottom, clip.bottom);
        if (left > right || top > bottom || m_alpha == 0) return;
        const uint8_t* full = kLaneRanges.bytes[0][15];
        for (int64_t at = left & ~int64_t{15}; at <= right; at += 16) {
            const int64_t lo = std::max<int64_t>(0, left - at), hi = std::min<int64_t>(15, right - at);
            const uint8_t* keep = kLaneRanges.bytes[lo][hi];
            // One colour and one coverage for every row: the weights are worked out once.
            T weights[kVectors];
            Weights(weights, full, keep, lo, hi);
            if (at + 16 > m_width) {
                for (int64_t y = top; y <= bottom; ++y) Window(at, y, weights, full, keep, lo, hi);
                continue;
            }
            // Vector by vector down the rows: an array of blends would be cleared first, which cost
            // a small rectangle more than its pixels.
            for (int64_t v = lo / V::kPixels; v <= hi / V::kPixels; ++v) {
                const FixedWeightBlend<V> blend(m_s, V::Or(weights[v], V::template Left32<16>(weights[v])));
                uint32_t* row = m_pixels + top * m_width + at + v * V::kPixels;
                for (int64_t y = top; y <= bottom; ++y, row += m_width) V::Store(row, blend(V::Load(row)));
            }
        }
    }

    // Whether no window of the circle of radius r about (cx, cy) that meets the clip has a lane of
    // coverage outside it or past the bitmap's right side: each side of the clip lies beyond the
    // circle's reach or on a window's edge (the strips of a shape batch are cut there).
    bool WindowsFit(const YRect& clip, int64_t cx, int64_t r) const {
        const int64_t left = cx - r - 2, right = cx + r + 2;
        const bool leftFits = clip.left <= left || (clip.left & 15) == 0;
        const bool rightFits = (clip.right >= right && (right | 15) < m_width) || ((int64_t{clip.right} + 1) & 15) == 0;
        return leftFits && rightFits && int64_t{clip.right} < m_width;
    }

    // The circle's windows where WindowsFit holds: a window that meets the clip is painted whole.
    // Everything the loop reads is held in locals: the stores (through vector types) could alias
    // any member or the clip for all the compiler knows.
    void FittingCircle(const YRect& clip, int64_t cx, int64_t cy, const CoverageWindow* windows, size_t count) const {
        const SourceBlend blend(m_s);
        const T pairWeight = m_pairWeight;
        uint32_t* const pixels = m_pixels;
        const int64_t width = m_width, left = clip.left, right = clip.right, top = clip.top;
        const auto rows = static_cast<uint64_t>(int64_t{clip.bottom} - top);
        const auto paint = [&](uint32_t* at, const uint32_t* paired, int64_t lo, int64_t hi) {
            int64_t i = lo & ~int64_t{V::kPixels - 1};
            do {
                const T weights = V::template Right16<8>(V::Mul16(V::Load(paired + i), pairWeight));
                V::Store(at + i, blend(V::Load(at + i), weights));
                i += V::kPixels;
            } while (V::kPixels < 16 && i <= hi);
        };
        for (size_t n = 0; n < count; ++n) {
            const CoverageWindow& w = windows[n];
            const int64_t y = cy + w.dy;
            if (static_cast<uint64_t>(y - top) > rows) continue;
            const int64_t x = cx + w.dx, at = x & ~int64_t{15}, k = x - at, last = k + w.last;
            uint32_t* const row = pixels + y * width + at;
            if (at + 15 >= left && at <= right) paint(row, w.paired + 16 - k, k, std::min<int64_t>(15, last));
            if (last >= 16 && at + 16 <= right && at + 31 >= left) paint(row + 16, w.paired + 32 - k, 0, last - 16);
        }
    }

    void Circle(const YRect& clip, YPoint centre, int32_t radius, const CoverageWindow* windows, size_t count) const {
        const int64_t cx = centre.x, cy = centre.y;
        if (WindowsFit(clip, cx, radius)) {
            FittingCircle(clip, cx, cy, windows, count);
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
    T m_s, m_weight, m_pairWeight;
    uint32_t m_word, m_alpha;
};

template <class V>
void WindowRectangleOf(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& rect, const YRect& clip) {
    WindowPainter<V>(pixels, width, colour).Rectangle(rect, clip);
}

template <class V>
void WindowCircleOf(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& clip, YPoint centre,
                    int32_t radius, const CoverageWindow* windows, size_t count) {
    WindowPainter<V>(pixels, width, colour).Circle(clip, centre, radius, windows, count);
}

} // namespace
} // namespace softdraw
