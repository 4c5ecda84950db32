// Properties over random shapes: every shape in every mode gives exactly what its walk's coverage
// gives through the per-pixel operators, clipping a shape cuts its pixels without moving them, and
// a batch of blended shapes paints the pixels of its shapes painted one by one.

#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"
#include "gui/softdraw/shapes/ShapeRoutines.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace shapetest;

namespace {

constexpr int32_t kSize = 32;

// The order matters: Next gives two points to the kinds up to kFill, and kKinds, which must stay
// last, is the number of kinds that the loops run over.
enum Kind { kLine, kLineF, kOutline, kFill, kPolygon, kPolygonF, kTriangle, kPolyLine, kPolyLineF, kKinds };

// Both point arrays are filled with the same number of points whatever the kind, and the kind
// decides which of them is used. Lines, rectangles and triangles leave the offset unused.
struct ShapeArguments {
    Kind kind;
    YPointArray points;
    YPointArrayF pointsF;
    YPoint offset;
};

// All values come from one seeded generator, so a run can be repeated, but one more or one fewer
// draw anywhere changes all the shapes, clips and colours after it.
class ShapeSource {
public:
    explicit ShapeSource(uint32_t seed) : m_random(seed) {}

    // Mostly around the bitmap; one coordinate in four far outside it, some at the ends of the plane.
    int32_t Coordinate() {
        switch (m_random() % 8) {
        case 0: return static_cast<int32_t>(m_random());
        case 1: return (m_random() & 1) ? INT32_MAX - static_cast<int32_t>(m_random() % 3) : INT32_MIN + static_cast<int32_t>(m_random() % 3);
        // This gives -32 to 63, the bitmap's own 0 to 31 with one bitmap size on either side.
        default: return static_cast<int32_t>(m_random() % (3 * kSize)) - kSize;
        }
    }
    double CoordinateF() {
        switch (m_random() % 8) {
        // The result reaches about 6.4e9 either way, three times the range of a 32-bit integer, so
        // converting such a coordinate to int32_t without a check would fail.
        case 0: return (static_cast<double>(m_random()) - 2147483648.0) * 3.0;
        case 1: return static_cast<double>(static_cast<int32_t>(m_random() % 40000)) - 20000.0;
        // Steps of a thousandth from -31.75 to 64.249, so most of these points fall between
        // pixels.
        default: return static_cast<double>(m_random() % (3000 * kSize)) / 1000.0 - kSize + 0.25;
        }
    }
    ShapeArguments Next(Kind kind) {
        ShapeArguments s{kind, {}, {}, {}};
        // Polygons and polylines get 2 to 8 points, so a polygon may have only two.
        const int32_t n = kind == kTriangle ? 3 : kind <= kFill ? 2 : 2 + static_cast<int32_t>(m_random() % 7);
        for (int32_t i = 0; i < n; ++i) {
            // Polygons keep x within the reach of a 16.16 crossing now and then, and not at other times.
            s.points.Add(YPoint{Coordinate(), Coordinate()});
            s.pointsF.Add(YPointF{CoordinateF(), CoordinateF()});
        }
        if (m_random() % 3 == 0) s.offset = YPoint{static_cast<int32_t>(m_random() % 9) - 4, static_cast<int32_t>(m_random() % 9) - 4};
        return s;
    }
    YRect Clip() {
        const int32_t l = static_cast<int32_t>(m_random() % kSize), t = static_cast<int32_t>(m_random() % kSize);
        // Left and top are at most 31 and right is at most l + (31 - l) = 31, and likewise bottom,
        // so the clip lies in the bitmap and is never empty. It can be a single column, row or
        // pixel.
        return YRect{l, t, l + static_cast<int32_t>(m_random() % (kSize - l)), t + static_cast<int32_t>(m_random() % (kSize - t))};
    }
    YColor Color(uint8_t alpha) {
        const uint32_t v = m_random();
        return YColor{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), alpha};
    }
    std::mt19937& Random() { return m_random; }

private:
    std::mt19937 m_random;
};

// The sum is taken in unsigned arithmetic because coordinates near the ends of the range would
// overflow a signed sum, which is undefined. It wraps instead: INT32_MAX moved by 4 becomes
// INT32_MIN + 3.
YPoint Moved(const YPoint& p, const YPoint& offset) {
    return YPoint{static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(offset.x)),
                  static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(offset.y))};
}

