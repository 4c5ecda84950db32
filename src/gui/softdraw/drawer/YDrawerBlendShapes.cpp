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
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "gui/softdraw/round/ShapeWindows.h"
#include "gui/softdraw/round/RoundShapes.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"

#include <algorithm>
#include <atomic>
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
inline __attribute__((always_inline)) YRect ShapeReach(const YBlendShape& s) {
    if (s.kind == YBlendShape::kRectangle) {
        YRect box = s.box;
        OrderRectangle(box);
        return box;
    }
    const int64_t r = std::abs(int64_t{s.radius}) + 2;
    const auto bound = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {bound(s.centre.x - r), bound(s.centre.y - r), bound(s.centre.x + r), bound(s.centre.y + r)};
}

} // namespace

namespace softdraw {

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
            m_reach[i] = {reach.left, reach.right, reach.top, reach.bottom};
            m_rightSoFar[i] = i == 0 ? m_reach[i].right : std::max(m_rightSoFar[i - 1], m_reach[i].right);
        }
        for (size_t i = n; i-- > 0;)
            m_leftFromHere[i] = i + 1 == n ? m_reach[i].left : std::min(m_leftFromHere[i + 1], m_reach[i].left);
    }
    // Whether shape i may paint columns x0..x1 of the rows from y0 to y1.
    bool Reaches(size_t i, int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
        const Reach& r = m_reach[i];
        return r.right >= x0 && r.left <= x1 && r.bottom >= y0 && r.top <= y1;
    }
    // The pixels shape i may paint (ShapeReach).
    YRect ReachOf(size_t i) const {
        const Reach& r = m_reach[i];
        return {r.left, r.top, r.right, r.bottom};
    }
    size_t From(int32_t x0) const {
        return static_cast<size_t>(std::lower_bound(m_rightSoFar.begin(), m_rightSoFar.end(), x0) - m_rightSoFar.begin());
    }
    size_t To(int32_t x1) const {
        return static_cast<size_t>(std::upper_bound(m_leftFromHere.begin(), m_leftFromHere.end(), x1) - m_leftFromHere.begin());
    }

private:
    struct Reach {
        int32_t left, right, top, bottom;
    };
    std::vector<Reach> m_reach;
    std::vector<int32_t> m_rightSoFar, m_leftFromHere;
};

} // namespace softdraw

namespace {

// What a batch keeps per thread between batches: the column indexes of the layers and their clips.
struct BatchState {
    std::vector<ShapeColumnIndex> columns;
    std::vector<YRect> clips;
    // The layers' clips as they cut the shapes: a band's rows only narrow the pixels painted, so a
    // disc inside its layer's clip but across a band's edge is painted as a whole disc cut to rows.
    std::vector<YRect> shapeClips;
    // The strips that a disc cut by its layer's clip reaches.
    std::vector<uint8_t> cutStrips;
    // How each shape of each layer paints in a strip, worked out once for the batch.
    std::vector<std::vector<YStripPath>> paths;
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

// Asks for the first and last cache line of each row of a shape's reach inside the clip.
void PrefetchShape(const uint32_t* pixels, int64_t width, const YRect& shapeReach, const YRect& clip) {
    const YRect reach = IntersectRects(shapeReach, clip);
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
        state.shapeClips.resize(count);
        if (state.columns.size() < count) state.columns.resize(count);
        if (state.paths.size() < count) state.paths.resize(count);
        // Each layer's clip as the target takes it; the strips and rows cover the clips that hold
        // pixels (a layer under an empty clip paints nothing).
        YRect bounds{0, 0, -1, -1};
        for (size_t i = 0; i < count; ++i) {
            m_target->SetClipRectangle(layers[i].clip);
            const YRect clip = m_target->GetClip();
            state.clips[i] = clip;
            state.shapeClips[i] = m_target->GetWholeClip();
            if (EmptyRect(clip) || layers[i].count == 0) continue;
            state.columns[i].Build(layers[i].shapes, layers[i].count);
            std::vector<YStripPath>& paths = state.paths[i];
            paths.resize(layers[i].count);
            for (size_t k = 0; k < layers[i].count; ++k) paths[k] = PathInStrip(layers[i].shapes[k], state.shapeClips[i]);
            bounds = EmptyRect(bounds) ? clip
                                       : YRect{std::min(bounds.left, clip.left), std::min(bounds.top, clip.top),
                                               std::max(bounds.right, clip.right), std::max(bounds.bottom, clip.bottom)};
        }
        if (!EmptyRect(bounds))
            PaintStrips(layers, count, state.clips.data(), state.shapeClips.data(), state.columns.data(),
                        state.paths.data(), bounds);
        m_target->SetClipRectangle(layers[count - 1].clip);
    });
}

