// The software drawer's batches of alpha-blended shapes: strip by strip of columns, every shape
// that reaches the strip is painted cut to it, sixteen pixels of a row at a time
// (round/ShapeWindows.h), so that the pixels a strip blends again and again stay in the cache
// between the layers. A pixel gets the same blends in the same order as when each shape is painted
// whole by its own operation, since a rectangle, a circle, or a disc inside its layer's clip, cut
// to a strip paints the whole shape's pixels inside it. Opaque rectangles, circles that take the
// surface path and circles beyond the kept radii are painted by their own operation, cut to the
// strip; a disc that its layer's clip cuts is painted as that clip cuts it, within the strip.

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
            const YRect reach = ShapeReach(shapes[i]);
            m_reach[i] = {reach.left, reach.right};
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

// Whether a layer's clip holds the whole square of a disc's radius about its centre.
bool DiscInsideLayer(const YRect& clip, YPoint centre, int64_t r) {
    return centre.x - r >= clip.left && centre.x + r <= clip.right && centre.y - r >= clip.top &&
           centre.y + r <= clip.bottom;
}

// Columns of a strip, a multiple of 16 (the blend windows' columns). What a strip blends in both
// layers stays in the cache. (Strips of 16 to 256 columns painted about as fast; painting two or
// four strips with their shapes taken in turn was slower.)
constexpr int32_t kShapeStrip = 64;

// A strip's shapes mostly meet rows that no shape before them touched, which then come from memory
// one after another: the rows of the shape this many places ahead are asked for while the ones
// before it are painted.
constexpr size_t kPrefetchAhead = 16;

// Asks for the first and last cache line of each row of the shape's reach inside the clip.
void PrefetchShape(const uint32_t* pixels, int64_t width, const YBlendShape& s, const YRect& clip) {
    const YRect reach = IntersectRects(ShapeReach(s), clip);
    if (EmptyRect(reach)) return;
    for (int64_t y = reach.top; y <= reach.bottom; ++y) {
        const uint32_t* row = pixels + y * width;
        __builtin_prefetch(row + reach.left, 1);
        __builtin_prefetch(row + reach.right, 1);
    }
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
            const auto* pixels = reinterpret_cast<const uint32_t*>(m_target->GetPixels());
            const int64_t width = m_target->GetWidth();
            for (int64_t x = bounds.left & ~int64_t{15}; x <= bounds.right; x += kShapeStrip) {
                const auto x0 = static_cast<int32_t>(std::max<int64_t>(x, bounds.left));
                const auto x1 = static_cast<int32_t>(std::min<int64_t>(x + kShapeStrip - 1, bounds.right));
                for (size_t i = 0; i < count; ++i) {
                    const YRect clip = IntersectRects(state.clips[i], {x0, bounds.top, x1, bounds.bottom});
                    if (EmptyRect(clip) || layers[i].count == 0) continue;
                    const ShapeColumnIndex& columns = state.columns[i];
                    const size_t to = columns.To(x1);
                    for (size_t k = columns.From(x0); k < to; ++k) {
                        if (k + kPrefetchAhead < to)
                            PrefetchShape(pixels, width, layers[i].shapes[k + kPrefetchAhead], clip);
                        if (columns.Reaches(k, x0, x1))
                            BlendShapeInStrip(blends, layers[i].shapes[k], state.clips[i], clip);
                    }
                }
            }
        }
        m_target->SetClipRectangle(layers[count - 1].clip);
    });
}

void YDrawerToYBitmap::BlendShapeInStrip(YWindowBlender& blends, const YBlendShape& s, const YRect& layerClip,
                                         const YRect& clip) {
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
        const bool opaque = MayUseGDI() && TakesSurfacePath(*m_target, kModeAlphaBlend, colour);
        // A disc that the layer's clip cuts measures the pixels at the clip's edges, which its
        // windows do not hold; it is painted as that clip cuts it, within the strip.
        if (s.radius >= (filled ? 1 : 0) && s.radius <= kWindowCircleRadius && !opaque &&
            (!filled || DiscInsideLayer(layerClip, s.centre, s.radius))) {
            blends.SetColour(colour);
            blends.Circle(clip, s.centre, s.radius, filled);
            return;
        }
        if (filled && !opaque) {
            m_target->SetClipRectangle(clip);
            PaintFillCircleWithin(*m_target, s.centre, s.radius, colour, kModeAlphaBlend, layerClip);
            return;
        }
    }
    m_target->SetClipRectangle(clip);
    PaintBlendShape(*this, s);
}
