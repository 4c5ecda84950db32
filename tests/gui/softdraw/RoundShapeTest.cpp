// The rounded shapes: their pixels and coverages (recorded from the walks), every mode against the
// per-pixel operators, clipping, extreme arguments and the drawer's entries.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/round/RoundShapeGeometry.h"
#include "gui/softdraw/round/RoundShapes.h"
#include "gui/softdraw/round/ShapeWindows.h"
#include "platform/InstructionLevel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace softdraw;

namespace {

struct Visit {
    int32_t x, y;
    uint32_t coverage;
    friend bool operator==(const Visit&, const Visit&) = default;
};

// Records the pixels a walk hands on, each with its coverage, in order.
struct RecordingStage {
    std::vector<Visit> visits;
    void Pixel(int32_t x, int32_t y, uint32_t coverage) { visits.push_back({x, y, coverage}); }
    void Span(int32_t x0, int32_t x1, int32_t y) {
        for (int32_t x = x0; x <= x1; ++x) visits.push_back({x, y, 255});
    }
    void Column(int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) visits.push_back({x, y, 255});
    }
};

enum class Shape { kOutline, kFillRect, kCircle, kDisc };
const char* Name(Shape shape) {
    switch (shape) {
    case Shape::kOutline: return "outline";
    case Shape::kFillRect: return "filled rectangle";
    case Shape::kCircle: return "circle";
    default: return "disc";
    }
}

// One shape: a rectangle (normalised) or a centre, and a radius.
struct ShapeCall {
    Shape shape;
    YRect rect;
    YPoint centre;
    int32_t radius;
};

std::vector<Visit> Record(const ShapeCall& call, const YRect& clip) {
    RecordingStage stage;
    switch (call.shape) {
    case Shape::kOutline: round::WalkRoundRectOutline(stage, clip, call.rect, call.radius); break;
    case Shape::kFillRect: round::WalkFillRoundRect(stage, clip, call.rect, call.radius); break;
    case Shape::kCircle: round::WalkCircleOutline(stage, clip, call.centre, call.radius); break;
    case Shape::kDisc: round::WalkFillCircle(stage, clip, call.centre, call.radius); break;
    }
    return stage.visits;
}

void Paint(YBitmap& target, const ShapeCall& call, const YColor& color, int32_t mode) {
    switch (call.shape) {
    case Shape::kOutline: PaintRoundRectangle(target, call.rect, call.radius, color, mode); break;
    case Shape::kFillRect: PaintFillRoundRectangle(target, call.rect, call.radius, color, mode); break;
    case Shape::kCircle: PaintCircle(target, call.centre, call.radius, color, mode); break;
    case Shape::kDisc: PaintFillCircle(target, call.centre, call.radius, color, mode); break;
    }
}

// The coverages each pixel received, in visiting order.
using CoverageMap = std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>;
CoverageMap ByPixel(const std::vector<Visit>& visits) {
    CoverageMap map;
    for (const Visit& v : visits) map[{v.x, v.y}].push_back(v.coverage);
    return map;
}

const YRect kWide{-1000, -1000, 1000, 1000};

// Coverage expectations at pixels, relative to an origin; an empty list means "not visited".
struct Expect {
    int32_t x, y;
    std::vector<uint32_t> coverage;
};
void CheckPixels(const CoverageMap& map, int32_t ox, int32_t oy, const std::vector<Expect>& expected, const std::string& what) {
    for (const Expect& e : expected) {
        const auto it = map.find({ox + e.x, oy + e.y});
        const std::vector<uint32_t> got = it == map.end() ? std::vector<uint32_t>{} : it->second;
        EXPECT_EQ(got, e.coverage) << what << " at offset (" << e.x << ", " << e.y << ")";
    }
}
size_t CountBelow255(const CoverageMap& map) {
    size_t n = 0;
    for (const auto& [pixel, coverages] : map) n += coverages.size() == 1 && coverages[0] < 255;
    return n;
}

void FillRandom(YBitmap& bitmap, std::mt19937& random) {
    const int64_t count = int64_t{bitmap.GetWidth()} * bitmap.GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        uint32_t v = random();
        if (i % 7 == 0) v &= 0x00FFFFFFu; // some fully transparent pixels for Overlay and Average
        bitmap.GetPixels()[i] = YColor::FromArgb(v);
    }
}

bool SamePixels(const YBitmap& a, const YBitmap& b) {
    return std::memcmp(a.GetPixels(), b.GetPixels(), size_t(a.GetWidth()) * size_t(a.GetHeight()) * 4) == 0;
}

// A random shape; a share of them lies far outside a 64 x 64 bitmap or is far larger than it.
ShapeCall RandomShape(std::mt19937& random, int32_t spread, int32_t maxRadius) {
    std::uniform_int_distribution<int32_t> pos(-spread, spread + 64), size(0, 3 * maxRadius), rad(-2, maxRadius);
    ShapeCall call{static_cast<Shape>(random() % 4), {}, {}, rad(random)};
    const int32_t x = pos(random), y = pos(random);
    call.rect = YRect{x, y, x + size(random), y + size(random)};
    call.centre = YPoint{x, y};
    if (random() % 8 == 0) call.radius = static_cast<int32_t>(random() % 5);
    return call;
}

} // namespace

