// Element painting by element code: the size grip of resizable windows, check-box marks and their
// placement, scroll-bar thumbs, empty areas and strips, and the content inversion update.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YStyledControls.h"
#include "gui/window/YControlMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace styletest;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Sets the alpha to full, so comparisons with the opaque constants look at the colour alone and
// not at the alpha a paint left in the target.
uint32_t Pixel(const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.PixelAt(x, y).ToArgb() | 0xFF000000u; }

// Stretching and blending may move a channel by a few steps.
::testing::AssertionResult NearInColor(uint32_t actual, uint32_t expected) {
    // Looks at red, green and blue and leaves alpha out. A difference of 8 still passes.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(actual >> shift & 255), e = static_cast<int>(expected >> shift & 255);
        if (std::abs(a - e) > 8)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

class CheckCell final : public YControl, public YStyledCheck {
public:
    // Type 10 is the check-box element. A radio button has the same type and differs just in the
    // answer of IsRadioButton, from which the style picks the other set of images.
    CheckCell(YControl* parent, int32_t state, bool radio)
        : YControl(parent, YString("check")), m_state(state), m_radio(radio) {
        SetControlType(10);
    }
    int32_t GetCheckState() const override { return m_state; }
    bool IsRadioButton() const override { return m_radio; }

private:
    int32_t m_state;
    bool m_radio;
};

class ThumbCell final : public YControl, public YStyledScrollBar {
public:
    explicit ThumbCell(YControl* parent, int32_t code) : YControl(parent, YString("bar")) { SetControlType(code); }
    // Stands in for a real scroll bar's calculation: it notes the two lengths the style hands over
    // and places the thumb at 10 to 19 whatever they are. The test can then check the hand-over
    // and the painted place separately.
    void UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) override {
        seenArrow = arrowSize;
        seenMinimum = minLocatorSize;
        start = 10;
        end = 19;
    }
    // No length is negative, so a -1 left here means that the style did not ask for the thumb.
    int32_t seenArrow = -1;
    int32_t seenMinimum = -1;
};

// A drawer that carries an enabled control's paint state.
class EnabledDrawer final : public YDrawerToYBitmap {
public:
    explicit EnabledDrawer(YBitmap* target) : YDrawerToYBitmap(target, false) {}
    // PaintRowBackground and PaintSplitter take no state argument, so the tests pass the enabled
    // bit through the drawer.
    uint8_t GetPaintState() override { return 1; }
};

} // namespace

TEST(SizeGrip, ResizableTopLevelWindowsGetABlackTriangleInsideTheLineWidth) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<window><image borderx=\"10\" bordery=\"12\"><normal><image id=\"w\"/></normal></image></window>"),
        {{"w", MakeTGA(4, 4, kWhite)}}));
    // The grip flag is set in both rounds and only the resizable flag changes, so the second round
    // shows that the grip flag alone draws nothing.
    for (const bool resizable : {true, false}) {
        YControl window(YControl::WindowTag{}, nullptr, YString("w"));
        window.SetSize({40, 40});
        window.resizableY = resizable;
        window.sizeGrip = true;
        YBitmap target(40, 40);
        YDrawerToYBitmap drawer(&target, false);
        style->PaintElement(window, drawer, 1);
        // g = max(10 * 15 / 10, 1 + 5) = 15: the legs run from (24, 37) to (37, 37) to (37, 24).
        auto black = [&target](int32_t x, int32_t y) { return Pixel(target, x, y) == kBlack; };
        // On the slanted side x + y is 24 + 37 = 61. The points (36, 36), (30, 36) and (36, 30)
        // have sums of 72 and 66 and lie inside; (22, 36) with 58 and (28, 28) with 56 lie
        // outside. The point (38, 38) is past the legs at 37.
        EXPECT_EQ(black(36, 36), resizable);
        EXPECT_EQ(black(30, 36), resizable);
        EXPECT_EQ(black(36, 30), resizable);
        EXPECT_FALSE(black(38, 38)) << "the last line stays free";
        EXPECT_FALSE(black(22, 36));
        EXPECT_FALSE(black(28, 28)) << "beyond the diagonal";
    }
}

