// What the controls that paint their own fills hand the drawer: the flat button's alpha rule and
// the colour label's, each computed here by hand from the rule's integer arithmetic.

#include "ControlsSupport.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/support/YRecordingDrawer.h"

#include <gtest/gtest.h>

using namespace controlstest;

namespace {
// Gives each test a window to put controls in and a drawer that records its calls as text, so
// fills are compared as strings instead of pixels.
class OwnFills : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = MakeWindow("w", {100, 50}, false);
        // Colour 1 is white with alpha 0x80 = 128. The sums in the button cases start from this
        // 128 wherever no explicit background is set.
        drawer.colors[1] = YColor::FromArgb(0x80FFFFFF);
    }
    YControl* window = nullptr;
    YRecordingDrawer drawer;
};
} // namespace

TEST_F(OwnFills, TheFlatButtonFillsByStateMarkAndExplicitColour) {
    struct Case {
        const char* what;
        // Bits combined as the cases show: 1 is set in each of them, 4 is added for highlighted
        // and 8 for clicked.
        uint8_t state;
        uint8_t marked;
        uint32_t background; // alpha 0: none
        uint8_t clickedAlpha;
        uint8_t fillAlpha;
        const char* fill; // null: nothing painted
    } cases[] = {
        {"plain", 1, 0, 0, 255, 255, nullptr},
        // a = ((128 + 1) * 30) >> 8 = 15, then ((15 + 1) * 255) >> 8 = 15.
        {"highlighted", 1 | 4, 0, 0, 255, 255, "FillRectangle (0,0,39,19) 0FFFFFFF m1"},
        // ((129 * 10) >> 8 = 5, then (6 * 255) >> 8 = 5.
        {"marked", 1, 1, 0, 255, 255, "FillRectangle (0,0,39,19) 05FFFFFF m1"},
        // (129 * 255) >> 8 = 128; the contrast of white is black; (129 * 230) >> 8 = 115; (116 * 255) >> 8 = 115.
        {"clicked", 1 | 8, 0, 0, 255, 255, "FillRectangle (0,0,39,19) 73000000 m1"},
        {"clicked alpha 0", 1 | 8, 0, 0, 0, 255, nullptr},
        {"fill alpha 0", 1 | 4, 0, 0, 255, 0, nullptr},
        // The explicit colour in every state: 255, then (256 * 255) >> 8 = 255.
        {"explicit", 1, 0, 0xFF102030, 255, 255, "FillRectangle (0,0,39,19) FF102030 m1"},
        // (256 * 100) >> 8 = 100, then (101 * 255) >> 8 = 100.
        {"explicit highlighted", 1 | 4, 0, 0xFF102030, 255, 255, "FillRectangle (0,0,39,19) 64102030 m1"},
        // Custom: no contrast colour, no 230; (256 * 128) >> 8 = 128, (129 * 255) >> 8 = 128.
        {"explicit clicked at half", 1 | 8, 0, 0xFF102030, 128, 255, "FillRectangle (0,0,39,19) 80102030 m1"},
        // (129 * 30) >> 8 = 15; (16 * 128) >> 8 = 8.
        {"half fill", 1 | 4, 0, 0, 255, 128, "FillRectangle (0,0,39,19) 08FFFFFF m1"},
    };
    for (const Case& c : cases) {
        // A new button for each case keeps the mark, the background and its flag from leaking into
        // the next one.
        YButton button(window, YString("flat"), YSharedText(YString(), 24));
        button.SetLookKind(false);
        // Rectangles include their last column and row, so a size of 40 by 20 is recorded as
        // (0,0,39,19).
        button.SetSize({40, 20});
        if (c.marked) button.flagsA |= YButton::kMarked;
        // With 0 neither the colour nor the flag is set, and the button falls back on the drawer's
        // colour 1.
        if (c.background) {
            button.backgroundColor = YColor::FromArgb(c.background);
            button.flagsB |= YButton::kBackgroundAlways;
        }
        button.clickedAlpha = c.clickedAlpha;
        button.fillAlpha = c.fillAlpha;
        // The drawer is shared by all cases, so calls of the previous one must go before painting.
        drawer.calls.clear();
        // The state is handed in directly, so no mouse has to hover over or hold the button.
        button.PaintElement(drawer, c.state);
        std::vector<std::string> fills;
        for (const std::string& call : drawer.calls)
            if (call.rfind("Fill", 0) == 0) fills.push_back(call);
        // The whole list is compared, so a second fill would fail as well. Null expects no fill
        // call at all, which is stricter than a fill with alpha 0.
        EXPECT_EQ(fills, c.fill ? std::vector<std::string>{c.fill} : std::vector<std::string>{}) << c.what;
        // A held flat button shows its content inverted.
        if (c.clickedAlpha == 255) {
            EXPECT_EQ(button.forcedInversion, (c.state & 8) != 0) << c.what;
        }
    }
}

TEST_F(OwnFills, TheColourLabelTakesItsColourOrTheStylesAndScalesTheAlphaTwice) {
    // Replaces the fixture's colour 1: alpha 0xC8 = 200 is the second factor of both sums, and the
    // style colour starts from it as well.
    drawer.colors[1] = YColor::FromArgb(0xC8AABBCC);
    struct Case {
        const char* what;
        // Alpha 0 means that the label has no colour of its own and takes the style's, as in the
        // case 0x00FFFFFF.
        uint32_t color;
        uint8_t alpha;
        int32_t corner;
        const char* fill;
    } cases[] = {
        // ((255 + 1) * 255) >> 8 = 255, then (256 * 200) >> 8 = 200.
        {"own colour", 0xFF3070C0, 255, 0, "FillRectangle (2,2,47,17) C83070C0 m1"},
        // The style colour: ((200 + 1) * 255) >> 8 = 200, then (201 * 200) >> 8 = 157.
        {"style colour", 0x00FFFFFF, 255, 0, "FillRectangle (2,2,47,17) 9DAABBCC m1"},
        {"alpha 0", 0xFF3070C0, 0, 0, "FillRectangle (2,2,47,17) 003070C0 m1"},
        {"rounded", 0xFF3070C0, 255, 4, "FillRoundRectangle (2,2,47,17) r4 C83070C0 m1"},
    };
    for (const Case& c : cases) {
        YColorLabel label(window, YString("c"));
        label.SetSize({50, 20});
        // The inset is taken off each side of (0,0,49,19), which gives the recorded (2,2,47,17).
        label.inset = 2;
        label.color = YColor::FromArgb(c.color);
        label.fillAlpha = c.alpha;
        label.cornerSize = c.corner;
        // Set beforehand so that the last check shows the painting clearing it, not merely leaving
        // it alone.
        label.invertedContent = true;
        drawer.calls.clear();
        label.PaintContent(drawer);
        std::vector<std::string> fills;
        for (const std::string& call : drawer.calls)
            if (call.rfind("Fill", 0) == 0) fills.push_back(call);
        // Unlike the flat button, the label still makes its fill call at alpha 0: (256 * 0) >> 8 =
        // 0, then (1 * 200) >> 8 = 0, recorded as 003070C0.
        EXPECT_EQ(fills, std::vector<std::string>{c.fill}) << c.what;
        EXPECT_FALSE(label.invertedContent) << c.what;
    }
}