TEST(RoundRectOutline, CornerCoveragesByRadius) {
    // Top-left corner of (0, 0, 20, 20); the edges start at offset r.
    const std::vector<std::pair<int32_t, std::vector<Expect>>> table = {
        {1, {{0, 0, {0}}, {1, 0, {255}}, {0, 1, {255}}}},
        {2, {{0, 0, {}}, {1, 0, {186}}, {0, 1, {186}}, {1, 1, {69}}, {2, 0, {255}}, {0, 2, {255}}}},
        {3, {{0, 0, {}}, {2, 0, {211}}, {0, 2, {211}}, {1, 0, {60}}, {0, 1, {60}}, {2, 1, {44}}, {1, 2, {44}},
             {1, 1, {195}}, {3, 0, {255}}, {0, 3, {255}}}},
        {4, {{0, 0, {}}, {1, 0, {}}, {0, 1, {}}, {3, 0, {222}}, {0, 3, {222}}, {3, 1, {33}}, {1, 3, {33}},
             {2, 0, {118}}, {0, 2, {118}}, {2, 1, {137}}, {1, 2, {137}}, {1, 1, {164}}}},
        {5, {{4, 0, {229}}, {3, 0, {148}}, {2, 0, {0}}, {4, 1, {26}}, {3, 1, {107}}, {2, 1, {255}}, {1, 2, {255}},
             {1, 1, {0}}, {1, 0, {}}}},
    };
    for (const auto& [r, expected] : table) {
        const CoverageMap map = ByPixel(Record({Shape::kOutline, {0, 0, 20, 20}, {}, r}, kWide));
        CheckPixels(map, 0, 0, expected, "radius " + std::to_string(r));
        // The other corners mirror the top-left one, and no pixel is visited twice.
        for (const auto& [pixel, coverages] : map) {
            EXPECT_EQ(coverages.size(), 1u);
            const auto mirrored = map.find({20 - pixel.first, 20 - pixel.second});
            ASSERT_NE(mirrored, map.end());
            EXPECT_EQ(mirrored->second, coverages);
        }
    }
    // Whole outlines: 8 x 8 with radius 2, and 10 x 6 with radius 3 (cut to 2), 28 pixels each;
    // 10 x 4 with radius 8 is cut to 1: 20 pixels at 255 and the 4 corners at 0.
    for (const auto& [rect, radius] : {std::pair{YRect{0, 0, 7, 7}, 2}, std::pair{YRect{0, 0, 9, 5}, 3}}) {
        const CoverageMap map = ByPixel(Record({Shape::kOutline, rect, {}, radius}, kWide));
        EXPECT_EQ(map.size(), 28u);
        EXPECT_EQ(CountBelow255(map), 12u);
    }
    const CoverageMap cut = ByPixel(Record({Shape::kOutline, {0, 0, 9, 3}, {}, 8}, kWide));
    EXPECT_EQ(cut.size(), 24u);
    CheckPixels(cut, 0, 0, {{0, 0, {0}}, {9, 0, {0}}, {0, 3, {0}}, {9, 3, {0}}, {1, 0, {255}}}, "10 x 4");
}

TEST(RoundRectOutline, DegenerateRectanglesVisitTheirSharedPixelsAgain) {
    // Radius 0: the four corners twice; one pixel wide: the column twice, its ends three times;
    // a single pixel four times; the odd width meets in one top pixel.
    const CoverageMap square = ByPixel(Record({Shape::kOutline, {0, 0, 4, 4}, {}, 0}, kWide));
    CheckPixels(square, 0, 0, {{0, 0, {255, 255}}, {4, 0, {255, 255}}, {0, 4, {255, 255}}, {4, 4, {255, 255}}, {2, 0, {255}}},
                "radius 0");
    const CoverageMap thin = ByPixel(Record({Shape::kOutline, {3, 0, 3, 4}, {}, 5}, kWide));
    CheckPixels(thin, 3, 0, {{0, 0, {255, 255, 255}}, {0, 2, {255, 255}}, {0, 4, {255, 255, 255}}}, "one wide");
    const CoverageMap dot = ByPixel(Record({Shape::kOutline, {7, 7, 7, 7}, {}, 1}, kWide));
    CheckPixels(dot, 7, 7, {{0, 0, {255, 255, 255, 255}}}, "one pixel");
    const CoverageMap odd = ByPixel(Record({Shape::kOutline, {0, 0, 10, 10}, {}, 5}, kWide));
    CheckPixels(odd, 0, 0, {{5, 0, {255}}, {4, 0, {229}}, {6, 0, {229}}}, "odd width");
}

