// The scroll bar: range, page and position rules, the thumb's place on the track (and that it never
// leaves the track, whatever the range), drags, arrow and track clicks, the wheel and the keys
// through the headless window layer, and the description and state.

#include "StandardControlsBSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YScrollBar.h"

#include <gtest/gtest.h>

#include <random>

using namespace ctlb;

namespace {

// Checks the scroll bar at three depths: calls on a bar without a window, mouse messages handed to
// it with a chosen arrow size, and input injected through the headless window layer. An attached
// Counter tells a reported move from a silent one; its handler keeps the Counter's address, so it
// must stay in place while the bar can notify. Once clamped, a position lies between the minimum
// and maximum - page + 1, and the minimum wins when the page exceeds the range. Drags start on the
// thumb, so its extent has to be computed before the press.
struct Counter {
    int32_t changes = 0;
    void Attach(YControl& control) {
        control.GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { ++changes; });
    }
};

} // namespace

// The page is limited first, to between 1 and the number of values, and the position is then
// clamped with that page. For 0..100 with page 10 the last start is 100 - 10 + 1 = 91, so 95
// becomes 91. A maximum below the minimum counts as a single value at the minimum. The extreme
// case holds 2^32 values, a count that does not fit 32 bits, yet its last start is still 1.
TEST(ScrollBarRules, SetRangeLimitsThePageAndClampsThePosition) {
    struct Case {
        const char* what;
        int32_t minimum, maximum, position, page;
        int32_t wantPage, wantPosition;
        bool needed;
    };
    const Case cases[] = {
        {"plain", 0, 100, 50, 10, 10, 50, true},
        {"last page start", 0, 100, 95, 10, 10, 91, true},
        {"below the minimum", 10, 100, 3, 10, 10, 10, true},
        {"page larger than the range", 0, 9, 5, 50, 10, 0, false},
        {"one value", 7, 7, 9, 4, 1, 7, false},
        {"empty range (maximum below minimum)", 5, 2, 3, 4, 1, 5, false},
        {"zero page", 0, 100, 20, 0, 1, 20, true},
        {"negative page", 0, 100, 20, -8, 1, 20, true},
        {"extreme values", INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1, true},
    };
    for (const Case& c : cases) {
        YScrollBar bar(nullptr, YString("bar"), YScrollBar::kVertical, 0, 100, 0, 10);
        Counter counter;
        counter.Attach(bar);
        bar.SetRange(c.minimum, c.maximum, c.position, c.page, true);
        EXPECT_EQ(bar.GetPageSize(), c.wantPage) << c.what;
        EXPECT_EQ(bar.GetPosition(), c.wantPosition) << c.what;
        EXPECT_EQ(bar.IsEnabled(), c.needed) << c.what;
        // One call gives one notification, even where the position ends at the 0 it started from,
        // as with the page larger than the range.
        EXPECT_EQ(counter.changes, 1) << c.what;
    }
}

