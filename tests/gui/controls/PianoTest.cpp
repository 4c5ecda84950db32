// The piano: key geometry against the layout table, the notes hit by scripted clicks, marks,
// scrolling limits, zooming and keeping the current key in view.

#include "TabSetSupport.h"

#include "gui/controls/YZoomer.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tabtreetest;

class PianoTest : public StyledWindowTest {
protected:
    // Rectangles include their last column and row, so width 1200 becomes columns 0 to 1199, and
    // the bottom 69 stands for 70 rows of keys.
    YPiano* Make(int32_t mode, int32_t width) {
        auto* piano = new YPiano(window.get(), YString("piano"), mode);
        Place(piano, {0, 0, width - 1, 69});
        return piano;
    }
    // The keys get the rows of rect; a zoomer's strip is added below them, so that the points of
    // the cases lie on the same keys in every mode.
    static void Place(YPiano* piano, YRect rect) {
        // This first layout only serves to learn how many rows the zoomer's strip takes; without a
        // zoomer it is already the final one.
        piano->SetRect(rect);
        piano->LayoutChildren();
        if (YZoomer* zoomer = piano->GetZoomer()) {
            // The last row of the keys is the one just above the zoomer's border. The qualified
            // call asks for the place of the control, whatever GetPosition the zoomer declares
            // itself.
            const int32_t keysBottom = zoomer->YControl::GetPosition().y - zoomer->GetBorderY() - 1;
            // Adds the rows that the strip took from the keys. With rows 0 to 69 and keys ending
            // at 49, the bottom becomes 69 + 69 - 49 = 89, and a strip of the same height leaves
            // the keys 70 rows.
            rect.bottom += rect.bottom - rect.top - keysBottom;
            piano->SetRect(rect);
            piano->LayoutChildren();
        }
        // The key rectangles are computed for the final bounds here, because the tests read them
        // without painting first.
        piano->LayoutKeys();
    }
    // Sends a lone press straight to the piano, in the piano's own coordinates and without a
    // release. The result is what OnMessage returns, 1 for a press it handled.
    static int32_t Press(YPiano* piano, YPoint point) {
        YControlMessage message;
        message.type = YControlMessage::kLeftDown;
        message.control = piano;
        message.position = {point.x, point.y};
        return piano->OnMessage(message);
    }
};

TEST_F(PianoTest, AnOctaveIs112PixelsAtZoomOneWithTheKeysOfTheTable) {
    YPiano* piano = Make(YPiano::kZoom, 1200);
    const auto& upper = piano->GetUpperRects();
    const auto& lower = piano->GetLowerRects();
    ASSERT_EQ(upper.size(), 128u);
    // Per semitone: upper columns, lower columns (empty for black keys).
    const int32_t table[12][4] = {{0, 9, 0, 14},    {10, 19, 0, -1},  {20, 27, 16, 30},  {28, 37, 0, -1},
                                  {38, 45, 32, 45}, {47, 55, 47, 61}, {56, 65, 0, -1},   {66, 73, 63, 77},
                                  {74, 83, 0, -1},  {84, 91, 79, 93}, {92, 101, 0, -1},  {102, 109, 95, 109}};
    for (int32_t octave : {0, 3, 9})
        for (int32_t s = 0; s < 12 && octave * 12 + s < 128; ++s) {
            // Octave 3 and semitone 1 give key 37 and base 336, so the upper part must span
            // columns 346 to 355.
            const auto key = static_cast<size_t>(octave * 12 + s);
            const int32_t base = octave * 112;
            EXPECT_EQ(upper[key].left, base + table[s][0]) << key;
            EXPECT_EQ(upper[key].right, base + table[s][1]) << key;
            // A right column of -1 in the table marks a black key, whose lower rectangle must be
            // empty, with its right edge left of its left edge.
            if (table[s][3] < 0) {
                EXPECT_LT(lower[key].right, lower[key].left) << key;
            } else {
                EXPECT_EQ(lower[key].left, base + table[s][2]) << key;
                EXPECT_EQ(lower[key].right, base + table[s][3]) << key;
            }
        }
    // Note 127 is the G of the last octave.
    EXPECT_EQ(upper[127].right, 10 * 112 + 73);
    // Black keys reach two thirds down; labels take the bottom 14 rows above the zoomer.
    YZoomer* zoomer = piano->GetZoomer();
    ASSERT_NE(zoomer, nullptr);
    const int32_t bottom = zoomer->YControl::GetPosition().y - zoomer->GetBorderY() - 1;
    // When the keys end at row 69 as Place arranges, this is 55 * 2 / 3 = 36 in integers, and the
    // lower parts end at 55. A click at row 10 can thus hit a black key, while one at row 50 meets
    // white keys.
    EXPECT_EQ(upper[1].bottom, (bottom - 14) * 2 / 3);
    EXPECT_EQ(lower[0].bottom, bottom - 14);
}

