// Where the blits put their pixels: the mappings of the stretches, the turned blit and the sector,
// clipping that never moves a picture, and the hostile input every blit must survive.

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/drawing/images/YReducedCopy.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr YColor kPaper{1, 2, 3, 255};

// A bitmap filled with one colour, or with each pixel's blue = its column and green = its row.
struct Canvas : YBitmap {
    Canvas(int32_t width, int32_t height, YColor color = kPaper) : YBitmap(width, height) { Fill(color); }
};
struct Numbered : YBitmap {
    Numbered(int32_t width, int32_t height) : YBitmap(width, height) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                PixelAt(x, y) = YColor{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255};
    }
};

// Source columns of a row as drawn in mode 12 over a numbered source ('.' = untouched).
std::string Columns(const YBitmap& target, int32_t y) {
    std::string text;
    for (int32_t x = 0; x < target.GetWidth(); ++x) {
        const YColor& p = target.PixelAt(x, y);
        text += p == kPaper ? std::string(".") : std::to_string(p.blue);
        text += ' ';
    }
    return text;
}
std::string Rows(const YBitmap& target, int32_t x) {
    std::string text;
    for (int32_t y = 0; y < target.GetHeight(); ++y) {
        const YColor& p = target.PixelAt(x, y);
        text += p == kPaper ? std::string(".") : std::to_string(p.green);
        text += ' ';
    }
    return text;
}

// The one-to-one blits: a source point left of or above the source starts drawing where the source
// begins, a pattern stays anchored at the unclipped corner, and a mask is cut at the clip edge.
TEST(OneToOne, SourcePointsAndAnchorsPlaceEveryPixel) {
    const auto picture = [](const YBitmap& target) {
        std::string text;
        for (int32_t y = 0; y < target.GetHeight(); ++y) {
            for (int32_t x = 0; x < target.GetWidth(); ++x) {
                const YColor& p = target.PixelAt(x, y);
                text += p == kPaper ? std::string(".") : std::to_string(p.blue) + std::to_string(p.green);
                text += ' ';
            }
            text += '/';
        }
        return text;
    };
    const Numbered source(3, 2);
    for (int32_t mode : {int32_t{kModeCopy}, int32_t{kModeAlphaBlend}}) {
        Canvas blitted(7, 3);
        YDrawerToYBitmap blitDrawer(&blitted);
        blitDrawer.BitBlt(YRect{1, 0, 6, 2}, source, YPoint{-2, 0}, 255, mode);
        EXPECT_EQ(picture(blitted), ". . . 00 10 20 . /. . . 01 11 21 . /. . . . . . . /") << mode;

        Canvas tiled(7, 3);
        YDrawerToYBitmap tileDrawer(&tiled);
        tileDrawer.SetClipRectangle(YRect{2, 1, 6, 2});
        YRect dest{0, 0, 6, 2};
        YRect tile{0, 0, 2, 1};
        tileDrawer.PatBlt(dest, source, tile, 255, mode);
        EXPECT_EQ(picture(tiled), ". . . . . . . /. . 21 01 11 21 01 /. . 20 00 10 20 00 /") << mode;
    }

    // Mask byte = 10 x column + row + 1, painted in Copy so that the alpha byte shows the coverage.
    YAlphaMask mask;
    mask.SetSize(YSize{10, 10});
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) mask.ByteAt(x, y) = static_cast<uint8_t>(x * 10 + y + 1);
    const YColor clear{0, 0, 0, 0};
    Canvas masked(30, 30, clear);
    YDrawerToYBitmap maskDrawer(&masked);
    YRect area{5, 5, 20, 20};
    maskDrawer.AlphaMask(area, mask, YPoint{-2, -3}, YColor{200, 0, 0, 255}, kModeCopy);
    EXPECT_EQ(area, (YRect{5, 5, 20, 20}));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool inside = x >= 7 && x <= 16 && y >= 8 && y <= 17;
            ASSERT_EQ(masked.PixelAt(x, y).alpha, inside ? mask.ByteAt(x - 7, y - 8) : 0) << x << "," << y;
        }
    Canvas cut(30, 1, clear);
    YDrawerToYBitmap cutDrawer(&cut);
    cutDrawer.SetClipRectangle(YRect{10, 0, 29, 0});
    YRect row{6, 0, 20, 0};
    cutDrawer.AlphaMask(row, mask, YPoint{1, 0}, YColor{200, 0, 0, 255}, kModeCopy);
    EXPECT_EQ(cut.PixelAt(9, 0), clear);
    EXPECT_EQ(cut.PixelAt(10, 0).alpha, mask.ByteAt(5, 0));
    EXPECT_EQ(cut.PixelAt(14, 0).alpha, mask.ByteAt(9, 0));
    EXPECT_EQ(cut.PixelAt(15, 0), clear);
}

