// The vector rows, the one-pixel fill and the table-driven stretches against the per-pixel rules:
// random pixels (alpha 0 and 255 often), every row width from 1 to 17 and some longer, odd offsets,
// and every row set this processor can run.

#include "gui/drawing/raster/StretchMapping.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/raster/YBlendForm.h"
#include "gui/softdraw/blits/BlitKernels.h"
#include "gui/softdraw/blits/BlitRows.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "platform/InstructionLevel.h"
#include "ArgbText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace softdraw;

// Random pixels, a quarter of them transparent and a quarter opaque.
YColor RandomPixel(std::mt19937& random) {
    YColor c = YColor::FromArgb(random());
    const uint32_t kind = random() % 4;
    if (kind == 0) c.alpha = 0;
    if (kind == 1) c.alpha = 255;
    return c;
}
std::vector<YColor> RandomPixels(std::mt19937& random, size_t count) {
    std::vector<YColor> pixels(count);
    for (YColor& c : pixels) c = RandomPixel(random);
    return pixels;
}

std::vector<std::pair<const char*, const YBlitRowSet*>> RowSets() {
    std::vector<std::pair<const char*, const YBlitRowSet*>> sets = {{"SSE2", &sse2::kBlitRows}};
    if (GetCPUInstructionLevel() >= 8) sets.push_back({"AVX2", &avx2::kBlitRows});
    if (GetCPUInstructionLevel() >= 9) sets.push_back({"AVX-512", &avx512::kBlitRows});
    return sets;
}

std::vector<int32_t> Widths() {
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 17; ++w) widths.push_back(w);
    // Rows of five to eight whole vectors, with a tail and without, are written out without a loop.
    for (int32_t w : {31, 32, 33, 40, 57, 64, 71, 100}) widths.push_back(w);
    return widths;
}

// A row function's leading part finished by the operator must equal the operator over the whole
// row, and the pixels around the row stay untouched.
template <class Op, class Row, class Colour> void CheckRow(const char* what, Row&& row, Colour&& colourAt) {
    std::mt19937 random(11);
    for (int32_t width : Widths()) {
        for (int32_t offset : {0, 1, 3}) {
            for (uint32_t alpha : {0u, 1u, 128u, 200u, 255u}) {
                const std::vector<YColor> paper = RandomPixels(random, static_cast<size_t>(width + 8));
                std::vector<YColor> expected = paper, actual = paper;
                for (int32_t i = 0; i < width; ++i) {
                    uint32_t a;
                    const YColor colour = colourAt(i, alpha, a);
                    Op::Apply(expected[static_cast<size_t>(offset + i)], colour, a);
                }
                const int32_t done = row(actual.data() + offset, width, alpha);
                ASSERT_TRUE(done >= 0 && done <= width && width - done < 8)
                    << what << " did " << done << " of " << width;
                for (int32_t i = done; i < width; ++i) {
                    uint32_t a;
                    const YColor colour = colourAt(i, alpha, a);
                    Op::Apply(actual[static_cast<size_t>(offset + i)], colour, a);
                }
                for (size_t i = 0; i < paper.size(); ++i)
                    ASSERT_EQ(ArgbText(actual[i]), ArgbText(expected[i]))
                        << what << " width " << width << " offset " << offset << " alpha " << alpha
                        << " pixel " << i;
            }
        }
    }
}

TEST(FastRows, EveryRowSetMatchesTheOperators) {
    std::mt19937 random(3);
    for (const auto& [name, set] : RowSets()) {
        // The sources start at an odd offset of their own.
        const std::vector<YColor> source = RandomPixels(random, 120);
        std::vector<uint8_t> coverage(120);
        for (uint8_t& c : coverage)
            c = static_cast<uint8_t>(random() % 3 == 0 ? (random() % 2) * 255 : random());
        const YColor colour{30, 140, 250, 180};
        const auto fromSource = [&](int32_t i, uint32_t alpha, uint32_t& a) {
            const YColor s = source[static_cast<size_t>(5 + i)];
            a = EffectiveAlpha(s.alpha, alpha);
            return s;
        };
        const auto throughCoverage = [&](int32_t i, uint32_t alpha, uint32_t& a) {
            YColor c = colour;
            c.alpha = static_cast<uint8_t>(alpha);
            a = EffectiveAlpha(c.alpha, coverage[static_cast<size_t>(7 + i)]);
            return c;
        };
        const auto oneColour = [&](int32_t, uint32_t alpha, uint32_t& a) {
            a = EffectiveAlpha(colour.alpha, alpha);
            return colour;
        };
        // Runs of 12 opaque, 12 transparent and 12 mixed pixels: whole vectors of each kind.
        std::vector<YColor> runs = source;
        for (size_t i = 0; i < runs.size(); ++i)
            if ((i / 12) % 3 < 2) runs[i].alpha = (i / 12) % 3 == 0 ? 255 : 0;
        const auto fromRuns = [&](int32_t i, uint32_t alpha, uint32_t& a) {
            const YColor s = runs[static_cast<size_t>(5 + i)];
            a = EffectiveAlpha(s.alpha, alpha);
            return s;
        };
        const std::string prefix = std::string(name) + " ";
        CheckRow<OpAlphaBlend>((prefix + "blendSource over opaque and transparent runs").c_str(),
                               [&](YColor* out, int32_t n, uint32_t alpha) {
                                   return set->blendSource(out, runs.data() + 5, n, alpha);
                               },
                               fromRuns);
        // Three rows of a rectangle routine, each as the row routine does it alone.
        using RectRoutine = decltype(set->addSourceRect);
        const auto threeRows = [](RectRoutine rect, const YColor* in) {
            return [rect, in](YColor* out, int32_t n, uint32_t alpha) {
                std::vector<YColor> rows(static_cast<size_t>(3 * 128));
                for (int32_t row = 0; row < 3; ++row) std::copy(out, out + n, rows.begin() + row * 128);
                const int32_t done = rect(rows.data(), 128, in, 0, n, 3, alpha);
                for (int32_t row = 1; row < 3; ++row)
                    if (!std::equal(rows.begin(), rows.begin() + n, rows.begin() + row * 128)) return -1;
                std::copy(rows.begin(), rows.begin() + n, out);
                return done;
            };
        };
        CheckRow<OpAdd>((prefix + "addSourceRect").c_str(), threeRows(set->addSourceRect, source.data() + 5),
                        fromSource);
        CheckRow<OpAlphaBlend>((prefix + "blendSourceRect").c_str(), threeRows(set->blendSourceRect, source.data() + 5),
                               fromSource);
        CheckRow<OpAlphaBlend>((prefix + "blendSourceRect over opaque and transparent runs").c_str(),
                               threeRows(set->blendSourceRect, runs.data() + 5), fromRuns);
        CheckRow<OpAlphaBlend>((prefix + "blendSource").c_str(),
                               [&](YColor* out, int32_t n, uint32_t alpha) {
                                   return set->blendSource(out, source.data() + 5, n, alpha);
                               },
                               fromSource);
        CheckRow<OpAdd>((prefix + "addSource").c_str(),
                        [&](YColor* out, int32_t n, uint32_t alpha) {
                            return set->addSource(out, source.data() + 5, n, alpha);
                        },
                        fromSource);
        CheckRow<OpAlphaBlend>((prefix + "blendCoverage").c_str(),
                               [&](YColor* out, int32_t n, uint32_t alpha) {
                                   YColor c = colour;
                                   c.alpha = static_cast<uint8_t>(alpha);
                                   return set->blendCoverage(out, coverage.data() + 7, n, c);
                               },
                               throughCoverage);
        CheckRow<OpAdd>((prefix + "addCoverage").c_str(),
                        [&](YColor* out, int32_t n, uint32_t alpha) {
                            YColor c = colour;
                            c.alpha = static_cast<uint8_t>(alpha);
                            return set->addCoverage(out, coverage.data() + 7, n, c);
                        },
                        throughCoverage);
        CheckRow<OpAlphaBlend>((prefix + "blendColor").c_str(),
                               [&](YColor* out, int32_t n, uint32_t alpha) {
                                   return set->blendColor(out, n, colour,
                                                          EffectiveAlpha(colour.alpha, alpha));
                               },
                               oneColour);
        // An opaque colour reaches both ends of the weight: 0 and 255.
        const YColor opaque{30, 140, 250, 255};
        CheckRow<OpAlphaBlend>((prefix + "blendColor of an opaque colour").c_str(),
                               [&](YColor* out, int32_t n, uint32_t alpha) {
                                   return set->blendColor(out, n, opaque, EffectiveAlpha(opaque.alpha, alpha));
                               },
                               [&](int32_t, uint32_t alpha, uint32_t& a) {
                                   a = EffectiveAlpha(opaque.alpha, alpha);
                                   return opaque;
                               });
        CheckRow<OpCopy>((prefix + "fillColor").c_str(),
                         [&](YColor* out, int32_t n, uint32_t alpha) {
                             YColor stored = colour;
                             OpCopy::Apply(stored, colour, EffectiveAlpha(colour.alpha, alpha));
                             return set->fillColor(out, n, stored);
                         },
                         oneColour);
    }
}