TEST(ScrollBarRules, StepsClampAndNotifyOnlyOnChange) {
    YScrollBar bar(nullptr, YString("bar"), YScrollBar::kVertical, 0, 100, 0, 10);
    Counter counter;
    counter.Attach(bar);
    // -5 is clamped to 0, where the bar already stands, so the result is false and nothing is
    // counted. The return value reports a change of position, not whether the request was met
    // exactly.
    EXPECT_FALSE(bar.SetPosition(-5, true));
    EXPECT_TRUE(bar.SetPosition(200, true));
    EXPECT_EQ(bar.GetPosition(), 91);
    EXPECT_FALSE(bar.PageForward(true));
    // This move succeeds but is silent, so the three notifications counted below come from
    // SetPosition(200), ScrollToStart and ScrollToEnd.
    EXPECT_TRUE(bar.PageBack(false));
    EXPECT_EQ(bar.GetPosition(), 81);
    EXPECT_TRUE(bar.ScrollToStart(true));
    EXPECT_TRUE(bar.ScrollToEnd(true));
    EXPECT_EQ(bar.GetPosition(), 91);
    EXPECT_EQ(counter.changes, 3);

    // A span inside the page changes nothing, even with notify; below or above it scrolls least.
    bar.SetPosition(40, false);
    counter.changes = 0;
    bar.MakeVisible(42, 48, true);
    EXPECT_EQ(bar.GetPosition(), 40);
    EXPECT_EQ(counter.changes, 0);
    // Scrolling forward puts the position at the span's end minus the page: 58 - 10 = 48.
    // Scrolling back puts it at the span's start, hence 20 further down.
    bar.MakeVisible(55, 58, true);
    EXPECT_EQ(bar.GetPosition(), 48);
    bar.MakeVisible(20, 22, true);
    EXPECT_EQ(bar.GetPosition(), 20);
    EXPECT_EQ(counter.changes, 2);

    // A page larger than the range, kept unclamped by the constructor: positions never fall below
    // the minimum.
    YScrollBar wide(nullptr, YString("wide"), YScrollBar::kHorizontal, 10, 20, 15, 50);
    // The last start would be 20 - 50 + 1 = -29, which lies below the minimum, so 10 is the one
    // position left.
    EXPECT_EQ(wide.GetPosition(), 10);
    wide.SetPosition(12, false);
    EXPECT_EQ(wide.GetPosition(), 10);
    wide.LineForward(false);
    wide.ScrollToEnd(false);
    EXPECT_EQ(wide.GetPosition(), 10);

    bar.Reset(true);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetPageSize(), 100);
    EXPECT_FALSE(bar.IsEnabled());
    bar.options = YScrollBar::kHideWhenNotNeeded;
    // The page of 200 covers all 101 values, so there is nothing to scroll and the option hides
    // the bar. The page of 20 below brings it back through the same call.
    bar.SetRange(0, 100, 0, 200, false);
    EXPECT_FALSE(bar.IsVisible());
    bar.SetRange(0, 100, 0, 20, false);
    EXPECT_TRUE(bar.IsVisible());
}

// Both ends are inclusive, so 8 to 23 is a thumb of 16 pixels. A thumb below its minimum grows
// about its middle: position 50 with page 1 lies near pixel 57 and becomes 48 to 67. It is then
// pushed back inside the arrows, which is why position 91 starts at 92 and ends at 107 = 116 - 8 -
// 1. A minimum of 200 is cut to the whole track.
TEST(ScrollBarRules, TheThumbIsPlacedOnTheTrackAndWidenedToItsMinimum) {
    YScrollBar bar(nullptr, YString("bar"), YScrollBar::kHorizontal, 0, 100, 0, 10);
    bar.SetSize({116, 12});
    int32_t start = 0, end = 0;
    struct Case {
        int32_t position, page, arrow, minimum;
        int32_t start, end;
    };
    // Track 116 with arrows 8: usable 99. Page 10 of 101 values: 9.8 pixels, widened to 16.
    const Case cases[] = {
        {0, 10, 8, 16, 8, 23},    {91, 10, 8, 16, 92, 107}, {45, 10, 8, 0, 52, 62},
        {0, 101, 8, 16, 8, 107},  {50, 1, 0, 20, 48, 67},   {0, 1, 0, 200, 0, 115},
    };
    for (const Case& c : cases) {
        bar.SetRange(0, 100, c.position, c.page, false);
        bar.UpdateThumbExtent(c.arrow, c.minimum, start, end);
        EXPECT_EQ(start, c.start) << c.position << " " << c.page;
        EXPECT_EQ(end, c.end) << c.position << " " << c.page;
    }
}

