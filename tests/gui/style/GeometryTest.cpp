// Frame geometry and the element geometry queries of the textured style.

#include "StyleTestSupport.h"
#include "support/FakeGPUDrawer.h"
#include "support/GalleryWindows.h"

#include "gui/control/YControl.h"
#include "gui/style/YStyledControls.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace {

// A control whose paint state the test sets.
class StatedControl final : public YControl {
public:
    // State 1 is the plain enabled state. The state is a public field, so a test can change it
    // between two queries on the same control.
    StatedControl(int32_t type, YSize size, uint8_t state = 1) : YControl(nullptr, YString("c")), m_state(state) {
        SetControlType(type);
        SetSize(size);
    }
    uint8_t GetPaintState() const override { return m_state; }
    uint8_t m_state;
};

// One definition serves several tests, and the expected rectangles are derived from its numbers.
// Changing a border, a caption height or an offset here means working out those rectangles again.
std::string Items() {
    return "<panel><image borderx=\"3\" bordery=\"4\"/><normalcaption captionheight=\"18\" topborder=\"2\"/></panel>"
           "<button contentmovex=\"1\" contentmovey=\"2\"><image borderx=\"5\" bordery=\"3\" contentoffsetx=\"1\"/>"
           "</button>"
           "<knob enablevaluebutton=\"1\"><image borderx=\"0\" bordery=\"0\"><normal><image id=\"strip\"/></normal>"
           "</image></knob>"
           "<vscrollbar scrollbarsize=\"12\"><image><normal width=\"10\" height=\"20\"/></image></vscrollbar>"
           "<edit><image borderx=\"-2\" bordery=\"1\"/></edit>";
}

// A tracker whose value-button flag the test sets.
class TrackerControl final : public YControl, public YStyledValues {
public:
    // The style's enablevaluebutton stays on in the tests here, so this flag alone decides whether
    // the button is shown.
    TrackerControl(int32_t type, YSize size, bool button) : YControl(nullptr, YString("t")), m_button(button) {
        SetControlType(type);
        SetSize(size);
    }
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return 0.5; }
    bool ShowsValueButton() const override { return m_button; }
    bool m_button;
};

// The buttons are chosen to fit the controls of the main cases: 30 by 16 inside 200 by 20, and 20
// by 18 inside 24 by 200.
std::string TrackerItems() {
    return "<tracker enablevaluebutton=\"1\"><image borderx=\"2\" bordery=\"1\"/>"
           "<valuebutton width=\"30\" height=\"16\"/></tracker>"
           "<vtracker enablevaluebutton=\"1\"><image borderx=\"1\" bordery=\"2\"/>"
           "<valuebutton width=\"20\" height=\"18\"/></vtracker>";
}

} // namespace

TEST(FrameGeometry, BordersCaptionsAndRectanglesFollowTheElementTable) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    StatedControl panel(YControl::kPanel, {100, 60});
    int32_t width = 0, height = 0;
    // Without a caption the panel adds 2 * 4 = 8 to the height. Its horizontal border of 3 does
    // not show in the width, which stays 0.
    style->GetFrameExtra(panel, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 8) << "no caption: twice the vertical border";
    panel.SetCaptionType(2);
    // The last argument leaves out the top border when true: 18 + 2 = 20 with it, 18 without.
    EXPECT_EQ(style->GetCaptionHeight(3, 2, false), 20) << "the caption height includes its top border";
    EXPECT_EQ(style->GetCaptionHeight(3, 2, true), 18);
    EXPECT_EQ(style->GetCaptionHeight(8, 2, false), 0) << "buttons carry no captions";
    YRect frame, client;
    style->GetWindowRects(panel, frame, client);
    // Rectangles include their right and bottom edges. The sides are 3 and 100 - 1 - 3 = 96, the
    // bottom is 60 - 1 - 4 = 55, and the top is the caption's 20 in place of the border's 4.
    EXPECT_EQ(client, (YRect{3, 20, 96, 55}));
    YSize minimal;
    style->GetMinimalSize(minimal, panel, {10, 10}, 0);
    EXPECT_EQ(minimal, (YSize{16, 10 + 4 + 20})) << "a caption replaces one border";
    // The caption takes rows 0 to 19, so these two points lie on either side of its lower edge.
    EXPECT_TRUE(style->IsInCaption(panel, {5, 19}));
    EXPECT_FALSE(style->IsInCaption(panel, {5, 20}));

    StatedControl edit(YControl::kEdit, {50, 20});
    // The false argument picks the horizontal border: 30 + 2 * -2 = 26.
    EXPECT_EQ(style->AddBorders(edit, false, 30), 26) << "negative borders shrink";
    // Both sides are summed and given as a positive amount, 2 * 2 = 4. The vertical border is 1,
    // which is not negative, so it adds nothing.
    style->GetNegativeBorders(width, height, edit);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 0);
}