// The rectangle fill and copy store the colour, or the source's pixels, into every pixel of every
// row and into nothing around them: narrow, wide and long rows at several starts against a cache
// line, with rows a stride apart that moves each row's start against the one before. The colour
// replacement and the copy of a source's colour bytes (each finished pixel by pixel where the row
// routine stops) keep every alpha byte.
TEST(FastRows, FillCopyAndReplaceStoreEveryRowAndNothingElse) {
    std::mt19937 random(9);
    const YColor colour{30, 140, 250, 180};
    for (const auto& [name, set] : RowSets()) {
        for (int32_t width : {1, 3, 15, 16, 17, 64, 127, 128, 129, 300, 1023, 1024, 1100}) {
            for (int32_t offset : {0, 1, 5, 12}) {
                const int32_t stride = width + 3;
                const int32_t inStride = width + 5;
                const int32_t rows = 3;
                const std::vector<YColor> paper =
                    RandomPixels(random, static_cast<size_t>(offset + rows * stride + 8));
                const std::vector<YColor> source =
                    RandomPixels(random, static_cast<size_t>(7 + rows * inStride));
                std::vector<YColor> filled = paper, copied = paper, replaced = paper, recoloured = paper;
                set->fillColorRect(filled.data() + offset, stride, width, rows, colour);
                set->copyRect(copied.data() + offset, stride, source.data() + 7, inStride, width, rows);
                const uint32_t rgb = colour.ToArgb() & 0x00FFFFFFu;
                const int32_t done = set->replaceColour(replaced.data() + offset, width, rgb);
                ASSERT_TRUE(done >= 0 && done <= width) << name << " replaced " << done << " of " << width;
                for (int32_t x = done; x < width; ++x)
                    replaced[static_cast<size_t>(offset + x)] = YColor::FromArgb(
                        (replaced[static_cast<size_t>(offset + x)].ToArgb() & 0xFF000000u) | rgb);
                const int32_t recolouredDone = set->copyColourBytes(recoloured.data() + offset, source.data() + 7, width);
                ASSERT_TRUE(recolouredDone >= 0 && recolouredDone <= width) << name << " recoloured " << recolouredDone;
                for (int32_t x = recolouredDone; x < width; ++x) {
                    YColor& pixel = recoloured[static_cast<size_t>(offset + x)];
                    const YColor& from = source[static_cast<size_t>(7 + x)];
                    pixel = YColor{from.blue, from.green, from.red, pixel.alpha};
                }
                for (size_t i = 0; i < paper.size(); ++i) {
                    const int64_t at = static_cast<int64_t>(i) - offset;
                    const bool inRow = at >= 0 && at < width;
                    const YColor kept{colour.blue, colour.green, colour.red, paper[i].alpha};
                    ASSERT_EQ(ArgbText(replaced[i]), ArgbText(inRow ? kept : paper[i]))
                        << name << " replace width " << width << " offset " << offset << " pixel " << i;
                    const YColor& under = source[static_cast<size_t>(7 + (inRow ? at : 0))];
                    const YColor recolour{under.blue, under.green, under.red, paper[i].alpha};
                    ASSERT_EQ(ArgbText(recoloured[i]), ArgbText(inRow ? recolour : paper[i]))
                        << name << " colour bytes width " << width << " offset " << offset << " pixel " << i;
                    const bool inside = at >= 0 && at < rows * stride && at % stride < width;
                    const YColor from =
                        inside ? source[static_cast<size_t>(7 + at / stride * inStride + at % stride)]
                               : paper[i];
                    ASSERT_EQ(ArgbText(filled[i]), ArgbText(inside ? colour : paper[i]))
                        << name << " fill width " << width << " offset " << offset << " pixel " << i;
                    ASSERT_EQ(ArgbText(copied[i]), ArgbText(from))
                        << name << " copy width " << width << " offset " << offset << " pixel " << i;
                }
            }
        }
    }
}