// What the shape's walk covers, in the order it hands the pixels over.
Touches WalkCoverage(const ShapeArguments& s, const YRect& clip) {
    Recorder r;
    const YPoint& a = s.points[0];
    const YPoint& b = s.points[1];
    switch (s.kind) {
    case kLine: softdraw::WalkLine(clip, a, b, r); break;
    case kLineF: softdraw::WalkLineF(clip, s.pointsF[0], s.pointsF[1], r); break;
    case kOutline: {
        YRect rect{a.x, a.y, b.x, b.y};
        // The two corners are random points in no particular order, while the walk and the row
        // loop below need left and top to be the smaller ones.
        softdraw::OrderRectangle(rect);
        softdraw::WalkRectangleOutline(clip, rect, r);
        break;
    }
    case kFill: {
        YRect rect{a.x, a.y, b.x, b.y};
        softdraw::OrderRectangle(rect);
        // The rows are cut to the clip before the loop starts. A rectangle can reach from one end
        // of the plane to the other, which would mean billions of rows, and a loop up to INT32_MAX
        // would overflow its counter.
        for (int32_t y = std::max(rect.top, clip.top); y <= std::min(rect.bottom, clip.bottom); ++y)
            r.Row(y, std::max(rect.left, clip.left), std::min(rect.right, clip.right));
        break;
    }
    case kPolygon:
    case kPolygonF:
    case kTriangle: {
        softdraw::YPolygonEdgeList edges;
        if (s.kind == kPolygonF) {
            // When no edge list can be built the touches stay empty, which demands that the drawer
            // leaves the bitmap unchanged for that polygon.
            if (!softdraw::BuildEdgeList(edges, s.pointsF, s.offset)) break;
        } else if (!softdraw::BuildEdgeList(edges, s.points, s.kind == kTriangle ? YPoint{} : s.offset)) {
            break;
        }
        softdraw::YEdgeWalker::Fill(clip, edges, SpanRecorder{&r.touches});
        break;
    }
    case kPolyLine:
        for (int32_t i = 1; i < s.points.GetCount(); ++i) {
            const YPoint from = Moved(s.points[i - 1], s.offset), to = Moved(s.points[i], s.offset);
            // Repeated vertices are left out, as the polyline call draws nothing for them. A
            // single kLine with equal ends does go to the walk, as it draws its one point.
            if (!(from == to)) softdraw::WalkLine(clip, from, to, r);
        }
        break;
    case kPolyLineF:
        for (int32_t i = 1; i < s.pointsF.GetCount(); ++i) {
            const YPointF from{s.pointsF[i - 1].x + s.offset.x, s.pointsF[i - 1].y + s.offset.y};
            const YPointF to{s.pointsF[i].x + s.offset.x, s.pointsF[i].y + s.offset.y};
            softdraw::WalkLineF(clip, from, to, r);
        }
        break;
    default: break;
    }
    return r.touches;
}