TEST_F(PianoTest, ScriptedClicksHitTheirNotesAndQueueTheKeyEventAlways) {
    YPiano* piano = Make(YPiano::kZoom, 1200);
    ChangeCounter changes(*piano);
    int32_t keyEvents = 0;
    piano->keyEvent.Add([&](YControl&) { ++keyEvents; });
    struct Case {
        YPoint point;
        int32_t note;
    };
    // The point {650, 30} lies in octave 5 at column 90, within the upper part of semitone 9 (84
    // to 91), so the note is 60 + 9 = 69.
    const Case cases[] = {
        {{15, 10}, 1},        // C sharp, upper part
        {{5, 50}, 0},         // C, lower part
        {{112 + 50, 50}, 17}, // F of the second octave
        {{112 + 50, 5}, 17},  // F above the black keys' row
        {{112 * 5 + 90, 30}, 69},
    };
    int32_t expectedChanges = 0;
    for (const Case& c : cases) {
        const int32_t before = piano->GetCurrentKey();
        EXPECT_EQ(Press(piano, c.point), 1);
        EXPECT_EQ(piano->GetCurrentKey(), c.note) << c.point.x << "," << c.point.y;
        // Adds one only when the note differs from the one before. The fourth case hits 17 again
        // after the third, so it expects no further change.
        expectedChanges += before != c.note;
    }
    EXPECT_EQ(changes.Run(), expectedChanges);
    // Between E and F in the lower part, and below the keyboard: no key, no change, still an event.
    Press(piano, {46, 50});
    // Column 46 falls in the gap between the lower parts of E, ending at 45, and F, starting at
    // 47. Column 5000 lies far beyond the last key.
    Press(piano, {5000, 50});
    EXPECT_EQ(piano->GetCurrentKey(), 69);
    EXPECT_EQ(changes.Run(), expectedChanges);
    // Five presses from the cases and the two that hit no key: the event is queued for each press,
    // whether or not the note changed.
    EXPECT_EQ(keyEvents, 7);
}

TEST_F(PianoTest, TheKeyEventWaitsForTheTickAndFollowsTheChange) {
    YPiano* piano = Make(YPiano::kZoom, 1200);
    ChangeCounter changes(*piano);
    std::vector<int32_t> seen;
    // Stores the number of changes seen at the moment the event runs, so a 1 proves that the
    // notification came first and a 0 would prove the opposite order.
    piano->keyEvent.Add([&](YControl&) { seen.push_back(changes.count); });
    Press(piano, {15, 10});
    EXPECT_TRUE(seen.empty()) << "a press only queues the key event";
    EXPECT_EQ(changes.Run(), 1);
    EXPECT_EQ(seen, std::vector<int32_t>{1}) << "the key event runs after the change notification";
}