// A one-pixel pattern fills in every mode exactly as the operator puts that pixel, clipped and at
// odd places, and a pattern drawn onto itself still rereads its changed pixel.
TEST(FastRows, OnePixelPatternFillsAsTheOperatorPutsThePixel) {
    std::mt19937 random(8);
    YBitmap pattern(3, 2);
    for (int32_t i = 0; i < 6; ++i) pattern.GetPixels()[i] = RandomPixel(random);
    pattern.PixelAt(1, 1).alpha = 77;
    for (int32_t mode = 1; mode <= 26; ++mode) {
        // The last run covers whole rows, which lie one after another in the bitmap.
        for (const auto& [left, width] :
             {std::pair{3, 1}, {3, 2}, {3, 5}, {3, 16}, {3, 17}, {3, 23}, {0, 30}}) {
            YBitmap paper(30, 4);
            for (int32_t i = 0; i < 120; ++i) paper.GetPixels()[i] = RandomPixel(random);
            YBitmap expected, actual;
            expected.Assign(paper);
            actual.Assign(paper);
            actual.SetClipRectangle(YRect{0, 1, 29, 3});
            YDrawerToYBitmap drawer(&actual);
            YRect dest{left, 0, left + width - 1, 2}, tile{1, 1, 1, 1};
            drawer.PatBlt(dest, pattern, tile, 201, mode);
            WithModeOperator(mode, [&]<class Op>() {
                for (int32_t y = 1; y <= 2; ++y)
                    for (int32_t x = left; x < left + width; ++x)
                        PutPixel<Op>(pattern.PixelAt(1, 1), expected, x, y, 201);
            });
            for (int32_t i = 0; i < 120; ++i)
                ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                    << "mode " << mode << " width " << width << " pixel " << i;
        }
    }
    // The tile pixel lies inside the destination: the pixels after it see its new value.
    YBitmap self(4, 1);
    for (int32_t x = 0; x < 4; ++x) self.PixelAt(x, 0) = YColor{10, 20, 30, static_cast<uint8_t>(100 + x)};
    YBitmap expected;
    expected.Assign(self);
    for (int32_t x = 0; x < 4; ++x) PutPixel<OpCopy>(expected.PixelAt(1, 0), expected, x, 0, 128);
    YDrawerToYBitmap drawer(&self);
    YRect dest{0, 0, 3, 0}, tile{1, 0, 1, 0};
    drawer.PatBlt(dest, self, tile, 128, kModeCopy);
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(ArgbText(self.PixelAt(x, 0)), ArgbText(expected.PixelAt(x, 0))) << x;
}

// A tile wide enough for rows laid out side by side, painted again and again as a window's
// background is beneath its children and in bands: every paint gives the per-pixel rule's pixels,
// when the pattern was changed in place since the last paint (or since rows were laid for another
// width), after a wider and before a narrower destination, fewer rows high than the tile, from
// another tile of the same pattern, and anchored at another corner.
TEST(FastRows, TiledPatternsFollowTheirPatternFromPaintToPaint) {
    std::mt19937 random(31);
    YBitmap pattern(40, 30);
    for (int32_t i = 0; i < 40 * 30; ++i) pattern.GetPixels()[i] = RandomPixel(random);
    // Some rows opaque, as a window's background tile is, over paper of every alpha.
    for (int32_t y : {1, 2, 3, 4, 5, 6, 12, 13, 14, 15})
        for (int32_t x = 0; x < 40; ++x) pattern.PixelAt(x, y).alpha = 255;
    struct Paint {
        YRect dest;
        YRect tile;
        bool changePattern;
    };
    const Paint paints[] = {
        {{3, 2, 70, 40}, {2, 1, 17, 12}, false},
        {{3, 2, 70, 40}, {2, 1, 17, 12}, true},
        {{0, 0, 99, 44}, {2, 1, 17, 12}, false},
        {{9, 5, 50, 30}, {2, 1, 17, 12}, false},
        {{9, 5, 50, 30}, {2, 1, 17, 12}, true},
        {{9, 5, 50, 30}, {20, 10, 35, 21}, false},
        {{-7, -4, 60, 38}, {20, 10, 35, 21}, false},
        {{4, 40, 90, 42}, {20, 10, 35, 21}, false},
        {{4, 40, 90, 42}, {20, 10, 35, 21}, true},
        {{0, 7, 99, 7}, {2, 1, 17, 12}, false},
        {{1, 20, 97, 24}, {2, 1, 17, 12}, false},
        {{5, 3, 25, 20}, {2, 1, 17, 12}, false},
        // The wide rows kept from before, the pattern changed while narrow ones were in use.
        {{0, 0, 99, 44}, {2, 1, 17, 12}, false},
        {{5, 3, 25, 20}, {2, 1, 17, 12}, true},
        {{0, 0, 99, 44}, {2, 1, 17, 12}, false},
        {{40, 1, 60, 30}, {2, 1, 17, 12}, false},
    };
    for (const Paint& paint : paints) {
        if (paint.changePattern)
            for (int32_t i = 0; i < 5; ++i)
                pattern.PixelAt(static_cast<int32_t>(random() % 40), static_cast<int32_t>(random() % 30)) =
                    RandomPixel(random);
        YBitmap paper(100, 45);
        for (int32_t i = 0; i < 100 * 45; ++i) paper.GetPixels()[i] = RandomPixel(random);
        YBitmap expected, actual;
        expected.Assign(paper);
        actual.Assign(paper);
        YDrawerToYBitmap drawer(&actual);
        YRect dest = paint.dest, tile = paint.tile;
        drawer.PatBlt(dest, pattern, tile, 255, kModeAlphaBlend);
        const int32_t w = tile.GetWidth(), h = tile.GetHeight();
        const auto wrap = [](int32_t value, int32_t size) { return ((value % size) + size) % size; };
        for (int32_t y = std::max(dest.top, 0); y <= std::min(dest.bottom, 44); ++y)
            for (int32_t x = std::max(dest.left, 0); x <= std::min(dest.right, 99); ++x)
                PutPixel<OpAlphaBlend>(pattern.PixelAt(tile.left + wrap(x - dest.left, w), tile.top + wrap(y - dest.top, h)),
                                       expected, x, y, 255);
        for (int32_t i = 0; i < 100 * 45; ++i)
            ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                << "destination " << dest.left << "," << dest.top << " tile " << tile.left << " pixel " << i;
    }
}