TEST(CircleOutline, PixelsAndCoveragesByRadius) {
    struct Row {
        int32_t radius;
        size_t pixels;
        std::vector<Expect> expected;
    };
    const std::vector<Row> table = {
        {0, 1, {{0, 0, {255, 255, 255, 255}}}},
        {1, 8, {{0, 1, {255}}, {-1, 0, {255}}, {1, 1, {0}}, {-1, -1, {0}}}},
        {2, 16, {{0, -2, {255}}, {1, 2, {186}}, {-2, 1, {186}}, {1, 1, {69}}, {-1, -1, {69}}}},
        {3, 32, {{0, 3, {255}}, {1, -3, {211}}, {-3, 1, {211}}, {1, 2, {44}}, {-2, -1, {44}}, {2, 3, {60}},
                 {-3, -2, {60}}, {2, 2, {195}}, {-2, 2, {195}}}},
        {5, 0, {{3, 5, {0}}, {-5, 3, {0}}, {4, 4, {0}}, {-3, -4, {255}}, {4, 3, {255}}}},
    };
    for (const Row& row : table) {
        const CoverageMap map = ByPixel(Record({Shape::kCircle, {}, {100, 50}, row.radius}, kWide));
        if (row.pixels) {
            EXPECT_EQ(map.size(), row.pixels) << "radius " << row.radius;
        }
        CheckPixels(map, 100, 50, row.expected, "radius " + std::to_string(row.radius));
    }
    EXPECT_TRUE(Record({Shape::kCircle, {}, {0, 0}, -3}, kWide).empty());
}

TEST(Disc, PixelsAndCoveragesByRadius) {
    const CoverageMap two = ByPixel(Record({Shape::kDisc, {}, {10, 10}, 2}, kWide));
    EXPECT_EQ(two.size(), 21u);
    CheckPixels(two, 10, 10, {{1, 2, {195}}, {-1, -2, {195}}, {2, 1, {195}}, {-2, -1, {195}}, {0, 2, {255}},
                              {1, 1, {255}}, {0, 0, {255}}, {2, 2, {}}, {-2, -2, {}}}, "radius 2");
    EXPECT_EQ(CountBelow255(two), 8u);

    const CoverageMap one = ByPixel(Record({Shape::kDisc, {}, {0, 0}, 1}, kWide));
    EXPECT_EQ(one.size(), 9u);
    CheckPixels(one, 0, 0, {{1, 1, {149}}, {-1, 1, {149}}, {0, 1, {255}}}, "radius 1");

    const CoverageMap three = ByPixel(Record({Shape::kDisc, {}, {0, 0}, 3}, kWide));
    EXPECT_EQ(three.size(), 45u);
    CheckPixels(three, 0, 0, {{-2, -3, {101}}, {-1, -3, {214}}, {0, -3, {255}}, {3, -2, {101}}, {-3, 1, {214}}, {-3, 0, {255}}},
                "radius 3");

    // Radius 8: the first row measures every pixel, the row below it only its ends, although
    // (+-4, -7) lies beyond the radius.
    const CoverageMap eight = ByPixel(Record({Shape::kDisc, {}, {50, 50}, 8}, kWide));
    CheckPixels(eight, 50, 50, {{-3, -8, {116}}, {-2, -8, {192}}, {-1, -8, {239}}, {0, -8, {255}}, {3, -8, {116}},
                                {-5, -7, {101}}, {-4, -7, {255}}, {5, -7, {101}}},
                "radius 8");

    // Radius 0 (whose middle row has a negative square) and negative radii paint nothing.
    for (int32_t r : {0, -1, -50}) EXPECT_TRUE(Record({Shape::kDisc, {}, {5, 5}, r}, kWide).empty());
}

// The clip rectangle decides which rows of a disc measure every pixel (the first one above the
// centre row, and the last one) and where a row's measured ends lie (at the clip's sides).
TEST(Disc, ClipDecidesTheMeasuredRowsAndEnds) {
    const struct {
        YRect clip; // about the centre (50, 50)
        std::vector<Expect> expected;
    } table[] = {
        // Top at row -7: that row is the first and measures (+-4, -7) beyond the radius.
        {{0, 43, 100, 100},
         {{-4, -7, {239}}, {4, -7, {239}}, {-5, -7, {101}}, {0, -7, {255}}, {-4, -8, {}}, {-5, -6, {255}}}},
        // Bottom at row -7 or row 7: that row is the last one, again measured.
        {{0, 0, 100, 43}, {{-4, -7, {239}}, {4, -7, {239}}, {-1, -8, {239}}, {0, -6, {}}}},
        {{0, 0, 100, 57}, {{-4, 7, {239}}, {4, 7, {239}}, {-4, -7, {255}}, {0, 8, {}}}},
        // Top at or below the centre row: the first row has its ends measured only.
        {{0, 57, 100, 100}, {{-4, 7, {255}}, {-5, 7, {101}}, {-3, 8, {116}}, {-1, 8, {239}}}},
        {{0, 50, 100, 100}, {{-7, 0, {255}}, {-8, 0, {255}}, {-2, 8, {192}}}},
        // Left at column -4: each row's first pixel lies on the clip's side and is measured.
        {{46, 0, 100, 100},
         {{-4, -7, {239}}, {-4, 0, {255}}, {-4, 7, {239}}, {-3, -7, {255}}, {-4, -8, {}}, {-3, -8, {116}}}},
        // Right at column 4, top and bottom at rows -7 and 7: every side measured.
        {{0, 43, 54, 57}, {{4, -7, {239}}, {-4, -7, {239}}, {4, 7, {239}}, {4, 0, {255}}, {3, 6, {255}}}},
    };
    for (const auto& row : table) {
        const CoverageMap map = ByPixel(Record({Shape::kDisc, {}, {50, 50}, 8}, row.clip));
        const std::string what = "clip " + std::to_string(row.clip.left) + "," +
                                 std::to_string(row.clip.top) + "," + std::to_string(row.clip.right) + "," +
                                 std::to_string(row.clip.bottom);
        CheckPixels(map, 50, 50, row.expected, what);
        for (const auto& [pixel, coverages] : map) EXPECT_EQ(coverages.size(), 1u) << what;
    }
    // Through the drawer: Copy stores each coverage as the alpha of an opaque colour.
    YBitmap target(100, 100);
    target.Fill(YColor{0, 0, 0, 0});
    YDrawerToYBitmap drawer(&target, false);
    drawer.SetClipRectangle(YRect{46, 43, 99, 99});
    drawer.FillCircle({50, 50}, 8, YColor{1, 2, 3, 255}, kModeCopy);
    EXPECT_EQ(target.PixelAt(46, 43).alpha, 239);
    EXPECT_EQ(target.PixelAt(54, 43).alpha, 239);
    EXPECT_EQ(target.PixelAt(46, 57).alpha, 239);
    EXPECT_EQ(target.PixelAt(46, 50).alpha, 255);
    EXPECT_EQ(target.PixelAt(45, 50).alpha, 0);
}

