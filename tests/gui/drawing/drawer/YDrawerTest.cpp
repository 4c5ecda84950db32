/*
 * Checks how the drawer breaks larger requests down into primitive blits, fills and lines, by
 * drawing on a recorder that keeps each call as a line of text and comparing that list. The list
 * accumulates and keeps its order, so a test that draws in several steps clears it between them.
 * Rectangles include their right and bottom edges, and colours print as alpha followed by the
 * components in reverse, so YColor{10, 20, 30, 255} reads FF1E140A. For the offset drawer the
 * recorder is the wrapped inner drawer and shows the coordinates after the shift, while the clip
 * tests read and set the recorder's clip directly.
 */
#include "core/YException.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/support/YRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Calls = std::vector<std::string>;

// The two low bits of the layout choose the blit, and the bit of value 4 suppresses drawing
// whatever the low bits say (5 and 7 draw nothing). That bit is looked at before the refused value
// 8: layout 12, which is 8 | 4, stays silent, while plain 8 throws.
TEST(YDrawer, BitmapLayoutBltChoosesTheBlitByLayout) {
    YBitmap bitmap(4, 3);
    const YRect dest{1, 2, 30, 40};
    const YRect source{0, 0, 3, 2};
    struct Case {
        uint8_t layout;
        const char* call;
    };
    const Case cases[] = {{0, "StretchBlt"}, {1, "StretchBltV"}, {2, "StretchBltH"}, {3, "PatBlt"},
                          {4, nullptr},      {5, nullptr},       {7, nullptr},       {12, nullptr}};
    for (const Case& c : cases) {
        YRecordingDrawer d;
        d.BitmapLayoutBlt(dest, bitmap, source, c.layout, 200, 1);
        if (c.call) {
            // The count is asserted, not just expected, because the next line indexes the first
            // call.
            ASSERT_EQ(d.calls.size(), 1u);
            EXPECT_EQ(d.calls[0], std::string(c.call) + " (1,2,30,40) 4x3 (0,0,3,2) a200 m1");
        } else {
            EXPECT_TRUE(d.calls.empty()) << int(c.layout);
        }
    }
    YRecordingDrawer d;
    // A try block stands here because the message is compared too; FAIL is reached only if the
    // call returned normally.
    try {
        d.BitmapLayoutBlt(dest, bitmap, source, 8, 200, 1);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().CompareNoCase("Invalid bitmap layout flags specified for processing."), 0);
    }
    YBitmap empty;
    d.BitmapLayoutBlt(dest, empty, source, 8, 200, 1); // an empty bitmap draws nothing before the check
    EXPECT_TRUE(d.calls.empty());
}