// The fixed seed repeats the same draws from run to run, so the index printed on a failure leads
// back to the same case. The draws include maxima below the minimum, pages of zero or less, and
// thumb minimums longer than the track.
TEST(ScrollBarRules, NoRangeOrPageEverMovesTheThumbOutOfItsTrack) {
    std::mt19937 random(33);
    std::uniform_int_distribution<int32_t> value(-50, 150), length(0, 80), arrow(0, 30), thumb(0, 100);
    YScrollBar bar(nullptr, YString("bar"), YScrollBar::kVertical, 0, 100, 0, 10);
    for (int32_t i = 0; i < 20000; ++i) {
        const int32_t minimum = value(random), maximum = value(random);
        const int32_t a = arrow(random), track = length(random);
        bar.SetSize({12, track});
        bar.SetRange(minimum, maximum, value(random), value(random), false);
        int32_t start = 0, end = 0;
        bar.UpdateThumbExtent(a, thumb(random), start, end);
        // An end before the start is how the bar reports that it has no thumb. A track of 50 with
        // arrows of 30 gives 50 - 60 - 1 = -11, for example. The bounds checked below make sense
        // only for a thumb that exists.
        if (end < start) {
            // No room between the arrows: no thumb at all.
            EXPECT_LT(track - 2 * a - 1, 0);
            continue;
        }
        ASSERT_GE(start, a) << i;
        ASSERT_LE(end, track - a - 1) << i;
        // This has to hold for reversed ranges too, where the minimum is the only valid position.
        ASSERT_GE(bar.GetPosition(), minimum) << i;
    }
}

namespace {
// Hands one message straight to the bar, with no window or style involved. The caller supplies the
// arrow size, which must match the one given to UpdateThumbExtent, or the press is judged against
// a different layout. The position runs along x, so this suits horizontal bars only.
int32_t Mouse(YScrollBar& bar, int32_t type, int32_t along, int32_t arrow) {
    YControlMessage message;
    message.type = type;
    message.position = {along, 3};
    return bar.HandleMouse(arrow, message);
}
} // namespace

TEST(ScrollBarRules, DragsOverHugeRangesAndTracksWithoutRoomStayDefined) {
    // 2^30 values (the zoomer's bar): a drag's pixel times the value count needs 64 bits.
    YScrollBar huge(nullptr, YString("huge"), YScrollBar::kHorizontal, 0, 1073741823, 0, 1000);
    huge.SetSize({316, 12});
    int32_t start = 0, end = 0;
    huge.UpdateThumbExtent(8, 16, start, end);
    // Pressing on the thumb's first pixel begins a drag, and later moves count from this point.
    Mouse(huge, YControlMessage::kLeftDown, start, 8);
    Mouse(huge, YControlMessage::kMove, start + 150, 8);
    // The drag divides by the track between the arrows, 316 - 2 * 8 = 300 pixels, so 150 pixels
    // carry half the values, 536870912. The product before the division is about 161 thousand
    // million, far beyond 32 bits.
    EXPECT_EQ(huge.GetPosition(), static_cast<int32_t>(150LL * 1073741824 / 300));
    Mouse(huge, YControlMessage::kLeftUp, start + 150, 8);

    // Arrows longer than the track: no thumb, and a drag moves nothing rather than dividing by
    // the empty track.
    YScrollBar tiny(nullptr, YString("tiny"), YScrollBar::kHorizontal, 0, 100, 10, 10);
    tiny.SetSize({20, 12});
    tiny.UpdateThumbExtent(16, 16, start, end);
    EXPECT_LT(end, start);
    // A drag that goes on while the bar shrinks below its arrows.
    tiny.SetSize({100, 12});
    tiny.UpdateThumbExtent(16, 16, start, end);
    Mouse(tiny, YControlMessage::kLeftDown, start, 16);
    EXPECT_TRUE(tiny.IsDragging());
    // With a width of 32 and two arrows of 16, the track is exactly 0 pixels, the divisor of the
    // drag's share. The drag is still active, so the move has to leave the position at 10.
    tiny.SetSize({32, 12});
    Mouse(tiny, YControlMessage::kMove, start + 5, 16);
    EXPECT_EQ(tiny.GetPosition(), 10);
}