// Rows far wider than the tile are put down from its laid rows in runs of whole tiles: every run,
// the row's last short one too, starts at the tile column the per-pixel rule gives, for tiles that
// divide the run, that do not, and that are wider than it, anchored off the clip, with opaque and
// translucent rows, at full and at part alpha.
TEST(FastRows, WideRowsOfATiledPatternFollowTheTileAcrossTheirRuns) {
    std::mt19937 random(47);
    YBitmap pattern(300, 20);
    for (int32_t i = 0; i < 300 * 20; ++i) pattern.GetPixels()[i] = RandomPixel(random);
    for (int32_t y = 0; y < 20; y += 2)
        for (int32_t x = 0; x < 300; ++x) pattern.PixelAt(x, y).alpha = 255;
    struct Case {
        YRect dest;
        YRect tile;
        uint8_t alpha;
    };
    const Case cases[] = {
        {{0, 0, 1099, 11}, {0, 0, 63, 15}, 255},     // the run a whole number of tiles
        {{-13, -5, 1085, 11}, {5, 2, 44, 13}, 255},  // a 40-pixel tile, anchored off the clip
        {{7, 1, 1098, 9}, {5, 2, 44, 13}, 200},      // the same at part alpha
        {{3, 0, 1003, 11}, {0, 0, 298, 19}, 255},    // a tile wider than a run
        {{-300, 2, 1099, 10}, {11, 3, 47, 8}, 255},  // an odd width, the last run a few pixels
    };
    for (const Case& c : cases) {
        YBitmap paper(1100, 12);
        for (int32_t i = 0; i < 1100 * 12; ++i) paper.GetPixels()[i] = RandomPixel(random);
        YBitmap expected, actual;
        expected.Assign(paper);
        actual.Assign(paper);
        YDrawerToYBitmap drawer(&actual);
        YRect dest = c.dest, tile = c.tile;
        drawer.PatBlt(dest, pattern, tile, c.alpha, kModeAlphaBlend);
        const int32_t w = tile.GetWidth(), h = tile.GetHeight();
        for (int32_t y = std::max(c.dest.top, 0); y <= std::min(c.dest.bottom, 11); ++y)
            for (int32_t x = std::max(c.dest.left, 0); x <= std::min(c.dest.right, 1099); ++x)
                PutPixel<OpAlphaBlend>(pattern.PixelAt(tile.left + (x - c.dest.left) % w, tile.top + (y - c.dest.top) % h),
                                       expected, x, y, c.alpha);
        for (int32_t i = 0; i < 1100 * 12; ++i)
            ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                << "destination " << c.dest.left << "," << c.dest.top << " tile width " << w << " pixel " << i;
    }
}

// The bilinear sample worked out pixel by pixel in floating point with the library's rounding.
YColor BilinearOracle(const YBitmap& s, float x, float y) {
    const auto cell = [](float p, int32_t size) {
        int32_t c = std::isnan(p)         ? 0
                    : p >= 2147483520.0f  ? INT32_MAX
                    : p <= -2147483520.0f ? INT32_MIN
                                          : static_cast<int32_t>(p);
        return std::clamp(c, 0, size >= 2 ? size - 2 : 0);
    };
    const auto weight = [](float f) {
        const float v = 255.0f * f;
        const int32_t r = std::isnan(v)         ? 0
                          : v >= 2147483520.0f  ? INT32_MAX
                          : v <= -2147483520.0f ? INT32_MIN
                                                : static_cast<int32_t>(std::nearbyint(v));
        return static_cast<uint32_t>(r) & 255u;
    };
    const auto mix = [](YColor a, YColor b, uint32_t w) {
        const auto m = [&](uint8_t p, uint8_t q) {
            return static_cast<uint8_t>((q * w + p * (255 - w)) / 256);
        };
        return YColor{m(a.blue, b.blue), m(a.green, b.green), m(a.red, b.red), m(a.alpha, b.alpha)};
    };
    const int32_t ix = cell(x, s.GetWidth()), iy = cell(y, s.GetHeight());
    const uint32_t wx = weight(x - static_cast<float>(ix)), wy = weight(y - static_cast<float>(iy));
    const auto row = [&](int32_t r) {
        if (s.GetWidth() < 2 || wx == 0) return s.PixelAt(ix, r);
        return wx == 255 ? s.PixelAt(ix + 1, r) : mix(s.PixelAt(ix, r), s.PixelAt(ix + 1, r), wx);
    };
    const YColor upper = row(iy);
    const YColor lower = s.GetHeight() >= 2 ? row(iy + 1) : s.PixelAt(ix, iy);
    return wy == 0 ? upper : wy == 255 ? lower : mix(upper, lower, wy);
}
YColor NearestOracle(const YBitmap& s, float x, float y) {
    const auto at = [](float p, int32_t size) {
        return std::clamp(static_cast<int32_t>(std::nearbyint(p)), 0, size - 1);
    };
    return s.PixelAt(at(x, s.GetWidth()), at(y, s.GetHeight()));
}