void Draw(YDrawerToYBitmap& drawer, const ShapeArguments& s, const YColor& color, int32_t mode) {
    const YPen pen{color, 3, mode};
    // The corners are passed on unordered, whereas WalkCoverage orders them, so the drawer has to
    // accept them in any order to match.
    YRect rect{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    switch (s.kind) {
    case kLine: drawer.Line(s.points[0], s.points[1], pen); break;
    case kLineF: drawer.LineF(s.pointsF[0], s.pointsF[1], pen); break;
    case kOutline: drawer.Rectangle(rect, color, mode); break;
    case kFill: drawer.FillRectangle(rect, color, mode); break;
    case kPolygon: drawer.FillPolygon(s.points, color, mode, s.offset); break;
    case kPolygonF: drawer.FillPolygonF(s.pointsF, color, mode, s.offset); break;
    case kTriangle: drawer.FillTriangle(s.points[0], s.points[1], s.points[2], &color, mode); break;
    case kPolyLine: drawer.PolyLine(s.points, pen, s.offset); break;
    case kPolyLineF: drawer.PolyLineF(s.pointsF, pen, s.offset); break;
    default: break;
    }
}

TEST(ShapeModes, EveryShapeInEveryModeIsItsCoverageThroughTheOperators) {
    ShapeSource source(20261217);
    for (int kind = 0; kind < kKinds; ++kind)
        for (int round = 0; round < 4; ++round) {
            const ShapeArguments shape = source.Next(static_cast<Kind>(kind));
            const YRect clip = source.Clip();
            // Coverage depends on neither mode nor colour, so one walk per shape and clip serves
            // the 26 modes with three alphas each.
            const Touches touches = WalkCoverage(shape, clip);
            for (int32_t mode = 1; mode <= 26; ++mode)
                for (const uint8_t alpha : {uint8_t{255}, uint8_t{131}, uint8_t{0}}) {
                    const YColor color = source.Color(alpha);
                    // The same size and seed give the same noise, so both bitmaps start out equal
                    // and a difference can come only from the drawing.
                    auto drawn = Noise(kSize, kSize, 5 + mode), expected = Noise(kSize, kSize, 5 + mode);
                    drawn->SetClipRectangle(clip);
                    YDrawerToYBitmap drawer(drawn.get());
                    Draw(drawer, shape, color, mode);
                    // A filled rectangle in copy mode, or blended with an opaque colour, is
                    // expected to hold the colour itself, its alpha included, and not the result
                    // of an operator. The other combinations go through Replay.
                    const bool blockFill = shape.kind == kFill && (mode == kModeCopy || (mode == kModeAlphaBlend && alpha == 255));
                    if (blockFill) {
                        for (const Touch& t : touches) expected->PixelAt(t.x, t.y) = color;
                    } else {
                        Replay(*expected, touches, mode, color);
                    }
                    ASSERT_EQ(FirstDifference(*drawn, *expected), "") << "shape " << kind << " mode " << mode << " alpha " << int{alpha};
                }
        }
}

TEST(ShapeModes, ModesOutsideTheRangeDrawNothing) {
    ShapeSource source(7);
    for (int kind = 0; kind < kKinds; ++kind) {
        const ShapeArguments shape = source.Next(static_cast<Kind>(kind));
        // 0 and 27 are the nearest values on either side of the valid 1 to 26. INT32_MIN catches a
        // check that first subtracts one, which would overflow.
        for (const int32_t mode : {0, 27, -1, INT32_MIN}) {
            auto drawn = Noise(kSize, kSize, 1), untouched = Noise(kSize, kSize, 1);
            YDrawerToYBitmap drawer(drawn.get());
            Draw(drawer, shape, YColor{1, 2, 3, 255}, mode);
            EXPECT_EQ(FirstDifference(*drawn, *untouched), "") << kind << " " << mode;
        }
    }
}

TEST(ShapeClipping, ClippedShapesAreTheWholeShapeCutToTheClip) {
    ShapeSource source(4242);
    for (int round = 0; round < 400; ++round) {
        const Kind kind = static_cast<Kind>(round % kKinds);
        const ShapeArguments shape = source.Next(kind);
        const YRect clip = source.Clip();
        // Since 9 kinds take turns and 9 is a multiple of 3, a kind always meets the same mode:
        // kLine, kFill and kTriangle are inverted and the others blended. Adding a kind changes
        // this pairing.
        const int32_t mode = round % 3 == 0 ? kModeInvert : kModeAlphaBlend;
        const YColor color = source.Color(static_cast<uint8_t>(round % 2 ? 128 : 255));
        auto clipped = Noise(kSize, kSize, static_cast<uint32_t>(round)), whole = Noise(kSize, kSize, static_cast<uint32_t>(round));
        auto background = Noise(kSize, kSize, static_cast<uint32_t>(round));
        clipped->SetClipRectangle(clip);
        YDrawerToYBitmap inside(clipped.get()), everywhere(whole.get());
        Draw(inside, shape, color, mode);
        const bool lines = kind == kLine || kind == kLineF || kind == kPolyLine || kind == kPolyLineF;
        if (!lines) {
            // Coverage of filled shapes and outlines does not depend on the clip, so the whole
            // shape can be drawn and compared inside the clip alone.
            Draw(everywhere, shape, color, mode);
        } else {
            // A line starts its walk afresh where it enters the clip: the clipped call draws the
            // cut segment, as the whole bitmap would draw that segment.
            for (int32_t i = 1; i < (kind == kLine || kind == kLineF ? 2 : shape.points.GetCount()); ++i) {
                if (kind == kLine || kind == kPolyLine) {
                    YPoint a = Moved(shape.points[i - 1], kind == kLine ? YPoint{} : shape.offset);
                    YPoint z = Moved(shape.points[i], kind == kLine ? YPoint{} : shape.offset);
                    if (a == z && kind == kPolyLine) continue;
                    // The cut moves a and z in place to the part inside the clip, and that part is
                    // drawn only if there is one. The unclipped drawer then has nothing left to
                    // cut and starts its walk at the same point.
                    if (softdraw::ClipLine(clip, a, z)) everywhere.Line(a, z, YPen{color, 1, mode});
                } else {
                    const YPoint o = kind == kLineF ? YPoint{} : shape.offset;
                    YPointF a{shape.pointsF[i - 1].x + o.x, shape.pointsF[i - 1].y + o.y};
                    YPointF z{shape.pointsF[i].x + o.x, shape.pointsF[i].y + o.y};
                    const softdraw::YRectD rect{double(clip.left), double(clip.top), double(clip.right), double(clip.bottom)};
                    if (rect.ClipLine(a, z)) everywhere.LineF(a, z, YPen{color, 1, mode});
                }
            }
        }
        // Only the clip's own pixels are compared, as the unclipped drawing goes beyond them. The
        // loop below checks the rest of the clipped bitmap against noise that was never drawn on.
        ASSERT_EQ(FirstDifference(*clipped, *whole, clip), "") << "round " << round << " kind " << kind;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) continue;
                ASSERT_EQ(Bits(clipped->PixelAt(x, y)), Bits(background->PixelAt(x, y))) << "round " << round << " outside at " << x << "," << y;
            }
    }
}

