#pragma once

// The geometry of the rounded shapes: which pixels a rounded-rectangle outline, a filled rounded
// rectangle, a circle outline and a filled disc cover, in which order and with which coverage.
// Every walker is a template over a stage that receives the pixels:
//   stage.Pixel(x, y, coverage)   one pixel with its coverage (0..255);
//   stage.Span(x0, x1, y)         pixels x0..x1 of row y with coverage 255;
//   stage.Column(x, y0, y1)       pixels y0..y1 of column x with coverage 255.
// The walkers hand a stage only pixels inside the clip rectangle they are given. Positions are
// worked out in 64-bit integers, so no sum of a coordinate and a radius wraps, and the radius
// squares and the products of the arc steps are 64-bit too: radii far beyond what the 32-bit forms
// could hold still give finite, clipped shapes. The work of every walker is bounded by the clip
// rectangle's size, however large the shape: steps, rows and spans that cannot reach the clip
// rectangle are skipped, never walked.

#include "core/values/YRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace softdraw::round {

// The clip rectangle as 64-bit bounds; empty when right < left or bottom < top.
struct ClipBounds {
    int64_t left, top, right, bottom;

    explicit ClipBounds(const YRect& clip) : left(clip.left), top(clip.top), right(clip.right), bottom(clip.bottom) {}
    bool IsEmpty() const { return right < left || bottom < top; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

template <class Stage> inline void PixelIfInside(Stage& stage, const ClipBounds& clip, int64_t x, int64_t y, uint32_t coverage) {
    if (clip.Contains(x, y)) stage.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), coverage);
}

// Row y from x0 to x1 at coverage 255, cut to the clip rectangle's columns; the row is inside it.
template <class Stage> inline void ClippedSpan(Stage& stage, const ClipBounds& clip, int64_t x0, int64_t x1, int64_t y) {
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right);
    if (x0 <= x1) stage.Span(static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(y));
}

// One step of a quarter-circle arc traced in unit steps: q is the height of the ideal circle at
// the step's distance k from the centre, count the offset of the first pixel beyond it, weight the
// outer pixel's share of 255. The product r^2 - k^2 is formed in 64 bits (a 32-bit product wraps
// from radius 46341 on); the root and the weight are taken in single precision.
struct ArcStep {
    int64_t count;
    uint32_t weight;

    ArcStep(int64_t r, int64_t k) {
        const float q = std::sqrt(static_cast<float>((r + k) * (r - k)));
        const float next = q + 1.0f;
        count = static_cast<int64_t>(next);
        const float frac = std::fabs(static_cast<float>(count) - q);
        const float outer = frac * -255.0f;
        weight = static_cast<uint32_t>(static_cast<int32_t>(outer + 255.0f)) & 255u;
    }
};

