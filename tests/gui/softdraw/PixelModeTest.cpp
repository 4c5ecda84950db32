// Every drawing mode of every blit against an oracle written here from the per-pixel formulas, one
// channel at a time with plain integers, independent of the operator templates.

#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "ArgbText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Dividing by 256 keeps the mix cheap but loses up to one step, so both ends return early: at a =
// 255 the division would turn a target of 255 into 254. Between them, d = 64, t = 16, a = 128
// gives (64 * 127 + 16 * 128) / 256 = 39.
int Blend(int d, int t, int a) {
    if (a == 0) return d;
    if (a == 255) return t;
    return (d * (255 - a) + t * a) / 256;
}

// The alpha only fills the colour's fourth byte. mixHSV reads back blue, green and red alone, so
// it has no effect on the mix.
YColor FromHSVOf(int a, int h, int s, int v) {
    YColor c{0, 0, 0, static_cast<uint8_t>(a)};
    HSVToColor(c, static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v));
    return c;
}

// The pixel after drawing colour s with operator alpha alpha onto pixel d in the mode.
YColor Oracle(int mode, YColor d, YColor s, int alpha) {
    // The effective alpha joins the colour's own alpha with the operator's. The + 1 lets an opaque
    // colour pass the operator's alpha unchanged, 256 * 200 / 256 = 200, while a clear colour
    // gives 255 / 256 = 0. The result stays within 0..255.
    const int a = (s.alpha + 1) * alpha / 256;
    int dc[3] = {d.blue, d.green, d.red};
    const int sc[3] = {s.blue, s.green, s.red};
    int outAlpha = d.alpha;
    // The target sees the channel before it is overwritten, so each channel depends only on its
    // own old value and the source's.
    const auto perChannel = [&](auto target) {
        for (int i = 0; i < 3; ++i) dc[i] = Blend(dc[i], target(dc[i], sc[i]), a);
    };
    // Both colours are split into hue, saturation and value, and pick chooses which part comes
    // from which. The mix with a is then done on blue, green and red, not on the HSV parts.
    const auto mixHSV = [&](auto pick) {
        uint8_t dh, ds, dv, ch, cs, cv;
        ColorToHSV(d, dh, ds, dv);
        ColorToHSV(s, ch, cs, cv);
        const YColor r = pick(dh, ds, dv, ch, cs, cv);
        const int rc[3] = {r.blue, r.green, r.red};
        for (int i = 0; i < 3; ++i) dc[i] = Blend(dc[i], rc[i], a);
    };
    // At dd = 255 this gives ss exactly, and at dd = 0 it gives 0, since ss / 256 rounds down.
    const auto q = [](int dd, int ss) { return (dd + 1) * ss / 256; };
    // The mirror of q: dd = 0 gives ss exactly and dd = 255 stays 255.
    const auto k = [](int dd, int ss) { return 255 - (256 - dd) * (255 - ss) / 256; };
    switch (mode) {
    case 1: perChannel([](int, int ss) { return ss; }); break;
    // The two halves meet at 128, and the lower one also clears its lowest bit. With ss = 201, dd
    // = 127 gives 201 & 0xFE = 200, while dd = 128 gives 255 - 54 * 256 / 256 = 201.
    case 2: perChannel([](int dd, int ss) { return dd < 128 ? ((dd + 1) * ss / 128) & 0xFE : 255 - (255 - ss) * (512 - 2 * dd) / 256; }); break;
    case 3: perChannel(q); break;
    case 4: perChannel(k); break;
    // The weights add up to 255 but are divided by 256, so the ends are taken apart: at dd = 255
    // the sum would give 254 where k gives 255.
    case 5: perChannel([&](int dd, int ss) { return dd == 0 ? q(dd, ss) : dd == 255 ? k(dd, ss) : (q(dd, ss) * (255 - dd) + k(dd, ss) * dd) / 256; }); break;
    // The same two curves as mode 5 with their weights swapped. Without the end cases dd = 0, ss =
    // 200 would give 200 * 255 / 256 = 199.
    case 6: perChannel([&](int dd, int ss) { return dd == 0 ? k(dd, ss) : dd == 255 ? q(dd, ss) : (q(dd, ss) * dd + k(dd, ss) * (255 - dd)) / 256; }); break;
    case 7: mixHSV([&](int, int ds, int dv, int ch, int, int) { return FromHSVOf(a, ch, ds, dv); }); break;
    case 8: mixHSV([&](int, int, int dv, int ch, int cs, int) { return FromHSVOf(a, ch, cs, dv); }); break;
    // The source's saturation scales the pixel's: 255 leaves ds as it is, and 0 brings it to 0.
    case 9: mixHSV([&](int, int ds, int dv, int ch, int cs, int) { return FromHSVOf(a, ch, (cs + 1) * ds / 256, dv); }); break;
    case 10: mixHSV([&](int dh, int, int dv, int, int cs, int) { return FromHSVOf(a, dh, cs, dv); }); break;
    case 11: mixHSV([&](int dh, int ds, int, int, int, int cv) { return FromHSVOf(a, dh, ds, cv); }); break;
    // Nothing of the old pixel survives, even when a is 0.
    case 12: return YColor{s.blue, s.green, s.red, static_cast<uint8_t>(a)};
    case 13:
        // A fully transparent pixel has no colour worth mixing, so the source's colour is taken
        // whole with a as the new alpha.
        if (d.alpha == 0) return YColor{s.blue, s.green, s.red, static_cast<uint8_t>(a)};
        perChannel([](int, int ss) { return ss; });
        // The alphas add up and stop at 255, so 100 onto 200 gives 255 instead of wrapping to 44.
        outAlpha = std::min(255, a + d.alpha);
        break;
    case 14: perChannel([](int dd, int) { return 255 - dd; }); break;
    // A source channel of 255 adds exactly a, and one of 0 adds a / 256 = 0.
    case 15: for (int i = 0; i < 3; ++i) dc[i] = std::min(255, dc[i] + a * (sc[i] + 1) / 256); break;
    case 16: for (int i = 0; i < 3; ++i) dc[i] = std::max(0, dc[i] - a * (sc[i] + 1) / 256); break;
    case 17:
        // Only a transparent pixel gets a new alpha here; otherwise outAlpha keeps the pixel's
        // own.
        if (d.alpha == 0) return YColor{s.blue, s.green, s.red, static_cast<uint8_t>(a)};
        perChannel([](int dd, int ss) { return (ss + dd) / 2; });
        break;
    case 18: perChannel([](int dd, int ss) { return std::min(dd, ss); }); break;
    case 19: perChannel([](int dd, int ss) { return std::max(dd, ss); }); break;
    case 20:
    case 21: {
        // The brightest channel stands for the pixel's brightness, and it is moved up or down by
        // an amount taken from the source's brightest channel.
        const int v = std::max({dc[0], dc[1], dc[2]});
        const int sv = std::max({sc[0], sc[1], sc[2]});
        const int n = mode == 20 ? std::min(255, v + a * (sv + 1) / 256) : std::max(0, v - a * (256 - sv) / 256);
        // Scaling every channel by n / v keeps their proportions: with v = 200 and n = 255 a
        // channel of 100 becomes 127. Black has no proportions and would divide by zero, so it
        // becomes the grey n.
        for (int i = 0; i < 3; ++i) dc[i] = v == 0 ? n : dc[i] * n / v;
        break;
    }
    case 22: perChannel([](int dd, int ss) { return std::max(0, ss - dd); }); break;
    // The factor runs from 17 at ss = 0 down to 1 at ss = 255, around the middle 127. So dd = 135
    // with ss = 0 gives 8 * 17 + 127 = 263, cut to 255.
    case 23: perChannel([](int dd, int ss) { return std::clamp((dd - 127) * (4335 - 16 * ss) / 255 + 127, 0, 255); }); break;
    // The distance from 127 shrinks with ss: 255 leaves the channel alone and 0 flattens it to
    // 127.
    case 24: perChannel([](int dd, int ss) { return 127 + (dd - 127) * ss / 255; }); break;
    case 25:
        for (int i = 0; i < 3; ++i) {
            const int t = a * (sc[i] + 1) / 256;
            // t = 255 would divide by zero, so that case gives full brightness directly, for a
            // black channel too.
            dc[i] = t == 255 ? 255 : std::min(255, dc[i] * 255 / (255 - t));
        }
        break;
    case 26:
        for (int i = 0; i < 3; ++i) {
            const int t = a * (256 - sc[i]) / 256;
            // The difference goes negative when the channel is darker than t, hence the clamp at 0
            // as well as 255. t = 255 is again kept away from the division.
            dc[i] = t == 255 ? 0 : std::clamp((dc[i] - t) * 255 / (255 - t), 0, 255);
        }
        break;
    // Modes 0 and 27, which the first test includes, must leave the pixel untouched.
    default: return d;
    }
    // The channels are already within 0..255 here, so the casts cut nothing off. Among the modes
    // that get this far, only 13 changes the alpha.
    return YColor{static_cast<uint8_t>(dc[0]), static_cast<uint8_t>(dc[1]), static_cast<uint8_t>(dc[2]),
                  static_cast<uint8_t>(outAlpha)};
}