TEST(ShapeClipping, RowsAboveTheBitmapAreSkippedWithoutChangingTheFill) {
    // The same outline drawn with its top far above a bitmap's first row, and moved down into a
    // taller bitmap whose walk begins at the outline's own top.
    constexpr int32_t kDrop = 300;
    ShapeSource source(99);
    std::mt19937& random = source.Random();
    for (int round = 0; round < 150; ++round) {
        YPointArray outline;
        const int32_t n = 3 + static_cast<int32_t>(random() % 8);
        for (int32_t i = 0; i < n; ++i)
            outline.Add(YPoint{static_cast<int32_t>(random() % 48) - 8, static_cast<int32_t>(random() % (kDrop + 40)) - kDrop});
        if (round % 4 == 0) outline[0].x = outline[1].x; // vertical edges and equal crossings
        const YColor color{200, 100, 50, 128};
        auto small = Plain(kSize, kSize, YColor{7, 7, 7, 255}), tall = Plain(kSize, kSize + kDrop, YColor{7, 7, 7, 255});
        YDrawerToYBitmap skipping(small.get()), walking(tall.get());
        // This fill starts at row 0 with up to 300 rows of the outline above it, so its edges must
        // arrive there with the same crossings as if those rows had been walked. The offset of the
        // other fill changes y only, so row y here is row y + 300 there.
        skipping.FillPolygon(outline, color, kModeAlphaBlend, YPoint{});
        walking.FillPolygon(outline, color, kModeAlphaBlend, YPoint{0, kDrop});
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                ASSERT_EQ(Bits(small->PixelAt(x, y)), Bits(tall->PixelAt(x, y + kDrop))) << "round " << round << " at " << x << "," << y;
    }
}

TEST(ShapeBatches, LayersPaintAsEachShapeByItsOwnOperation) {
    // Batches of rectangles, discs and rings under their layers' clips, painted strip by strip,
    // against the same layers painted shape by shape; wide enough for several strips, with radii
    // on both sides of the kept circle windows, and targets with a surface under either GDI flag.
    std::mt19937 random(2718);
    const auto between = [&](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
    };
    const uint8_t alphas[] = {0, 1, 77, 128, 239, 240, 254, 255};
    for (int round = 0; round < 120; ++round) {
        const int32_t w = between(1, 220), h = between(1, 60);
        // The two flags repeat every 3 and every 2 rounds, so six rounds go through all four
        // combinations.
        const bool surface = round % 3 == 0, gdi = round % 2 == 0;
        std::vector<std::vector<YBlendShape>> shapes(static_cast<size_t>(between(1, 3)));
        std::vector<YBlendShapeLayer> layers;
        for (auto& layer : shapes) {
            for (int32_t n = between(0, 30); n > 0; --n) {
                YBlendShape s{};
                s.kind = static_cast<YBlendShape::Kind>(between(0, 2));
                s.color = YColor{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                 static_cast<uint8_t>(random()), alphas[random() % 8]};
                if (s.kind == YBlendShape::kRectangle) {
                    // The four edges are drawn independently, so left may lie right of right, and
                    // both ways of painting have to treat such a box alike.
                    s.box = YRect{between(-20, w + 20), between(-20, h + 20), between(-20, w + 20), between(-20, h + 20)};
                } else {
                    s.centre = YPoint{between(-10, w + 10), between(-10, h + 10)};
                    // Radii of zero and below are included. With a negative radius the box derived
                    // from it is reversed as well.
                    s.radius = between(-2, 90);
                    s.box = YRect{s.centre.x - s.radius, s.centre.y - s.radius, s.centre.x + s.radius, s.centre.y + s.radius};
                }
                layer.push_back(s);
            }
            // The layer keeps a bare pointer into its vector, so it is added only after the last
            // push_back, which could have moved the shapes. The outer vector has its final size
            // from the start for the same reason.
            layers.push_back({YRect{between(-10, w), between(-10, h), between(-5, w + 10), between(-5, h + 10)},
                              layer.data(), layer.size()});
        }
        const YPoint origin{between(-8, 8), between(-8, 8)};
        for (const bool offset : {false, true}) {
            auto noise = Noise(w, h, static_cast<uint32_t>(round));
            YBitmap batched, single;
            for (YBitmap* b : {&batched, &single}) {
                if (surface)
                    b->SetSizeWithSystemBitmap(YSize{w, h});
                else
                    b->SetSize(w, h);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) b->PixelAt(x, y) = noise->PixelAt(x, y);
            }
            YDrawerToYBitmap batchedDrawer(&batched, gdi), singleDrawer(&single, gdi);
            YOffsetDrawer batchedOffset(&batchedDrawer, origin, YSize{w, h}, 0, nullptr, 0, nullptr);
            YOffsetDrawer singleOffset(&singleDrawer, origin, YSize{w, h}, 0, nullptr, 0, nullptr);
            // The cast gives both branches the common base type, as the conditional operator needs
            // one type for two different drawers.
            YDrawer& batch = offset ? static_cast<YDrawer&>(batchedOffset) : batchedDrawer;
            YDrawer& each = offset ? static_cast<YDrawer&>(singleOffset) : singleDrawer;
            batch.BlendShapeLayers(layers.data(), layers.size());
            // Naming the class in the call bypasses virtual dispatch and runs the base version on
            // the same kind of drawer, which serves as the reference for the overriding version
            // above.
            each.YDrawer::BlendShapeLayers(layers.data(), layers.size());
            ASSERT_EQ(FirstDifference(batched, single), "") << "round " << round << " offset " << offset;
            YRect a, b;
            batch.GetClipRectangle(a);
            each.GetClipRectangle(b);
            // Painting goes through the layers' clips, so beyond the pixels, both ways must also
            // leave the drawer with the same clip.
            EXPECT_EQ(a, b) << "round " << round;
        }
    }
}

} // namespace