TEST_F(PianoTest, ClicksRoutedThroughTheWindowReachTheKeysAtTheControlsOffset) {
    auto* piano = new YPiano(window.get(), YString("piano"), YPiano::kZoom);
    // Again 1200 columns and 70 rows, but moved by (20, 30), so a click that ignored the offset
    // would hit another key.
    Place(piano, {20, 30, 1219, 99});
    // The messages go to the window without naming a control, so the dispatch has to find the
    // piano and turn the position into the piano's coordinates.
    auto click = [this](int32_t x, int32_t y) {
        for (const int32_t type : {YControlMessage::kLeftDown, YControlMessage::kLeftUp}) {
            YControlMessage message;
            message.type = type;
            message.position = {x, y};
            YControl::DispatchMessage(window.get(), message);
        }
    };
    click(20 + 15, 30 + 10);
    EXPECT_EQ(piano->GetCurrentKey(), 1);
    click(20 + 112 * 4 + 5, 30 + 50);
    // Column 112 * 4 + 5 is in the C of octave 4, hence key 4 * 12 = 48.
    EXPECT_EQ(piano->GetCurrentKey(), 48);
}

TEST_F(PianoTest, MarksToggleWithANotificationEach) {
    YPiano* piano = Make(YPiano::kZoom, 1200);
    ChangeCounter changes(*piano);
    // One byte for each of the 128 notes, all zero at the start, so no key is marked.
    piano->SetMarks(new uint8_t[128](), true);
    Press(piano, {5, 50});
    Press(piano, {5, 50});
    // Both presses hit the same key and both are counted, because with marks each of them changes
    // the key's mark. Without marks the second press on a key changes nothing.
    EXPECT_EQ(changes.Run(), 2);
    EXPECT_EQ(piano->GetCurrentKey(), 0);
}

TEST_F(PianoTest, AKeyBoundToAVariableIsWrittenThroughUntilItIsLetGo) {
    YPiano* piano = Make(YPiano::kZoom, 1200);
    // A binding made from a plain value sets the piano's own key to 7, which is what the end of
    // the test expects back.
    piano->BindKeyValue(YBinding<int32_t>(7), false);
    int32_t note = 60;
    piano->BindKeyValue(YBinding<int32_t>::To(note), false);
    EXPECT_EQ(piano->GetCurrentKey(), 60);
    Press(piano, {5, 50});
    EXPECT_EQ(note, 0) << "a click chooses the key in the owner's variable";
    piano->BindKeyValue(YBinding<int32_t>(12), false);
    // Giving a plain value while the key is bound writes 12 into the variable and keeps the
    // binding, instead of replacing it.
    EXPECT_EQ(note, 12);
    // Let go, the piano's own key is in use again, as it stood before the binding.
    piano->BindKeyValue(YBinding<int32_t>(), false);
    EXPECT_EQ(piano->GetCurrentKey(), 7);
    Press(piano, {5, 50});
    // The last press changed the piano's own key, so the variable still holds the 12 written
    // before it was let go.
    EXPECT_EQ(note, 12);
}

TEST_F(PianoTest, FitModeStretchesTheKeyboardOverTheWidth) {
    // The natural width is 1194 columns, up to the right edge 1193 of note 127, so 597 makes the
    // scale exactly one half.
    YPiano* piano = Make(YPiano::kFit, 597);
    // Half the natural width: the octave edges fall on the halves, rounded.
    EXPECT_EQ(piano->GetUpperRects()[12].left, 56);
    EXPECT_EQ(piano->GetLowerRects()[108].left, 112 * 9 / 2);
    // G (note 127) ends one pixel before its lower edge 1120 + 78 at half scale.
    EXPECT_EQ(piano->GetLowerRects()[127].right, (1120 + 78) / 2 - 1);
    EXPECT_EQ(piano->GetUpperRects()[1].right, 10); // 19 / 2 rounded up
    // The whole keyboard is in view in this mode, so there is nowhere to scroll and the position
    // stays 0.
    piano->SetScrollPosition(300);
    EXPECT_EQ(piano->GetScrollPosition(), 0);
}