TEST(YDrawer, StretchBltFRoundsHalvesToEvenAndBadValuesToZero) {
    YRecordingDrawer d;
    YBitmap bitmap(2, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.StretchBltF(2.5, 3.5, -2.5, 1e10, bitmap, YRect{0, 0, 1, 1}, 255, 12);
    d.StretchBltF(nan, std::numeric_limits<double>::infinity(), 2147483647.4, -2147483648.0, bitmap, YRect{0, 0, 1, 1},
                  7, 1);
    EXPECT_EQ(d.calls, (Calls{"StretchBlt (2,4,-2,0) 2x2 (0,0,1,1) a255 m12",
                              "StretchBlt (0,0,2147483647,-2147483648) 2x2 (0,0,1,1) a7 m1"}));
}

// A stripe's weight is its distance from the first edge times 255, divided by d, the distance
// between the edges: 2 * 255 / 4 = 127. Each byte is then scaled by weight / 256 and cut down, so
// at x = 2 the component 200 becomes (200 * 127) >> 8 = 99, which is 63 in hex, and alpha 255
// becomes 126, or 7E.
TEST(YDrawer, GradientStripesBlendPerByteInsideTheClip) {
    YRecordingDrawer d;
    // The clip drops columns 0, 1 and 4, yet the weights still come from the full rectangle.
    // Taking them from the clipped part would make the gradient shift whenever only a piece is
    // repainted.
    d.clip = YRect{2, 0, 3, 99};
    d.FillGradientStripes(YRect{0, 5, 4, 6}, YColor{0, 0, 0, 0}, YColor{200, 100, 50, 255}, 1, 1);
    // d = 4: weights 127 (x = 2) and 191 (x = 3), alpha blended like the colours.
    EXPECT_EQ(d.calls, (Calls{"FillRectangle (2,5,2,6) 7E183163 m1", "FillRectangle (3,5,3,6) BE254A95 m1"}));
    d.calls.clear();
    d.clip = YRect{0, 0, 99, 99};
    d.FillGradientStripes(YRect{0, 0, 3, 1}, YColor{10, 10, 10, 10}, YColor{20, 20, 20, 20}, 0, 2);
    // Two rows: d = 1, so the second row has weight 255, the second colour itself.
    EXPECT_EQ(d.calls, (Calls{"FillRectangle (0,0,3,0) 0A0A0A0A m2", "FillRectangle (0,1,3,1) 14141414 m2"}));
    d.calls.clear();
    // With inclusive edges a right edge of -1 beside a left edge of 0 means a width of zero, so
    // nothing may be drawn.
    d.FillGradientStripes(YRect{0, 0, -1, 1}, YColor{}, YColor{}, 0, 2);
    EXPECT_TRUE(d.calls.empty());
}

// The shadow is the same text one pixel right and down, in the inverted colour: {10, 20, 30}
// becomes {245, 235, 225}. Its alpha is ((text alpha + 1) * shadow alpha) >> 8, here (256 * 128)
// >> 8 = 128, or 80 in hex. It has to come before the text, or it would cover it. The caller's
// rectangle keeps its value, which is why the later calls can pass r again.
TEST(YDrawer, AlignedTextOutMovesTheRectangleAndDrawsTheShadowFirst) {
    class Face : public YFontFace {
    public:
        explicit Face(int32_t lineHeight) { SetMetrics(lineHeight, 0, lineHeight); }
    };
    // The two faces sit on either side of the shadow's limit: a line height of 11 gets one, 10
    // does not.
    Face tall(11), small(10);
    YFont font;
    YRecordingDrawer d;
    d.SetTextShadowAlpha(128);
    YRect r{0, 0, 50, 20};
    d.AlignedTextOut(font, r, "Hi", 1, YColor{10, 20, 30, 255}, 1);
    EXPECT_TRUE(d.calls.empty()); // no face
    font.SetFace(&tall);
    d.AlignedTextOut(font, r, "Hi", 1, YColor{10, 20, 30, 255}, 1);
    EXPECT_EQ(d.calls, (Calls{"PaintAlignedText (1,1,51,21) \"Hi\" f1 80E1EBF5 m1",
                              "PaintAlignedText (0,0,50,20) \"Hi\" f1 FF1E140A m1"}));
    d.calls.clear();
    font.SetFace(&small);
    d.AlignedTextOut(font, r, "Hi", 1, YColor{10, 20, 30, 1}, 1); // alpha 1: (2 * 128) >> 8 = 1, but small
    EXPECT_EQ(d.calls, (Calls{"PaintAlignedText (0,0,50,20) \"Hi\" f1 011E140A m1"}));
    d.calls.clear();
    // Fully transparent text issues no call at all, not even an invisible one.
    d.AlignedTextOut(font, r, "Hi", 1, YColor{10, 20, 30, 0}, 1);
    EXPECT_TRUE(d.calls.empty());
}

// Destinations are shifted by the origin (5,7) on their way to the inner drawer, while source
// rectangles, source points, radii and pens pass through unchanged. Each call uses small
// coordinates, so a missing or doubled shift shows at once in the recorded text.
TEST(YOffsetDrawer, AddsItsOriginToEveryDestinationAndForwards) {
    YRecordingDrawer inner;
    YOffsetDrawer d(&inner, YPoint{5, 7}, YSize{0, 0}, 0, nullptr, 3, nullptr);
    YBitmap bitmap(2, 2);
    YAlphaMask mask;
    const YLineStyle pen{YColor{1, 2, 3, 4}, 2, 13};
    const YColor c{9, 8, 7, 6};
    YPointArray points;
    points.Add(YPoint{1, 1});
    YPointArrayF pointsF;
    pointsF.Add(YPointF{0.5, 1.5});
    YColorPair pair(c, c);

    // StretchBlt and RoundRectangle write the shifted rectangle back into the caller's variable. A
    // caller that draws twice with one variable would therefore shift it twice, so each of these
    // calls gets a rectangle of its own.
    YRect stretched{0, 0, 10, 10};
    d.StretchBlt(stretched, bitmap, YRect{0, 0, 1, 1}, 255, 12);
    EXPECT_EQ(stretched, (YRect{5, 7, 15, 17})); // the caller's rectangle is moved
    YRect round{1, 1, 2, 2};
    d.RoundRectangle(round, 3, c, 1);
    EXPECT_EQ(round, (YRect{6, 8, 7, 9}));
    YRect filled{0, 0, 1, 1};
    d.FillRectangle(filled, c, 1);
    d.BitBlt(YRect{0, 0, 1, 1}, bitmap, YPoint{1, 1}, 9, 1);
    d.AlphaMask(YRect{0, 0, 1, 1}, mask, YPoint{0, 0}, c, 1);
    // The origin is added before rounding: 0.5 + 5 = 5.5 becomes 6. Rounding first would give 0 +
    // 5 = 5 and put the bitmap one pixel further left.
    d.StretchBltF(0.5, 0, 1, 1, bitmap, YRect{0, 0, 1, 1}, 1, 1);
    d.Line(YPoint{0, 0}, YPoint{1, 1}, pen);
    d.LineToF(YPointF{0.25, 0}, pen);
    d.EndLineToF();
    d.FillTriangle(YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10}, &c, 1);
    // For point lists the shift goes into the separate offset argument, (1,0) becoming (6,7). The
    // points themselves are handed on as they are, so the caller's array needs neither copying nor
    // changing.
    d.PolyLine(points, pen, YPoint{1, 0});
    d.FillPolygonF(pointsF, c, 1, YPoint{0, 0});
    d.PaintHorizontalGraph(pointsF, 4, pair, 1, YPoint{0, 1});
    // The negative of the origin lands exactly on the inner drawer's (0,0).
    d.SetPixel(YPoint{-5, -7}, c);
    d.Circle(YPoint{0, 0}, 4, c, 1);
    EXPECT_EQ(filled, (YRect{0, 0, 1, 1})); // copies elsewhere
    EXPECT_EQ(inner.calls, (Calls{
                               "StretchBlt (5,7,15,17) 2x2 (0,0,1,1) a255 m12",
                               "RoundRectangle (6,8,7,9) r3 06070809 m1",
                               "FillRectangle (5,7,6,8) 06070809 m1",
                               "BitBlt (5,7,6,8) 2x2 (1,1) a9 m1",
                               "AlphaMask (5,7,6,8) 0x0 (0,0) 06070809 m1",
                               "StretchBlt (6,7,6,8) 2x2 (0,0,1,1) a1 m1", // 5.5 rounds to 6
                               "Line (5,7) (6,8) pen 04030201 w2 m13",
                               "LineToF (5.25,7) pen 04030201 w2 m13",
                               "EndLineToF",
                               "FillTriangle (5,7) (15,7) (5,17) 06070809 m1",
                               "PolyLine [(1,1)] pen 04030201 w2 m13 (6,7)",
                               "FillPolygonF [(0.5,1.5)] 06070809 m1 (5,7)",
                               "PaintHorizontalGraph [(0.5,1.5)] b4 06070809 m1 (5,8)",
                               "SetPixel (0,0) 06070809",
                               "Circle (5,7) r4 06070809 m1",
                           }));

    // Size: the stored one, else the inner size less the origin; the clip in the drawer's coordinates.
    EXPECT_EQ(d.GetWidth(), 95);
    // The inner drawer is 100 high, less the origin's 7. A stored size of zero means that none was
    // given.
    EXPECT_EQ(d.GetHeight(), 93);
    YOffsetDrawer sized(&inner, YPoint{5, 7}, YSize{20, 30}, 0, nullptr, 3, nullptr);
    EXPECT_EQ(sized.GetWidth(), 20);
    EXPECT_EQ(sized.GetHeight(), 30);
    // Reading the clip subtracts the origin, 10 - 5 = 5 and 10 - 7 = 3, and setting it adds the
    // origin. The two must stay inverse to each other, or saving and restoring a clip through this
    // drawer would make it wander.
    inner.clip = YRect{10, 10, 50, 60};
    YRect clip;
    d.GetClipRectangle(clip);
    EXPECT_EQ(clip, (YRect{5, 3, 45, 53}));
    inner.calls.clear();
    d.SetClipRectangle(YRect{0, 0, 4, 4});
    EXPECT_EQ(inner.calls, (Calls{"SetClipRectangle (5,7,9,11)"}));
    EXPECT_EQ(d.GetPaintState(), 3);

    // Text: AlignedTextOut moves the rectangle once, by the offset drawer's own origin.
    class Face : public YFontFace {
    public:
        Face() { SetMetrics(8, 2, 10); }
    } face;
    YFont font;
    font.SetFace(&face);
    inner.calls.clear();
    YRect text{0, 0, 9, 9};
    // The base text routine ends in a virtual paint call. Were the rectangle shifted in both
    // places, the recorded one would start at (10,14) instead of (5,7).
    d.AlignedTextOut(font, text, "a", 0, c, 1);
    EXPECT_EQ(inner.calls, (Calls{"PaintAlignedText (5,7,14,16) \"a\" f0 06070809 m1"}));
}