TEST(Stretch, MapsCornerPixelOntoCornerPixelAndCutsAtTheSource) {
    const Numbered source(100, 3);
    struct Row {
        YRect dest, sourceRect;
        std::string expected;
    };
    const Row rows[] = {
        // A reduction samples single columns, nothing in between.
        {{0, 0, 9, 0}, {0, 0, 99, 0}, "0 11 22 33 44 55 66 77 88 99 . . "},
        // Past the right edge of a 10-wide part nothing is drawn; the same with a negative start.
        {{0, 0, 11, 0}, {90, 0, 101, 0}, "90 91 92 93 94 95 96 97 98 99 . . "},
        {{0, 0, 11, 0}, {-5, 0, 6, 0}, ". . . . . 0 1 2 3 4 5 6 "},
        // One column wide: every row from the left source column.
        {{3, 0, 3, 0}, {7, 0, 50, 0}, ". . . 7 . . . . . . . . "},
    };
    for (const Row& row : rows) {
        Canvas target(12, 1);
        YDrawerToYBitmap drawer(&target);
        YRect dest = row.dest;
        drawer.StretchBlt(dest, source, row.sourceRect, 255, kModeCopy);
        EXPECT_EQ(Columns(target, 0), row.expected);
        EXPECT_EQ(dest, row.dest);
    }

    // Halfway between 0 and 255 the bilinear weight is 128: 127, and the alpha of two opaque
    // neighbours 254, so an AlphaBlend of that sample blends rather than stores.
    YBitmap edge(2, 2);
    edge.Fill(YColor{0, 0, 0, 255});
    edge.PixelAt(1, 0).blue = edge.PixelAt(1, 1).blue = 255;
    Canvas target(3, 1, YColor{0, 0, 0, 255});
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 2, 0};
    drawer.StretchBlt(dest, edge, YRect{0, 0, 1, 0}, 255, kModeCopy);
    EXPECT_EQ(target.PixelAt(1, 0), (YColor{127, 0, 0, 254}));
    target.Fill(YColor{0, 0, 0, 255});
    drawer.StretchBlt(dest, edge, YRect{0, 0, 1, 0}, 255, kModeAlphaBlend);
    EXPECT_EQ(target.PixelAt(1, 0), (YColor{126, 0, 0, 255}));
    EXPECT_EQ(target.PixelAt(2, 0), (YColor{255, 0, 0, 255}));
}

TEST(Stretch, FloatingDestinationRoundsHalvesToEven) {
    const Canvas source(1, 1, YColor{9, 9, 9, 255});
    for (const auto& [at, column] : std::vector<std::pair<double, int32_t>>{{2.5, 2}, {3.5, 4}}) {
        Canvas target(6, 1);
        YDrawerToYBitmap drawer(&target);
        drawer.StretchBltF(at, 0, at, 0, source, YRect{0, 0, 0, 0}, 255, kModeCopy);
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(target.PixelAt(x, 0).blue, x == column ? 9 : 1) << at;
    }
}