// A disc painted in pieces (cut to strips of columns inside its clip) gives the pixels the whole
// clip gives it, and nothing outside the piece.
TEST(Disc, PiecesPaintWhatTheWholeClipPaints) {
    std::mt19937 random(9);
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t radius = int32_t(random() % 90) + 1;
        const YPoint centre{int32_t(random() % 140) - 20, int32_t(random() % 140) - 20};
        const int32_t x0 = int32_t(random() % 60), y0 = int32_t(random() % 60);
        const YRect clip{x0, y0, x0 + int32_t(random() % 70), y0 + int32_t(random() % 70)};
        const std::vector<Visit> whole = Record({Shape::kDisc, {}, centre, radius}, clip);
        std::vector<Visit> pieces;
        for (int32_t at = 0; at < 140; at += 16) {
            RecordingStage stage;
            const YRect strip{std::max(at, clip.left), clip.top, std::min(at + 15, clip.right), clip.bottom};
            round::WalkFillCircle(stage, clip, centre, radius, strip);
            pieces.insert(pieces.end(), stage.visits.begin(), stage.visits.end());
        }
        ASSERT_EQ(ByPixel(pieces), ByPixel(whole)) << "trial " << trial;

        // Painted: the disc under the wide clip cut to the bitmap's clip, against the walk's visits.
        YBitmap drawn(64, 64), replayed(64, 64);
        FillRandom(drawn, random);
        replayed.Assign(drawn);
        drawn.SetClipRectangle(clip);
        const YColor color = YColor::FromArgb(random());
        PaintFillCircleWithin(drawn, centre, radius, color, kModeAlphaBlend, clip);
        RecordingStage stage;
        round::WalkFillCircle(stage, clip, centre, radius, drawn.GetClip());
        for (const Visit& v : stage.visits) PutPixel<OpAlphaBlend>(color, replayed, v.x, v.y, v.coverage);
        ASSERT_TRUE(SamePixels(drawn, replayed)) << "trial " << trial;
    }
}

TEST(RoundRectFill, CornerCoveragesByRadius) {
    const std::vector<std::pair<int32_t, std::vector<Expect>>> table = {
        {1, {{0, 0, {149}}, {1, 0, {255}}}},
        {2, {{0, 0, {44}}, {1, 0, {195}}, {0, 1, {195}}, {2, 0, {255}}}},
        {3, {{0, 0, {}}, {1, 0, {101}}, {0, 1, {101}}, {2, 0, {214}}, {0, 2, {214}}, {1, 1, {255}}}},
        {4, {{0, 0, {}}, {1, 0, {}}, {2, 0, {135}}, {0, 2, {135}}, {3, 0, {224}}, {0, 3, {224}}, {0, 1, {0}}, {1, 1, {255}}}},
    };
    for (const auto& [r, expected] : table) {
        const CoverageMap map = ByPixel(Record({Shape::kFillRect, {0, 0, 20, 20}, {}, r}, kWide));
        CheckPixels(map, 0, 0, expected, "radius " + std::to_string(r));
        for (const auto& [pixel, coverages] : map) {
            EXPECT_EQ(coverages.size(), 1u);
            const auto mirrored = map.find({20 - pixel.first, pixel.second});
            ASSERT_NE(mirrored, map.end());
            EXPECT_EQ(mirrored->second, coverages);
        }
    }
    // 10 x 4 with radius 8 paints with r = 1; 6 x 5 with r = 1 and 8 x 7 with r = 2; radius 0.
    const struct {
        YRect rect;
        int32_t radius;
        size_t pixels, below;
    } sizes[] = {{{0, 0, 9, 3}, 8, 40, 4}, {{0, 0, 5, 4}, 1, 30, 4}, {{0, 0, 7, 6}, 2, 56, 12}, {{0, 0, 3, 0}, 3, 4, 0}, {{2, 2, 2, 2}, 0, 1, 0}};
    for (const auto& s : sizes) {
        const CoverageMap map = ByPixel(Record({Shape::kFillRect, s.rect, {}, s.radius}, kWide));
        EXPECT_EQ(map.size(), s.pixels);
        EXPECT_EQ(CountBelow255(map), s.below);
    }
}