// The corner arcs shared by the rounded-rectangle outline and the circle outline: four quarter
// circles of radius r (r >= 1) about the corner centres (xl or xr, yt or yb). Offset (u, v) of a
// corner lies u columns and v rows outward from its centre; the corners are visited bottom-right,
// top-right, bottom-left, top-left. Full steps place the outer and inner pixel of both halves of
// every corner; the last step, where the arc meets the corner's diagonal, places only the pixels
// not yet placed. A circle is the case of four corners with one centre.
template <class Stage> class ArcWalk {
public:
    ArcWalk(Stage& stage, const ClipBounds& clip, int64_t xl, int64_t xr, int64_t yt, int64_t yb)
        : m_stage(stage), m_clip(clip), m_xl(xl), m_xr(xr), m_yt(yt), m_yb(yb) {}

    void Run(int64_t r) {
        if (r < 1) return; // r = 0 has no arc (its first product is negative)
        const int64_t last = LastStep(r);
        // A step k places pixels only in columns xr + k and xl - k (offsets (k, .)) and rows
        // yb + k and yt - k (offsets (., k)); the steps whose columns and rows all miss the clip
        // rectangle place nothing and are skipped. Within the kept steps the order is unchanged.
        struct Range {
            int64_t from, to;
        };
        Range ranges[4] = {{m_clip.left - m_xr, m_clip.right - m_xr},
                           {m_xl - m_clip.right, m_xl - m_clip.left},
                           {m_clip.top - m_yb, m_clip.bottom - m_yb},
                           {m_yt - m_clip.bottom, m_yt - m_clip.top}};
        std::sort(std::begin(ranges), std::end(ranges), [](const Range& a, const Range& b) { return a.from < b.from; });
        int64_t next = 1;
        for (const Range& range : ranges) {
            const int64_t from = std::max(range.from, next);
            const int64_t to = std::min(range.to, last - 1);
            for (int64_t k = from; k <= to; ++k) FullStep(k, ArcStep(r, k));
            next = std::max(next, to + 1);
        }
        FinalStep(last, ArcStep(r, last));
    }

    // The first step k >= 1 with k + 1 >= count, where the arc reaches the corner's diagonal. The
    // count falls (never rises) as k grows, so the first such step is found by bisection; at
    // k = r the count is 1.
    static int64_t LastStep(int64_t r) {
        int64_t lo = 1, hi = std::max<int64_t>(r, 1);
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (mid + 1 >= ArcStep(r, mid).count) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }

private:
    void Corners(int64_t u, int64_t v, uint32_t coverage) {
        PixelIfInside(m_stage, m_clip, m_xr + u, m_yb + v, coverage);
        PixelIfInside(m_stage, m_clip, m_xr + u, m_yt - v, coverage);
        PixelIfInside(m_stage, m_clip, m_xl - u, m_yb + v, coverage);
        PixelIfInside(m_stage, m_clip, m_xl - u, m_yt - v, coverage);
    }
    void FullStep(int64_t k, const ArcStep& step) {
        Corners(k, step.count, step.weight);
        Corners(step.count, k, step.weight);
        Corners(k, step.count - 1, 255u - step.weight);
        Corners(step.count - 1, k, 255u - step.weight);
    }
    void FinalStep(int64_t k, const ArcStep& step) {
        if (k < step.count) {
            Corners(k, step.count, step.weight);
            Corners(step.count, k, step.weight);
            Corners(k, k, 255u - step.weight); // the diagonal pixel, shared by both halves, once
        } else {
            Corners(k, step.count, step.weight);
        }
    }

    Stage& m_stage;
    const ClipBounds& m_clip;
    int64_t m_xl, m_xr, m_yt, m_yb;
};

// A negative radius draws as radius 0 in the rounded rectangles: the shape stays inside its
// rectangle instead of spilling edge runs and corner pixels around it.
inline int64_t EffectiveRectRadius(const YRect& rect, int32_t radius) {
    const int64_t halfWidth = (int64_t{rect.right} - rect.left) / 2;
    const int64_t halfHeight = (int64_t{rect.bottom} - rect.top) / 2;
    return std::max<int64_t>(0, std::min({halfWidth, halfHeight, int64_t{radius}}));
}

// The outline of a rounded rectangle (normalised, inclusive): the four straight edges at full
// weight from corner centre to corner centre, then the corner arcs. With r = 0 the corner pixels
// are placed twice, and a rectangle one pixel wide or high places its line twice (the two edges
// of a side coincide), as the edges overlap there.
template <class Stage> void WalkRoundRectOutline(Stage& stage, const YRect& clipRect, const YRect& rect, int32_t radius) {
    const ClipBounds clip(clipRect);
    if (clip.IsEmpty()) return;
    const int64_t r = EffectiveRectRadius(rect, radius);
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int64_t xl = left + r, xr = right - r, yt = top + r, yb = bottom - r;

    const int64_t x0 = std::max(xl, clip.left), x1 = std::min(xr - 1, clip.right);
    const int64_t y0 = std::max(yt, clip.top), y1 = std::min(yb - 1, clip.bottom);
    if (x0 <= x1) {
        if (top >= clip.top && top <= clip.bottom)
            stage.Span(static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(top));
        if (bottom >= clip.top && bottom <= clip.bottom)
            stage.Span(static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(bottom));
    }
    if (y0 <= y1) {
        if (left >= clip.left && left <= clip.right)
            stage.Column(static_cast<int32_t>(left), static_cast<int32_t>(y0), static_cast<int32_t>(y1));
        if (right >= clip.left && right <= clip.right)
            stage.Column(static_cast<int32_t>(right), static_cast<int32_t>(y0), static_cast<int32_t>(y1));
    }
    PixelIfInside(stage, clip, xr, bottom, 255);
    PixelIfInside(stage, clip, xr, top, 255);
    PixelIfInside(stage, clip, right, yb, 255);
    PixelIfInside(stage, clip, left, yb, 255);

    ArcWalk<Stage>(stage, clip, xl, xr, yt, yb).Run(r);
}