// Colours, icons, metrics and scaling are answered by the style given to the constructor, which
// receives the stored control and paint state along with the index. None of these queries may
// reach the inner drawer, so its call list has to stay empty.
TEST(YOffsetDrawer, StyleQueriesGoToTheStoredStyleWithControlAndState) {
    // A style with recognisable answers: metrics are ten times the index, and the two scale
    // factors differ so that swapped axes would be noticed. Only icon and colour queries are
    // logged.
    struct Style : YDrawerStyle {
        std::vector<std::string> asked;
        YAlphaMask* GetIcon(YControl*, uint8_t state, int32_t index) override {
            asked.push_back("icon " + std::to_string(index) + " s" + std::to_string(state));
            return nullptr;
        }
        YBitmap* GetStdBitmap(YControl*, uint8_t, int32_t) override { return nullptr; }
        YFont* GetFont(YControl*, uint8_t, int32_t) override { return nullptr; }
        void GetColor(YControl* control, uint8_t state, YColor& color, int32_t index) override {
            asked.push_back("color " + std::to_string(index) + " s" + std::to_string(state) +
                            (control ? " control" : ""));
            color = YColor{1, 1, 1, 1};
        }
        void AdjustColor(YControl*, uint8_t, YColor& color, YColor source) override { color = source; }
        int32_t GetMetric(YControl*, uint8_t, int32_t index) override { return index * 10; }
        int32_t ScaleX(int32_t v) override { return v * 2; }
        int32_t ScaleY(int32_t v) override { return v * 3; }
    } style;
    YRecordingDrawer inner;
    // The pointer does not refer to a real control. That works because the style above merely
    // tests it for null and never dereferences it.
    auto* control = reinterpret_cast<YControl*>(&inner); // only passed through
    YOffsetDrawer d(&inner, YPoint{1, 1}, YSize{}, 0, control, 5, &style);
    YColor color;
    d.GetColor(color, 1);
    d.GetIcon(30);
    EXPECT_EQ(color, (YColor{1, 1, 1, 1}));
    EXPECT_EQ(d.GetMetric(2), 20);
    EXPECT_EQ(d.ScaleX(4), 8);
    EXPECT_EQ(d.ScaleY(4), 12);
    EXPECT_EQ(style.asked, (Calls{"color 1 s5 control", "icon 30 s5"}));
    EXPECT_TRUE(inner.calls.empty());

    // Without an inner drawer, drawing calls do nothing and the size is 0, so such a drawer can be
    // used without a surface.
    YOffsetDrawer measuring(nullptr, YPoint{}, YSize{}, 0, nullptr, 0, nullptr);
    YRect r{0, 0, 5, 5};
    measuring.FillRectangle(r, color, 1); // no inner drawer: nothing happens
    EXPECT_EQ(measuring.GetWidth(), 0);
}