// The marks have a colour each, so a wrong choice shows as a wrong colour and a wrong place as a
// missing one. State 1 takes the on image, 0 the off image and 2 the grayed image.
TEST(CheckBoxes, MarksByStateCentredOnTheCheckBoxOnImage) {
    const std::string items =
        "<checkbox><image borderx=\"3\"><normal><image id=\"box\"/></normal></image><on><normal><image id=\"on\"/></normal></on>"
        "<off><normal><image id=\"off\"/></normal></off><grayed><normal><image id=\"gray\"/></normal></grayed>"
        "</checkbox><radiobutton><image borderx=\"1\"><normal><image id=\"box\"/></normal></image>"
        "<on><normal><image id=\"ron\"/></normal></on></radiobutton>";
    auto style = ReadStyle(MakeLibrary(Definition("", items), {{"box", MakeTGA(4, 4, kWhite)},
                                                               {"on", MakeTGA(6, 6, 0xFFFF0000u)},
                                                               {"off", MakeTGA(6, 6, 0xFF00FF00u)},
                                                               {"gray", MakeTGA(6, 6, 0xFF0000FFu)},
                                                               {"ron", MakeTGA(4, 4, 0xFFFFFF00u)}}));
    struct Case {
        int32_t state;
        bool radio;
        YRect mark;
        uint32_t color;
    } cases[] = {
        // left = (6 - 6 + 2 * 3 + 1) / 2 = 3, top = (20 - 6) / 2 = 7.
        {1, false, {3, 7, 8, 12}, 0xFFFF0000u},
        {0, false, {3, 7, 8, 12}, 0xFF00FF00u},
        {2, false, {3, 7, 8, 12}, 0xFF0000FFu},
        // The radio mark is 4 wide, centred on the check box's 6 with its own border 1:
        // left = (6 - 4 + 2 + 1) / 2 = 2.
        {1, true, {2, 8, 5, 11}, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        // Height 20 centres the marks vertically: the 6-pixel mark starts at 7 and the 4-pixel
        // radio mark at (20 - 4) / 2 = 8. The width of 40 leaves free room to the right of them.
        CheckCell cell(nullptr, c.state, c.radio);
        cell.SetSize({40, 20});
        YBitmap target(40, 20);
        YDrawerToYBitmap drawer(&target, false);
        style->PaintElement(cell, drawer, 1);
        const std::string label = std::to_string(c.state) + (c.radio ? " radio" : "");
        EXPECT_EQ(Pixel(target, c.mark.left, c.mark.top), c.color) << label;
        EXPECT_EQ(Pixel(target, c.mark.right, c.mark.bottom), c.color) << label;
        // The two corners above show that the mark reaches its full size. One pixel further right
        // and one further up must have another colour, which catches a mark that is stretched or
        // shifted.
        EXPECT_NE(Pixel(target, c.mark.right + 1, c.mark.top), c.color) << label;
        EXPECT_NE(Pixel(target, c.mark.left, c.mark.top - 1), c.color) << label;
    }
}

TEST(ScrollBars, TheThumbGoesWhereTheControlPlacesItWithTheOrientationsArrowLength) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<hscrollbar arrowsize=\"7\"><image><normal><image id=\"t\"/></normal></image>"
                       "<locator><normal><image id=\"l\"/></normal></locator></hscrollbar>"
                       "<vscrollbar arrowsize=\"9\"><image><normal><image id=\"t\"/></normal></image>"
                       "<locator><normal><image id=\"l\"/></normal></locator></vscrollbar>"),
        {{"t", MakeTGA(4, 4, kWhite)}, {"l", MakeTGA(10, 40, 0xFF0000FFu)}}));
    // The smallest thumb comes from the locator image of 10 x 40: the width 10 is raised to 16,
    // while the height 40 is large enough and stays.
    EXPECT_EQ(style->hScrollBar.minLocatorSize, (YPoint{16, 40}));
    // Code 15 is the horizontal bar and 16 the vertical one. Each has to get its own arrow length
    // and the matching side of the smallest thumb, 16 for the width or 40 for the height.
    for (const int32_t code : {15, 16}) {
        ThumbCell bar(nullptr, code);
        bar.SetSize({30, 30});
        YBitmap target(30, 30);
        YDrawerToYBitmap drawer(&target, false);
        style->PaintElement(bar, drawer, 1);
        EXPECT_EQ(bar.seenArrow, code == 15 ? 7 : 9);
        EXPECT_EQ(bar.seenMinimum, code == 15 ? 16 : 40);
        const bool horizontal = code == 15;
        // The white track has red in it; the blue thumb has none.
        auto red = [&](int32_t along) {
            // Walks along the bar's direction at a fixed 2 pixels from its edge, so the same four
            // checks serve both orientations.
            return target.PixelAt(horizontal ? along : 2, horizontal ? 2 : along).red;
        };
        // The end the control returns belongs to the thumb: 10 and 19 are blue, while 9 and 20
        // already show the track. The limits 32 and 200 leave room for blending at the edges.
        EXPECT_LT(red(10), 32) << code;
        EXPECT_LT(red(19), 32) << code;
        EXPECT_GT(red(9), 200) << code;
        EXPECT_GT(red(20), 200) << code;
    }
}