struct Case {
    YColor d, s;
    int alpha;
};

// Seven pixels against seven colours at six alphas make 294 cases a mode. The channels include
// values on both sides of the switch at 128, and one pixel has alpha 0 for the branches of modes
// 13 and 17.
std::vector<Case> Cases() {
    const std::vector<YColor> pixels = {
        {0, 0, 0, 255},       {255, 255, 255, 255}, {0x40, 0x80, 0x7F, 200}, {135, 127, 128, 0},
        {10, 200, 255, 1},    {1, 254, 77, 128},    {90, 30, 220, 255},
    };
    std::vector<Case> cases;
    for (const YColor& d : pixels)
        for (const YColor& s : pixels)
            for (int alpha : {0, 1, 127, 128, 254, 255}) cases.push_back({d, s, alpha});
    return cases;
}

// A one-pixel bitmap of the colour.
struct Single : YBitmap {
    explicit Single(const YColor& c) : YBitmap(1, 1) { PixelAt(0, 0) = c; }
};

TEST(PixelModes, EveryBlitOfEveryModeMatchesTheFormulas) {
    // Right and bottom are inclusive, so four zeros are one pixel, not an empty rectangle.
    const YRect one{0, 0, 0, 0};
    for (int mode = 0; mode <= 27; ++mode) {
        for (const Case& c : Cases()) {
            const YColor expected = Oracle(mode, c.d, c.s, c.alpha);
            const std::string what = "mode " + std::to_string(mode) + " d " + ArgbText(c.d) + " s " +
                                     ArgbText(c.s) + " alpha " + std::to_string(c.alpha);

            // The mask paints the colour with the coverage as the operator's alpha.
            Single target(c.d);
            YDrawerToYBitmap drawer(&target);
            YAlphaMask mask;
            mask.SetSize(YSize{1, 1});
            mask.ByteAt(0, 0) = static_cast<uint8_t>(c.alpha);
            drawer.AlphaMask(one, mask, YPoint{0, 0}, c.s, mode);
            EXPECT_EQ(ArgbText(target.PixelAt(0, 0)), ArgbText(expected)) << "AlphaMask " << what;

            // The source blits take the source pixel as the colour and their alpha as the operator's.
            const Single source(c.s);
            Single pat(c.d);
            YDrawerToYBitmap patDrawer(&pat);
            YRect dest = one, tile = one;
            patDrawer.PatBlt(dest, source, tile, static_cast<uint8_t>(c.alpha), mode);
            EXPECT_EQ(ArgbText(pat.PixelAt(0, 0)), ArgbText(expected)) << "PatBlt " << what;

            Single stretched(c.d);
            YDrawerToYBitmap stretchDrawer(&stretched);
            // Source and destination are both one pixel, so no scaling takes part in the result.
            stretchDrawer.StretchBlt(dest, source, one, static_cast<uint8_t>(c.alpha), mode);
            EXPECT_EQ(ArgbText(stretched.PixelAt(0, 0)), ArgbText(expected)) << "StretchBlt " << what;

            // BitBlt copies whole source pixels in mode 12.
            Single blitted(c.d);
            YDrawerToYBitmap blitDrawer(&blitted);
            blitDrawer.BitBlt(one, source, YPoint{0, 0}, static_cast<uint8_t>(c.alpha), mode);
            EXPECT_EQ(ArgbText(blitted.PixelAt(0, 0)), ArgbText(mode == 12 ? c.s : expected))
                << "BitBlt " << what;
            // The checks above do not stop the test, so all the blits of a failing case are
            // reported before the test ends here, without repeating the failure for the remaining
            // cases.
            if (HasFailure()) return;
        }
    }
}