// Every shape in every mode gives what the per-pixel operators give for its recorded coverages.
TEST(RoundShapes, EveryModeMatchesTheOperatorsOverTheRecordedCoverages) {
    std::mt19937 random(23);
    YBitmap start(70, 70);
    for (int trial = 0; trial < 32; ++trial) {
        const ShapeCall call = RandomShape(random, 10, 30);
        YColor color = YColor::FromArgb(random());
        // Opaque and clear colours take the runs' own paths in Copy and AlphaBlend.
        if (trial % 4 == 1) color.alpha = 255;
        if (trial % 8 == 3) color.alpha = 0;
        FillRandom(start, random);
        YRect clip{static_cast<int32_t>(random() % 10), static_cast<int32_t>(random() % 10), 69, 69};
        if (trial % 3 == 0) clip = YRect{0, 0, 69, 69};
        start.SetClipRectangle(clip);
        const std::vector<Visit> visits = Record(call, start.GetClip());
        for (int32_t mode = 1; mode <= 26; ++mode) {
            YBitmap drawn, replayed;
            drawn.Assign(start);
            replayed.Assign(start);
            drawn.SetClipRectangle(clip);
            Paint(drawn, call, color, mode);
            WithModeOperator(mode, [&]<class Op>() {
                for (const Visit& v : visits) PutPixel<Op>(color, replayed, v.x, v.y, v.coverage);
            });
            ASSERT_TRUE(SamePixels(drawn, replayed)) << Name(call.shape) << " mode " << mode << " trial " << trial;
        }
    }
    // Modes outside 1..26 paint nothing.
    YBitmap bitmap(8, 8), untouched(8, 8);
    for (int32_t mode : {0, 27, -1, INT32_MAX}) {
        for (Shape shape : {Shape::kOutline, Shape::kFillRect, Shape::kCircle, Shape::kDisc})
            Paint(bitmap, {shape, {0, 0, 7, 7}, {4, 4}, 3}, YColor{1, 2, 3, 255}, mode);
    }
    EXPECT_TRUE(SamePixels(bitmap, untouched));
}

// Circles and discs of every small radius (painted from a kept record of their walk) and a few
// larger ones (walked) paint what their walks visit, pixel by pixel, wherever the clip rectangle cuts
// them, over the same pixels painted many times.
TEST(RoundShapes, SmallCirclesPaintWhatTheirWalksVisit) {
    std::mt19937 random(41);
    for (int32_t radius = -1; radius <= 70; ++radius) {
        for (Shape shape : {Shape::kCircle, Shape::kDisc}) {
            YBitmap start(72, 72);
            FillRandom(start, random);
            for (int32_t mode : {1, 12, 15, 24}) {
                YBitmap drawn, replayed;
                drawn.Assign(start);
                replayed.Assign(start);
                for (int32_t i = 0; i < 12; ++i) {
                    std::uniform_int_distribution<int32_t> at(-radius - 4, 72 + radius + 4), edge(-4, 76);
                    const ShapeCall call{shape, {}, {at(random), at(random)}, radius};
                    int32_t x0 = edge(random), x1 = edge(random), y0 = edge(random), y1 = edge(random);
                    if (x0 > x1) std::swap(x0, x1);
                    if (y0 > y1) std::swap(y0, y1);
                    const YRect clip = i % 4 == 0 ? YRect{0, 0, 71, 71} : YRect{x0, y0, x1, y1};
                    YColor color = YColor::FromArgb(random());
                    if (i % 5 == 2) color.alpha = 255;
                    drawn.SetClipRectangle(clip);
                    replayed.SetClipRectangle(clip);
                    Paint(drawn, call, color, mode);
                    WithModeOperator(mode, [&]<class Op>() {
                        for (const Visit& v : Record(call, replayed.GetClip())) PutPixel<Op>(color, replayed, v.x, v.y, v.coverage);
                    });
                }
                ASSERT_TRUE(SamePixels(drawn, replayed)) << Name(shape) << " radius " << radius << " mode " << mode;
            }
        }
    }
}