TEST(Stretch, OneAxisStretchesRepeatTheOtherAxisFromTheUnclippedEdge) {
    // Vertical stretch, columns repeated: 40 source columns over 100 show 0..39, 0..39, 0..19.
    const Numbered wide(40, 2);
    Canvas target(100, 2);
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 99, 1};
    drawer.StretchBltV(dest, wide, YRect{0, 0, 39, 1}, 255, kModeCopy);
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(target.PixelAt(x, 1).blue, x % 40) << x;
    // A repaint of the right half only continues the count from the unclipped left.
    Canvas half(100, 2);
    YDrawerToYBitmap halfDrawer(&half);
    halfDrawer.SetClipRectangle(YRect{50, 0, 99, 1});
    halfDrawer.StretchBltV(dest, wide, YRect{0, 0, 39, 1}, 255, kModeCopy);
    for (int32_t x = 50; x < 100; ++x) ASSERT_EQ(half.PixelAt(x, 1), target.PixelAt(x, 1)) << x;

    // A source one pixel wide is sampled by the nearest row: 0.5 rounds to 0, 1.5 to 2.
    const Numbered thin(1, 3);
    Canvas column(1, 5);
    YDrawerToYBitmap columnDrawer(&column);
    YRect tall{0, 0, 0, 4};
    columnDrawer.StretchBltV(tall, thin, YRect{0, 0, 0, 2}, 255, kModeCopy);
    EXPECT_EQ(Rows(column, 0), "0 0 1 2 2 ");

    // Horizontal stretch, rows repeated; a negative source top starts the pattern at row 0.
    const Numbered high(2, 3);
    Canvas rows(2, 7);
    YDrawerToYBitmap rowDrawer(&rows);
    YRect strip{0, 0, 1, 6};
    rowDrawer.StretchBltH(strip, high, YRect{0, -4, 1, 2}, 255, kModeCopy);
    EXPECT_EQ(Rows(rows, 0), "0 1 2 0 1 2 0 ");
    // A source rectangle sharing no row with the bitmap draws nothing.
    Canvas none(2, 7);
    YDrawerToYBitmap noneDrawer(&none);
    noneDrawer.StretchBltH(strip, high, YRect{0, 5, 1, 9}, 255, kModeCopy);
    EXPECT_EQ(Rows(none, 0), ". . . . . . . ");
}

TEST(Rotated, TurnsAboutTheCentreAndCutsAtTheDestination) {
    const Numbered source(5, 5);
    YRect dest{0, 0, 4, 4};
    Canvas same(5, 5);
    YDrawerToYBitmap drawer(&same);
    drawer.RotatedBlt(dest, source, YRect{0, 0, 4, 4}, 0.0f, 255, kModeCopy);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(same.PixelAt(x, y), source.PixelAt(x, y));

    // A quarter turn counter-clockwise shows the source's lower edge at the destination's right
    // (the single-precision sine puts the last corner a hair outside the source).
    Canvas quarter(5, 5);
    YDrawerToYBitmap quarterDrawer(&quarter);
    quarterDrawer.RotatedBlt(dest, source, YRect{0, 0, 4, 4}, static_cast<float>(kPi / 2), 255, kModeCopy);
    EXPECT_EQ(Rows(quarter, 4).substr(0, 8), "4 4 4 4 ");
    // An eighth turn loses the corners.
    Canvas eighth(5, 5);
    YDrawerToYBitmap eighthDrawer(&eighth);
    eighthDrawer.RotatedBlt(dest, source, YRect{0, 0, 4, 4}, static_cast<float>(kPi / 4), 255, kModeAdd);
    for (const YPoint& corner : {YPoint{0, 0}, YPoint{4, 0}, YPoint{0, 4}, YPoint{4, 4}})
        EXPECT_EQ(eighth.PixelAt(corner.x, corner.y), kPaper);
    EXPECT_NE(eighth.PixelAt(2, 2), kPaper);
}