TEST(ElementGeometry, ButtonsMoveTheirContentWhileClickedAndKnobsFitTheirFrame) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    StatedControl button(YControl::kButton, {60, 20}, 1);
    YRect frame, client;
    style->GetWindowRects(button, frame, client);
    // The content offset of 1 shifts both sides: left is 5 + 1 = 6 and right is 59 - 5 + 1 = 55.
    // Top and bottom keep the plain border of 3.
    EXPECT_EQ(client, (YRect{6, 3, 55, 16}));
    // Bit 8 marks the button as clicked. The client then moves by contentmovex and contentmovey,
    // (1, 2), and keeps its size.
    button.m_state = 1 | 8;
    style->GetWindowRects(button, frame, client);
    EXPECT_EQ(client, (YRect{7, 5, 56, 18}));

    // The 40 by 400 strip holds square frames, so one frame is 40 by 40. The text row needs 10 + 4
    // = 14 pixels of height, less than the frame's 40, so the frame decides the minimal height.
    StatedControl knob(YControl::kKnob, {120, 50});
    YSize minimal;
    style->GetMinimalSize(minimal, knob, {60, 10}, 0);
    // The row is the value button's, whose borders are the reader's default 2.
    EXPECT_EQ(minimal, (YSize{40 + 60 + 4, 40})) << "the value button's texts stand right of the knob";
    style->GetWindowRects(knob, frame, client);
    // The 40 pixel frame is centred in the height of 50, taking rows 5 to 44. The value button
    // starts at the frame's last column, 39, and its border of 2 is then taken off on all four
    // sides.
    EXPECT_EQ(client, (YRect{39 + 2, 5 + 2, 119 - 2, 44 - 2}));

    StatedControl bar(YControl::kVScrollBar, {12, 100});
    style->GetMinimalSize(minimal, bar, {0, 0}, 0);
    // The width is scrollbarsize, 12, not the image's 10. The height is the image's 20.
    EXPECT_EQ(minimal, (YSize{12, 20}));
}

TEST(FrameGeometry, ACollapsedWindowMeasuresItsCollapsedSizeAndACollapsingWindowDropsItsHeight) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    StatedControl panel(YControl::kPanel, {100, 60});
    panel.collapsable = true;
    panel.SetCaptionType(2);
    panel.collapsedSize = {140, 24};
    panel.SetCollapsed({true, nullptr, true});
    // The size is set again after collapsing, so the rectangles below start from a known 100 by
    // 60.
    panel.SetSize({100, 60});
    YRect frame, client;
    style->GetWindowRects(panel, frame, client);
    // Right is 140 - 1 - 3 = 136 and bottom is 24 - 1 - 4 = 19. With the top at 20 the bottom lies
    // one row above it, which is how an empty inclusive rectangle looks.
    EXPECT_EQ(frame, (YRect{3, 20, 136, 19})) << "the wider collapsed width and the collapsed height";
    EXPECT_EQ(client, (YRect{3, 20, 136, 19}));
    panel.collapsedSize = {40, 24};
    style->GetWindowRects(panel, frame, client);
    // The collapsed width of 40 is less than 100, so the right edge is 99 - 3 = 96 again.
    EXPECT_EQ(frame.right, 96) << "a narrower collapsed width leaves the width alone";

    // The minimal height must start above zero, or the zero expected after the call would prove
    // nothing.
    ASSERT_GT(panel.GetMinimalSize().height, 0);
    style->ApplyCollapsedSize(panel);
    EXPECT_EQ(panel.GetSize(), (YSize{100, 0}));
    EXPECT_EQ(panel.GetMinimalSize().height, 0);
}