TEST(ElementPainting, EmptyAreasAndUnsetFrameValuesPaintSafely) {
    auto style = ReadStyle(MakeLibrary(Definition("", "<button><normal><image id=\"b\"/></normal></button>"),
                                       {{"b", MakeTGA(4, 4, 0xFFFF0000u)}}));
    YControl button(nullptr, YString("b"));
    button.SetControlType(8);
    // Without width there is nothing to paint. The call still has to report the element as
    // handled, and the white target must stay untouched.
    button.SetSize({0, 10});
    YBitmap target(10, 10);
    target.Fill(YColor::FromArgb(kWhite));
    YDrawerToYBitmap drawer(&target, false);
    EXPECT_TRUE(style->PaintElement(button, drawer, 1));
    for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(Pixel(target, x, 5), kWhite) << x;

    // A strip of three square frames: red, green, blue. Values outside 0..1 and NaN pick an end.
    auto strip = ReadStyle(MakeLibrary(Definition("", "<value><normal><image id=\"s\"/></normal></value>"),
                                       {{"s", MakeTGA(4, 12, [] {
                                             // Sixteen pixels of each colour fill one 4 x 4 frame,
                                             // so the 4 x 12 strip holds three frames from top to
                                             // bottom.
                                             std::vector<uint32_t> p;
                                             for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
                                                 p.insert(p.end(), 16, c);
                                             return p;
                                         }())}}));
    YStyleImage& image = strip->valueStates.images[0];
    struct Case {
        double value;
        uint32_t color;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), 0xFFFF0000u}, {-3, 0xFFFF0000u}, {0.5, 0xFF00FF00u},
                 {7, 0xFF0000FFu}, {std::numeric_limits<double>::infinity(), 0xFF0000FFu}};
    for (const Case& c : cases) {
        // The image reads the number through this pointer while painting. NaN fails every
        // comparison, so clamping alone does not settle it; it has to end at the first frame, as
        // -3 does. Infinity and 7 end at the last one, and 0.5 picks the middle frame.
        image.frameValue = &c.value;
        YBitmap frame(4, 4);
        YDrawerToYBitmap frameDrawer(&frame, false);
        image.Paint(nullptr, frameDrawer, YRect{0, 0, 3, 3}, 255, true);
        EXPECT_EQ(Pixel(frame, 2, 2), c.color) << c.value;
    }
    // The array of cases is destroyed before the style, so the image must not be left pointing
    // into it.
    image.frameValue = nullptr;
}

// A panel takes the flag from its own image, here marked as inverted. A label has no say of its
// own and copies its parent's flag, so the parent has to be updated first.
TEST(ControlInversion, PlainControlsFollowTheParentAndTheCaptionPanelIsLeftAlone) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<panel><image><normal inversion=\"Inverted\"/></image></panel>")));
    YControl panel(nullptr, YString("p"));
    panel.SetControlType(3);
    YControl label(&panel, YString("l"));
    label.SetControlType(7);
    style->UpdateControlInversion(panel, false);
    EXPECT_TRUE(panel.invertedContent);
    style->UpdateControlInversion(label, false);
    EXPECT_TRUE(label.invertedContent) << "a static label takes its parent's flag";
    // The parent's flag is changed by hand and reaches the label with the label's next update.
    // This shows that the label follows in both directions and does not just pick up a set flag.
    panel.invertedContent = false;
    style->UpdateControlInversion(label, false);
    EXPECT_FALSE(label.invertedContent);

    YControl captionPanel(nullptr, YString("c"));
    captionPanel.SetControlType(3);
    // The type is again 3, whose image is inverted, so without the mark this panel would get the
    // flag as the first one did.
    captionPanel.captionPanelMark = true;
    style->UpdateControlInversion(captionPanel, false);
    EXPECT_FALSE(captionPanel.invertedContent);
}