TEST(Arc, DrawsTheSectorOfDirectionsClockwiseFromStraightDown) {
    const Numbered source(5, 5);
    const auto draw = [&](double first, double second) {
        auto target = std::make_unique<Canvas>(5, 5);
        YDrawerToYBitmap drawer(target.get());
        YRect dest{0, 0, 4, 4};
        drawer.StretchBltArc(dest, source, YRect{0, 0, 4, 4}, first, second, 255, kModeCopy);
        std::string picture;
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 5; ++x) picture += target->PixelAt(x, y) == kPaper ? '.' : '#';
            picture += '/';
        }
        return picture;
    };
    EXPECT_EQ(draw(0, 2 * kPi), "#####/#####/#####/#####/#####/");
    EXPECT_EQ(draw(kPi / 2, 3 * kPi / 2), "#####/#####/#####/...../...../");
    EXPECT_EQ(draw(kPi, 0), "###../###../##.../##.../##.../");
    // From just below the lower-right diagonal (5.497...) to straight down.
    EXPECT_EQ(draw(5.5, 7.0), "...../...../...../..#../..##./");
    // The centre pixel counts as 3 pi / 2.
    EXPECT_EQ(draw(3 * kPi / 2, 3 * kPi / 2), "...../...../..###/...../...../");
    // Limits beyond the range act as its ends, infinite ones too.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(draw(-inf, inf), "#####/#####/#####/#####/#####/");
    EXPECT_EQ(draw(inf, kPi), draw(kPi, 2 * kPi));
    EXPECT_EQ(draw(-inf, kPi), draw(0, kPi));
}