// Whole rows and tiled runs, where the AlphaBlend rows take four pixels at a time: every pixel must still be the
// formula's, the row ends and the alpha extremes included.
TEST(PixelModes, WideRowsMatchTheFormulas) {
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(5);
    const auto fill = [&](YBitmap& bitmap) {
        for (int32_t i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i) {
            YColor c = YColor::FromArgb(random());
            // About a quarter of the pixels become fully transparent and a quarter opaque; the
            // rest keep a random alpha.
            const uint32_t kind = random() % 4;
            if (kind == 0) c.alpha = 0;
            if (kind == 1) c.alpha = 255;
            bitmap.GetPixels()[i] = c;
        }
    };
    // 37 is nine groups of four and one pixel over, so each full row also exercises its leftover
    // end.
    YBitmap source(37, 3), paper(37, 3);
    fill(source);
    fill(paper);
    YAlphaMask mask;
    mask.SetSize(YSize{37, 3});
    // The test for 5 comes first, so byte 35, a multiple of both, is 0 and not 255.
    for (int32_t i = 0; i < 37 * 3; ++i) mask.GetBytes()[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : random());
    const YColor colour{30, 140, 250, 180};
    for (int32_t mode = 1; mode <= 26; ++mode) {
        for (int alpha : {0, 1, 128, 200, 255}) {
            YBitmap blitted, masked, tiled;
            // Every round starts from a fresh copy, while paper itself stays unpainted as the
            // source of the expected old pixels.
            blitted.Assign(paper);
            masked.Assign(paper);
            tiled.Assign(paper);
            YDrawerToYBitmap blitter(&blitted), masker(&masked), tiler(&tiled);
            const YRect row{0, 0, 36, 2};
            blitter.BitBlt(row, source, YPoint{0, 0}, static_cast<uint8_t>(alpha), mode);
            YRect tileDest = row, tile{3, 0, 12, 1};
            tiler.PatBlt(tileDest, source, tile, static_cast<uint8_t>(alpha), mode);
            YColor maskColour = colour;
            // The loop's alpha becomes the colour's own alpha, and the mask byte plays the
            // operator's. Oracle multiplies the two.
            maskColour.alpha = static_cast<uint8_t>(alpha);
            masker.AlphaMask(row, mask, YPoint{0, 0}, maskColour, mode);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 37; ++x) {
                    const YColor d = paper.PixelAt(x, y);
                    const YColor s = source.PixelAt(x, y);
                    ASSERT_EQ(ArgbText(blitted.PixelAt(x, y)),
                              ArgbText(mode == 12 ? s : Oracle(mode, d, s, alpha)))
                        << "BitBlt mode " << mode << " alpha " << alpha << " at " << x << "," << y;
                    // The tile covers columns 3..12 and rows 0..1, ten by two, and repeats from
                    // the destination's corner. Pixel (25, 2) therefore takes source pixel (8, 0).
                    ASSERT_EQ(ArgbText(tiled.PixelAt(x, y)),
                              ArgbText(Oracle(mode, d, source.PixelAt(3 + x % 10, y % 2), alpha)))
                        << "PatBlt mode " << mode << " alpha " << alpha << " at " << x << "," << y;
                    ASSERT_EQ(ArgbText(masked.PixelAt(x, y)),
                              ArgbText(Oracle(mode, d, maskColour, mask.ByteAt(x, y))))
                        << "AlphaMask mode " << mode << " alpha " << alpha << " at " << x << "," << y;
                }
        }
    }
}