// Stretches up and down, clipped, from sources of odd sizes, in the modes with vector rows and one
// without, sample by sample as the per-pixel mapping gives them. Some sources repeat their middle
// row (a panel's), whose stretched rows come out alike between the rows that differ; others hold
// one pixel across each row in the columns the stretch reads (a panel stretched along its length),
// and differ just outside them.
TEST(FastRows, StretchesSampleEveryPixelAsThePerPixelMapping) {
    std::mt19937 random(21);
    struct Case {
        int32_t sourceWidth, sourceHeight;
        YRect dest, sourceRect, clip;
        bool repeatedMiddle = false;
        // The columns from evenFirst to evenLast of every row hold one pixel.
        int32_t evenFirst = 0, evenLast = -1;
    };
    const Case cases[] = {
        {2, 2, {0, 0, 16, 12}, {0, 0, 1, 1}, {0, 0, 39, 29}},
        {7, 5, {-3, 2, 30, 25}, {0, 0, 6, 4}, {1, 1, 37, 28}},
        {17, 9, {2, 1, 38, 27}, {1, 2, 15, 8}, {0, 0, 39, 29}},
        {33, 20, {0, 0, 12, 9}, {0, 0, 32, 19}, {0, 0, 39, 29}},
        {40, 30, {5, 3, 21, 28}, {3, 1, 39, 29}, {0, 4, 39, 20}},
        {1, 6, {0, 0, 9, 13}, {0, 0, 0, 5}, {0, 0, 39, 29}},
        {6, 6, {1, -2, 38, 29}, {0, 0, 5, 5}, {0, 0, 39, 29}, true},
        {6, 24, {0, 0, 25, 27}, {0, 1, 5, 22}, {0, 3, 39, 26}, true},
        {6, 6, {0, -3, 39, 29}, {0, 0, 5, 5}, {0, 0, 39, 29}, false, 0, 5},
        {9, 7, {-4, 0, 37, 28}, {2, 1, 6, 5}, {0, 2, 36, 29}, false, 2, 6},
        {9, 7, {1, 0, 38, 28}, {2, 1, 6, 5}, {0, 0, 39, 29}, true, 2, 5},
        {12, 4, {0, 0, 39, 3}, {1, 0, 10, 3}, {0, 0, 39, 29}, false, 1, 10},
    };
    for (const Case& c : cases) {
        YBitmap source(c.sourceWidth, c.sourceHeight);
        for (int32_t i = 0; i < c.sourceWidth * c.sourceHeight; ++i)
            source.GetPixels()[i] = RandomPixel(random);
        for (int32_t y = 0; y < c.sourceHeight; ++y)
            for (int32_t x = c.evenFirst; x <= c.evenLast; ++x) source.PixelAt(x, y) = source.PixelAt(c.evenFirst, y);
        if (c.repeatedMiddle)
            for (int32_t y = 2; y < c.sourceHeight - 1; ++y)
                std::copy_n(&source.PixelAt(0, 1), c.sourceWidth, &source.PixelAt(0, y));
        YBitmap paper(40, 30);
        for (int32_t i = 0; i < 1200; ++i) paper.GetPixels()[i] = RandomPixel(random);
        for (int32_t sampling : {YBitmap::kNearest, YBitmap::kBilinear}) {
            for (int32_t mode : {kModeCopy, kModeAlphaBlend, kModeAdd, kModeScreen}) {
                for (uint32_t alpha : {255u, 200u}) {
                    YBitmap actual, expected;
                    actual.Assign(paper);
                    expected.Assign(paper);
                    actual.SetClipRectangle(c.clip);
                    const float x0 = static_cast<float>(c.sourceRect.left),
                                y0 = static_cast<float>(c.sourceRect.top);
                    const float x1 = static_cast<float>(c.sourceRect.right),
                                y1 = static_cast<float>(c.sourceRect.bottom);
                    YRect drawn = c.dest;
                    WithModeOperator(mode, [&]<class Op>() {
                        StretchKernel<Op>(actual, drawn, source, x0, y0, x1, y1, alpha, sampling);
                    });
                    YRect rect = c.dest;
                    raster::YStretchMapping m;
                    ASSERT_TRUE(
                        raster::ClipStretch(rect, c.clip, c.sourceWidth, c.sourceHeight, x0, y0, x1, y1, m));
                    EXPECT_EQ(drawn.left, rect.left);
                    EXPECT_EQ(drawn.bottom, rect.bottom);
                    const bool small = c.sourceWidth < 2 || c.sourceHeight < 2;
                    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
                        const float v = static_cast<float>(y - rect.top) * m.sy + m.y0;
                        for (int32_t x = rect.left; x <= rect.right; ++x) {
                            const float u = static_cast<float>(x - rect.left) * m.sx + m.x0;
                            YColor sample = small || sampling == YBitmap::kNearest
                                                ? NearestOracle(source, u, v)
                                                : BilinearOracle(source, u, v);
                            WithModeOperator(mode, [&]<class Op>() {
                                PutSample<Op>(YColor{255, 255, 255, static_cast<uint8_t>(alpha)}, expected, x,
                                              y, sample);
                            });
                        }
                    }
                    for (int32_t i = 0; i < 1200; ++i)
                        ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                            << "source " << c.sourceWidth << "x" << c.sourceHeight << " sampling " << sampling
                            << " mode " << mode << " alpha " << alpha << " pixel " << i % 40 << "," << i / 40;
                }
            }
        }
        // The bitmap's own copy stretch is the Copy mode's, at full alpha (rows mixed in place)
        // and at part alpha.
        for (uint8_t alpha : {uint8_t{180}, uint8_t{255}}) {
            YBitmap copied, drawn;
            copied.Assign(paper);
            drawn.Assign(paper);
            YRect a = c.dest, b = c.dest;
            const float x0 = static_cast<float>(c.sourceRect.left), y0 = static_cast<float>(c.sourceRect.top);
            const float x1 = static_cast<float>(c.sourceRect.right), y1 = static_cast<float>(c.sourceRect.bottom);
            copied.StretchFrom(a, source, x0, y0, x1, y1, YColor{0, 0, 0, alpha}, YBitmap::kBilinear);
            StretchKernel<OpCopy>(drawn, b, source, x0, y0, x1, y1, alpha, YBitmap::kBilinear);
            for (int32_t i = 0; i < 1200; ++i)
                ASSERT_EQ(ArgbText(copied.GetPixels()[i]), ArgbText(drawn.GetPixels()[i])) << i;
        }
    }
}

// The turned blit samples every covered pixel as the per-pixel turn gives it.
TEST(FastRows, TurnedBlitSamplesAsThePerPixelTurn) {
    std::mt19937 random(4);
    YBitmap source(13, 9);
    for (int32_t i = 0; i < 13 * 9; ++i) source.GetPixels()[i] = RandomPixel(random);
    YBitmap paper(31, 23);
    for (int32_t i = 0; i < 31 * 23; ++i) paper.GetPixels()[i] = RandomPixel(random);
    // The second source rectangle reaches past the source, where cells are held at its edges.
    for (const YRect& sourceRect : {YRect{1, 0, 12, 8}, YRect{-5, -3, 17, 12}})
        for (float angle : {0.0f, 0.5f, 1.9f, -2.7f}) {
            for (int32_t mode : {kModeCopy, kModeAlphaBlend}) {
                YBitmap actual, expected;
                actual.Assign(paper);
                expected.Assign(paper);
                YDrawerToYBitmap drawer(&actual);
                const YRect unclipped{-2, 1, 29, 24};
                YRect dest = unclipped;
                drawer.RotatedBlt(dest, source, sourceRect, angle, 190, mode);
                const float sl = static_cast<float>(sourceRect.left), st = static_cast<float>(sourceRect.top);
                const float sr = static_cast<float>(sourceRect.right),
                            sb = static_cast<float>(sourceRect.bottom);
                const float w = static_cast<float>(unclipped.right - unclipped.left);
                const float h = static_cast<float>(unclipped.bottom - unclipped.top);
                const float s = std::sin(angle), c = std::cos(angle);
                const float cx = (sl + sr) * 0.5f, cy = (st + sb) * 0.5f, kx = (sr - sl) / w,
                            ky = (sb - st) / h;
                for (int32_t y = 1; y < 23; ++y) {
                    const float v = static_cast<float>(y - unclipped.top) * ky + (st - cy);
                    for (int32_t x = 0; x <= unclipped.right; ++x) {
                        const float u = static_cast<float>(x - unclipped.left) * kx + (sl - cx);
                        const float px = (c * u + cx) + (-s) * v;
                        const float py = (s * u + cy) + c * v;
                        if (!(px >= sl && px <= sr) || !(py >= st && py <= sb)) continue;
                        YColor sample = BilinearOracle(source, px, py);
                        if (mode == kModeCopy) {
                            sample.alpha = static_cast<uint8_t>(((sample.alpha + 1u) * 190u) >> 8);
                            expected.PixelAt(x, y) = sample;
                        } else {
                            PutSample<OpAlphaBlend>(YColor{255, 255, 255, 190}, expected, x, y, sample);
                        }
                    }
                }
                for (int32_t i = 0; i < 31 * 23; ++i)
                    ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                        << "rect left " << sourceRect.left << " angle " << angle << " mode " << mode
                        << " pixel " << i % 31 << "," << i / 31;
            }
        }
}

} // namespace

namespace {

// Every colour byte under every alpha byte as sources, over random pixels.
void EveryByteUnderEveryAlpha(std::vector<YColor>& source, std::vector<YColor>& paper) {
    std::mt19937 random(5);
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            source.push_back(YColor{static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                    static_cast<uint8_t>(c ^ 0x5A), static_cast<uint8_t>(a)});
            paper.push_back(YColor::FromArgb(random()));
        }
    }
}