// Every operation against its clipped self: a clipped call leaves everything outside the clip and
// draws inside it what the unclipped call draws. Destinations range from small to far outside
// the bitmap and to the int32 limits; the stretch steps are powers of two, so that moving the
// source start by the clipped distance is exact in single precision.
TEST(Clipping, EveryOperationDrawsInsideTheClipWhatTheWholeCallDraws) {
    std::mt19937 random(20261217);
    const auto pick = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    const auto noise = [&](YBitmap& bitmap) {
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
                const uint32_t v = random();
                YColor c = YColor::FromArgb(v);
                if ((v & 7) == 0) c.alpha = 0;
                bitmap.PixelAt(x, y) = c;
            }
    };
    YBitmap source(17, 13);
    noise(source);
    YAlphaMask mask;
    mask.SetSize(YSize{17, 13});
    for (int32_t i = 0; i < 17 * 13; ++i) mask.GetBytes()[i] = static_cast<uint8_t>(random());

    // One axis of a destination: mostly small and near the bitmap, sometimes starting a million
    // pixels or the whole int32 range away and reaching back in, or reaching far beyond.
    const auto axis = [&](int32_t extent) -> std::pair<int32_t, int32_t> {
        switch (pick(0, 9)) {
        case 0: {
            const int32_t low = pick(-40, 40) - (1 << 20);
            return {low, low + (1 << 20)};
        }
        case 1: return {std::numeric_limits<int32_t>::min(), 0};
        case 2: {
            const int32_t low = pick(-10, 10);
            return {low, low + (1 << 30)};
        }
        default: {
            const int32_t low = pick(-12, extent);
            return {low, low + (1 << pick(0, 6))};
        }
        }
    };
    using Draw = std::function<void(YDrawerToYBitmap&, YRect&, const YRect&, YPoint, int32_t)>;
    const std::vector<std::pair<const char*, Draw>> operations = {
        {"PatBlt", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { YRect t = s; d.PatBlt(r, source, t, 200, m); }},
        {"BitBlt", [&](YDrawerToYBitmap& d, YRect& r, const YRect&, YPoint p, int32_t m) { d.BitBlt(r, source, p, 200, m); }},
        {"AlphaMask", [&](YDrawerToYBitmap& d, YRect& r, const YRect&, YPoint p, int32_t m) { d.AlphaMask(r, mask, p, YColor{40, 90, 200, 230}, m); }},
        {"StretchBlt", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { d.StretchBlt(r, source, s, 200, m); }},
        {"StretchBltH", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { d.StretchBltH(r, source, s, 200, m); }},
        {"StretchBltV", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { d.StretchBltV(r, source, s, 200, m); }},
        {"RotatedBlt", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { d.RotatedBlt(r, source, s, 0.7f, 200, m); }},
        {"StretchBltArc", [&](YDrawerToYBitmap& d, YRect& r, const YRect& s, YPoint, int32_t m) { d.StretchBltArc(r, source, s, 1.0, 4.5, 200, m); }},
    };
    YBitmap paper(40, 30);
    noise(paper);
    std::map<std::string, int> perOp;
    for (int32_t round = 0; round < 300; ++round) {
        const auto [left, right] = axis(40);
        const auto [top, bottom] = axis(30);
        const YRect dest{left, top, right, bottom};
        const int32_t sl = pick(-6, 14), st = pick(-6, 10);
        const YRect sourceRect{sl, st, sl + (1 << pick(0, 4)), st + (1 << pick(0, 4))};
        const YRect tile{pick(0, 8), pick(0, 6), pick(8, 16), pick(6, 12)};
        const YPoint point{pick(0, 9) == 0 ? std::numeric_limits<int32_t>::min() : pick(-8, 8), pick(-8, 8)};
        const int32_t clipLeft = pick(-10, 30), clipTop = pick(-10, 25);
        const YRect clip{clipLeft, clipTop, clipLeft + pick(-2, 40), clipTop + pick(-2, 30)};
        for (const auto& [name, draw] : operations) {
            for (int32_t mode : {kModeAlphaBlend, kModeCopy, kModeOverlay, kModeLighten}) {
                const bool tiled = std::string(name) == "PatBlt";
                YBitmap whole, clipped;
                whole.Assign(paper);
                clipped.Assign(paper);
                YDrawerToYBitmap wholeDrawer(&whole), clippedDrawer(&clipped);
                clippedDrawer.SetClipRectangle(clip);
                const YRect& limit = clipped.GetClip();
                YRect a = dest, b = dest;
                draw(wholeDrawer, a, tiled ? tile : sourceRect, point, mode);
                draw(clippedDrawer, b, tiled ? tile : sourceRect, point, mode);
                ASSERT_EQ(a, dest);
                ASSERT_EQ(b, dest);
                if (std::memcmp(clipped.GetPixels(), paper.GetPixels(), 40 * 30 * 4) != 0) ++perOp[name];
                for (int32_t y = 0; y < 30; ++y)
                    for (int32_t x = 0; x < 40; ++x) {
                        const bool inside = x >= limit.left && x <= limit.right && y >= limit.top && y <= limit.bottom;
                        ASSERT_EQ(clipped.PixelAt(x, y), inside ? whole.PixelAt(x, y) : paper.PixelAt(x, y))
                            << name << " mode " << mode << " round " << round << " at " << x << "," << y;
                    }
            }
        }
    }
    // Enough calls of each operation must have drawn inside their clip, or the comparison proves
    // nothing about it.
    for (const auto& [name, draw] : operations) EXPECT_GT(perOp[name], 40) << name;
}

TEST(Clipping, ALargeBlitDrawsWhatItsBandsDrawUnderTheirClips) {
    // Blits large enough for their rows to be shared between two threads, against the same calls
    // cut into bands of rows by the clip, each band too small to be shared.
    std::mt19937 random(20261220);
    const auto noise = [&](YBitmap& bitmap) {
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) bitmap.PixelAt(x, y) = YColor::FromArgb(random());
    };
    YBitmap picture(700, 420), pattern(37, 23), paper(700, 420);
    noise(picture);
    noise(pattern);
    noise(paper);
    const YRect dest{-3, 5, 703, 431};
    for (int32_t mode : {kModeAlphaBlend, kModeAdd}) {
        for (const bool tiled : {false, true}) {
            YBitmap whole, banded;
            whole.Assign(paper);
            banded.Assign(paper);
            YDrawerToYBitmap wholeDrawer(&whole), bandedDrawer(&banded);
            const auto draw = [&](YDrawerToYBitmap& d) {
                YRect r = dest, tile{2, 1, 30, 20};
                if (tiled)
                    d.PatBlt(r, pattern, tile, 230, mode);
                else
                    d.BitBlt(r, picture, YPoint{4, 0}, 230, mode);
            };
            draw(wholeDrawer);
            for (int32_t top = 0; top < 420; top += 61) {
                bandedDrawer.SetClipRectangle(YRect{0, top, 699, top + 60});
                draw(bandedDrawer);
            }
            ASSERT_EQ(std::memcmp(whole.GetPixels(), banded.GetPixels(), 700 * 420 * 4), 0)
                << "mode " << mode << (tiled ? " tiled" : "");
            EXPECT_NE(std::memcmp(whole.GetPixels(), paper.GetPixels(), 700 * 420 * 4), 0);
        }
    }
}