// The window routines of every instruction set this processor has paint what the shape routines
// paint: translucent rectangles and every window-kept radius of circle and disc, piled on the same
// pixels, under clips that cut them (some on window edges), on a bitmap whose width is no multiple
// of 16 (windows at its right side go lane by lane).
TEST(RoundShapes, WindowSetsPaintWhatTheShapeRoutinesPaint) {
    std::vector<std::pair<const char*, const YShapeWindowSet*>> sets{{"SSE2", &sse2::kShapeWindows}};
    if (GetCPUInstructionLevel() >= 8) sets.push_back({"AVX2", &avx2::kShapeWindows});
    if (GetCPUInstructionLevel() >= 9) sets.push_back({"AVX-512", &avx512::kShapeWindows});
    std::mt19937 random(73);
    for (const auto& [name, set] : sets) {
        for (int32_t trial = 0; trial < 40; ++trial) {
            YBitmap drawn(77 + trial % 3, 61), windowed;
            FillRandom(drawn, random);
            windowed.Assign(drawn);
            YDrawerToYBitmap drawer(&drawn, false);
            std::uniform_int_distribution<int32_t> at(-8, 86), edge(-3, 80);
            for (int32_t i = 0; i < 300; ++i) {
                int32_t x0 = edge(random), x1 = edge(random), y0 = edge(random), y1 = edge(random);
                if (x0 > x1) std::swap(x0, x1);
                if (y0 > y1) std::swap(y0, y1);
                // Some clips have their sides on window edges, as a shape batch's strips do.
                if (i % 6 == 5) {
                    x0 &= ~15;
                    x1 |= 15;
                }
                drawer.SetClipRectangle(i % 3 == 0 ? YRect{0, 0, 100, 100} : YRect{x0, y0, x1, y1});
                windowed.SetClipRectangle(i % 3 == 0 ? YRect{0, 0, 100, 100} : YRect{x0, y0, x1, y1});
                const YRect clip = windowed.GetClip();
                YColor color = YColor::FromArgb(random());
                if (i % 7 == 0) color.alpha = 255;
                if (i % 11 == 0) color.alpha = 0;
                const YPoint centre{at(random), at(random)};
                auto* pixels = reinterpret_cast<uint32_t*>(windowed.GetPixels());
                const int64_t width = windowed.GetWidth();
                if (i % 3 == 1 && color.alpha != 255) {
                    YRect rect{centre.x, centre.y, centre.x + int32_t(random() % 40), centre.y + int32_t(random() % 12)};
                    if (clip.right >= clip.left && clip.bottom >= clip.top) set->rectangle(pixels, width, RectangleBlendOf(color), rect, clip);
                    drawer.FillRectangle(rect, color, kModeAlphaBlend);
                    continue;
                }
                const bool filled = i % 2 == 0;
                const int32_t radius = i % 13 == 0 ? int32_t(random() % 65) : int32_t(random() % 9) + (filled ? 1 : 0);
                const std::vector<CoverageWindow>& windows = CircleWindows(radius, filled);
                // Half the circles whose windows fit the clip go through their vectors, alone or
                // beside the windows.
                CircleVectors vectors;
                const bool fits = CircleWindowsFit(clip, width, centre.x, radius) && i % 4 < 2;
                if (fits) MakeCircleVectors(windows, color, set->lanes, centre.x & (set->lanes - 1), vectors);
                if (clip.right < clip.left || clip.bottom < clip.top) {
                } else if (fits && i % 4 == 0) {
                    set->fittingCircle(pixels, width, clip, centre, vectors);
                } else {
                    set->circle(pixels, width, color, clip, centre, radius, windows.data(), windows.size(),
                                fits ? &vectors : nullptr);
                }
                // A disc's windows hold the whole disc: they paint its pieces under a clip that
                // does not cut it (a batch's strips).
                if (filled) {
                    PaintFillCircleWithin(drawn, centre, radius, color, kModeAlphaBlend, kWide);
                } else {
                    PaintCircle(drawn, centre, radius, color, kModeAlphaBlend);
                }
            }
            ASSERT_TRUE(SamePixels(drawn, windowed)) << name << " trial " << trial;
        }
    }
}

// A clipped walk gives exactly the unclipped walk's visits inside the clip rectangle, for shapes
// anywhere, many of them far outside it or far larger. (A disc's clip decides its measured rows
// and ends: Disc.ClipDecidesTheMeasuredRowsAndEnds.)
TEST(RoundShapes, ClippedWalkIsTheWholeWalkInsideTheClip) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 600; ++trial) {
        const ShapeCall call = RandomShape(random, 300, trial % 10 == 0 ? 200 : 40);
        if (call.shape == Shape::kDisc) continue;
        std::uniform_int_distribution<int32_t> at(-20, 80);
        int32_t x0 = at(random), x1 = at(random), y0 = at(random), y1 = at(random);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        const YRect clip{x0, y0, x1, y1};
        std::vector<Visit> whole = Record(call, kWide);
        std::erase_if(whole, [&](const Visit& v) { return v.x < x0 || v.x > x1 || v.y < y0 || v.y > y1; });
        ASSERT_EQ(Record(call, clip), whole) << Name(call.shape) << " trial " << trial;
    }
    // An empty clip rectangle (also one lying below the bitmap) paints nothing.
    for (Shape shape : {Shape::kOutline, Shape::kFillRect, Shape::kCircle, Shape::kDisc})
        EXPECT_TRUE(Record({shape, {0, 990, 2000, 3000}, {0, 1001}, 1000}, YRect{0, 1000, 99, 99}).empty());
}

