// The software drawer's batches of alpha-blended shapes: strip by strip of columns, every shape
// that reaches the strip is painted cut to it, sixteen pixels of a row at a time
// (round/ShapeWindows.h), so that the pixels a strip blends again and again stay in the cache
// between the layers. A pixel gets the same blends in the same order as when each shape is painted
// whole by its own operation, since a rectangle or circle cut to a clip paints the whole shape's
// pixels inside it. Opaque rectangles, circles that take the surface path and circles beyond the
// kept radii are painted by their own operation, cut to the strip.

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/round/ShapeWindows.h"
#include "gui/softdraw/round/RoundShapes.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

using namespace softdraw;

namespace {

YRect IntersectRects(const YRect& a, const YRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool EmptyRect(const YRect& r) { return r.right < r.left || r.bottom < r.top; }

// The pixels a shape may paint: a rectangle its box, a circle the square of its radius about its
// centre with a margin for the walk's outermost pixels.
YRect ShapeReach(const YBlendShape& s) {
    if (s.kind == YBlendShape::kRectangle) {
        YRect box = s.box;
        OrderRectangle(box);
        return box;
    }
    const int64_t r = std::abs(int64_t{s.radius}) + 2;
    const auto bound = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {bound(s.centre.x - r), bound(s.centre.y - r), bound(s.centre.x + r), bound(s.centre.y + r)};
}

// The shapes of a layer that may reach columns x0..x1: the running maximum of the right reaches
// and the running minimum (from the end) of the left reaches both grow with the index.
class ShapeColumnIndex {
public:
    void Build(const YBlendShape* shapes, size_t n) {
        m_reach.resize(n);
        m_rightSoFar.resize(n);
        m_leftFromHere.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_reach[i] = {ShapeReach(shapes[i]).left, ShapeReach(shapes[i]).right};
            m_rightSoFar[i] = i == 0 ? m_reach[i].right : std::max(m_rightSoFar[i - 1], m_reach[i].right);
        }
        for (size_t i = n; i-- > 0;)
            m_leftFromHere[i] = i + 1 == n ? m_reach[i].left : std::min(m_leftFromHere[i + 1], m_reach[i].left);
    }
    // Whether shape i may paint columns x0..x1.
    bool Reaches(size_t i, int32_t x0, int32_t x1) const { return m_reach[i].right >= x0 && m_reach[i].left <= x1; }
    size_t From(int32_t x0) const {
        return static_cast<size_t>(std::lower_bound(m_rightSoFar.begin(), m_rightSoFar.end(), x0) - m_rightSoFar.begin());
    }
    size_t To(int32_t x1) const {
        return static_cast<size_t>(std::upper_bound(m_leftFromHere.begin(), m_leftFromHere.end(), x1) - m_leftFromHere.begin());
    }

private:
    struct Columns {
        int32_t left, right;
    };
    std::vector<Columns> m_reach;
    std::vector<int32_t> m_rightSoFar, m_leftFromHere;
};

// What a batch keeps per thread between batches: the column indexes of the layers and their clips.
struct BatchState {
    std::vector<ShapeColumnIndex> columns;
    std::vector<YRect> clips;
};

BatchState& ThreadBatchState() {
    thread_local BatchState state;
    return state;
}

// Columns of a strip, a multiple of 16 (the blend windows' columns), and strips painted together.
// What a group of strips blends in both layers stays in the cache.
constexpr int32_t kShapeStrip = 64;
constexpr int32_t kStripsAtOnce = 4;

// Where a strip stands: its columns, the layer and the range of its candidate shapes, the layer's
// clip cut to the strip.
struct StripCursor {
    int32_t x0, x1;
    size_t layer, k, to;
    YRect clip;
};

// Moves the strip to its first (or next) layer that has candidate shapes under a clip reaching the
// strip; false when no layer is left.
bool NextLayer(StripCursor& c, const BatchState& state, const YBlendShapeLayer* layers, size_t count,
               const YRect& bounds, bool fromStart) {
    for (size_t i = fromStart ? 0 : c.layer + 1; i < count; ++i) {
        const YRect clip = IntersectRects(state.clips[i], {c.x0, bounds.top, c.x1, bounds.bottom});
        if (EmptyRect(clip) || layers[i].count == 0) continue;
        const ShapeColumnIndex& columns = state.columns[i];
        const size_t from = columns.From(c.x0), to = columns.To(c.x1);
        if (from >= to) continue;
        c.layer = i;
        c.k = from;
        c.to = to;
        c.clip = clip;
        return true;
    }
    return false;
}

} // namespace