TEST(HostileInput, EmptyNonFiniteAndUnknownDrawNothing) {
    const Numbered source(4, 4);
    const YBitmap empty;
    YAlphaMask noMask;
    Canvas target(8, 8);
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 7, 7};
    YRect whole{0, 0, 3, 3};
    for (int32_t mode : {int32_t{kModeNone}, -1, 27, int32_t{kModeAlphaBlend}, int32_t{kModeCopy}}) {
        const bool known = mode == kModeAlphaBlend || mode == kModeCopy;
        drawer.PatBlt(dest, empty, whole, 255, mode);
        drawer.BitBlt(dest, known ? empty : source, YPoint{0, 0}, 255, mode);
        drawer.AlphaMask(dest, noMask, YPoint{0, 0}, YColor{0, 0, 0, 255}, mode);
        drawer.StretchBlt(dest, known ? empty : source, whole, 255, mode);
        drawer.StretchBltH(dest, known ? empty : source, whole, 255, mode);
        drawer.StretchBltV(dest, known ? empty : source, whole, 255, mode);
        drawer.RotatedBlt(dest, known ? empty : source, whole, 0.0f, 255, mode);
        drawer.StretchBltArc(dest, known ? empty : source, whole, 0.0, 7.0, 255, mode);
    }
    // Reversed source rectangles, one-pixel-wide turned destinations and non-finite values.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    drawer.StretchBlt(dest, source, YRect{3, 0, 0, 3}, 255, kModeCopy);
    YRect line{2, 0, 2, 7};
    drawer.RotatedBlt(line, source, whole, 0.3f, 255, kModeCopy);
    drawer.RotatedBlt(dest, source, whole, nan, 255, kModeCopy);
    drawer.RotatedBlt(dest, source, whole, inf, 255, kModeAlphaBlend);
    drawer.StretchBltArc(dest, source, whole, std::nan(""), 7.0, 255, kModeCopy);
    YRect copy = dest;
    target.StretchFrom(copy, source, nan, 0.0f, 3.0f, 3.0f, YColor{0, 0, 0, 255}, YBitmap::kBilinear);
    copy = dest;
    target.StretchFrom(copy, source, -inf, 0.0f, 3.0f, 3.0f, YColor{0, 0, 0, 255}, YBitmap::kNearest);
    copy = dest;
    target.CopyRotated(copy, source, 0.0f, 0.0f, inf, 3.0f, 0.0f, YColor{0, 0, 0, 255});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(target.PixelAt(x, y), kPaper) << x << "," << y;

    // A turned source rectangle reaching past a one-pixel-high bitmap samples its only row.
    const Numbered flat(3, 1);
    drawer.RotatedBlt(dest, flat, YRect{0, 0, 2, 6}, 0.0f, 255, kModeCopy);
    EXPECT_EQ(target.PixelAt(7, 7).green, 0);
    target.Fill(kPaper);

    // A not-a-number floating destination becomes 0 and still draws (one pixel at the corner).
    drawer.StretchBltF(std::nan(""), 0, 0, 0, source, whole, 255, kModeCopy);
    EXPECT_NE(target.PixelAt(0, 0), kPaper);
}

