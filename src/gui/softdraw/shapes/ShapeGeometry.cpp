#include "gui/softdraw/shapes/ShapeGeometry.h"

#include <algorithm>
#include <vector>

namespace softdraw {

namespace {

enum : int32_t { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

// From this many edges a list is sorted row by row of the edges' tops, when they spread over no
// more than four rows per edge.
constexpr int32_t kBucketedEdges = 64;
// A row with more edges than this has them put in order by the stable sort.
constexpr int64_t kInsertedEdges = 32;

template <class T> int32_t Outcode(T x, T y, T left, T top, T right, T bottom) {
    return (x < left ? kLeft : 0) | (x > right ? kRight : 0) | (y < top ? kAbove : 0) | (y > bottom ? kBelow : 0);
}

} // namespace

bool YRectD::ClipLine(YPointF& p1, YPointF& p2) const {
    if (IsEmpty()) return false;
    // Not-a-number compares false with every edge and would pass as inside.
    if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return false;
    if (p1.x > p2.x) std::swap(p1, p2);
    int32_t c1 = Outcode(p1.x, p1.y, left, top, right, bottom), c2 = Outcode(p2.x, p2.y, left, top, right, bottom);
    if (c1 & c2) return false;
    // Both ends inside: nothing to cut (a curve's short segments mostly are).
    if ((c1 | c2) == 0) return true;
    if ((c1 | c2) & kLeft) {
        p1.y += (p2.y - p1.y) * (left - p1.x) / (p2.x - p1.x);
        p1.x = left;
    }
    if ((c1 | c2) & kRight) {
        p2.y -= (p2.y - p1.y) * (p2.x - right) / (p2.x - p1.x);
        p2.x = right;
    }
    c1 = Outcode(p1.x, p1.y, left, top, right, bottom);
    c2 = Outcode(p2.x, p2.y, left, top, right, bottom);
    if (c1 & c2) return false;
    if ((c1 | c2) & kAbove) {
        if (p1.y < top) {
            p1.x += (p2.x - p1.x) * (top - p1.y) / (p2.y - p1.y);
            p1.y = top;
        } else {
            p2.x += (top - p2.y) * (p2.x - p1.x) / (p2.y - p1.y);
            p2.y = top;
        }
    }
    if ((c1 | c2) & kBelow) {
        if (p1.y > bottom) {
            p1.x -= (p2.x - p1.x) * (p1.y - bottom) / (p2.y - p1.y);
            p1.y = bottom;
        } else {
            p2.x -= (p2.x - p1.x) * (p2.y - bottom) / (p2.y - p1.y);
            p2.y = bottom;
        }
    }
    // Far-away points can leave rounding (or an overflow to infinity) behind; the walk samples
    // only points inside.
    const auto inside = [&](const YPointF& p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
    if (!inside(p1) || !inside(p2)) return false;
    // A cut can leave the start a rounding step right of the end; the walk along x needs them in
    // order, or it would never reach the end.
    if (p1.x > p2.x) std::swap(p1, p2);
    return true;
}

void AddPolygonEdge(YPolygonEdgeList& edges, YPoint previous, YPoint current) {
    if (previous.y == current.y) return;
    const bool down = previous.y < current.y;
    const YPoint& upper = down ? previous : current;
    const YPoint& lower = down ? current : previous;
    edges.Add(YPolygonEdge{static_cast<int32_t>(static_cast<uint32_t>(upper.x) << 16), upper.x, upper.y, lower.x,
                           lower.y, down ? 1 : -1});
}

void SortEdgeList(YPolygonEdge* edges, int32_t count) {
    const auto within = [](const YPolygonEdge& a, const YPolygonEdge& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.bottomX != b.bottomX) return a.bottomX < b.bottomX;
        return a.topX < b.topX;
    };
    const auto order = [&](const YPolygonEdge& a, const YPolygonEdge& b) {
        return a.topY != b.topY ? a.topY < b.topY : within(a, b);
    };
    if (count < kBucketedEdges) {
        std::stable_sort(edges, edges + count, order);
        return;
    }
    int32_t top = edges[0].topY, bottom = edges[0].topY;
    for (int32_t i = 1; i < count; ++i) {
        top = std::min(top, edges[i].topY);
        bottom = std::max(bottom, edges[i].topY);
    }
    const int64_t rows = int64_t{bottom} - top + 1;
    if (rows > 4 * int64_t{count}) {
        std::stable_sort(edges, edges + count, order);
        return;
    }
    // The edges of a large outline spread over its rows: laid out row by row of their tops in the
    // order they come, then each row's put in order by insertion (which keeps equal ones as they
    // came, as the stable sort does) while they are few.
    std::vector<int32_t> starts(static_cast<size_t>(rows) + 1, 0);
    for (int32_t i = 0; i < count; ++i) ++starts[static_cast<size_t>(edges[i].topY - top) + 1];
    for (size_t row = 1; row < starts.size(); ++row) starts[row] += starts[row - 1];
    std::vector<YPolygonEdge> laid(static_cast<size_t>(count));
    std::vector<int32_t> next(starts.begin(), starts.end() - 1);
    for (int32_t i = 0; i < count; ++i) laid[static_cast<size_t>(next[static_cast<size_t>(edges[i].topY - top)]++)] = edges[i];
    for (size_t row = 0; row + 1 < starts.size(); ++row) {
        YPolygonEdge* first = laid.data() + starts[row];
        YPolygonEdge* end = laid.data() + starts[row + 1];
        if (end - first > kInsertedEdges) {
            std::stable_sort(first, end, within);
            continue;
        }
        for (YPolygonEdge* at = first + 1; at < end; ++at) {
            const YPolygonEdge moving = *at;
            YPolygonEdge* to = at;
            for (; to > first && within(moving, *(to - 1)); --to) *to = *(to - 1);
            *to = moving;
        }
    }
    std::copy(laid.begin(), laid.end(), edges);
}

void SortActiveEdges(YPolygonEdge* edges, int32_t count) {
    std::stable_sort(edges, edges + count, [](const YPolygonEdge& a, const YPolygonEdge& b) { return a.x < b.x; });
}

int64_t YEdgeWalker::Crossing(const YPolygonEdge& edge, int32_t y) {
    const int64_t dx = int64_t{edge.bottomX} - edge.topX, dy = int64_t{edge.bottomY} - edge.topY;
    const int64_t t = int64_t{y} - edge.topY;
    int64_t q;
    if (dx > -(int64_t{1} << 20) && dx < (int64_t{1} << 20) && t < (int64_t{1} << 26))
        q = dx * t * 65536 / dy;
    else
        q = static_cast<int64_t>(static_cast<__int128>(dx) * t * 65536 / dy);
    return (int64_t{edge.topX} << 16) + q;
}

void YEdgeWalker::SortByCrossing(Active* active, int32_t count, int32_t y) {
    // The order a row-by-row walk would have reached: by crossing, equal crossings by the crossing
    // of the row before (edges that begin on this row after the others), then by list position.
    std::sort(active, active + count, [y](const Active& a, const Active& b) {
        if (a.x != b.x) return a.x < b.x;
        const bool aNew = a.edge->topY == y, bNew = b.edge->topY == y;
        if (aNew != bNew) return bNew;
        if (!aNew) {
            const int64_t pa = Crossing(*a.edge, y - 1), pb = Crossing(*b.edge, y - 1);
            if (pa != pb) return pa < pb;
        }
        return a.order < b.order;
    });
}

} // namespace softdraw