void YDrawerToYBitmap::BlendShapeLayers(const YBlendShapeLayer* layers, size_t count) {
    if (count == 0) return;
    if (!HasPixels(m_target)) {
        YDrawer::BlendShapeLayers(layers, count);
        return;
    }
    RunGuarded("YDrawerToYBitmap::BlendShapeLayers", [&] {
        BatchState& state = ThreadBatchState();
        state.clips.resize(count);
        if (state.columns.size() < count) state.columns.resize(count);
        // Each layer's clip as the target takes it; the strips and rows cover the clips that hold
        // pixels (a layer under an empty clip paints nothing).
        YRect bounds{0, 0, -1, -1};
        for (size_t i = 0; i < count; ++i) {
            m_target->SetClipRectangle(layers[i].clip);
            const YRect clip = m_target->GetClip();
            state.clips[i] = clip;
            if (EmptyRect(clip) || layers[i].count == 0) continue;
            state.columns[i].Build(layers[i].shapes, layers[i].count);
            bounds = EmptyRect(bounds) ? clip
                                       : YRect{std::min(bounds.left, clip.left), std::min(bounds.top, clip.top),
                                               std::max(bounds.right, clip.right), std::max(bounds.bottom, clip.bottom)};
        }
        if (!EmptyRect(bounds)) {
            YWindowBlender blends(*m_target);
            // Groups of kStripsAtOnce strips side by side, their shapes taken in turn: the blends
            // of one strip wait on the pixels the shape before left, those of the strips beside it
            // do not, so the processor overlaps them.
            const int64_t first = bounds.left & ~int64_t{15};
            for (int64_t g = first; g <= bounds.right; g += int64_t{kShapeStrip} * kStripsAtOnce) {
                StripCursor strips[kStripsAtOnce];
                int32_t active = 0;
                for (int32_t j = 0; j < kStripsAtOnce; ++j) {
                    const int64_t x0 = std::max<int64_t>(g + int64_t{j} * kShapeStrip, bounds.left);
                    const int64_t x1 = std::min<int64_t>(g + int64_t{j + 1} * kShapeStrip - 1, bounds.right);
                    if (x0 > x1) continue;
                    StripCursor& c = strips[active];
                    c.x0 = static_cast<int32_t>(x0);
                    c.x1 = static_cast<int32_t>(x1);
                    c.layer = 0;
                    c.k = c.to = 0;
                    if (NextLayer(c, state, layers, count, bounds, true)) ++active;
                }
                while (active > 0) {
                    for (int32_t j = 0; j < active;) {
                        StripCursor& c = strips[j];
                        const YBlendShape& s = layers[c.layer].shapes[c.k];
                        if (state.columns[c.layer].Reaches(c.k, c.x0, c.x1)) BlendShapeInStrip(blends, s, c.clip);
                        if (++c.k < c.to || NextLayer(c, state, layers, count, bounds, false)) {
                            ++j;
                            continue;
                        }
                        strips[j] = strips[--active];
                    }
                }
            }
        }
        m_target->SetClipRectangle(layers[count - 1].clip);
    });
}

void YDrawerToYBitmap::BlendShapeInStrip(YWindowBlender& blends, const YBlendShape& s, const YRect& clip) {
    const YColor colour = s.color;
    if (s.kind == YBlendShape::kRectangle) {
        if (colour.alpha == 0) return;
        if (colour.alpha != 255) {
            YRect box = s.box;
            OrderRectangle(box);
            blends.SetColour(colour);
            blends.Rectangle(box, clip);
            return;
        }
    } else {
        const bool filled = s.kind == YBlendShape::kDisc;
        if (s.radius >= (filled ? 1 : 0) && s.radius <= kWindowCircleRadius &&
            !(MayUseGDI() && TakesSurfacePath(*m_target, kModeAlphaBlend, colour))) {
            blends.SetColour(colour);
            blends.Circle(clip, s.centre, s.radius, filled);
            return;
        }
    }
    m_target->SetClipRectangle(clip);
    PaintBlendShape(*this, s);
}
