#pragma once

// The geometry of the software drawer's lines and shapes, apart from any pixel rule: clipping,
// the walks of integer and floating-point lines, rectangle outlines and the scan-line fill of
// edge lists. Each walk hands the pixels it reaches to a sink, (x, y, coverage) for the lines and
// pixels, (y, first x, last x) for the spans of a fill, so that the drawing routines apply a
// mode's rule there and tests can record exactly what a shape covers. Every pixel a walk hands
// over lies inside the clip rectangle it was given.

#include "core/containers/YAlignedBuffer.h"
#include "core/values/YRect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace softdraw {

// Rectangle of doubles; empty when right <= left + 1e-10 or bottom <= top + 1e-10.
struct YRectD {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool IsEmpty() const { return right <= left + 1e-10 || bottom <= top + 1e-10; }
    // Cuts the segment to the rectangle: true when a piece lies inside, the points then being
    // that piece with start.x <= end.x. A point that is not a finite number misses every
    // rectangle.
    bool ClipLine(YPointF& start, YPointF& end) const;
};

// The integer segment cut to the inclusive rectangle (YRect::ClipLine).
inline bool ClipLine(const YRect& rect, YPoint& start, YPoint& end) { return rect.ClipLine(start, end); }

// One non-horizontal edge of a polygon outline; x is the crossing of the current row in 16.16
// fixed point, set to topX << 16 when the edge is built. direction is +1 where the outline runs
// downwards along the edge, -1 where it runs upwards.
struct YPolygonEdge {
    int32_t x;
    int32_t topX;
    int32_t topY;
    int32_t bottomX;
    int32_t bottomY;
    int32_t direction;
};
using YPolygonEdgeList = YAlignedBuffer<YPolygonEdge>;

// Appends the edge from the previous vertex to the current one; horizontal edges add nothing.
void AddPolygonEdge(YPolygonEdgeList& edges, YPoint previous, YPoint current);

// Stable sorts of edge lists: by topY, x, bottomX, topX; and by x alone.
void SortEdgeList(YPolygonEdge* edges, int32_t count);
void SortActiveEdges(YPolygonEdge* edges, int32_t count);

// The spans of one closed outline by the non-zero winding rule, row by row from the outline's top
// down to the clip rectangle's bottom. Rows above the clip rectangle are not walked: the walk
// starts at the clip's top row with every edge's crossing computed there, so an outline reaching
// far above the bitmap costs no more than one inside it. The sink gets (y, first x, last x) with
// each pixel of a row at most once, in increasing x. The edge list comes back sorted.
class YEdgeWalker {
public:
    template <class Spans> static void Fill(const YRect& clip, YPolygonEdgeList& edges, Spans&& spans);
    // Fill over a list sorted by SortEdgeList, which it only reads.
    template <class Spans>
    static void FillSorted(const YRect& clip, const YPolygonEdge* list, int32_t count, Spans&& spans);

private:
    struct Active {
        int64_t x; // crossing of the current row, 16.16 in 64 bits: end points may lie anywhere
        const YPolygonEdge* edge;
        int32_t order; // position in the sorted edge list
    };
    // Crossing of row y, truncated toward zero as the 16.16 arithmetic of one row at a time gives it.
    static int64_t Crossing(const YPolygonEdge& edge, int32_t y);
    static void SortByCrossing(Active* active, int32_t count, int32_t y);
    static int32_t Weight(const YPolygonEdge& edge, int32_t y) {
        return (y == edge.topY || y == edge.bottomY) ? edge.direction : 2 * edge.direction;
    }
    // Walks one row; calls the sink for each span.
    template <class Spans>
    static void Row(const YRect& clip, const Active* active, int32_t count, int32_t y, Spans& spans);
};

// The integer line walk: the segment is cut to the clip, then walked along its major axis from its
// left end (a vertical segment from its start), each step sharing 255 between the pixel nearest
// the ideal line and its neighbour across the line by the error term; both ends at 255.
template <class Plot> void WalkLine(const YRect& clip, YPoint start, YPoint end, Plot&& plot) {
    YPoint a = start, z = end;
    if (!ClipLine(clip, a, z)) return;
    const int32_t dx = z.x - a.x, dy = z.y - a.y;
    const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    int32_t x = a.x, y = a.y;
    if (adx > ady) {
        const int32_t side = sy != 0 ? sy : 1;
        int32_t e = -adx;
        while (x != z.x) {
            const int32_t f = (256 * (adx + e)) / (2 * adx);
            const int32_t c = std::abs(f);
            plot(x, y, 255 - c);
            if (f > 0) plot(x, y + side, c);
            else if (f < 0) plot(x, y - side, c);
            e += 2 * ady;
            if (e >= 0) {
                e -= 2 * adx;
                y += side;
            }
            x += sx;
        }
    } else {
        const int32_t side = sx != 0 ? sx : 1;
        int32_t e = -ady;
        while (y != z.y) {
            const int32_t f = (256 * (ady + e)) / (2 * ady);
            const int32_t c = std::abs(f);
            plot(x, y, 255 - c);
            if (f > 0) plot(x + side, y, c);
            else if (f < 0) plot(x - side, y, c);
            e += 2 * adx;
            if (e >= 0) {
                e -= 2 * ady;
                x += side;
            }
            y += sy;
        }
    }
    plot(x, y, 255);
}