TEST(ShapeBatches, SharedStripsPaintAsEachShapeByItsOwnOperation) {
    // Translucent rectangles, discs and rings within the kept circle radii, the shapes a batch
    // shares out strip by strip between two threads, over many strips; some discs are cut by their
    // layer's clip, and some rounds hold an opaque rectangle, which keeps the batch on one thread.
    std::mt19937 random(31415);
    const auto between = [&](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
    };
    for (int round = 0; round < 24; ++round) {
        const int32_t w = between(130, 900), h = between(50, 90);
        std::vector<std::vector<YBlendShape>> shapes(2);
        std::vector<YBlendShapeLayer> layers;
        for (auto& layer : shapes) {
            for (int32_t n = between(200, 3000); n > 0; --n) {
                YBlendShape s{};
                s.kind = static_cast<YBlendShape::Kind>(between(0, 2));
                s.color = YColor{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                 static_cast<uint8_t>(random()), static_cast<uint8_t>(between(1, 239))};
                // Circles reach past the layer's clip at its left and right sides only.
                s.centre = YPoint{between(-10, w + 10), between(18, h - 18)};
                s.radius = between(s.kind == YBlendShape::kDisc ? 1 : 0, 12);
                // Discs and rings get a box of their own too, which does not follow from their
                // radius as it does in the test above. Left never exceeds right here, but top and
                // bottom are independent and may be reversed.
                s.box = YRect{s.centre.x - between(0, 30), between(-10, h + 10), s.centre.x + between(0, 30),
                              between(-10, h + 10)};
                layer.push_back(s);
            }
            layers.push_back({YRect{between(-10, 20), between(-10, 5), between(w - 20, w + 10), between(h - 5, h + 10)},
                              layer.data(), layer.size()});
        }
        // The layers already point into these vectors, so the colour is changed in place: the
        // layer sees it and its pointer stays valid. With at least 200 shapes the middle one
        // exists.
        if (round % 4 == 3) shapes[0][shapes[0].size() / 2].color.alpha = 255;
        auto noise = Noise(w, h, static_cast<uint32_t>(round));
        YBitmap batched, single;
        for (YBitmap* b : {&batched, &single}) {
            b->SetSize(w, h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) b->PixelAt(x, y) = noise->PixelAt(x, y);
        }
        YDrawerToYBitmap batch(&batched), each(&single);
        batch.BlendShapeLayers(layers.data(), layers.size());
        each.YDrawer::BlendShapeLayers(layers.data(), layers.size());
        ASSERT_EQ(FirstDifference(batched, single), "") << "round " << round;
    }
}