// Every colour byte against every alpha byte through the Add source row and rectangle at full global
// alpha, on every row set: the widest exact products meet at the ends of both ranges. The rectangle
// takes them as one long run and as short rows, which the widest set does in different ways.
TEST(FastRows, AddSourceRowAtFullAlphaIsExactForEveryByteAndAlpha) {
    std::vector<YColor> source, paper;
    EveryByteUnderEveryAlpha(source, paper);
    std::vector<YColor> expected = paper;
    for (size_t i = 0; i < expected.size(); ++i) OpAdd::Apply(expected[i], source[i], EffectiveAlpha(source[i].alpha, 255));
    const int32_t count = static_cast<int32_t>(paper.size());
    // The pixels from `from` on, `width` a row, of which each row's first `done` were done.
    const auto finish = [&](std::vector<YColor>& actual, int32_t from, int32_t width, int32_t rowCount, int32_t done) {
        for (int32_t row = 0; row < rowCount; ++row)
            for (int32_t x = done; x < width; ++x) {
                const auto i = static_cast<size_t>(from + row * width + x);
                OpAdd::Apply(actual[i], source[i], EffectiveAlpha(source[i].alpha, 255));
            }
    };
    // Rows of 61 pixels from the second pixel on, each starting elsewhere against a vector boundary.
    constexpr int32_t kWidth = 61;
    const int32_t shortRowCount = (count - 1) / kWidth;
    for (const auto& [name, rows] : RowSets()) {
        std::vector<YColor> row = paper, run = paper, shortRows = paper;
        finish(row, 0, count, 1, rows->addSource(row.data(), source.data(), count, 255));
        finish(run, 0, count, 1, rows->addSourceRect(run.data(), count, source.data(), count, count, 1, 255));
        finish(shortRows, 1, kWidth, shortRowCount,
               rows->addSourceRect(shortRows.data() + 1, kWidth, source.data() + 1, kWidth, kWidth, shortRowCount, 255));
        for (const auto& [what, actual] : {std::pair{"row", &row}, {"long run", &run}, {"short rows", &shortRows}}) {
            size_t wrong = 0;
            for (size_t i = 0; i < actual->size(); ++i) {
                const bool outside = actual == &shortRows && (i == 0 || i > static_cast<size_t>(shortRowCount * kWidth));
                wrong += (*actual)[i].ToArgb() != (outside ? paper : expected)[i].ToArgb();
            }
            EXPECT_EQ(wrong, 0u) << name << " " << what;
        }
    }
}

// Every source byte under every source alpha, through the Add and AlphaBlend rows at full alpha
// (where both take the weights straight from the source's alpha bytes).
template <class Op, class Row> size_t WrongPixelsAtFullAlpha(Row&& row) {
    std::vector<YColor> source, paper;
    EveryByteUnderEveryAlpha(source, paper);
    std::vector<YColor> expected = paper;
    for (size_t i = 0; i < expected.size(); ++i) Op::Apply(expected[i], source[i], EffectiveAlpha(source[i].alpha, 255));
    std::vector<YColor> actual = paper;
    const int32_t count = static_cast<int32_t>(actual.size());
    const int32_t done = row(actual.data(), source.data(), count, 255);
    for (int32_t i = done; i < count; ++i)
        Op::Apply(actual[static_cast<size_t>(i)], source[static_cast<size_t>(i)],
                  EffectiveAlpha(source[static_cast<size_t>(i)].alpha, 255));
    size_t wrong = 0;
    for (size_t i = 0; i < actual.size(); ++i) wrong += actual[i].ToArgb() != expected[i].ToArgb();
    return wrong;
}

TEST(FastRows, SourceRowsAtFullAlphaAreExactForEveryByteAndAlpha) {
    for (const auto& [name, rows] : RowSets()) {
        EXPECT_EQ(WrongPixelsAtFullAlpha<OpAdd>(rows->addSource), 0u) << name << " addSource";
        EXPECT_EQ(WrongPixelsAtFullAlpha<OpAlphaBlend>(rows->blendSource), 0u) << name << " blendSource";
        // The AlphaBlend rectangle as one long run and as rows of 61 pixels, each starting elsewhere
        // against a vector boundary, the last row's pixels finished by the rule.
        const auto rect = rows->blendSourceRect;
        EXPECT_EQ(WrongPixelsAtFullAlpha<OpAlphaBlend>([rect](YColor* out, const YColor* in, int32_t count, uint32_t a) {
                      return rect(out, count, in, count, count, 1, a);
                  }),
                  0u)
            << name << " blendSourceRect";
        EXPECT_EQ(WrongPixelsAtFullAlpha<OpAlphaBlend>([rect](YColor* out, const YColor* in, int32_t count, uint32_t a) {
                      constexpr int32_t kWidth = 61;
                      const int32_t rowCount = count / kWidth;
                      const int32_t done = rect(out, kWidth, in, kWidth, kWidth, rowCount, a);
                      for (int32_t row = 0; row < rowCount; ++row)
                          for (int32_t x = done; x < kWidth; ++x) {
                              const YColor& s = in[row * kWidth + x];
                              OpAlphaBlend::Apply(out[row * kWidth + x], s, EffectiveAlpha(s.alpha, a));
                          }
                      return rowCount * kWidth;
                  }),
                  0u)
            << name << " blendSourceRect in short rows";
    }
}

// The same pixels shuffled, so that vectors mix opaque, transparent and part-transparent lanes
// (which the widest set handles with per-lane masks), through the AlphaBlend row and rectangle at
// global alphas where a' reaches 255, stops just short of it, and is mostly 0.
TEST(FastRows, MixedSourceVectorsBlendExactlyAtEveryGlobalAlpha) {
    std::vector<YColor> source, paper;
    EveryByteUnderEveryAlpha(source, paper);
    std::shuffle(source.begin(), source.end(), std::mt19937(17));
    const int32_t count = static_cast<int32_t>(paper.size());
    constexpr int32_t kWidth = 61;
    const int32_t rowCount = count / kWidth;
    for (const uint32_t alpha : {255u, 254u, 128u, 1u}) {
        std::vector<YColor> expected = paper;
        for (size_t i = 0; i < expected.size(); ++i)
            OpAlphaBlend::Apply(expected[i], source[i], EffectiveAlpha(source[i].alpha, alpha));
        const auto finish = [&](std::vector<YColor>& actual, int32_t width, int32_t rows, int32_t done) {
            for (int32_t row = 0; row < rows; ++row)
                for (int32_t x = done; x < width; ++x) {
                    const auto i = static_cast<size_t>(row * width + x);
                    OpAlphaBlend::Apply(actual[i], source[i], EffectiveAlpha(source[i].alpha, alpha));
                }
        };
        for (const auto& [name, rows] : RowSets()) {
            std::vector<YColor> row = paper, shortRows = paper;
            finish(row, count, 1, rows->blendSource(row.data(), source.data(), count, alpha));
            finish(shortRows, kWidth, rowCount,
                   rows->blendSourceRect(shortRows.data(), kWidth, source.data(), kWidth, kWidth, rowCount, alpha));
            // The pixels past the last whole row are not the routine's.
            std::copy(expected.begin() + rowCount * kWidth, expected.end(), shortRows.begin() + rowCount * kWidth);
            for (const auto& [what, actual] : {std::pair{"row", &row}, {"short rows", &shortRows}}) {
                size_t wrong = 0;
                for (size_t i = 0; i < actual->size(); ++i) wrong += (*actual)[i].ToArgb() != expected[i].ToArgb();
                EXPECT_EQ(wrong, 0u) << name << " " << what << " at alpha " << alpha;
            }
        }
    }
}

