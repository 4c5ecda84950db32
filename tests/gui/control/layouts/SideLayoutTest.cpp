/*
 * Each case describes a 100 x 50 window holding one strip, lays it out and compares the rectangles
 * its controls got with expected ones. The strip's element is spliced into a common window
 * element, so the cases differ just in the strip's side, its controls and their sizes, ratios and
 * placements.
 */
#include "gui/control/ControlFromDescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A strip's only control has the whole strip as its cell and sits in it by its placement; several
// controls stand side by side, the free length going to those with a ratio.
TEST(SideLayout, ControlsSitInTheirCellsByTheirPlacement) {
    struct Case {
        const char* what;
        std::string strip; // the side layout element of a 100 x 50 window
        // Rectangles include both end pixels. A control 20 wide centred in 100 starts at (100 -
        // 20) / 2 = 40 and ends at 59. In the side-by-side case the strip is as high as its
        // tallest control, 10, so a control 6 high at the bottom covers rows 4 to 9.
        YRect a, b;        // in window coordinates; b unused when left empty
    } const cases[] = {
        {"one control centred along and across",
         R"(<s type="top"><c name="a" type="container" minclientsizex="20" minclientsizey="10"
             layoutratiox="0" layoutratioy="0" layoutplacement="center,center"/></s>)",
         {40, 0, 59, 9},
         {}},
        {"one control at the right end",
         R"(<s type="bottom"><c name="a" type="container" minclientsizex="20" minclientsizey="10"
             layoutratiox="0" layoutratioy="0" layoutplacement="right,center"/></s>)",
         {80, 40, 99, 49},
         {}},
        {"a left strip places along its height",
         R"(<s type="left"><c name="a" type="container" minclientsizex="10" minclientsizey="20"
             layoutratiox="0" layoutratioy="0" layoutplacement="center,bottom"/></s>)",
         {0, 30, 9, 49},
         {}},
        {"two controls stand side by side from the start",
         R"(<s type="top"><c name="a" type="container" minclientsizex="20" minclientsizey="10"
             layoutratiox="0" layoutratioy="0" layoutplacement="center,center"/>
             <c name="b" type="container" minclientsizex="20" minclientsizey="6"
             layoutratiox="0" layoutratioy="0" layoutplacement="right,bottom"/></s>)",
         {0, 0, 19, 9},
         {20, 4, 39, 9}},
        {"a control with a ratio takes the free length",
         R"(<s type="top"><c name="a" type="container" minclientsizex="20" minclientsizey="10"
             layoutratiox="0" layoutratioy="0" layoutplacement="right,center"/>
             <c name="b" type="container" minclientsizex="20" minclientsizey="10"
             layoutratiox="100" layoutratioy="0"/></s>)",
         {0, 0, 19, 9},
         {20, 0, 99, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = ControlFromDescription(
            R"(<w type="container" sizex="100" sizey="50" minclientsizex="0" minclientsizey="0">)" + c.strip +
            "</w>");
        ASSERT_TRUE(window);
        window->LayoutWindow();
        // The expected rectangles count on this size; had the layout resized the window, every
        // right or bottom position would be off for a reason unrelated to placement.
        ASSERT_EQ(window->GetSize(), (YSize{100, 50}));
        EXPECT_EQ(window->FindChild(YString("a"))->GetRectInWindow(), c.a);
        // The one-control cases have no "b", so the lookup gives null and the second rectangle is
        // not compared.
        if (YControl* b = window->FindChild(YString("b"))) {
            EXPECT_EQ(b->GetRectInWindow(), c.b);
        }
    }
}