// One sample of the floating-point line at (x, y): the pixel (xi, yi) it falls in, its offsets u
// and v inside it in 255ths, and the coverage of the 2 x 2 pixels from there, in the order
// (xi + 1, yi + 1), (xi + 1, yi), (xi, yi + 1), (xi, yi).
struct YLineSample {
    int32_t xi, yi;
    uint32_t u, v;

    YLineSample(double x, double y)
        : xi(static_cast<int32_t>(x)), yi(static_cast<int32_t>(y)),
          u(static_cast<uint32_t>(static_cast<uint8_t>((x - xi) * 255.0))),
          v(static_cast<uint32_t>(static_cast<uint8_t>((y - yi) * 255.0))) {}
    uint32_t Coverage(int i) const {
        const uint32_t across = i < 2 ? u + 1 : 256 - u, down = i % 2 == 0 ? v : 255 - v;
        return (across * down) >> 8;
    }
    // The 2 x 2 pixels lie inside the clip.
    bool Inside(const YRect& clip) const {
        return xi >= clip.left && xi < clip.right && yi >= clip.top && yi < clip.bottom;
    }
    // Each pixel with coverage inside the clip. The repeated additions of the walk can carry a
    // sample a rounding step past the clipped ends (and a steep walk bounded in x one whole step
    // beyond its last row): each candidate is tested against the whole clip.
    template <class Plot> void PlotEach(const YRect& clip, Plot&& plot) const {
        const int32_t px[4] = {xi + 1, xi + 1, xi, xi};
        const int32_t py[4] = {yi + 1, yi, yi + 1, yi};
        for (int i = 0; i < 4; ++i) {
            const uint32_t c = Coverage(i);
            if (c == 0 || px[i] < clip.left || px[i] > clip.right || py[i] < clip.top || py[i] > clip.bottom) continue;
            plot(px[i], py[i], static_cast<int32_t>(c));
        }
    }
};

// The floating-point line walk: the segment is cut to the clip (as doubles, so coverage beyond its
// right column or bottom row is dropped) and sampled at unit steps along its length; `sample` gets
// each sample's point in order.
template <class Sample> void WalkLineSamples(const YRect& clip, YPointF p1, YPointF p2, Sample&& sample) {
    const YRectD rect{static_cast<double>(clip.left), static_cast<double>(clip.top),
                      static_cast<double>(clip.right), static_cast<double>(clip.bottom)};
    if (!rect.ClipLine(p1, p2)) return;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero length is tested as such: its reciprocal would make the step not a number.
    double sx = 1.0, sy = 0.0;
    if (length != 0.0) {
        const double r = 1.0 / length;
        sx = dx * r;
        sy = dy * r;
    }
    // The single-precision constant 1.2e-38 the walk's bound has always carried.
    const double slack = static_cast<double>(1.2e-38f);
    if (std::fabs(sx) < 0.001) {
        double x = p1.x, y = p1.y, last = p2.y;
        if (p1.y > p2.y) {
            x = p2.x, y = p2.y, last = p1.y;
            sx = -sx, sy = -sy;
        }
        do {
            sample(x, y);
            x += sx;
            y += sy;
        } while (y <= last + slack);
        return;
    }
    double x = p1.x, y = p1.y;
    do {
        sample(x, y);
        x += sx;
        y += sy;
    } while (x <= p2.x + slack);
}

// The walk's samples, each spreading about 255 of coverage over the 2 x 2 pixels around it. A
// pixel may get several samples.
template <class Plot> void WalkLineF(const YRect& clip, YPointF p1, YPointF p2, Plot&& plot) {
    WalkLineSamples(clip, p1, p2, [&](double x, double y) { YLineSample(x, y).PlotEach(clip, plot); });
}