// The saver remembers the clip when it is constructed and puts it back at the end of its scope,
// whatever clip was set in between. Release cancels the restoring, so the clip set last stays in
// force.
TEST(YDrawerClipSaver, GivesTheSavedClipBackAndNarrowsWhenAsked) {
    YRecordingDrawer d;
    d.clip = YRect{0, 0, 50, 50};
    {
        // The given rectangle can only narrow the clip, never widen it: {10, -5, 80, 20} cut with
        // {0, 0, 50, 50} leaves {10, 0, 50, 20}.
        YDrawerClipSaver saver(d, YRect{10, -5, 80, 20});
        EXPECT_EQ(d.clip, (YRect{10, 0, 50, 20}));
        d.SetClipRectangle(YRect{1, 1, 2, 2});
    }
    EXPECT_EQ(d.clip, (YRect{0, 0, 50, 50}));
    {
        YDrawerClipSaver saver(d);
        d.SetClipRectangle(YRect{1, 1, 2, 2});
        saver.Release();
    }
    EXPECT_EQ(d.clip, (YRect{1, 1, 2, 2}));
}

// A bitmap that fits keeps its size and goes through BitBlt; a larger one is reduced by a single
// factor for both axes and goes through StretchBlt. For a target 20 wide, the 40 x 20 bitmap is
// halved to 20 x 10 and centred in 100 rows from (100 - 10) / 2 = 45 to 54.
TEST(YDrawer, FittedBitmapsAreReducedWithTheirAspectAndPlacedByFlags) {
    YBitmap bitmap(40, 20);
    struct Case {
        YRect target;
        uint8_t flags;
        const char* call;
    };
    // The placement flags work per axis: 1 is left and 2 right, 8 is top and 0x10 bottom, and an
    // axis without a flag is centred.
    const Case cases[] = {
        {{0, 0, 99, 99}, 0, "BitBlt (30,40,69,59) 40x20 (0,0) a200 m1"},           // centred, never enlarged
        {{0, 0, 19, 99}, 0, "StretchBlt (0,45,19,54) 40x20 (0,0,39,19) a200 m1"},  // reduced to 20 x 10
        {{0, 0, 99, 99}, 1 | 0x10, "BitBlt (0,80,39,99) 40x20 (0,0) a200 m1"},     // left, bottom
        {{0, 0, 99, 99}, 2 | 8, "BitBlt (60,0,99,19) 40x20 (0,0) a200 m1"},        // right, top
    };
    for (const Case& c : cases) {
        YRecordingDrawer d;
        YRect drawn;
        d.DrawFittedBitmap(drawn, c.target, bitmap, YRect{0, 0, 39, 19}, c.flags, 200, 1, -1);
        EXPECT_EQ(d.calls, (Calls{c.call}));
    }
}