// A blit narrower than its target, as a control's picture lands in a window: rows a target row
// apart, the clip cutting the rectangle at the left, top and bottom, the source's end cutting it at
// the right, and a source point inside the source. Inside, every pixel is the formula's, the
// last pixels of each row (fewer than a vector holds) included; outside, the paper is left as it was.
TEST(PixelModes, ABlitNarrowerThanItsTargetMatchesTheFormulasInsideTheClip) {
    std::mt19937 random(11);
    YBitmap source(29, 9), paper(48, 12);
    for (YBitmap* bitmap : {&source, &paper})
        for (int32_t i = 0; i < bitmap->GetWidth() * bitmap->GetHeight(); ++i)
            bitmap->GetPixels()[i] = YColor::FromArgb(random());
    const YRect clip{5, 2, 40, 9};
    const YRect dest{3, 1, 30, 11};
    const YPoint from{2, 1};
    // Drawn: columns 5..29 (the source ends at column 28) and rows 2..8 (row 8 is its last).
    const auto inside = [](int32_t x, int32_t y) { return x >= 5 && x <= 29 && y >= 2 && y <= 8; };
    for (int32_t mode = 1; mode <= 26; ++mode) {
        for (int alpha : {200, 255}) {
            YBitmap blitted;
            blitted.Assign(paper);
            YDrawerToYBitmap blitter(&blitted);
            blitter.SetClipRectangle(clip);
            blitter.BitBlt(dest, source, from, static_cast<uint8_t>(alpha), mode);
            for (int32_t y = 0; y < paper.GetHeight(); ++y)
                for (int32_t x = 0; x < paper.GetWidth(); ++x) {
                    const YColor d = paper.PixelAt(x, y);
                    YColor expected = d;
                    if (inside(x, y)) {
                        // The offset is counted from the unclipped corner of dest, so clipping
                        // must not shift the picture: the first drawn pixel (5, 2) takes source
                        // (4, 2), and (29, 8) takes (28, 8), the source's last.
                        const YColor s = source.PixelAt(x - dest.left + from.x, y - dest.top + from.y);
                        expected = mode == 12 ? s : Oracle(mode, d, s, alpha);
                    }
                    ASSERT_EQ(ArgbText(blitted.PixelAt(x, y)), ArgbText(expected))
                        << "mode " << mode << " alpha " << alpha << " at " << x << "," << y;
                }
        }
    }
}

