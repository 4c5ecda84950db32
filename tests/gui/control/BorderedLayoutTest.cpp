// Layouts of controls with borders: each control keeps its border free on every side of the cell
// it is given, the larger of its own border and the style's default counts, the window's minimal
// size holds the borders, and a style's frame moves the content inside it.

#include "ControlFromDescription.h"

#include "gui/control/YStyleBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BorderedStyle : public YStyleBase {
public:
    int32_t border = 0;
    int32_t frame = 0;
    int32_t GetDefLayoutBorder() override { return border; }
    void GetFrameExtra(YControl& control, int32_t& width, int32_t& height) override {
        width = height = control.IsTopLevel() ? frame : 0;
    }
};

std::unique_ptr<YControl> Load(const std::string& xml, YStyleBase& style) {
    std::unique_ptr<YControl> window = ControlFromDescription(xml);
    if (window) window->SetStyle(&style);
    return window;
}

// Two fixed 10 x 5 controls side by side, the first with borders 2 and 1, the second 6 and 3.
const char kBorderedRow[] = R"(<w type="container" sizex="1" sizey="1" minclientsizex="0" minclientsizey="0">
  <h type="horizontal"><c type="container" name="a" minclientsizex="10" minclientsizey="5" layoutborderx="2"
     layoutbordery="1" layoutratiox="0" layoutratioy="0"/>
  <c type="container" name="b" minclientsizex="10" minclientsizey="5" layoutborderx="6" layoutbordery="3"
     layoutratiox="0" layoutratioy="0"/></h></w>)";

} // namespace

TEST(BorderedLayout, EachControlKeepsItsBorderFreeInItsCell) {
    struct Case {
        int32_t styleBorder, frame;
        YSize window;
        YRect a, b; // in window coordinates
    } const cases[] = {
        // Widths 2 + 10 + 2 and 6 + 10 + 6, heights 1 + 5 + 1 and 3 + 5 + 3.
        {0, 0, {36, 11}, {2, 3, 11, 7}, {20, 3, 29, 7}},
        // The style's default border of 4 wins over a's own 2 and 1 and over b's 3 rows; b keeps
        // its 6 columns. Each control is centred in the height of the row.
        {4, 0, {40, 13}, {4, 4, 13, 8}, {24, 4, 33, 8}},
        // A frame of 10 in each direction puts the content 5 pixels in.
        {0, 10, {46, 21}, {7, 8, 16, 12}, {25, 8, 34, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style border " + std::to_string(c.styleBorder) + ", frame " + std::to_string(c.frame));
        BorderedStyle style;
        style.border = c.styleBorder;
        style.frame = c.frame;
        auto window = Load(kBorderedRow, style);
        ASSERT_TRUE(window);
        window->LayoutWindow();
        EXPECT_EQ(window->GetSize(), c.window);
        EXPECT_EQ(window->FindChild(YString("a"))->GetRectInWindow(), c.a);
        EXPECT_EQ(window->FindChild(YString("b"))->GetRectInWindow(), c.b);
    }
}