// The bars give no dark images, so the plain track serves as the source for the dark one, its
// borders included. The copy needs bitmaps of its own, because a later change to one of the two
// would otherwise show in both.
TEST(ScrollBars, MissingDarkImagesAreIndependentCopiesAndEachOrientationHandsItsArrowLength) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<hscrollbar arrowsize=\"0\"><image borderx=\"4\"><normal><image id=\"t\"/></normal></image>"
                       "</hscrollbar><vscrollbar arrowsize=\"11\"/><checkbox/><button/>"),
        {{"t", MakeTGA(4, 4, 0xFF102030u)}}));
    YStyleScrollBar& bar = style->hScrollBar;
    ASSERT_EQ(bar.trackDark.Normal().variants.size(), 1u);
    EXPECT_EQ(bar.trackDark.borderX, 4);
    EXPECT_NE(&bar.trackDark.Normal().variants[0]->bitmap, &bar.track.Normal().variants[0]->bitmap);
    // Overwrites the original bitmap; the next line then finds the old colour in the copy, which
    // two variants sharing their pixels could not give.
    bar.track.images[0].variants[0]->bitmap.Fill(YColor::FromArgb(0xFFFFFFFFu));
    EXPECT_EQ(bar.trackDark.Normal().variants[0]->bitmap.PixelAt(1, 1).ToArgb(), 0xFF102030u);
    // A written 0 is a valid length and is not replaced by a default. The empty check box and
    // button items do get theirs, 2 and 0.
    EXPECT_EQ(bar.arrowSize, (YPoint{0, 0}));
    EXPECT_EQ(style->checkBox.contentSpace, 2);
    EXPECT_EQ(style->button.contentMoveX, 0);

    struct Recorder final : YControl, YStyledScrollBar {
        explicit Recorder(int32_t code) : YControl(nullptr, YString("bar")) { SetControlType(code); }
        void UpdateThumbExtent(int32_t, int32_t, int32_t&, int32_t&) override {}
        // The added 100 and 200 tell the two calls apart, and the rest is the arrow length
        // received: 111 is the mouse call with the vertical bar's 11, and 211 the hit test with
        // the same length.
        int32_t HandleMouse(int32_t arrowLength, YControlMessage&) override { return arrowLength + 100; }
        int32_t HitTestPart(int32_t arrowLength, YPoint) override { return arrowLength + 200; }
    };
    Recorder horizontal(15);
    Recorder vertical(16);
    YControlMessage message{};
    EXPECT_EQ(style->HandleScrollBarMouse(horizontal, message), 100);
    EXPECT_EQ(style->HandleScrollBarMouse(vertical, message), 111);
    EXPECT_EQ(style->HitTestScrollBar(vertical, YPoint{1, 1}), 211);
}