// The outline of a circle, one pixel wide: the four axis pixels, then the arcs of the first octant
// mirrored into the other seven. Radius 0 places the centre four times; a negative radius draws
// nothing.
template <class Stage> void WalkCircleOutline(Stage& stage, const YRect& clipRect, YPoint centre, int32_t radius) {
    const ClipBounds clip(clipRect);
    if (clip.IsEmpty() || radius < 0) return;
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (cx - r > clip.right || cx + r < clip.left || cy - r > clip.bottom || cy + r < clip.top) return;
    PixelIfInside(stage, clip, cx, cy + r, 255);
    PixelIfInside(stage, clip, cx, cy - r, 255);
    PixelIfInside(stage, clip, cx + r, cy, 255);
    PixelIfInside(stage, clip, cx - r, cy, 255);
    ArcWalk<Stage>(stage, clip, cx, cx, cy, cy).Run(r);
}

// The coverage of a pixel dx, dy away from a centre: 255 up to distance r, falling linearly to 0
// one pixel beyond. dx^2 + dy^2 is a 64-bit sum; the root and the ramp are single precision, the
// result rounded to nearest, ties to even.
inline uint32_t DistanceCoverage(int64_t r, int64_t dx, int64_t dy) {
    // A double holds the sum exactly wherever the float conversion matters, and does not wrap
    // for the largest offsets a 32-bit radius allows.
    const float d = std::sqrt(static_cast<float>(static_cast<double>(dx * dx) + static_cast<double>(dy * dy)));
    float t = (static_cast<float>(r) - d) + 1.0f;
    t = std::max(std::min(t, 1.0f), 0.0f);
    return static_cast<uint32_t>(std::lrint(t * 255.0f));
}

// The half-width of a filled rounded rectangle's corner row |dy| rows from its corner centre row.
// For radii whose square a float cannot hold exactly the difference may round below 0: it is
// taken as 0 (a row of one pixel) rather than handed to the root.
inline int64_t CornerHalfWidth(int64_t r, int64_t dy) {
    const float rr = static_cast<float>(r * r);
    const float off = static_cast<float>(dy < 0 ? -dy : dy) - 0.5f;
    const float difference = rr - off * off;
    if (!(difference > 0.0f)) return 0;
    return static_cast<int64_t>(std::sqrt(difference) + 0.99f);
}

// A filled rounded rectangle (normalised, inclusive). Rows above and below the corner rows are the
// bands at full coverage; every corner row is a span whose end pixels are measured against their
// corner centre, except the first and last rows, whose corner pixels are all measured. No pixel is
// placed twice, so the order of the rows does not change the result.
template <class Stage> void WalkFillRoundRect(Stage& stage, const YRect& clipRect, const YRect& rect, int32_t radius) {
    const ClipBounds clip(clipRect);
    if (clip.IsEmpty()) return;
    const int64_t r = EffectiveRectRadius(rect, radius);
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int64_t rowFrom = std::max(top, clip.top), rowTo = std::min(bottom, clip.bottom);
    if (rowFrom > rowTo || std::max(left, clip.left) > std::min(right, clip.right)) return;
    if (r == 0) {
        for (int64_t y = rowFrom; y <= rowTo; ++y) ClippedSpan(stage, clip, left, right, y);
        return;
    }
    const int64_t xl = left + r, xr = right - r, yt = top + r, yb = bottom - r;
    const auto measuredRow = [&](int64_t y, int64_t dy) {
        const int64_t n = CornerHalfWidth(r, dy);
        for (int64_t x = std::max(xl - n, clip.left); x <= std::min(xl - 1, clip.right); ++x)
            stage.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), DistanceCoverage(r, x - xl, dy));
        ClippedSpan(stage, clip, xl, xr - 1, y);
        for (int64_t x = std::max(xr, clip.left); x <= std::min(xr + n, clip.right); ++x)
            stage.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), DistanceCoverage(r, x - xr, dy));
    };
    const auto cornerRow = [&](int64_t y, int64_t dy) {
        const int64_t n = CornerHalfWidth(r, dy);
        PixelIfInside(stage, clip, xl - n, y, DistanceCoverage(r, -n, dy));
        ClippedSpan(stage, clip, xl - n + 1, xr + n - 1, y);
        PixelIfInside(stage, clip, xr + n, y, DistanceCoverage(r, n, dy));
    };
    for (int64_t y = rowFrom; y <= rowTo; ++y) {
        if (y == top) measuredRow(y, -r);
        else if (y == bottom) measuredRow(y, r);
        else if (y < yt) cornerRow(y, y - yt);
        else if (y >= yb) cornerRow(y, y - yb);
        else ClippedSpan(stage, clip, left, right, y);
    }
}