// Radii and rectangles whose squares, sums and widths do not fit 32 bits still give the right
// shape, and in time bounded by the clip rectangle.
TEST(RoundShapes, HugeRadiiAndRectanglesKeepTheirShape) {
    const YRect clip{0, 0, 63, 63};
    const auto allFull = [&](const std::vector<Visit>& visits) {
        const CoverageMap map = ByPixel(visits);
        if (map.size() != 64u * 64u) return false;
        for (const auto& [pixel, coverages] : map)
            if (coverages != std::vector<uint32_t>{255}) return false;
        return true;
    };
    // Discs wider than the bitmap in every direction: 50000 squared wraps a 32-bit product.
    for (int32_t r : {50000, 1000000, INT32_MAX}) EXPECT_TRUE(allFull(Record({Shape::kDisc, {}, {32, 32}, r}, clip))) << r;
    EXPECT_TRUE(allFull(Record({Shape::kDisc, {}, {32, 1000000000}, 1000000100}, clip)));
    // The widest rectangle: its half width does not fit a 32-bit difference.
    const YRect widest{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (int32_t r : {0, 100, INT32_MAX}) {
        EXPECT_TRUE(allFull(Record({Shape::kFillRect, widest, {}, r}, clip))) << r;
        EXPECT_TRUE(Record({Shape::kOutline, widest, {}, r}, clip).empty()) << r;
    }
    // A huge circle through the bitmap: its top pixel at full weight, its arc running on nearly
    // level through the neighbouring columns, nothing far from it.
    const CoverageMap arc = ByPixel(Record({Shape::kCircle, {}, {32, 10 + 2000000}, 2000000}, clip));
    CheckPixels(arc, 32, 10, {{0, 0, {255}}, {1, 0, {255}}, {-1, 0, {255}}}, "huge circle");
    for (const auto& [pixel, coverages] : arc) EXPECT_LE(pixel.second, 11);
    // The same arc as a rounded rectangle's corner whose top edge starts at (40, 10).
    const CoverageMap corner = ByPixel(Record({Shape::kOutline, {40 - 2000000, 10, INT32_MAX, INT32_MAX}, {}, 2000000}, clip));
    CheckPixels(corner, 0, 0, {{40, 10, {255}}, {63, 10, {255}}, {39, 10, {255}}}, "huge corner");
    for (const auto& [pixel, coverages] : corner) {
        EXPECT_EQ(coverages.size(), 1u);
        EXPECT_TRUE(pixel.second >= 9 && pixel.second <= 11) << pixel.first << "," << pixel.second;
    }
}

// The opaque disc covers exactly the pixels with dx^2 + dy^2 <= r^2 + r, replacing their colour and
// keeping their alpha bytes, at every radius from a dot to the long rows and at every alignment of
// its rows in memory; pixels outside it stay as they were.
TEST(RoundShapes, OpaqueDiscsCoverTheirPixelsAtEveryRadiusAndAlignment) {
    for (int32_t r = 0; r <= 10; ++r)
        for (int32_t shift = 0; shift < 4; ++shift) {
            YBitmap target(32, 24);
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    target.PixelAt(x, y) = YColor{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9,
                                                  static_cast<uint8_t>(x * 7 + y)};
            const YPoint centre{11 + shift, 11};
            PaintOpaqueCircle(target, centre, r, YColor{200, 100, 50, 255}, true);
            int32_t wrong = 0;
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const int32_t dx = x - centre.x, dy = y - centre.y;
                    const bool inside = dx * dx + dy * dy <= r * r + r;
                    const YColor expected = inside ? YColor{200, 100, 50, static_cast<uint8_t>(x * 7 + y)}
                                                   : YColor{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9,
                                                            static_cast<uint8_t>(x * 7 + y)};
                    wrong += !(target.PixelAt(x, y) == expected);
                }
            EXPECT_EQ(wrong, 0) << "radius " << r << " shift " << shift;
        }
}

// Small opaque discs take their rows' half-widths from those kept for their radius: runs of
// overlapping dots whose radii change (beyond the kept ones too), cut by clips and partly outside
// the bitmap, paint what the boxes with the same quarter-circle corners paint.
TEST(RoundShapes, OpaqueDotsPaintWhatTheirBoxesPaint) {
    std::mt19937 random(3);
    for (int32_t round = 0; round < 24; ++round) {
        YBitmap dots(48, 40), boxes(48, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 48; ++x)
                dots.PixelAt(x, y) = boxes.PixelAt(x, y) = YColor{static_cast<uint8_t>(random()), static_cast<uint8_t>(x),
                                                                  static_cast<uint8_t>(y), static_cast<uint8_t>(random())};
        const int32_t left = random() % 16, top = random() % 12;
        const YRect clip = round % 3 == 0 ? YRect{0, 0, 47, 39} : YRect{left, top, left + 8 + int32_t(random() % 24), top + 6 + int32_t(random() % 22)};
        dots.SetClipRectangle(clip);
        boxes.SetClipRectangle(clip);
        for (int32_t i = 0; i < 160; ++i) {
            const int32_t r = i % 9 == 0 ? 60 + int32_t(random() % 10) : int32_t(random() % 7);
            const YPoint centre{int32_t(random() % 60) - 6, int32_t(random() % 52) - 6};
            const YColor color{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(i),
                               static_cast<uint8_t>(240 + i % 16)};
            PaintOpaqueCircle(dots, centre, r, color, true);
            PaintOpaqueRoundRect(boxes, YRect{centre.x - r, centre.y - r, centre.x + r, centre.y + r}, 2 * r + 1, color, true);
        }
        EXPECT_EQ(std::memcmp(dots.GetPixels(), boxes.GetPixels(), 48 * 40 * sizeof(YColor)), 0) << "round " << round;
    }
}