// A blit from another bitmap of the target's width runs as one joined run; within one bitmap the
// rows stay apart. Both equal the per-pixel rule row by row.
TEST(FastRows, WholeRowBlitsEqualRowByRowIncludingBlitsWithinOneBitmap) {
    std::mt19937 random(9);
    for (const int32_t width : {3, 8, 13}) {
        const int32_t height = 6;
        YBitmap source(width, height), target(width, height);
        for (int32_t i = 0; i < width * height; ++i) {
            source.GetPixels()[i] = RandomPixel(random);
            target.GetPixels()[i] = RandomPixel(random);
        }
        // Another bitmap, whole.
        YBitmap expected(width, height);
        std::copy(target.GetPixels(), target.GetPixels() + width * height, expected.GetPixels());
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                OpAdd::Apply(expected.PixelAt(x, y), source.PixelAt(x, y), EffectiveAlpha(source.PixelAt(x, y).alpha, 255));
        BitBltKernel<OpAdd>(target, YRect{0, 0, width - 1, height - 1}, source, YPoint{0, 0}, 255);
        for (int32_t i = 0; i < width * height; ++i)
            ASSERT_EQ(ArgbText(target.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                << width << " at " << i;
        // Within one bitmap, one row down: each row reads the row above as the rows before left it.
        std::copy(target.GetPixels(), target.GetPixels() + width * height, expected.GetPixels());
        for (int32_t y = 1; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const YColor above = expected.PixelAt(x, y - 1);
                OpAdd::Apply(expected.PixelAt(x, y), above, EffectiveAlpha(above.alpha, 255));
            }
        BitBltKernel<OpAdd>(target, YRect{0, 1, width - 1, height - 1}, target, YPoint{0, 0}, 255);
        for (int32_t i = 0; i < width * height; ++i)
            ASSERT_EQ(ArgbText(target.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                << width << " within, at " << i;
    }
}

// A blit within one bitmap whose source lies a few pixels left of the destination in the same
// rows walks each row pixel by pixel: a pixel reads its source after the pixels before it in the
// row have been drawn, whatever the vector width. Likewise a pattern tiled over the rows it is
// taken from.
TEST(FastRows, BlitsWithinOneRowReadThePixelsDrawnBeforeThem) {
    std::mt19937 random(21);
    const int32_t width = 70, height = 5;
    YBitmap paper(width, height);
    for (int32_t i = 0; i < width * height; ++i) paper.GetPixels()[i] = RandomPixel(random);
    const auto check = [&](int32_t mode, const char* what, int32_t shift, auto&& draw, auto&& sourceOf) {
        YBitmap expected, actual;
        expected.Assign(paper);
        actual.Assign(paper);
        WithModeOperator(mode, [&]<class Op>() {
            for (int32_t y = 1; y < height; ++y)
                for (int32_t x = shift; x < width; ++x) {
                    const YColor colour = sourceOf(expected, x, y);
                    PutPixel<Op>(colour, expected, x, y, 200);
                }
        });
        YDrawerToYBitmap drawer(&actual);
        draw(drawer, actual);
        for (int32_t i = 0; i < width * height; ++i)
            ASSERT_EQ(ArgbText(actual.GetPixels()[i]), ArgbText(expected.GetPixels()[i]))
                << what << " mode " << mode << " shift " << shift << " pixel " << i;
    };
    for (int32_t mode = 1; mode <= 26; ++mode) {
        for (const int32_t shift : {1, 3, 17}) {
            if (mode != kModeCopy)
                check(mode, "BitBlt", shift,
                      [&](YDrawerToYBitmap& drawer, YBitmap& self) {
                          const YRect dest{shift, 1, width - 1, height - 1};
                          drawer.BitBlt(dest, self, YPoint{0, 1}, 200, mode);
                      },
                      [&](const YBitmap& self, int32_t x, int32_t y) { return self.PixelAt(x - shift, y); });
            // A tile of the first 20 columns of rows 1 and 2, laid from column `shift` on.
            check(mode, "PatBlt", shift,
                  [&](YDrawerToYBitmap& drawer, YBitmap& self) {
                      YRect dest{shift, 1, width - 1, height - 1}, tile{0, 1, 19, 2};
                      drawer.PatBlt(dest, self, tile, 200, mode);
                  },
                  [&](const YBitmap& self, int32_t x, int32_t y) {
                      return self.PixelAt((x - shift) % 20, 1 + (y - 1) % 2);
                  });
        }
    }
}

// A picture's blend form gives the AlphaBlend rule's pixels at full alpha for every colour byte
// under every alpha byte, on every row set, in rows that start at every vector offset: the form's
// ends (weights 0 and 256) stand in for the rule's choices there. The widths leave every count of
// last pixels past the vectors (which the row's last vector takes along) and a row narrower than
// any vector.
TEST(FastRows, BlendFormRowsAreTheRuleForEveryByteAndAlpha) {
    std::vector<YColor> source, paper;
    EveryByteUnderEveryAlpha(source, paper);
    std::shuffle(source.begin(), source.end(), std::mt19937(23));
    for (const int32_t width : {61, 30, 7, 3}) {
        const int32_t rowCount = static_cast<int32_t>(paper.size()) / width;
        YBitmap picture(width, rowCount);
        std::copy(source.begin(), source.begin() + width * rowCount, picture.GetPixels());
        YBlendForm form;
        form.Build(picture);
        std::vector<YColor> expected(paper.begin(), paper.begin() + width * rowCount);
        for (size_t i = 0; i < expected.size(); ++i)
            OpAlphaBlend::Apply(expected[i], source[i], EffectiveAlpha(source[i].alpha, 255));
        for (const auto& [name, rows] : RowSets()) {
            std::vector<YColor> actual(paper.begin(), paper.begin() + width * rowCount);
            const int32_t done = rows->blendFormRect(actual.data(), width, form.ProductsAt(0, 0), form.RestAt(0, 0),
                                                     width, width, rowCount);
            ASSERT_TRUE(done >= 0 && done <= width) << name;
            for (int32_t row = 0; row < rowCount; ++row)
                for (int32_t x = done; x < width; ++x)
                    YBlendForm::Apply(actual[static_cast<size_t>(row * width + x)], *form.ProductsAt(x, row),
                                      *form.RestAt(x, row));
            size_t wrong = 0;
            for (size_t i = 0; i < actual.size(); ++i) wrong += actual[i].ToArgb() != expected[i].ToArgb();
            EXPECT_EQ(wrong, 0u) << name << " width " << width;
        }
    }
}

// A kept picture blends as BitBlt blits it, wherever it lands against the clip and the target's
// edges, at full alpha (through its form, kept from call to call) and at part alpha; a picture whose
// form would be too large is blitted, and a large one of mostly equal rows has a form. A long enough run of equal rows (a panel's stretched middle) is held
// by the form once: a row pattern names each row by a letter, rows of one lower-case letter being
// equal, and an upper-case letter its lower-case row with the last pixel changed (and opaque).
TEST(FastRows, KeptPicturesBlendAsTheBlit) {
    std::mt19937 random(29);
    struct Case {
        YSize picture;
        YRect dest;
        YRect clip;
        uint8_t alpha;
        std::string rows = {};
        YSize target = {80, 40};
    };
    const auto rows = [](const char* head, char repeated, int32_t count, const char* tail) {
        return head + std::string(static_cast<size_t>(count), repeated) + tail;
    };
    const Case cases[] = {
        {{37, 11}, {5, 4, 41, 14}, {0, 0, 79, 39}, 255},   // whole, inside
        {{37, 11}, {-9, 30, 27, 40}, {0, 0, 79, 39}, 255}, // past the left and bottom edges
        {{37, 11}, {60, -3, 96, 7}, {0, 0, 79, 39}, 255},  // past the right and top edges
        {{37, 11}, {5, 4, 41, 14}, {12, 6, 30, 9}, 255},   // cut by the clip on every side
        {{16, 3}, {3, 2, 18, 4}, {0, 0, 79, 39}, 255},     // one vector a row
        {{3, 20}, {70, 1, 72, 20}, {0, 0, 79, 39}, 255},   // narrower than every vector
        {{37, 11}, {5, 4, 41, 14}, {0, 0, 79, 39}, 200},   // part alpha
        {{37, 11}, {5, 4, 41, 14}, {40, 0, 39, 39}, 255},  // empty clip
        {{400, 400}, {-100, -100, 299, 299}, {0, 0, 79, 39}, 255}, // larger than a form
        // A panel's rows: edges, a middle row repeated, edges; from the start of the run, cut by
        // the clip inside it, from inside it, and over its end into the rows below.
        {{66, 90}, {5, 2, 70, 91}, {0, 9, 79, 17}, 255, rows("abc", 'd', 80, "efghijk")},
        {{66, 90}, {5, -30, 70, 59}, {0, 0, 79, 39}, 255, rows("abc", 'd', 80, "efghijk")},
        {{66, 90}, {9, -70, 74, 19}, {0, 0, 79, 39}, 255, rows("abc", 'd', 80, "efghijk")},
        // A near copy among the copies, and runs just long enough to share a row and just not.
        {{66, 90}, {5, -50, 70, 39}, {0, 0, 79, 39}, 255, rows("a", 'd', 70, "D") + std::string(18, 'd')},
        {{64, 130}, {0, -50, 63, 79}, {0, 0, 79, 39}, 255, rows("a", 'b', 65, "") + std::string(64, 'c')},
        // More pixels than a form holds, but a panel's few rows.
        {{400, 300}, {-150, -255, 249, 44}, {0, 0, 79, 39}, 255, rows("abc", 'd', 290, "efghijk")},
        // A whole window's panel, whose rows are shared out, each part from its own first row.
        {{1024, 600}, {0, -3, 1023, 596}, {0, 0, 1023, 599}, 255, rows("abc", 'd', 294, "e") + std::string(300, 'f') + "gh",
         {1024, 600}},
    };
    for (const Case& c : cases) {
        YBitmap picture(c.picture.width, c.picture.height);
        for (int32_t i = 0; i < c.picture.width * c.picture.height; ++i) picture.GetPixels()[i] = RandomPixel(random);
        if (!c.rows.empty()) {
            ASSERT_EQ(static_cast<int32_t>(c.rows.size()), c.picture.height);
            std::vector<YColor> named(26 * static_cast<size_t>(c.picture.width));
            for (YColor& pixel : named) pixel = RandomPixel(random);
            for (int32_t y = 0; y < c.picture.height; ++y) {
                const char name = c.rows[static_cast<size_t>(y)];
                const bool near = name >= 'A' && name <= 'Z';
                const YColor* row = &named[static_cast<size_t>((near ? name - 'A' : name - 'a') * c.picture.width)];
                std::copy_n(row, c.picture.width, &picture.PixelAt(0, y));
                // Opaque, so that the changed byte shows in the blend.
                if (near) {
                    YColor& last = picture.PixelAt(c.picture.width - 1, y);
                    last.alpha = 255;
                    last.red ^= 0x80;
                }
            }
        }
        const int32_t pixels = c.target.width * c.target.height;
        YBitmap blitted(c.target.width, c.target.height), blended(c.target.width, c.target.height);
        for (int32_t i = 0; i < pixels; ++i) blitted.GetPixels()[i] = blended.GetPixels()[i] = RandomPixel(random);
        YDrawerToYBitmap blitter(&blitted, false), blender(&blended, false);
        blitter.SetClipRectangle(c.clip);
        blender.SetClipRectangle(c.clip);
        YBlendForm form;
        // Twice, the second time one pixel on, from the form the first call kept.
        for (const int32_t shift : {0, 1}) {
            YRect dest = c.dest;
            dest.Offset(shift, shift);
            blitter.BitBlt(dest, picture, YPoint{0, 0}, c.alpha, kModeAlphaBlend);
            blender.BlendKeptPicture(dest, picture, form, c.alpha);
            if (std::memcmp(blended.GetPixels(), blitted.GetPixels(), sizeof(YColor) * static_cast<size_t>(pixels)) == 0)
                continue;
            for (int32_t i = 0; i < pixels; ++i)
                ASSERT_EQ(ArgbText(blended.GetPixels()[i]), ArgbText(blitted.GetPixels()[i]))
                    << c.picture.width << "x" << c.picture.height << " " << c.rows << " at " << dest.left << "," << dest.top
                    << " alpha " << int{c.alpha} << " pixel " << i;
        }
        if (c.alpha == 255) {
            EXPECT_EQ(form.IsDeclined(),
                      c.picture.width * c.picture.height > YDrawerToYBitmap::kBlendFormPixels && c.rows.empty())
                << c.picture.width << "x" << c.picture.height;
        }
    }
}

} // namespace
