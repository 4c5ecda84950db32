// The menu's pictures: antialiased lines and discs in 8-bit masks, and the curve-type icons.

#include "graph/editors/YEnvelopeMenuPictures.h"

#include <gtest/gtest.h>

namespace {

// Sizes the mask before zeroing it, so that the fill covers the new area. Discs add to the bytes
// already there, so leftovers would spoil the totals.
void Clear(YAlphaMask& mask, int32_t w, int32_t h) {
    mask.SetSize({w, h});
    mask.Fill(0);
}

int32_t Sum(const YAlphaMask& m) {
    int32_t s = 0;
    for (int32_t y = 0; y < m.GetHeight(); ++y)
        for (int32_t x = 0; x < m.GetWidth(); ++x) s += m.ByteAt(x, y);
    return s;
}

} // namespace

TEST(MenuPictures, HorizontalLinesPaintLeftToRightOnlyAndVerticalLinesEitherWay) {
    YAlphaMask m;
    Clear(m, 16, 16);
    YPointF end{10, 5};
    DrawSmoothLine(m, {2, 5}, end, 255);
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(m.ByteAt(x, 5), x >= 2 && x <= 10 ? 255 : 0) << x;
    // Pixels 2 to 10 include both ends, which makes nine. The total over the whole mask also shows
    // that nothing spilled into other rows.
    EXPECT_EQ(Sum(m), 9 * 255);
    YAlphaMask back;
    Clear(back, 16, 16);
    // The same span given from right to left paints nothing, so a caller must order the ends of a
    // horizontal line by x.
    YPointF left{2, 5};
    DrawSmoothLine(back, {10, 5}, left, 255);
    EXPECT_EQ(Sum(back), 0);
    YAlphaMask up, down;
    Clear(up, 16, 16);
    Clear(down, 16, 16);
    YPointF a{4, 12}, b{4, 2};
    DrawSmoothLine(up, {4, 2}, a, 255);
    DrawSmoothLine(down, {4, 12}, b, 255);
    EXPECT_GT(Sum(up), 0);
    EXPECT_EQ(Sum(up), Sum(down));
}

TEST(MenuPictures, DiscsSaturateAndAreClipped) {
    YAlphaMask m;
    Clear(m, 12, 12);
    FillSmoothDisc(m, {5, 5}, 2, 127);
    // Centre 5 with radius 2 reaches rows 3 to 7, so the rows outside must stay zero.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (y < 3 || y > 7) {
                EXPECT_EQ(m.ByteAt(x, y), 0) << x << "," << y;
            }
    EXPECT_EQ(m.ByteAt(5, 5), 127);
    FillSmoothDisc(m, {5, 5}, 2, 127);
    // Overlapping discs add up: 127 + 127 = 254. Another 255 would make 509, which is capped at
    // 255 instead of wrapping.
    EXPECT_EQ(m.ByteAt(5, 5), 254);
    FillSmoothDisc(m, {5, 5}, 2, 255);
    EXPECT_EQ(m.ByteAt(5, 5), 255) << "saturates";
    YAlphaMask edge;
    Clear(edge, 8, 8);
    // The centre lies outside, yet -1 + 2 reaches x 1: column 0 is painted and column 2 is not.
    FillSmoothDisc(edge, {-1, 4}, 2, 255);
    EXPECT_GT(edge.ByteAt(0, 4), 0);
    EXPECT_EQ(edge.ByteAt(2, 4), 0);
    const int32_t before = Sum(edge);
    FillSmoothDisc(edge, {-5, 4}, 2, 255);
    EXPECT_EQ(Sum(edge), before) << "a disc beside the mask paints nothing";
}

TEST(MenuPictures, CurveIconsCarryTheirDotsAndEnds) {
    // The masks are passed in without a size; DrawCurveIcons sets it.
    YAlphaMask icons[13];
    DrawCurveIcons(icons);
    for (const YAlphaMask& icon : icons) {
        EXPECT_EQ(icon.GetWidth(), 48);
        EXPECT_GT(Sum(icon), 0);
    }
    // "Smooth 1" and "Smooth 2" are the same picture.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) ASSERT_EQ(icons[6].ByteAt(x, y), icons[7].ByteAt(x, y));
    // "Free 1" has its dot at (45, 37); the sampled curves end at x 44, "Mode 3" runs on to (45, 3).
    EXPECT_EQ(icons[3].ByteAt(45, 37), 255);
    EXPECT_EQ(icons[0].ByteAt(46, 3), 0);
    EXPECT_GT(icons[2].ByteAt(45, 3), 0);
    EXPECT_GT(icons[8].ByteAt(45, 3), 0) << "the stairs end at (45, 3)";
}