TEST(RoundShapes, DrawerNormalisesBoundsAndChoosesThePath) {
    const YColor color{10, 20, 30, 200};
    YBitmap target(30, 20);
    YDrawerToYBitmap drawer(&target, false);

    // The rectangle comes back normalised, also when the mode draws nothing.
    for (int32_t mode : {0, 1}) {
        YRect rect{10, 5, 2, 1}, other{2, 5, 10, 1};
        drawer.FillRoundRectangle(rect, 2, color, mode);
        drawer.RoundRectangle(other, 2, color, mode);
        EXPECT_EQ(rect.left, 2);
        EXPECT_EQ(rect.top, 1);
        EXPECT_EQ(rect.right, 10);
        EXPECT_EQ(rect.bottom, 5);
        EXPECT_EQ(other.left, 2);
        EXPECT_EQ(other.top, 1);
    }

    // The drawer's shapes are the shapes of the walks; the fill's radius is bounded first.
    const auto sameAs = [&](auto drawerCall, auto direct) {
        YBitmap expected(30, 20);
        target.Fill(YColor{255, 255, 255, 255});
        drawerCall();
        direct(expected);
        return SamePixels(target, expected);
    };
    for (int32_t mode : {1, 12, 14, 24, 26}) {
        EXPECT_TRUE(sameAs([&] { YRect r{1, 1, 10, 4}; drawer.FillRoundRectangle(r, 8, color, mode); },
                           [&](YBitmap& b) { PaintFillRoundRectangle(b, {1, 1, 10, 4}, 1, color, mode); }));
        EXPECT_TRUE(sameAs([&] { YRect r{1, 1, 20, 15}; drawer.RoundRectangle(r, 4, color, mode); },
                           [&](YBitmap& b) { PaintRoundRectangle(b, {1, 1, 20, 15}, 4, color, mode); }));
        EXPECT_TRUE(sameAs([&] { drawer.Circle({10, 10}, 6, color, mode); },
                           [&](YBitmap& b) { PaintCircle(b, {10, 10}, 6, color, mode); }));
        EXPECT_TRUE(sameAs([&] { drawer.FillCircle({10, 10}, 6, color, mode); },
                           [&](YBitmap& b) { PaintFillCircle(b, {10, 10}, 6, color, mode); }));
    }

    // With a system bitmap and the drawer allowed to use it, Copy and AlphaBlend from alpha 240 are
    // drawn opaque and aliased: only the colour's blue, green and red, the alpha bytes kept.
    YBitmap system;
    system.SetSizeWithSystemBitmap(YSize{30, 30});
    ASSERT_NE(system.GetSystemBitmap(), nullptr);
    YDrawerToYBitmap gdi(&system, true);
    const auto onlyOpaque = [&](auto call) {
        system.Fill(YColor{0, 0, 0, 77});
        call();
        int changed = 0;
        for (int32_t i = 0; i < 900; ++i) {
            const YColor p = system.GetPixels()[i];
            if (p == YColor{0, 0, 0, 77}) continue;
            ++changed;
            if (!(p == YColor{10, 20, 30, 77})) return -1;
        }
        return changed;
    };
    for (const YColor c : {YColor{10, 20, 30, 240}, YColor{10, 20, 30, 0}}) {
        const int32_t mode = c.alpha == 0 ? kModeCopy : kModeAlphaBlend;
        EXPECT_GT(onlyOpaque([&] { gdi.FillCircle({15, 15}, 7, c, mode); }), 100);
        EXPECT_GT(onlyOpaque([&] { gdi.Circle({15, 15}, 7, c, mode); }), 20);
        EXPECT_GT(onlyOpaque([&] { YRect r{2, 2, 27, 20}; gdi.RoundRectangle(r, 8, c, mode); }), 60);
        EXPECT_GT(onlyOpaque([&] { YRect r{2, 2, 27, 20}; gdi.FillRoundRectangle(r, 8, c, mode); }), 300);
    }
    // Alpha 239, or a drawer that may not use the system bitmap, takes the antialiased walk.
    EXPECT_EQ(onlyOpaque([&] { gdi.FillCircle({15, 15}, 7, YColor{10, 20, 30, 239}, kModeAlphaBlend); }), -1);
    YDrawerToYBitmap noGdi(&system, false);
    EXPECT_EQ(onlyOpaque([&] { noGdi.FillCircle({15, 15}, 7, YColor{10, 20, 30, 255}, kModeAlphaBlend); }), -1);

    // The opaque circle: its outline lies within its disc, both are symmetric, and radius 0 is a dot.
    YBitmap ring(30, 30), disc(30, 30);
    PaintOpaqueCircle(ring, {15, 15}, 9, YColor{0, 0, 0, 255}, false);
    PaintOpaqueCircle(disc, {15, 15}, 9, YColor{0, 0, 0, 255}, true);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool inRing = ring.PixelAt(x, y).red == 0, inDisc = disc.PixelAt(x, y).red == 0;
            if (inRing) {
                EXPECT_TRUE(inDisc) << x << "," << y;
            }
            if (x >= 1 && y >= 1) {
                EXPECT_EQ(inRing, ring.PixelAt(30 - x, y).red == 0);
                EXPECT_EQ(inDisc, disc.PixelAt(y, x).red == 0);
            }
        }
    EXPECT_EQ(ring.PixelAt(15, 6).red, 0);
    EXPECT_EQ(ring.PixelAt(15, 7).red, 255);
    EXPECT_EQ(ring.PixelAt(15, 5).red, 255);

    // A drawer without a target, or a target without pixels, draws nothing and does not fail.
    YDrawerToYBitmap none(nullptr, true);
    YRect r{0, 0, 5, 5};
    none.FillRoundRectangle(r, 2, color, 1);
    YBitmap empty;
    YDrawerToYBitmap onEmpty(&empty, true);
    onEmpty.FillCircle({0, 0}, 5, color, 1);
    onEmpty.RoundRectangle(r, 2, color, 12);
}