// The four passes of a rectangle outline (top, bottom, left, right), each cut to the clip; the
// rectangle has top <= bottom, left and right in either order.
template <class Plot> void WalkRectangleOutline(const YRect& clip, const YRect& rect, Plot&& plot) {
    const int32_t x0 = std::max(std::min(rect.left, rect.right), clip.left);
    const int32_t x1 = std::min(std::max(rect.left, rect.right), clip.right);
    for (const int32_t y : {rect.top, rect.bottom}) {
        if (y < clip.top || y > clip.bottom) continue;
        plot.Row(y, x0, x1);
    }
    if (int64_t{rect.bottom} - rect.top < 2) return;
    const int32_t y0 = std::max(rect.top + 1, clip.top), y1 = std::min(rect.bottom - 1, clip.bottom);
    for (const int32_t x : {rect.left, rect.right}) {
        if (x < clip.left || x > clip.right) continue;
        plot.Column(x, y0, y1);
    }
}

template <class Spans> void YEdgeWalker::Fill(const YRect& clip, YPolygonEdgeList& edges, Spans&& spans) {
    const int32_t count = edges.GetCount();
    if (count <= 0) return;
    SortEdgeList(edges.GetItems(), count);
    FillSorted(clip, edges.GetItems(), count, spans);
}

template <class Spans>
void YEdgeWalker::FillSorted(const YRect& clip, const YPolygonEdge* list, int32_t count, Spans&& spans) {
    if (count <= 0 || clip.IsEmpty()) return;
    int32_t y = list[0].topY;
    if (y > clip.bottom) return;
    // Every row from the outline's top to its bottom has an active edge, so the active edges of a
    // row are at most the whole list.
    struct Storage {
        Active* items;
        ~Storage() { std::free(items); }
    } storage{static_cast<Active*>(std::malloc(sizeof(Active) * static_cast<size_t>(count)))};
    if (!storage.items) throw std::bad_alloc();
    Active* active = storage.items;
    int32_t activeCount = 0, next = 0;
    if (y < clip.top) {
        // Start at the clip's top row with the edges that cross it.
        y = clip.top;
        for (; next < count && list[next].topY <= y; ++next)
            if (list[next].bottomY >= y) active[activeCount++] = Active{Crossing(list[next], y), &list[next], next};
        SortByCrossing(active, activeCount, y);
    } else {
        for (; next < count && list[next].topY == y; ++next)
            active[activeCount++] = Active{int64_t{list[next].topX} << 16, &list[next], next};
    }
    while (activeCount > 0 && y <= clip.bottom) {
        Row(clip, active, activeCount, y, spans);
        if (y == clip.bottom) break;
        int32_t kept = 0;
        for (int32_t i = 0; i < activeCount; ++i) {
            if (y >= active[i].edge->bottomY) continue;
            active[kept] = active[i];
            active[kept].x = Crossing(*active[i].edge, y + 1);
            ++kept;
        }
        activeCount = kept;
        for (; next < count && list[next].topY == y + 1; ++next)
            active[activeCount++] = Active{int64_t{list[next].topX} << 16, &list[next], next};
        // Stable by crossing: equal crossings keep the previous row's order, newcomers follow.
        for (int32_t i = 1; i < activeCount; ++i) {
            const Active moving = active[i];
            int32_t j = i;
            for (; j > 0 && active[j - 1].x > moving.x; --j) active[j] = active[j - 1];
            active[j] = moving;
        }
        ++y;
    }
}

template <class Spans>
void YEdgeWalker::Row(const YRect& clip, const Active* active, int32_t count, int32_t y, Spans& spans) {
    int64_t nextFree = clip.left;
    int32_t i = 0;
    while (i < count) {
        // The span opens at the first whole column at or right of its crossing.
        const int64_t first = (active[i].x + 65535) >> 16;
        const int64_t start = std::max(first, nextFree);
        if (start > clip.right) return;
        int32_t sum = Weight(*active[i].edge, y);
        int32_t j = i + 1;
        while (sum != 0 && j < count) sum += Weight(*active[j++].edge, y);
        // The span closes at the last whole column at or left of the closing crossing. One that
        // closes left of the clip fills nothing; any other fills at least its start column, also
        // when its crossings hold no whole column or it opened in a column already filled.
        const int64_t end = active[j - 1].x >> 16;
        if (end >= clip.left) {
            const int64_t last = std::max(std::min(end, int64_t{clip.right}), start);
            spans(y, static_cast<int32_t>(start), static_cast<int32_t>(last));
            nextFree = last + 1;
        }
        i = j;
    }
}

} // namespace softdraw