TEST(Preparation, ASourceChangedByItsOwnOperationsIsPreparedAgainInEveryMode) {
    Numbered source(3, 3);
    Canvas target(3, 3);
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 2, 2};
    drawer.StretchBlt(dest, source, YRect{0, 0, 2, 2}, 255, kModeNone);
    ASSERT_NE(source.GetAlphaSystemBitmap(), nullptr);
    EXPECT_FALSE(source.IsModified());
    source.Fill(YColor{50, 60, 70, 128});
    ASSERT_TRUE(source.IsModified());
    drawer.BitBlt(dest, source, YPoint{0, 0}, 255, 99);
    EXPECT_FALSE(source.IsModified());
    EXPECT_EQ(source.GetAlphaSystemBitmap()->GetPixels()[0], (YColor{25, 30, 35, 128}));
    // Mode 12 of BitBlt is the bitmap's own copy and marks the target.
    target.ClearModified();
    drawer.BitBlt(dest, source, YPoint{0, 0}, 0, kModeCopy);
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(target.PixelAt(1, 1), (YColor{50, 60, 70, 128}));
}

TEST(ReducedCopy, AStretchOfTheWholePictureBlendsTheSameWithItsCopyAsWithout) {
    // Pixels of every alpha over a background of its own, reduced by uneven factors.
    std::mt19937 random(7);
    const auto fill = [&](YBitmap& bitmap) {
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
                const uint32_t bits = random();
                bitmap.PixelAt(x, y) = YColor{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            }
    };
    YBitmap plain(57, 33);
    fill(plain);
    YBitmap background(64, 40);
    fill(background);
    struct Case {
        YSize size;
        YPoint at;
        YRect clip;
        uint8_t alpha;
    };
    const YRect whole{0, 0, 63, 39};
    const Case cases[] = {
        {{20, 12}, {3, 5}, whole, 255},
        {{28, 16}, {36, 24}, whole, 255},
        {{28, 16}, {0, 0}, whole, 97},
        // Cut by the clip on each side: the stretch samples the cut part itself.
        {{20, 12}, {3, 5}, {4, 0, 63, 39}, 255},
        {{20, 12}, {3, 5}, {0, 6, 63, 39}, 255},
        {{20, 12}, {3, 5}, {0, 0, 21, 39}, 255},
        {{20, 12}, {3, 5}, {0, 0, 63, 15}, 180},
        // A size the copy was not made for.
        {{21, 12}, {3, 5}, whole, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " at " << c.at.x << "," << c.at.y);
        YBitmap reduced;
        reduced.Assign(plain);
        const YSize made = c.size.width == 28 ? c.size : YSize{20, 12};
        YReducedCopy::Attach(reduced, YReducedCopy::Make(reduced, made));
        ASSERT_NE(YReducedCopy::Find(reduced, made), nullptr);
        const YRect dest{c.at.x, c.at.y, c.at.x + c.size.width - 1, c.at.y + c.size.height - 1};
        const YRect sourceRect{0, 0, plain.GetWidth() - 1, plain.GetHeight() - 1};
        YBitmap expected, painted;
        expected.Assign(background);
        painted.Assign(background);
        for (auto [target, source] : {std::pair{&expected, &plain}, std::pair{&painted, &reduced}}) {
            YDrawerToYBitmap drawer(target);
            drawer.SetClipRectangle(c.clip);
            YRect rect = dest;
            drawer.StretchBlt(rect, *source, sourceRect, c.alpha, kModeAlphaBlend);
        }
        EXPECT_EQ(std::memcmp(expected.GetPixels(), painted.GetPixels(), 64 * 40 * 4), 0);
    }
}