// A description is stored as written, while the first step afterwards clamps. The type name is
// resolved through the registry, so the standard controls are registered before anything is
// created.
TEST(ScrollBarRules, DescriptionStoresThePositionUnclampedAndStateRoundTrips) {
    RegisterStandardControls();
    YControl parent(nullptr, YString("parent"));
    YXMLItem item;
    ReadDescription(item, R"(<c type="scrollbar" name="s" vertical="false" mmin="5" mmax="50" pagesize="10" position="99"/>)");
    YControl* made = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, item);
    auto* bar = dynamic_cast<YScrollBar*>(made);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_EQ(bar->layoutRatioX, 100);
    EXPECT_EQ(bar->layoutRatioY, 0);
    EXPECT_EQ(bar->GetPosition(), 99);
    bar->LineBack(false);
    // The step starts from the stored 99 and still lands beyond the last page, so it is clamped to
    // 50 - 10 + 1 = 41. That clamped value is what the state saved below carries.
    EXPECT_EQ(bar->GetPosition(), 41);

    YXMLItem state(YString("state"));
    bar->SaveWindowState(state);
    YScrollBar other(nullptr, YString("other"), YScrollBar::kVertical, 0, 100, 0, 10);
    Counter counter;
    counter.Attach(other);
    // The target starts with a different range and position, so each value checked below must come
    // from the state. Loading changes the position without notifying, as the zero count shows.
    other.LoadWindowState(state);
    EXPECT_EQ(other.GetMinimum(), 5);
    EXPECT_EQ(other.GetMaximum(), 50);
    EXPECT_EQ(other.GetPageSize(), 10);
    EXPECT_EQ(other.GetPosition(), 41);
    EXPECT_EQ(counter.changes, 0);

    YXMLItem plain;
    ReadDescription(plain, R"(<c type="scrollbar" name="v"/>)");
    auto* vertical = dynamic_cast<YScrollBar*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, plain));
    ASSERT_NE(vertical, nullptr);
    EXPECT_FALSE(vertical->IsHorizontal());
    EXPECT_EQ(vertical->GetPageSize(), 10);
    EXPECT_EQ(vertical->GetMaximum(), 100);
}

// --- Through the window layer ---

class ScrollBarInput : public StandardControls {
protected:
    // A 300 x 40 window with a horizontal bar of 0..999, page 100, along its top.
    void Build() {
        window = MakeStyledWindow("w", {300, 40});
        bar = new YScrollBar(window, YString("bar"), YScrollBar::kHorizontal, 0, 999, 0, 100);
        // The rectangle's edges are inclusive, which makes the bar 200 pixels long; the tests use
        // that length in their sums.
        bar->SetRect({10, 5, 209, 20});
        counter.Attach(*bar);
        Open(window);
        arrow = style->hScrollBar.arrowSize.x;
        int32_t start = 0, end = 0;
        // Called for its effect on the bar, since the two locals are dropped: the tests take the
        // thumb's place from GetThumbStart.
        bar->UpdateThumbExtent(arrow, style->hScrollBar.minLocatorSize.x, start, end);
    }
    // Turns a distance along the bar into window coordinates, which the injected input uses.
    // Distances below zero or past the bar's length are allowed, and the drag test relies on them.
    YPoint At(int32_t along) const {
        const YRect rect = bar->GetRectInWindow();
        return {rect.left + along, rect.top + 5};
    }

    YControl* window = nullptr;
    YScrollBar* bar = nullptr;
    Counter counter;
    int32_t arrow = 0;
};