TEST_F(PianoTest, ButtonModeScrollStaysWithinTheKeyboard) {
    YPiano* piano = Make(YPiano::kButtons, 400);
    const YSize left = piano->GetChildren()[0]->GetSize();
    // The view is what the two scroll buttons leave of the 400 columns; the first child is
    // measured and the other is taken to be as wide.
    const int32_t width = 400 - 2 * left.width;
    // The largest position is 1194 less the view, which puts the last key at the right edge.
    // Requests beyond either end are clamped, and 200 lies within the range.
    for (const auto& [asked, got] : {std::pair{100000, 1194 - width}, {-50, 0}, {200, 200}}) {
        piano->SetScrollPosition(asked);
        EXPECT_EQ(piano->GetScrollPosition(), got) << asked;
    }
    // Keeping the current key in view centres a key that lies outside the view.
    piano->flags |= YPiano::kKeepCurrentInView;
    piano->BindKeyValue(YBinding<int32_t>(100), false);
    piano->ScrollToKey(piano->GetCurrentKey());
    // Keys are centred by an even spacing of 112 / 12, not by their own rectangles: key 100 counts
    // as 933 in integers, although its upper part starts at 896 + 38 = 934.
    const int32_t x = 112 * 100 / 12;
    EXPECT_EQ(piano->GetScrollPosition(), x - width / 2);
}

TEST_F(PianoTest, TheWheelScrollsTwentyUnitsANotchAndCtrlZooms) {
    YPiano* piano = Make(YPiano::kZoom, 400);
    auto wheel = [piano](int32_t turn, uint8_t state) {
        YControlMessage message;
        message.type = YControlMessage::kWheel;
        message.control = piano;
        message.wheelDelta = turn;
        message.inputState = state;
        return piano->OnMessage(message);
    };
    // Positions add up from one step to the next: 240 is two notches and gives 40, the 60 counts
    // as a full notch and gives 60, -120 goes back to 40, and -600 would give -60 and stops at 0.
    for (const auto& [turn, position] : {std::pair{240, 40}, {60, 60}, {-120, 40}, {-600, 0}}) {
        EXPECT_EQ(wheel(turn, 0), 1);
        EXPECT_EQ(piano->GetScrollPosition(), position) << turn;
    }
    wheel(120, YControlMessage::kControl);
    // Zooming halves the page from 400 to 200 units. The middle at 200 stays where it is, so the
    // position moves from 0 to 100, still counted in units of zoom one.
    EXPECT_EQ(piano->GetZoom(), 2);
    EXPECT_EQ(piano->GetScrollPosition(), 100) << "the zoomer keeps the middle of the view: half a page on";
    // With Alt the wheel is not the piano's.
    EXPECT_EQ(wheel(120, YControlMessage::kAlt), 0);
    EXPECT_EQ(piano->GetScrollPosition(), 100);
    // A locked zoomer keeps the zoom.
    piano->GetZoomer()->SetLock(YBinding<bool>(true), false);
    wheel(120, YControlMessage::kControl);
    EXPECT_EQ(piano->GetZoom(), 2);
}