TEST(Trackers, ValueButtonRoomTrackEndsAndValuePositions) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<tracker enablevaluebutton=\"1\" bordersize=\"2\">"
                       "<image><normal><image id=\"t\"/></normal></image>"
                       "<selector><normal><image id=\"s\"/></normal></selector>"
                       "<valuebutton><normal width=\"80\"><image id=\"t\"/></normal></valuebutton></tracker>"),
        {{"t", MakeTGA(4, 4, 0xFFFFFFFFu)}, {"s", MakeTGA(4, 4, 0xFFFF0000u)}}));
    const YStyleTracker& tracker = style->tracker;
    // 80 * 1.3 = 104 does not fit into 100 pixels; it does into 104, the button taking 81 of them.
    EXPECT_EQ(tracker.Place(*style, YRect{0, 0, 99, 9}, true).valueButton.right, -1);
    const auto layout = tracker.Place(*style, YRect{0, 0, 103, 9}, true);
    // The button sits at the right end: 103 - 81 + 1 = 23. The track ends before it, and its value
    // range starts after the border of 2.
    EXPECT_EQ(layout.valueButton.left, 23);
    EXPECT_EQ(layout.valueButton.right - layout.valueButton.left + 1, 81);
    EXPECT_EQ(layout.track.right, 20) << "22 less the border of 2";
    EXPECT_EQ(layout.start, 2);

    struct Slider final : YControl, YStyledValues {
        explicit Slider(double v) : YControl(nullptr, YString("slider")), value(v) { SetControlType(11); }
        int32_t GetValueCount() const override { return 1; }
        double GetNormalizedValue(int32_t) const override { return value; }
        double value;
    };
    Slider slider(0.5);
    slider.SetSize({40, 10});
    // Without the value button shown: start 2, end 37.
    EXPECT_DOUBLE_EQ(style->GetTrackerValueAt(slider, 2), 0.0);
    EXPECT_DOUBLE_EQ(style->GetTrackerValueAt(slider, 37), 1.0);
    // Positions outside the track are not clamped here: x = 0 lies 2 pixels before the start and
    // gives -2 / 35. Callers that need 0 to 1 have to limit the result themselves.
    EXPECT_LT(style->GetTrackerValueAt(slider, 0), 0.0);

    // The selected range runs from the track's left edge to the value: span 34, 0.5 -> x = 19.
    YBitmap target(40, 10);
    YDrawerToYBitmap drawer(&target, false);
    EXPECT_TRUE(style->PaintElement(slider, drawer, 1));
    // At x = 19 the opaque red selector covers the white track, so green drops; at x = 21 the
    // track shows again and green is high. Pixel 20 is left out, as it lies right at the edge.
    EXPECT_GT(target.PixelAt(19, 5).red, 200);
    EXPECT_LT(target.PixelAt(19, 5).green, 40);
    EXPECT_GT(target.PixelAt(21, 5).green, 200) << "the track after the range";
    // NaN and 1e300 have no 32-bit integer value, and converting them is undefined in C++, so the
    // painting has to limit a value before it becomes a position. -50 would lie far to the left of
    // the track.
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), -50.0, 1e300}) {
        slider.value = v;
        EXPECT_TRUE(style->PaintElement(slider, drawer, 1)) << v;
    }
}

// A tracker no wider than its two borders has a track of no length: every position reads as its
// start instead of a division by zero.
TEST(Trackers, ATrackWithoutLengthReadsEveryPositionAsItsStart) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<tracker bordersize=\"2\"><image><normal><image id=\"t\"/></normal></image>"
                       "<selector><normal><image id=\"s\"/></normal></selector></tracker>"),
        {{"t", MakeTGA(4, 4, 0xFFFFFFFFu)}, {"s", MakeTGA(4, 4, 0xFFFF0000u)}}));
    struct Slider final : YControl, YStyledValues {
        Slider() : YControl(nullptr, YString("slider")) { SetControlType(11); }
        int32_t GetValueCount() const override { return 1; }
        double GetNormalizedValue(int32_t) const override { return 0.5; }
    };
    Slider slider;
    slider.SetSize({5, 10});
    // Confirms that this size really gives a track of no length: start 2 and end 4 - 2 = 2.
    // Otherwise the checks below would prove nothing about the division.
    ASSERT_EQ(style->tracker.Place(*style, YRect{0, 0, 4, 9}, false).end,
              style->tracker.Place(*style, YRect{0, 0, 4, 9}, false).start);
    for (const int32_t x : {0, 2, 4, 100}) EXPECT_EQ(style->GetTrackerValueAt(slider, x), 0.0) << x;
}

// The pointer is switched on and has an image, so the element type 21 is the sole reason for
// leaving it out. The target starts black, and a green pixel in the middle row could come from
// nothing but the pointer.
TEST(Trackers, AProgressBarNeverDrawsPointers) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<progressbar enablepointer=\"1\"><pointer><normal><image id=\"p\"/></normal></pointer>"
                       "</progressbar>"),
        {{"p", MakeTGA(4, 4, 0xFF00FF00u)}}));
    struct Painted final : YControl {
        Painted() : YControl(nullptr, YString("bar")) { SetControlType(21); }
        // Counts calls instead of drawing: the style handles a progress bar itself and must not
        // pass the painting back to the control.
        void PaintContent(YDrawer&) override { ++contentPaints; }
        int32_t contentPaints = 0;
    } bar;
    bar.SetSize({30, 10});
    YBitmap target(30, 10);
    target.Fill(YColor::FromArgb(0xFF000000u));
    YDrawerToYBitmap drawer(&target, false);
    EXPECT_TRUE(style->PaintElement(bar, drawer, 1));
    EXPECT_EQ(bar.contentPaints, 0);
    for (int32_t x = 0; x < 30; ++x) ASSERT_LT(target.PixelAt(x, 5).green, 200) << x;
}