TEST_F(ScrollBarInput, DraggingTheThumbMovesThePositionByItsShareOfTheTrack) {
    Build();
    // The thumb is grabbed 3 pixels in, and the later moves are given from the same point. The
    // offset cancels out, so only the 40 pixels travelled count.
    const int32_t grab = bar->GetThumbStart() + 3;
    Press(window, At(grab));
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(bar->GetHitArea({0, 0}), 9) << "the move cursor while dragging, wherever the pointer is";
    MoveTo(window, At(grab + 40));
    Pump();
    // 40 pixels of the usable track (200 - 2 arrows) carry 40 * 1000 / usable values.
    EXPECT_EQ(bar->GetPosition(), 40 * 1000 / (200 - 2 * arrow));
    EXPECT_EQ(counter.changes, 1);
    // Far past the end: the last page; far before the start: the minimum.
    MoveTo(window, At(grab + 5000));
    Pump();
    // The last page of 0..999 with page 100 starts at 999 - 100 + 1 = 900.
    EXPECT_EQ(bar->GetPosition(), 900);
    MoveTo(window, At(-3000));
    Pump();
    EXPECT_EQ(bar->GetPosition(), 0);
    Release();
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(counter.changes, 3);
    // Moves without the button do nothing.
    MoveTo(window, At(150));
    Pump();
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(ScrollBarInput, ArrowsStepALineAndTheTrackAPage) {
    Build();
    // A drag with equal ends is a plain click. The three clicks hit the far arrow, the track
    // beyond the thumb and the near arrow: 0 + 6, then + 100, then - 6, where 6 is 100 / 16
    // rounded down.
    Drag(window, At(200 - 2), At(200 - 2));
    EXPECT_EQ(bar->GetPosition(), 6) << "a line step is a sixteenth of the page";
    Drag(window, At(arrow + 150), At(arrow + 150));
    EXPECT_EQ(bar->GetPosition(), 106);
    Drag(window, At(1), At(1));
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(bar->GetHitArea({1, 5}), 4);
    EXPECT_EQ(bar->GetHitArea({bar->GetThumbStart() + 1, 5}), 9);
}

TEST_F(ScrollBarInput, WheelAndKeysScrollByLineAndPage) {
    Build();
    // Each 120 of wheel delta is one line step of 6. Two steps back from 0 are clamped to 0, and
    // the 360 below gives three steps forward, 18.
    Wheel(window, At(100), -240);
    EXPECT_EQ(bar->GetPosition(), 0) << "a horizontal bar adds the wheel's steps";
    Wheel(window, At(100), 360);
    EXPECT_EQ(bar->GetPosition(), 18);
    bar->SetFocus();
    // The keys form one path, so each expected position builds on the one before and the order
    // matters. Key 34 adds the page of 100 to 18, keys 37, 38 and 39 each move by a line of 6, 35
    // and 36 jump to the ends, and 33 at the start has nowhere to go.
    const std::pair<uint32_t, int32_t> keys[] = {{34, 118}, {37, 124}, {38, 118}, {35, 900}, {39, 894}, {36, 0}, {33, 0}};
    for (const auto& [key, want] : keys) {
        platform::window::InjectKey(key, true, 0);
        platform::window::InjectKey(key, false, 0);
        Pump();
        EXPECT_EQ(bar->GetPosition(), want) << key;
    }

    // A vertical bar subtracts them; page 64 steps by 4.
    YScrollBar vertical(nullptr, YString("v"), YScrollBar::kVertical, 0, 1000, 500, 64);
    YControlMessage wheel;
    wheel.type = YControlMessage::kWheel;
    wheel.wheelDelta = 120;
    EXPECT_EQ(vertical.OnMessage(wheel), 1);
    EXPECT_EQ(vertical.GetPosition(), 496);
    // A delta of -30 is only a quarter of a notch, yet it moves a whole line step of 4, so small
    // deltas are not lost.
    wheel.wheelDelta = -30;
    vertical.OnMessage(wheel);
    EXPECT_EQ(vertical.GetPosition(), 500);
}