TEST(ReducedCopy, APicturePaintedInBandsBlendsTheSameWithItsCopyAsWithout) {
    // A window paints in bands of rows, each clipped to its rows: a picture across a band's edge is
    // painted in two parts, cut at any row; a clip may cut its columns too.
    std::mt19937 random(11);
    struct Case {
        YSize picture;
        YSize shown;
        bool rows;
    };
    const Case cases[] = {{{420, 240}, {210, 120}, true}, {{57, 33}, {20, 12}, true}, {{57, 33}, {20, 12}, false},
                          {{301, 167}, {149, 83}, true}, {{301, 167}, {149, 83}, false}};
    for (const Case& c : cases) {
        YBitmap plain(c.picture.width, c.picture.height);
        for (int32_t y = 0; y < plain.GetHeight(); ++y)
            for (int32_t x = 0; x < plain.GetWidth(); ++x) {
                const uint32_t bits = random();
                plain.PixelAt(x, y) = YColor{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                             static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            }
        YBitmap reduced;
        reduced.Assign(plain);
        YReducedCopy::Attach(reduced, YReducedCopy::Make(reduced, c.shown));
        ASSERT_NE(YReducedCopy::Find(reduced, c.shown), nullptr);
        const YSize canvas{c.shown.width + 6, c.shown.height + 6};
        const YRect dest{3, 3, 2 + c.shown.width, 2 + c.shown.height};
        const YRect sourceRect{0, 0, c.picture.width - 1, c.picture.height - 1};
        const int32_t edges = c.rows ? c.shown.height : c.shown.width;
        for (int32_t edge = 1; edge < edges; ++edge) {
            SCOPED_TRACE(testing::Message() << c.shown.width << "x" << c.shown.height << (c.rows ? " row " : " column ")
                                            << edge);
            const YRect first = c.rows ? YRect{0, 0, canvas.width - 1, dest.top + edge - 1}
                                       : YRect{0, 0, dest.left + edge - 1, canvas.height - 1};
            const YRect second = c.rows ? YRect{0, first.bottom + 1, canvas.width - 1, canvas.height - 1}
                                        : YRect{first.right + 1, 0, canvas.width - 1, canvas.height - 1};
            Canvas expected(canvas.width, canvas.height), painted(canvas.width, canvas.height);
            for (auto [target, source] : {std::pair{&expected, &plain}, std::pair{&painted, &reduced}}) {
                YDrawerToYBitmap drawer(target);
                for (const YRect& band : {first, second}) {
                    drawer.SetClipRectangle(band);
                    YRect rect = dest;
                    drawer.StretchBlt(rect, *source, sourceRect, 255, kModeAlphaBlend);
                }
            }
            ASSERT_EQ(std::memcmp(expected.GetPixels(), painted.GetPixels(),
                                  static_cast<size_t>(canvas.width) * canvas.height * 4),
                      0);
        }
    }
}

TEST(ReducedCopy, APictureChangedByItsOwnOperationsDropsItsCopy) {
    Numbered source(40, 20);
    YReducedCopy::Attach(source, YReducedCopy::Make(source, YSize{20, 10}));
    ASSERT_NE(YReducedCopy::Find(source, YSize{20, 10}), nullptr);
    source.Fill(YColor{50, 60, 70, 255});
    Canvas target(20, 10);
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 19, 9};
    drawer.StretchBlt(dest, source, YRect{0, 0, 39, 19}, 255, kModeAlphaBlend);
    EXPECT_EQ(YReducedCopy::Find(source, YSize{20, 10}), nullptr);
    // As the stretch of a bitmap that never had a copy.
    Canvas fresh(40, 20, YColor{50, 60, 70, 255});
    Canvas expected(20, 10);
    YDrawerToYBitmap reference(&expected);
    reference.StretchBlt(dest, fresh, YRect{0, 0, 39, 19}, 255, kModeAlphaBlend);
    EXPECT_EQ(std::memcmp(target.GetPixels(), expected.GetPixels(), 20 * 10 * 4), 0);
    // Sizes a copy cannot have.
    EXPECT_EQ(YReducedCopy::Make(source, YSize{40, 10}), nullptr);
    EXPECT_EQ(YReducedCopy::Make(source, YSize{0, 10}), nullptr);
    EXPECT_EQ(YReducedCopy::Make(Canvas(1, 9), YSize{1, 4}), nullptr);
}

} // namespace