// The 3 x 3 corners keep their size and the rest is spread between them. In the source, 10 - 2 * 3
// = 4 pixels remain, 3 to 6; in the 30 x 20 target the middle runs from 3 to 26 across and 3 to 16
// down.
TEST(YDrawer, NineSliceKeepsCornersAndLaysOutEdgesAndCentre) {
    YRecordingDrawer d;
    YBitmap bitmap(10, 10);
    // The layouts 3, 1 and 2 belong to the centre, the top and bottom edges, and the left and
    // right edges, with the same meaning as in BitmapLayoutBlt: 3 calls PatBlt, 1 StretchBltV and
    // 2 StretchBltH.
    d.StretchNineSlice(YRect{0, 0, 29, 19}, bitmap, YRect{0, 0, 9, 9}, YSize{3, 3}, 3, 1, 2, 255, 1, 1.0);
    EXPECT_EQ(d.calls, (Calls{
                           "StretchBlt (0,0,2,2) 10x10 (0,0,2,2) a255 m1",
                           "StretchBltV (3,0,26,2) 10x10 (3,0,6,2) a255 m1",
                           "StretchBlt (27,0,29,2) 10x10 (7,0,9,2) a255 m1",
                           "StretchBltH (0,3,2,16) 10x10 (0,3,2,6) a255 m1",
                           "PatBlt (3,3,26,16) 10x10 (3,3,6,6) a255 m1",
                           "StretchBltH (27,3,29,16) 10x10 (7,3,9,6) a255 m1",
                           "StretchBlt (0,17,2,19) 10x10 (0,7,2,9) a255 m1",
                           "StretchBltV (3,17,26,19) 10x10 (3,7,6,9) a255 m1",
                           "StretchBlt (27,17,29,19) 10x10 (7,7,9,9) a255 m1",
                       }));
}