// Values worked out by hand, which the oracle above must also give.
TEST(PixelModes, KnownValues) {
    struct Known {
        int mode;
        YColor d, s;
        int alpha;
        YColor expected;
    };
    // The rows sit at the edges of the formulas: both sides of mode 2's switch, a transparent
    // pixel, black under modes 20 and 21, and full strength in modes 25 and 26.
    const Known known[] = {
        {1, {0x40, 0, 0, 9}, {0x10, 0, 0, 128}, 255, {0x27, 0, 0, 9}},
        {2, {127, 128, 0, 255}, {201, 201, 0, 255}, 255, {200, 201, 0, 255}},
        {13, {0, 0, 0, 200}, {0, 0, 0, 255}, 100, {0, 0, 0, 255}},
        {13, {5, 5, 5, 0}, {1, 2, 3, 255}, 100, {1, 2, 3, 100}},
        {20, {0, 0, 0, 255}, {255, 255, 255, 255}, 255, {255, 255, 255, 255}},
        {21, {0, 0, 0, 255}, {0, 0, 0, 255}, 255, {0, 0, 0, 255}},
        {22, {200, 0, 0, 255}, {10, 0, 0, 255}, 255, {0, 0, 0, 255}},
        {23, {135, 0, 0, 255}, {0, 0, 0, 255}, 255, {255, 0, 0, 255}},
        {23, {135, 40, 200, 255}, {255, 255, 255, 255}, 255, {135, 40, 200, 255}},
        {25, {3, 0, 0, 255}, {255, 0, 0, 255}, 255, {255, 0, 0, 255}},
        {26, {250, 0, 0, 255}, {0, 0, 0, 255}, 255, {0, 0, 0, 255}},
    };
    for (const Known& k : known) {
        // Checking the oracle and the operator separately shows which of them is wrong when a
        // value differs.
        EXPECT_EQ(ArgbText(Oracle(k.mode, k.d, k.s, k.alpha)), ArgbText(k.expected))
            << "oracle mode " << k.mode;
        Single target(k.d);
        // The mode number is known only at run time, so WithModeOperator calls the lambda with the
        // matching operator type as its template argument.
        softdraw::WithModeOperator(k.mode, [&]<class Op>() { softdraw::PutPixel<Op>(k.s, target, 0, 0, k.alpha); });
        EXPECT_EQ(ArgbText(target.PixelAt(0, 0)), ArgbText(k.expected)) << "operator mode " << k.mode;
    }
}

