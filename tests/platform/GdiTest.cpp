/*
 * Checks the software drawing calls by running them on small canvases and comparing the resulting
 * pixels with hand-worked values. Shapes are drawn with a pen and brush selected into the canvas's
 * context, and blits go from one canvas to another. The tests put the earlier objects back before
 * deleting their own, and the last one compares the count of live handles before and after its
 * work.
 */
#include "platform/gdi/Gdi.h"

#include "GdiCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gdi = platform::gdi;

namespace {
// The row as characters: '#' pen, 'o' brush, '.' untouched.
std::string Row(const Canvas& c, int32_t y, int32_t width) {
    std::string row;
    for (int32_t x = 0; x < width; ++x) {
        // The alpha byte is masked off, so the canvas's fill alpha does not affect the match.
        const uint32_t p = c.At(x, y) & 0xFFFFFF;
        row += p == 0x0000FF ? '#' : p == 0x00FF00 ? 'o' : '.';
    }
    return row;
}
} // namespace

// Right and bottom are exclusive: the rectangle from (1, 1) to (7, 6) fills columns 1 to 6 and
// rows 1 to 5, leaving a free border on the 8 by 7 canvas.
TEST(Gdi, ShapesEndBeforeRightAndBottomAndKeepTheAlphaByte) {
    struct Case {
        const char* name;
        bool (*draw)(gdi::Handle);
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"rectangle",
         [](gdi::Handle dc) { return gdi::Rectangle(dc, 1, 1, 7, 6); },
         {"........", ".######.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".######.", "........"}},
        {"ellipse",
         [](gdi::Handle dc) { return gdi::Ellipse(dc, 0, 0, 8, 7); },
         {"..####..", ".#oooo#.", "#oooooo#", "#oooooo#", "#oooooo#", ".#oooo#.", "..####.."}},
        {"rounded",
         [](gdi::Handle dc) { return gdi::RoundRect(dc, 0, 0, 8, 7, 4, 4); },
         {".######.", "#oooooo#", "#oooooo#", "#oooooo#", "#oooooo#", "#oooooo#", ".######."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Black with alpha 0x80: the colour reads as untouched in Row, and the unusual alpha shows
        // whether drawing overwrote that byte.
        Canvas canvas(8, 7, 0x80000000u);
        const gdi::Handle pen = gdi::CreatePen(gdi::kPenSolid, 1, gdi::MakeColorRef(0, 0, 255));
        const gdi::Handle brush = gdi::CreateSolidBrush(gdi::MakeColorRef(0, 255, 0));
        const gdi::Handle oldPen = gdi::SelectObject(canvas.dc, pen);
        const gdi::Handle oldBrush = gdi::SelectObject(canvas.dc, brush);
        ASSERT_TRUE(c.draw(canvas.dc));
        for (int32_t y = 0; y < 7; ++y) EXPECT_EQ(Row(canvas, y, 8), c.rows[size_t(y)]) << "row " << y;
        for (uint32_t p : canvas.pixels) EXPECT_EQ(p >> 24, 0x80u);
        // Pen and brush must leave the context before they are deleted below.
        gdi::SelectObject(canvas.dc, oldPen);
        gdi::SelectObject(canvas.dc, oldBrush);
        gdi::DeleteObject(pen);
        gdi::DeleteObject(brush);
    }
}

TEST(Gdi, ClipRegionsLimitDrawingAndTheHollowBrushLeavesTheInside) {
    Canvas canvas(8, 8, 0);
    const gdi::Handle region = gdi::CreateRectRgn(2, 2, 5, 5);
    EXPECT_EQ(gdi::SelectClipRgn(canvas.dc, region), gdi::kSimpleRegion);
    gdi::DeleteObject(region); // the context keeps its own copy
    // The brush is held only by the context; the SelectObject call further down returns its handle
    // for deletion.
    const gdi::Handle oldBrush = gdi::SelectObject(canvas.dc, gdi::CreateSolidBrush(0xFFFFFF));
    // A pattern copy paints with the selected brush, so no source context is needed and 0 is
    // passed.
    ASSERT_TRUE(gdi::BitBlt(canvas.dc, 0, 0, 8, 8, 0, 0, 0, gdi::kPatCopy));
    int32_t painted = 0;
    for (uint32_t p : canvas.pixels) painted += p != 0;
    // The region spans 2 to 4 in both directions, 3 x 3 = 9 pixels; (5, 5) is already outside.
    EXPECT_EQ(painted, 9);
    EXPECT_EQ(canvas.At(2, 2), 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(5, 5), 0u);
    gdi::DeleteObject(gdi::SelectObject(canvas.dc, gdi::GetStockObject(gdi::kHollowBrush)));
    // A region of 0 removes the clip; otherwise the rectangle's corner at (0, 0) could not be
    // drawn.
    gdi::SelectClipRgn(canvas.dc, 0);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0xFF123456u);
    ASSERT_TRUE(gdi::Rectangle(canvas.dc, 0, 0, 8, 8));
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u); // the black pen
    EXPECT_EQ(canvas.At(4, 4), 0xFF123456u);
    gdi::SelectObject(canvas.dc, oldBrush);
}

TEST(Gdi, AlphaBlendIsPremultipliedSourceOverWithConstantAlpha) {
    Canvas dest(2, 1, 0xFF0000FFu);   // opaque blue
    Canvas source(1, 1, 0x80800000u); // red at alpha 128, premultiplied
    gdi::BlendFunction blend;
    blend.format = gdi::kSourceAlpha;
    ASSERT_TRUE(gdi::AlphaBlend(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, blend));
    // The destination keeps 255 - 128 = 127 parts of 255: blue falls to 127 (0x7F), red is the
    // source's 128 (0x80), and alpha is 128 + 127 = 255.
    EXPECT_EQ(dest.At(0, 0), 0xFF80007Fu);
    blend.format = 0;
    blend.constantAlpha = 64; // the source counts as alpha 64, whatever its own
    ASSERT_TRUE(gdi::AlphaBlend(dest.dc, 1, 0, 1, 1, source.dc, 0, 0, 1, 1, blend));
    // Source channels scale to 128 * 64 / 255, rounded to 32 (0x20), and the destination keeps 255
    // - 64 = 191 (0xBF). Alpha is 32 + 191 = 223 (0xDF).
    EXPECT_EQ(dest.At(1, 0), 0xDF2000BFu);
}

// Doubling both sizes turns each source pixel into a 2 by 2 block, with no mixed colours between
// them.
TEST(Gdi, StretchBltTakesTheNearestPixel) {
    Canvas source(2, 1, 0);
    source.pixels = {0xFF111111u, 0xFF222222u};
    Canvas dest(4, 2, 0);
    ASSERT_TRUE(gdi::StretchBlt(dest.dc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, gdi::kSrcCopy));
    EXPECT_EQ(dest.pixels, (std::vector<uint32_t>{0xFF111111u, 0xFF111111u, 0xFF222222u, 0xFF222222u,
                                                  0xFF111111u, 0xFF111111u, 0xFF222222u, 0xFF222222u}));
}

// AlphaBlend needs the whole source rectangle inside the 4 by 4 source: starting at 3 with width 2
// ends at 5, so it is refused even though one column would fit.
TEST(Gdi, BlitsRefuseEmptySizesAndAlphaBlendRefusesSourcesOutsideTheSource) {
    Canvas dest(4, 4, 0);
    Canvas source(4, 4, 0xFFFFFFFFu);
    gdi::BlendFunction blend;
    struct Case {
        int32_t w, h, sx, sy, sw, sh;
        bool ok;
    };
    for (const Case& c : std::vector<Case>{{2, 2, 0, 0, 2, 2, true},
                                           {0, 2, 0, 0, 2, 2, false},
                                           {2, -1, 0, 0, 2, 2, false},
                                           {2, 2, 0, 0, 0, 2, false},
                                           {2, 2, 3, 0, 2, 2, false},
                                           {2, 2, -1, 0, 2, 2, false},
                                           {2, 2, 0, 3, 2, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " from " << c.sx << "," << c.sy);
        EXPECT_EQ(gdi::AlphaBlend(dest.dc, 0, 0, c.w, c.h, source.dc, c.sx, c.sy, c.sw, c.sh, blend), c.ok);
    }
    EXPECT_FALSE(gdi::BitBlt(dest.dc, 0, 0, 0, 1, source.dc, 0, 0, gdi::kSrcCopy));
    EXPECT_FALSE(gdi::StretchBlt(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, -2, gdi::kSrcCopy));
    // BitBlt copies the part that lies inside the source.
    std::fill(dest.pixels.begin(), dest.pixels.end(), 0u);
    // Only the source's last 2 by 2 pixels are in reach: (1, 1) comes from (3, 3), while (2, 2)
    // would need (4, 4) and stays 0.
    EXPECT_TRUE(gdi::BitBlt(dest.dc, 0, 0, 4, 4, source.dc, 2, 2, gdi::kSrcCopy));
    EXPECT_EQ(dest.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(dest.At(2, 2), 0u);
}

TEST(Gdi, StockObjectsOutliveDeletionAndFailuresCanBeInjected) {
    // Taken before the canvas exists and compared after the inner block has destroyed it, so a
    // handle left over would show.
    const size_t live = gdi::CountLiveHandles();
    const gdi::Handle hollow = gdi::GetStockObject(gdi::kHollowBrush);
    EXPECT_TRUE(gdi::DeleteObject(hollow));
    EXPECT_EQ(gdi::GetStockObject(gdi::kHollowBrush), hollow);
    {
        Canvas canvas(2, 2, 0);
        // SelectObject returns what was selected before, which shows that a new context starts
        // with the white brush.
        EXPECT_EQ(gdi::SelectObject(canvas.dc, hollow), gdi::GetStockObject(gdi::kWhiteBrush));

        // The failure is used up by one call: the first Ellipse returns false, the second draws.
        // Both are recorded, so calls[1] is the one that succeeded.
        gdi::FailNextCalls("Ellipse", 1);
        gdi::StartRecording();
        EXPECT_FALSE(gdi::Ellipse(canvas.dc, 0, 0, 2, 2));
        EXPECT_TRUE(gdi::Ellipse(canvas.dc, 0, 0, 2, 2));
        const std::vector<gdi::Call> calls = gdi::StopRecording();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].name, "Ellipse");
        EXPECT_EQ(calls[1].args, (std::vector<int64_t>{int64_t(canvas.dc), 0, 0, 2, 2}));
        // A handle that names no object is refused with 0.
        EXPECT_EQ(gdi::SelectObject(canvas.dc, 12345), 0u);
    }
    EXPECT_EQ(gdi::CountLiveHandles(), live);
}