// The fill goes first and the outline on top of it. A part whose colours have alpha 0 is left out
// entirely, which lets the later steps look at the fill and the outline separately.
TEST(YDrawer, FramedElementFillsItsShapeAndClosesItsOutline) {
    YRecordingDrawer d;
    YFramedElement element;
    element.rect = YRect{0, 0, 9, 3};
    element.fillColor = YColor{0, 0, 0, 255};
    element.gradientColor = YColor{255, 255, 255, 255};
    element.outlineColor = YColor{1, 2, 3, 255};
    element.outlineWidth = 1;
    element.gradientType = 0;
    d.PaintFramedElement(element);
    // Four rows from the fill colour to the gradient colour (blended like the gradient stripes, so
    // two opaque colours mix to alpha 254), then the closed outline.
    EXPECT_EQ(d.calls, (Calls{"FillRectangle (0,0,9,0) FF000000 m1", "FillRectangle (0,1,9,1) FE545454 m1",
                              "FillRectangle (0,2,9,2) FEA9A9A9 m1", "FillRectangle (0,3,9,3) FFFFFFFF m1",
                              "PolyLine [(0,0) (9,0) (9,3) (0,3) (0,0)] pen FF030201 w1 m1 (0,0)"}));
    d.calls.clear();
    element.cornerType = YFramedElement::kTriangle;
    element.cornerSize = 2;
    // Equal fill and gradient colours make this a plain fill, so neighbouring rows can be merged.
    // With corner size 2 the insets of the four rows are 2, 1, 1 and 2, and the two middle rows
    // become one rectangle.
    element.gradientColor = element.fillColor;
    element.outlineColor.alpha = 0;
    d.PaintFramedElement(element);
    // Rows of one colour and one inset are filled as one rectangle.
    EXPECT_EQ(d.calls, (Calls{"FillRectangle (2,0,7,0) FF000000 m1", "FillRectangle (1,1,8,2) FF000000 m1",
                              "FillRectangle (2,3,7,3) FF000000 m1"}));
    // A taller plain fill under a clip: the middle rows are one rectangle that stops at the clip
    // or at the far corner, whichever comes first.
    struct Clipped {
        int32_t top, bottom;
        Calls expected;
    };
    // Ten rows give the insets 2, 1, 0 for the top corner, 0 for rows 2 to 7, then 1 and 2. Under
    // the clip 0-4 the middle rectangle ends at row 4, under 5-9 it starts at row 5 and ends at 7,
    // before the lower corner.
    element.rect = YRect{0, 0, 9, 9};
    const Clipped clipped[] = {
        {1, 8, {"FillRectangle (1,1,8,1) FF000000 m1", "FillRectangle (0,2,9,7) FF000000 m1",
                "FillRectangle (1,8,8,8) FF000000 m1"}},
        {0, 4, {"FillRectangle (2,0,7,0) FF000000 m1", "FillRectangle (1,1,8,1) FF000000 m1",
                "FillRectangle (0,2,9,4) FF000000 m1"}},
        {5, 9, {"FillRectangle (0,5,9,7) FF000000 m1", "FillRectangle (1,8,8,8) FF000000 m1",
                "FillRectangle (2,9,7,9) FF000000 m1"}},
    };
    for (const Clipped& c : clipped) {
        d.calls.clear();
        d.clip = YRect{0, c.top, 99, c.bottom};
        d.PaintFramedElement(element);
        EXPECT_EQ(d.calls, c.expected) << "clip rows " << c.top << "-" << c.bottom;
    }
    d.clip = YRect{0, 0, 99, 99};
    element.rect = YRect{0, 0, 9, 3};
    d.calls.clear();
    element.cornerType = YFramedElement::kRound;
    element.fillColor.alpha = element.gradientColor.alpha = 0;
    element.outlineColor.alpha = 255;
    d.PaintFramedElement(element);
    ASSERT_EQ(d.calls.size(), 1u);
    // The rfind at position 0 is a prefix test. Only the start of the outline is fixed, on the
    // left side two rows down where the rounded corner ends; the points along the curve are left
    // open.
    EXPECT_EQ(d.calls[0].rfind("PolyLine [(0,2) ", 0), 0u) << d.calls[0];
}