// The half-width of a disc's row |dy| rows from its centre, or -1 for an empty row. r^2 is a 64-bit
// product taken to double precision, the row offset goes through single precision as the disc's
// other values do; the difference is checked before the root, so a negative one (radius 0 at row
// 0, or rounding of radii beyond 2^24) gives an empty row, never a root of a negative number
// converted to an integer.
inline int64_t DiscHalfWidth(int64_t r, int64_t dy) {
    const double rr = static_cast<double>(r * r);
    const double off = static_cast<double>(static_cast<float>(dy < 0 ? -dy : dy)) - 0.5;
    const float difference = static_cast<float>(rr - off * off);
    if (difference < 0.0f) return -1;
    return static_cast<int64_t>(std::sqrt(difference) + 0.5f);
}

// A filled disc, row by row, as the clip rectangle cuts it. The first row when it lies above the
// centre row, and the last row, measure every pixel; the rows between measure only the two ends of
// their span, cut to the clip rectangle, and fill the pixels between at full coverage. So a row the
// clip cuts measures the pixel at the clip's edge, and a clip top or bottom inside the disc makes
// its row a measured one. `cut` (inside the clip rectangle) only narrows the pixels handed on, not
// their coverage: a disc painted strip by strip gets the pixels of the disc under the whole clip.
// Radius 0 or below paints nothing.
template <class Stage>
void WalkFillCircle(Stage& stage, const YRect& clipRect, YPoint centre, int32_t radius,
                    const YRect& cutRect) {
    const ClipBounds clip(clipRect), cut(cutRect);
    if (clip.IsEmpty() || cut.IsEmpty() || radius <= 0) return;
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (cx - r > clip.right || cx + r < clip.left || cy - r > clip.bottom || cy + r < clip.top) return;
    const int64_t y0 = std::max(-r, clip.top - cy), y1 = std::min(r, clip.bottom - cy);
    const int64_t from = clip.left - cx, to = clip.right - cx;
    const int64_t cutFrom = cut.left - cx, cutTo = cut.right - cx;
    for (int64_t dy = std::max(y0, cut.top - cy), last = std::min(y1, cut.bottom - cy); dy <= last; ++dy) {
        const int64_t h = DiscHalfWidth(r, dy);
        if (h < 0) continue;
        const int64_t lo = std::max(-h, from), hi = std::min(h, to);
        if (lo > hi) continue;
        const int32_t y = static_cast<int32_t>(cy + dy);
        if ((dy == y0 && y0 < 0) || dy == y1) {
            for (int64_t dx = std::max(lo, cutFrom); dx <= std::min(hi, cutTo); ++dx)
                stage.Pixel(static_cast<int32_t>(cx + dx), y, DistanceCoverage(r, dx, dy));
            continue;
        }
        if (lo >= cutFrom && lo <= cutTo)
            stage.Pixel(static_cast<int32_t>(cx + lo), y, DistanceCoverage(r, lo, dy));
        ClippedSpan(stage, cut, cx + lo + 1, cx + hi - 1, y);
        if (hi > lo && hi >= cutFrom && hi <= cutTo)
            stage.Pixel(static_cast<int32_t>(cx + hi), y, DistanceCoverage(r, hi, dy));
    }
}

template <class Stage>
void WalkFillCircle(Stage& stage, const YRect& clipRect, YPoint centre, int32_t radius) {
    WalkFillCircle(stage, clipRect, centre, radius, clipRect);
}

} // namespace softdraw::round