TEST(ListParts, RowBackgroundsSplittersAndTreeBoxes) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<listcontrol><selector><normal><image id=\"r\"/></normal></selector>"
                       "<selecteditem><normal><image id=\"g\"/></normal></selecteditem></listcontrol>"
                       "<menu><selector><normal><image id=\"b\"/></normal></selector>"
                       "<selecteditem><normal><image id=\"w\"/></normal></selecteditem></menu>"
                       "<splitter><vimage><normal><image id=\"b\"/></normal><clicked><image id=\"r\"/></clicked>"
                       "</vimage></splitter>"),
        {{"r", MakeTGA(4, 4, 0xFFFF0000u)}, {"g", MakeTGA(4, 4, 0xFF00FF00u)}, {"b", MakeTGA(4, 4, 0xFF0000FFu)},
         {"w", MakeTGA(4, 4, 0xFFFFFFFFu)}}));
    YControl list(nullptr, YString("list"));
    list.SetControlType(4);
    YControl popup(nullptr, YString("menu"));
    popup.SetControlType(23);
    struct Case {
        YControl* control;
        // Bit 8 marks a selected row, and bit 4 is set in all the cases. The selected item is
        // painted first and the selector of the current row over it; both are opaque, so a row
        // that is both shows the selector's colour. A row that is neither keeps the black target.
        uint8_t rowFlags;
        bool current;
        uint32_t color;
    } cases[] = {
        {&list, 4 | 8, false, 0xFF00FF00u}, // selected only: the selected item alone
        {&list, 4 | 8, true, 0xFFFF0000u},  // selected and current: the selector over it
        {&list, 4, true, 0xFFFF0000u},      {&list, 4, false, 0xFF000000u},
        {&popup, 4 | 8, false, 0xFFFFFFFFu}, {&popup, 4, true, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        YBitmap target(8, 8);
        target.Fill(YColor::FromArgb(0xFF000000u));
        EnabledDrawer drawer(&target);
        // The control's type decides whose images are used: the same flags give green for the list
        // and white for the menu.
        style->PaintRowBackground(*c.control, drawer, YRect{0, 0, 7, 7}, c.rowFlags, c.current);
        EXPECT_TRUE(NearInColor(Pixel(target, 4, 4), c.color)) << int(c.rowFlags) << " " << c.current;
    }

    for (const bool pressed : {false, true}) {
        YBitmap target(8, 8);
        EnabledDrawer drawer(&target);
        // One comparison serves both rounds: it has to hold for the released splitter and fail for
        // the pressed one. The cast is needed because an AssertionResult converts to bool only
        // explicitly.
        style->PaintSplitter(list, drawer, YRect{0, 0, 7, 7}, 2, pressed);
        // The clicked image (recoloured as clicked images are) instead of the plain blue one.
        EXPECT_EQ(static_cast<bool>(NearInColor(Pixel(target, 4, 4), 0xFF0000FFu)), !pressed);
    }

    // An 11-pixel box: radius 11 / 2 - 2 = 3; the cross's arms run from 3 to 7.
    YBitmap box(11, 11);
    box.Fill(YColor::FromArgb(0xFF808080u));
    YDrawerToYBitmap drawer(&box, false);
    style->PaintTreeExpandBox(list, drawer, YRect{0, 0, 10, 10}, 5, 5, false);
    // The ends of each arm are compared with each other, since the exact colour comes from the
    // style. The point (4, 4) lies inside the circle but beside the arms, and (0, 0) is outside
    // the circle and keeps the grey of the target.
    EXPECT_EQ(Pixel(box, 3, 5), Pixel(box, 7, 5));
    EXPECT_EQ(Pixel(box, 5, 3), Pixel(box, 5, 7));
    EXPECT_NE(Pixel(box, 3, 5), Pixel(box, 4, 4)) << "the cross stands out from the filled circle";
    EXPECT_EQ(Pixel(box, 0, 0), 0xFF808080u);
}