TEST(ElementGeometry, TrackersShowingTheirValueButtonKeepTheirContentInIt) {
    auto style = ReadStyle(MakeLibrary(Definition("", Items() + TrackerItems()), {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    struct Case {
        int32_t type;
        YSize size;
        bool vertical;
    };
    for (const Case& c : {Case{YControl::kTracker, {200, 20}, false}, Case{YControl::kVTracker, {24, 200}, true}}) {
        SCOPED_TRACE(c.type);
        TrackerControl shown(c.type, c.size, true);
        const YRect button = style->GetTrackerValueButtonRect(shown, c.vertical);
        // An empty button would make the equalities below hold without showing that a button was
        // placed, so the test stops here if either extent is empty.
        ASSERT_LE(button.left, button.right);
        ASSERT_LE(button.top, button.bottom);
        YRect frame, client;
        style->GetWindowRects(shown, frame, client);
        EXPECT_EQ(frame, button);
        EXPECT_EQ(client, button);
        EXPECT_EQ(style->GetContentRect(shown), button) << "the texts are painted in the button";

        TrackerControl hidden(c.type, c.size, false);
        style->GetWindowRects(hidden, frame, client);
        int32_t bx = 0, by = 0;
        style->GetElementBorders(bx, by, c.type, 1);
        // With the borders from the definition this gives {2, 1, 197, 18} for the tracker and {1,
        // 2, 22, 197} for the vertical one.
        EXPECT_EQ(client, (YRect{bx, by, c.size.width - 1 - bx, c.size.height - 1 - by}))
            << "the flag clear: the frame rule";
    }
    // Too small for its button: the frame rule again.
    TrackerControl small(YControl::kTracker, {20, 20}, true);
    YRect frame, client;
    style->GetWindowRects(small, frame, client);
    int32_t bx = 0, by = 0;
    style->GetElementBorders(bx, by, YControl::kTracker, 1);
    // The button is 30 wide and the control 20, so the client is {2, 1, 17, 18} although the flag
    // is set.
    EXPECT_EQ(client, (YRect{bx, by, 19 - bx, 19 - by}));
}

TEST(FrameTint, AGPUWindowEndsItsFramesWithItsStylesOverlayColour) {
    kwtest::GalleryWindows gallery;
    gallery.StartHeadless();
    // The setting, the fake's acceptance and the drawer maker are all in place before the window
    // is created below, as the test expects the fake to exist right after CreateWindow.
    GetWindows()->GetSettings().enable = 1;
    kwtest::FakeGPUDrawer::Accepts() = true;
    GetWindows()->SetOpenGLDrawerMaker(&kwtest::FakeGPUDrawer::Make);
    // The attribute's bytes are red, green, blue, alpha, while ToArgb puts alpha first. 20406080
    // therefore reads back as 80204060 before the alpha is halved to 40.
    auto style = ReadStyle(MakeLibrary(Definition("MainColor4=\"20406080\"", Items()),
                                       {{"strip", MakeTGA(40, 400, 0xFF808080u)}}));
    {
        // The window lives in an inner block, so it is gone before the style it points to and
        // before the gallery.
        YControl window(YControl::WindowTag{}, nullptr, YString("w"));
        window.SetStyle(style.get());
        window.CreateWindow(YString("w"), {100, 60});
        kwtest::FakeGPUDrawer* gpu = kwtest::FakeGPUDrawer::Last();
        ASSERT_NE(gpu, nullptr);
        window.ShowWindow();
        gallery.Pump();
        ASSERT_GT(gpu->framesEnded, 0);
        // The colour as stored, its alpha about halved: (0x80 * 128 + 128) / 256.
        EXPECT_EQ(gpu->lastTint.ToArgb(), 0x40204060u);
        window.DestroySystemWindow();
    }
    // The acceptance flag outlives this test, so it is put back for the tests that run after it.
    kwtest::FakeGPUDrawer::Accepts() = false;
}