TEST(PixelModes, MixersLeaveTheMixedColourAndNamedOperatorsDoNot) {
    // Both colours have a largest channel of 200 and a smallest of 10, hence equal saturation.
    // Putting one's saturation on the other gives the pixel itself back, which the checks below
    // rely on.
    YColor pixel{200, 10, 10, 255};
    YColor colour{10, 200, 10, 255};
    // The mixer writes its result into its second argument, so it works on a copy and colour stays
    // available for comparison.
    YColor mixed = colour;
    softdraw::MixColorCopyS(pixel, mixed);
    EXPECT_NE(ArgbText(mixed), ArgbText(colour));
    EXPECT_EQ(mixed.alpha, 255);
    EXPECT_EQ(ArgbText(YColor{pixel.blue, pixel.green, pixel.red, 255}), ArgbText(mixed));

    Single target({200, 10, 10, 255});
    const YColor before = colour;
    softdraw::PutPixelCopyS(colour, target, 0, 0, 255);
    EXPECT_EQ(ArgbText(colour), ArgbText(before));
    EXPECT_EQ(ArgbText(target.PixelAt(0, 0)), ArgbText(pixel));

    // The sample form leaves a' in the sample and the pixel as the operator would.
    Single sampled({90, 100, 110, 255});
    Single direct({90, 100, 110, 255});
    YColor sample{30, 60, 250, 100};
    softdraw::PutSampleModulateScreen(YColor{255, 255, 255, 255}, sampled, 0, 0, sample);
    softdraw::PutPixelModulateScreen(YColor{30, 60, 250, 100}, direct, 0, 0, 255);
    // The white is opaque, so only the sample's alpha counts: 256 * 100 / 256 = 100. The direct
    // call reaches the same strength with 101 * 255 / 256 = 100, so both pixels must agree.
    EXPECT_EQ(sample.alpha, 100);
    EXPECT_EQ(ArgbText(sampled.PixelAt(0, 0)), ArgbText(direct.PixelAt(0, 0)));
}

} // namespace