namespace {

// A mask stream: "MASK", width, height, two words, then the coverage bytes row by row.
std::vector<uint8_t> MakeMask(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& at) {
    // The header has 4 + 4 * 4 = 20 bytes with the numbers stored low byte first, so a mask of 12
    // x 12 takes 20 + 144 = 164 bytes.
    std::vector<uint8_t> bytes{'M', 'A', 'S', 'K'};
    for (int32_t v : {width, height, 0, 0})
        for (int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<uint8_t>(v >> shift));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bytes.push_back(at(x, y));
    return bytes;
}

} // namespace

// The masks cover different halves: checked the left one, grayed the top one, unchecked nothing.
// The point (2, 9), left and low, is lit by the checked mask alone, and (9, 2), right and high, by
// the grayed mask alone, so two points identify the icon.
TEST(ListParts, CheckIconsByStateWithTheStateAlphaAndTheSamePixelsAtEveryRepaint) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", ""),
        {{"con", MakeMask(12, 12, [](int32_t x, int32_t) { return x < 6 ? 255 : 0; })},
         {"coff", MakeMask(12, 12, [](int32_t, int32_t) { return 0; })},
         {"cgr", MakeMask(12, 12, [](int32_t, int32_t y) { return y < 6 ? 255 : 0; })}}));
    style->stateAlphas[0] = 0.5f;
    YControl list(nullptr, YString("list"));
    list.SetControlType(4);
    auto paint = [&](int32_t checkState, uint8_t state, int32_t side) {
        YBitmap target(12, 12);
        target.Fill(YColor::FromArgb(0xFF000000u));
        YDrawerToYBitmap base(&target, false);
        // The drawer passes on the paint state, the control and the style, from which the icon's
        // colour and alpha are taken. After painting it is asked for the same colour, so the
        // caller can calculate the expected pixel without knowing the style's colours.
        YOffsetDrawer drawer(&base, {0, 0}, {12, 12}, state, &list, state, style.get());
        style->PaintCheckIcon(list, drawer, checkState, YRect{0, 0, side - 1, side - 1});
        YColor shape;
        drawer.GetColor(shape, 1);
        std::vector<uint32_t> argb;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x) argb.push_back(target.PixelAt(x, y).ToArgb() | 0xFF000000u);
        return std::pair{argb, shape};
    };
    auto at = [](const std::vector<uint32_t>& argb, int32_t x, int32_t y) { return argb[size_t(y) * 12 + size_t(x)]; };
    // State 3 counts as checked: the "on" mask (its left half), not the "grayed" one (its top half).
    const auto [on, shape] = paint(3, 1, 12);
    EXPECT_NE(at(on, 2, 9), kBlack);
    EXPECT_EQ(at(on, 9, 2), kBlack);
    const auto [grayed, unused] = paint(2, 1, 12);
    EXPECT_EQ(at(grayed, 2, 9), kBlack);
    EXPECT_NE(at(grayed, 9, 2), kBlack);
    EXPECT_EQ(at(paint(0, 1, 12).first, 2, 9), kBlack);
    // Disabled with the factor 0.5: the icons' alpha 255 becomes 127 on the colour's own alpha.
    const auto [disabled, dimmed] = paint(1, 0, 12);
    // With a colour alpha of 255 this is 256 * 127 / 256 = 127. The full mask coverage then gives
    // 128 * 255 >> 8 = 127, so a red of 200 ends as 200 * 127 >> 8 = 99. The black target adds
    // nothing of its own.
    const uint32_t a = ((dimmed.alpha + 1u) * 127u) / 256u;
    EXPECT_EQ(at(disabled, 2, 6) >> 16 & 255u, (dimmed.red * ((a + 1u) * 255u >> 8)) >> 8);
    // A row smaller than the icon: the reduced icon drawn again gives the first paint's pixels.
    const std::vector<uint32_t> first = paint(1, 1, 7).first;
    const std::vector<uint32_t> again = paint(1, 1, 7).first;
    // Two empty results would also be equal, so the lit pixels are counted as well to show that
    // the reduced icon was drawn.
    int32_t different = 0, lit = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            different += at(first, x, y) != at(again, x, y);
            lit += at(first, x, y) != kBlack;
        }
    EXPECT_EQ(different, 0);
    EXPECT_GT(lit, 0);
    (void)shape;
    (void)unused;
}