TEST_F(PianoTest, TheZoomModesMakeTheirZoomerThatAsksThePianoToZoom) {
    EXPECT_EQ(Make(YPiano::kFit, 400)->GetZoomer(), nullptr);
    EXPECT_EQ(Make(YPiano::kButtons, 400)->GetZoomer(), nullptr);
    YPiano* plainPiano = Make(YPiano::kZoom, 400);
    YZoomer* plain = plainPiano->GetZoomer();
    ASSERT_NE(plain, nullptr);
    // The zoomer can also be found by name as a child of the piano, so descriptions and callers
    // reach the same object either way.
    EXPECT_EQ(plainPiano->FindChild(YString("Zoomer")), plain);
    for (int32_t button : {YZoomer::kZoomIn, YZoomer::kZoomOut, YZoomer::kZoomDefault, YZoomer::kZoomLock})
        EXPECT_EQ(plain->GetButton(button), nullptr) << button;

    YPiano* piano = Make(YPiano::kZoomWithButtons, 400);
    YZoomer* zoomer = piano->GetZoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_NE(zoomer->GetButton(YZoomer::kZoomIn), nullptr);
    EXPECT_NE(zoomer->GetButton(YZoomer::kZoomOut), nullptr);
    EXPECT_EQ(zoomer->GetButton(YZoomer::kZoomDefault), nullptr);
    EXPECT_EQ(zoomer->GetButton(YZoomer::kZoomLock), nullptr);
    // With this option the zoomer asks the piano to zoom, which is why ZoomIn on the zoomer is
    // checked below through the piano's own zoom.
    EXPECT_TRUE(zoomer->options & YZoomer::kDelegateZooming);
    const int32_t width = 400;
    piano->SetScrollPosition(50);
    // Integer division gives 14336 / 12 = 1194, the natural width of the keyboard. The range stays
    // in these units while the zoom changes the page alone.
    EXPECT_DOUBLE_EQ(zoomer->GetMaximum(), 112 * 128 / 12);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), width);
    EXPECT_EQ(piano->GetScrollPosition(), 50);
    zoomer->ZoomIn(false, false);
    EXPECT_EQ(piano->GetZoom(), 2);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), width / 2);
    // From position 50 the middle of the view is 250. With a page of 200 the view must start at
    // 150 to keep it there.
    EXPECT_EQ(piano->GetScrollPosition(), 50 + width / 4);
    zoomer->ZoomOut(false, false);
    EXPECT_EQ(piano->GetZoom(), 1);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), width);
    // Moving the zoomer scrolls the keys.
    zoomer->SetRange(0, zoomer->GetMaximum(), 300, width, false);
    // Moving the zoomer changes the position, and the rectangles follow at the next layout, so it
    // is asked for before they are read.
    piano->LayoutKeys();
    EXPECT_EQ(piano->GetUpperRects()[0].left, -300);
}

TEST_F(PianoTest, KeepingTheKeyInViewLetsTheWheelScrollAwayUntilTheNextLayout) {
    YPiano* piano = Make(YPiano::kZoom, 400);
    piano->flags |= YPiano::kKeepCurrentInView;
    piano->BindKeyValue(YBinding<int32_t>(100), false);
    YRecordingDrawer drawer;
    // Painting is what brings the key into view here; binding the key alone is not relied on to
    // scroll.
    piano->PaintContent(drawer);
    const int32_t centred = piano->GetScrollPosition();
    EXPECT_GT(centred, 0);
    YControlMessage wheel;
    wheel.type = YControlMessage::kWheel;
    wheel.control = piano;
    // Ten notches back at 20 units each, hence the 200 below.
    wheel.wheelDelta = -1200;
    piano->OnMessage(wheel);
    EXPECT_EQ(piano->GetScrollPosition(), centred - 200);
    piano->PaintContent(drawer);
    EXPECT_EQ(piano->GetScrollPosition(), centred - 200) << "painting keeps where the wheel scrolled to";
    // A key chosen elsewhere is centred again: 112 x 40 / 12 = 373, less half the width.
    piano->BindKeyValue(YBinding<int32_t>(40), false);
    piano->PaintContent(drawer);
    EXPECT_EQ(piano->GetScrollPosition(), 373 - 200);
}

TEST_F(PianoTest, ZoomStaysBetweenOneAndSixteen) {
    YPiano* piano = Make(YPiano::kZoom, 400);
    // Twenty steps are more than the fifteen that lead from 1 to 16, so the last five meet the
    // upper limit.
    for (int i = 0; i < 20; ++i) piano->OnZoomIn();
    EXPECT_EQ(piano->GetZoom(), 16);
    for (int i = 0; i < 14; ++i) piano->OnZoomOut();
    // Each step is one, so fourteen steps lead from 16 to 2. Had the steps refused at the limit
    // been counted, the zoom would still be higher.
    EXPECT_EQ(piano->GetZoom(), 2);
    piano->OnZoomOut();
    EXPECT_EQ(piano->GetZoom(), 1);
    piano->OnZoomOut();
    EXPECT_EQ(piano->GetZoom(), 1);
}

} // namespace
