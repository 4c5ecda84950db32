// The repeater button on the hand-moved clock of the headless window layer: the first click at
// the press, the next after the initial delay, then ever shorter periods; and every way the
// repetition ends.

#include "ControlsSupport.h"

#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YTabRecord.h"
#include "gui/window/YTimer.h"

#include <gtest/gtest.h>

using namespace controlstest;
namespace pw = platform::window;

namespace {
class Repeater : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        RunPending();
        window = MakeWindow("w", {200, 100});
        window->ShowWindow();
        Pump();
        button = new YRepeaterButton(window, YString("r"), YSharedText(YString("+"), 24));
        button->SetRect({10, 10, 49, 29});
        button->GetClickEvent(YControl::kClick).Add([this](YControl&) { ++clicks; });
    }
    // The window system's tick runs the queued clicks; here it runs at the time the clock shows,
    // since the repeats are timed to the millisecond.
    static void RunPending() { kwtest::RunWindowSystemTickNow(); }
    // Moves the clock, lets the timers tick and runs the queued clicks.
    void Advance(uint32_t milliseconds) {
        pw::AdvanceManualClock(milliseconds);
        Pump();
        RunPending();
    }
    void Press() {
        Send(window, YControlMessage::kLeftDown, {20, 20});
        RunPending();
    }
    YControl* window = nullptr;
    YRepeaterButton* button = nullptr;
    int clicks = 0;
};
} // namespace

TEST(RepeaterIntervals, ShortenByATenthDownToTheMinimum) {
    const int32_t expected[] = {500, 450, 405, 364, 327, 294, 264, 237, 213, 191, 171, 153, 137,
                                123, 110, 99,  89,  80,  72,  64,  57,  51,  45,  40,  40};
    int32_t interval = 500;
    for (int32_t value : expected) {
        EXPECT_EQ(interval, value);
        interval = NextRepeatInterval(interval, 40);
    }
}

TEST_F(Repeater, APressClicksAtOnceThenAfterTheDelayThenFaster) {
    Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->IsRepeating());
    struct Step {
        uint32_t advance;
        int clicks;
    } steps[] = {{499, 1}, {1, 2}, {449, 2}, {1, 3}, {405, 4}, {364, 5}};
    for (const Step& step : steps) {
        Advance(step.advance);
        EXPECT_EQ(clicks, step.clicks) << "after " << step.advance;
    }
    EXPECT_EQ(button->GetCurrentInterval(), 327);
    // Released outside: no extra click, and nothing more.
    Send(window, YControlMessage::kLeftUp, {150, 80});
    Advance(2000);
    EXPECT_EQ(clicks, 5);
    EXPECT_FALSE(button->IsRepeating());
}

TEST_F(Repeater, EnterRepeatsLikeTheMouseUntilItsRelease) {
    button->SetFocus();
    Send(window, YControlMessage::kKeyDown, {}, 13);
    RunPending();
    EXPECT_EQ(clicks, 1);
    Advance(500);
    EXPECT_EQ(clicks, 2);
    Send(window, YControlMessage::kKeyUp, {}, 13);
    Advance(2000);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Repeater, HidingDisablingOrAStyleChangeStopsIt) {
    struct Case {
        const char* what;
        void (*change)(YRepeaterButton&);
        int clicks; // after the press and a long wait
    } cases[] = {
        {"hidden", [](YRepeaterButton& b) { b.Show(false); }, 1},
        {"disabled", [](YRepeaterButton& b) { b.Enable(false); }, 1},
        {"parent disabled", [](YRepeaterButton& b) { b.GetWindow()->enabledSubControls = false; }, 1},
        {"style re-applied", [](YRepeaterButton& b) { b.GetWindow()->ReapplyStyle(); }, 1},
    };
    for (const Case& c : cases) {
        button->Show(true);
        button->Enable(true);
        window->enabledSubControls = true;
        clicks = 0;
        Press();
        c.change(*button);
        Advance(3000);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_FALSE(button->IsRepeating()) << c.what;
        EXPECT_FALSE(button->GetPaintState() & YControl::kPaintClicked) << c.what;
        Send(window, YControlMessage::kLeftUp, {20, 20});
        RunPending();
    }
}

TEST_F(Repeater, DestroyingAHeldButtonStopsItsTimerAndTheLastTakesTheSharedWindow) {
    Press();
    const pw::Handle timerWindow = YTimer::GetTimerWindow();
    ASSERT_NE(timerWindow, 0u);
    // The button's timer, beside the window system's tick.
    const size_t withButton = pw::CountTimers(timerWindow);
    EXPECT_GE(withButton, 1u);
    delete button;
    button = nullptr;
    Advance(3000); // no tick reaches the freed button
    EXPECT_EQ(clicks, 1);
    // The window system's own tick may hold the shared window; without other timers it is gone.
    if (YTimer::GetTimerWindowUsers() == 0) {
        EXPECT_FALSE(pw::IsWindow(timerWindow));
        YTimer later;
        EXPECT_NE(YTimer::GetTimerWindow(), 0u);
    } else {
        EXPECT_EQ(pw::CountTimers(timerWindow), withButton - 1);
    }
}

TEST_F(Repeater, AHandlerThatDestroysTheButtonInsideATickIsSafe) {
    // A modal value runs the handlers inside the tick; without a system window nothing closes.
    YControl* plain = MakeWindow("plain", {100, 50}, false);
    button = new YRepeaterButton(plain, YString("r"), YSharedText(YString("+"), 24));
    button->SetRect({10, 10, 49, 29});
    button->modalValue = YControl::kModalOk;
    button->GetClickEvent(YControl::kClick).Add([this](YControl&) { ++clicks; });
    button->GetClickEvent(YControl::kClick).Add([this](YControl& sender) {
        if (clicks == 2) {
            delete &sender;
            button = nullptr;
        }
    });
    Send(plain, YControlMessage::kLeftDown, {20, 20});
    Advance(500);
    EXPECT_EQ(button, nullptr);
    Advance(3000);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Repeater, TheFactoryBuildsOneFromADescription) {
    Describe(window, "<w><l type=\"horizontal\"><r type=\"repeaterbutton\" name=\"more\" text=\"More\"/></l></w>");
    auto* more = dynamic_cast<YRepeaterButton*>(window->FindChild(YString("more")));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->initialDelay, 500);
    EXPECT_EQ(more->minimumInterval, 40);
    EXPECT_FALSE(more->IsRepeating());
}

namespace {
// An object a tab owns, counting its deletions.
class Owned final : public YSlotObject {
public:
    explicit Owned(int& deleted) : m_deleted(deleted) {}
    ~Owned() override { ++m_deleted; }

private:
    int& m_deleted;
};
} // namespace

TEST_F(Repeater, ATabRecordReleasesWhatItOwnsAndPutsAMovedPageBack) {
    auto* page = new YControl(window, YString("page"));
    int deleted = 0;
    {
        YTabRecord record;
        record.page = page;
        record.caption = YSharedText(YString("Page"), 24);
        record.buttonCaption = record.caption;
        record.tagged.StoreObject(MakeTag("CCDE"), new Owned(deleted), true);
        record.attachment = {MakeTag("YbIC"), YTaggedEntry::kObject, new Owned(deleted), 1};
        record.pointers.push_back(page);
        record.reparent = std::make_unique<YControlReparent>();
        record.reparent->PopOut(page, window, YString("Page"));
        ASSERT_NE(page->GetParent(), window);
        EXPECT_EQ(record.caption.GetReferenceCount(), 2);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(page->GetParent(), window);
}
