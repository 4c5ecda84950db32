// Frame geometry and the element geometry queries of the textured style.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace {

// A control whose paint state the test sets.
class StatedControl final : public YControl {
public:
    StatedControl(int32_t type, YSize size, uint8_t state = 1) : YControl(nullptr, YString("c")), m_state(state) {
        SetControlType(type);
        SetSize(size);
    }
    uint8_t GetPaintState() const override { return m_state; }
    uint8_t m_state;
};

std::string Items() {
    return "<panel><image borderx=\"3\" bordery=\"4\"/><normalcaption captionheight=\"18\" topborder=\"2\"/></panel>"
           "<button contentmovex=\"1\" contentmovey=\"2\"><image borderx=\"5\" bordery=\"3\" contentoffsetx=\"1\"/>"
           "</button>"
           "<knob enablevaluebutton=\"1\"><image borderx=\"0\" bordery=\"0\"><normal><image id=\"strip\"/></normal>"
           "</image></knob>"
           "<vscrollbar scrollbarsize=\"12\"><image><normal width=\"10\" height=\"20\"/></image></vscrollbar>"
           "<edit><image borderx=\"-2\" bordery=\"1\"/></edit>";
}

} // namespace

TEST(FrameGeometry, BordersCaptionsAndRectanglesFollowTheElementTable) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    StatedControl panel(YControl::kPanel, {100, 60});
    int32_t width = 0, height = 0;
    style->GetFrameExtra(panel, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 8) << "no caption: twice the vertical border";
    panel.SetCaptionType(2);
    EXPECT_EQ(style->GetCaptionHeight(3, 2, false), 20) << "the caption height includes its top border";
    EXPECT_EQ(style->GetCaptionHeight(3, 2, true), 18);
    EXPECT_EQ(style->GetCaptionHeight(8, 2, false), 0) << "buttons carry no captions";
    YRect frame, client;
    style->GetWindowRects(panel, frame, client);
    EXPECT_EQ(client, (YRect{3, 20, 96, 55}));
    YSize minimal;
    style->GetMinimalSize(minimal, panel, {10, 10}, 0);
    EXPECT_EQ(minimal, (YSize{16, 10 + 4 + 20})) << "a caption replaces one border";
    EXPECT_TRUE(style->IsInCaption(panel, {5, 19}));
    EXPECT_FALSE(style->IsInCaption(panel, {5, 20}));

    StatedControl edit(YControl::kEdit, {50, 20});
    EXPECT_EQ(style->AddBorders(edit, false, 30), 26) << "negative borders shrink";
    style->GetNegativeBorders(width, height, edit);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 0);
}

TEST(ElementGeometry, ButtonsMoveTheirContentWhileClickedAndKnobsFitTheirFrame) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    StatedControl button(YControl::kButton, {60, 20}, 1);
    YRect frame, client;
    style->GetWindowRects(button, frame, client);
    EXPECT_EQ(client, (YRect{6, 3, 55, 16}));
    button.m_state = 1 | 8;
    style->GetWindowRects(button, frame, client);
    EXPECT_EQ(client, (YRect{7, 5, 56, 18}));

    StatedControl knob(YControl::kKnob, {120, 50});
    YSize minimal;
    style->GetMinimalSize(minimal, knob, {60, 10}, 0);
    // The row is the value button's, whose borders are the reader's default 2.
    EXPECT_EQ(minimal, (YSize{40 + 60 + 4, 40})) << "the value button's texts stand right of the knob";
    style->GetWindowRects(knob, frame, client);
    EXPECT_EQ(client, (YRect{39 + 2, 5 + 2, 119 - 2, 44 - 2}));

    StatedControl bar(YControl::kVScrollBar, {12, 100});
    style->GetMinimalSize(minimal, bar, {0, 0}, 0);
    EXPECT_EQ(minimal, (YSize{12, 20}));
}