void YDrawerToYBitmap::PaintStrips(const YBlendShapeLayer* layers, size_t count, const YRect* clips,
                                   const YRect* shapeClips, const ShapeColumnIndex* columns,
                                   const std::vector<YStripPath>* paths, const YRect& bounds) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(m_target->GetPixels());
    const int64_t width = m_target->GetWidth();
    const int64_t first = bounds.left & ~int64_t{15};
    const int64_t strips = (bounds.right - first) / kShapeStrip + 1;
    // One strip's shapes, each cut to the strip's columns.
    const auto paint = [&](YWindowBlender& blends, int64_t strip) {
        const int64_t x = first + strip * kShapeStrip;
        const auto x0 = static_cast<int32_t>(std::max<int64_t>(x, bounds.left));
        const auto x1 = static_cast<int32_t>(std::min<int64_t>(x + kShapeStrip - 1, bounds.right));
        for (size_t i = 0; i < count; ++i) {
            const YRect clip = IntersectRects(clips[i], {x0, bounds.top, x1, bounds.bottom});
            if (EmptyRect(clip) || layers[i].count == 0) continue;
            const size_t to = columns[i].To(x1);
            // A shape above or below the clip's rows (a band's, most often) paints nothing in it.
            for (size_t k = columns[i].From(x0); k < to; ++k) {
                if (k + kPrefetchAhead < to) PrefetchShape(pixels, width, columns[i].ReachOf(k + kPrefetchAhead), clip);
                if (columns[i].Reaches(k, x0, x1, clip.top, clip.bottom))
                    BlendShapeInStrip(blends, layers[i].shapes[k], paths[i][k], shapeClips[i], clip);
            }
        }
    };
    YPaintHelpers* helpers = strips >= 2 ? YPaintHelpers::Get() : nullptr;
    std::vector<uint8_t>& cut = ThreadBatchState().cutStrips;
    if (!helpers || !MarkCutStrips(layers, count, clips, paths, first, strips, cut)) {
        YWindowBlender blends(*m_target);
        for (int64_t strip = 0; strip < strips; ++strip) paint(blends, strip);
        return;
    }
    // The strips write apart: each its own columns, in blocks of 16 that no other strip's reach.
    // Through the windows a strip reads nothing of the drawer or the target but its pixels; a strip
    // with a cut disc sets the target's clip, so those strips are painted by one thread, the first
    // to come, before it shares the others.
    std::vector<YWindowBlender> blenders;
    blenders.reserve(static_cast<size_t>(helpers->Threads()));
    for (int32_t i = 0; i < helpers->Threads(); ++i) blenders.emplace_back(*m_target);
    std::atomic<int32_t> comers{0};
    YWorkShare share(strips);
    helpers->Run(
        [&] {
            const int32_t me = comers.fetch_add(1);
            YWindowBlender& blends = blenders[static_cast<size_t>(me)];
            if (me == 0)
                for (int64_t strip = 0; strip < strips; ++strip)
                    if (cut[static_cast<size_t>(strip)]) paint(blends, strip);
            for (int64_t strip = 0; share.Next(strip);)
                if (!cut[static_cast<size_t>(strip)]) paint(blends, strip);
        },
        static_cast<int32_t>(std::min<int64_t>(strips - 1, YPaintHelpers::kMostHelpers)));
}

bool YDrawerToYBitmap::MarkCutStrips(const YBlendShapeLayer* layers, size_t count, const YRect* clips,
                                     const std::vector<YStripPath>* paths, int64_t first, int64_t strips,
                                     std::vector<uint8_t>& cut) const {
    cut.assign(static_cast<size_t>(strips), 0);
    for (size_t i = 0; i < count; ++i) {
        if (EmptyRect(clips[i])) continue;
        for (size_t k = 0; k < layers[i].count; ++k) {
            const YBlendShape& s = layers[i].shapes[k];
            const YStripPath path = paths[i][k];
            if (path == YStripPath::kOwnOperation) return false;
            if (path != YStripPath::kCutDisc) continue;
            const YRect reach = IntersectRects(ShapeReach(s), clips[i]);
            if (EmptyRect(reach)) continue;
            const int64_t from = std::max<int64_t>(0, (reach.left - first) / kShapeStrip);
            const int64_t to = std::min<int64_t>(strips - 1, (reach.right - first) / kShapeStrip);
            for (int64_t strip = from; strip <= to; ++strip) cut[static_cast<size_t>(strip)] = 1;
        }
    }
    return true;
}

YStripPath YDrawerToYBitmap::PathInStrip(const YBlendShape& s, const YRect& layerClip) const {
    const YColor colour = s.color;
    if (s.kind == YBlendShape::kRectangle) {
        if (colour.alpha == 0) return YStripPath::kNothing;
        return colour.alpha != 255 ? YStripPath::kWindowRectangle : YStripPath::kOwnOperation;
    }
    const bool filled = s.kind == YBlendShape::kDisc;
    const bool opaque = MayUseGDI() && TakesSurfacePath(*m_target, kModeAlphaBlend, colour);
    // A disc that the layer's clip cuts measures the pixels at the clip's edges, which its windows
    // do not hold; it is painted as that clip cuts it, within the strip.
    if (s.radius >= (filled ? 1 : 0) && s.radius <= kWindowCircleRadius && !opaque &&
        (!filled || DiscInsideLayer(layerClip, s.centre, s.radius)))
        return YStripPath::kWindowCircle;
    return filled && !opaque ? YStripPath::kCutDisc : YStripPath::kOwnOperation;
}

void YDrawerToYBitmap::BlendShapeInStrip(YWindowBlender& blends, const YBlendShape& s, YStripPath path,
                                         const YRect& layerClip, const YRect& clip) {
    switch (path) {
    case YStripPath::kNothing:
        return;
    case YStripPath::kWindowRectangle: {
        YRect box = s.box;
        OrderRectangle(box);
        blends.SetColour(s.color);
        blends.Rectangle(box, clip);
        return;
    }
    case YStripPath::kWindowCircle:
        blends.SetColour(s.color);
        blends.Circle(clip, s.centre, s.radius, s.kind == YBlendShape::kDisc);
        return;
    case YStripPath::kCutDisc:
        m_target->SetClipRectangle(clip);
        PaintFillCircleWithin(*m_target, s.centre, s.radius, s.color, kModeAlphaBlend, layerClip);
        return;
    case YStripPath::kOwnOperation:
        m_target->SetClipRectangle(clip);
        PaintBlendShape(*this, s);
        return;
    }
}
