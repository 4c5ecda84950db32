/*
 * Checks how a changed style reaches the windows that use it, and two duties of the window system:
 * ending the message loop and delivering queued change notifications. The style tests alter or
 * share a YTestStyle, start an update on one window or on the whole window system, then read the
 * style's release counts and the new layout. The other tests drive windows through showing,
 * closing and ticks, and look at what was posted or called.
 */
#include "HeadlessWindows.h"

#include "core/YLockGuard.h"
#include "gui/control/YCaptionButton.h"
#include "platform/window/WindowMessages.h"
#include "support/YTestStyle.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

namespace {
class StyleUpdates : public HeadlessWindows {};

// A caption-button record that counts the style updates it hears of.
class CountingRecord : public YCaptionButton {
public:
    CountingRecord() : YCaptionButton(YString("count"), YSharedText(), false) {}
    int32_t updates = 0;
    // Does not call the base version, so an update leaves no trace here but the count.
    void UpdateStyle(YControl&) override { ++updates; }
};

bool QuitPosted() {
    // The range runs from kQuit to kQuit, so other kinds of message waiting in the queue do not
    // make the answer true.
    pw::Message message;
    return pw::PeekMessage(message, pw::msg::kQuit, pw::msg::kQuit, true);
}
} // namespace

TEST_F(StyleUpdates, ReapplyingReleasesEveryControlAndLaysTheWindowOutWithTheNewMetrics) {
    YTestStyle& style = MakeStyle<YTestStyle>();
    YControl* window = MakeWindow("w", {0, 0}, false);
    window->SetStyle(&style);
    // With no minimum of its own, the window takes its size from the inner control's 20 x 10, so
    // the style's metrics show up directly in the width.
    window->minClientSize = {0, 0};
    auto* panel = new YControl(window, YString("panel"));
    panel->SetControlType(YControl::kPanel);
    auto* inner = new YControl(panel, YString("inner"));
    inner->minClientSize = {20, 10};
    panel->SetClientControl(inner);
    window->SetClientControl(panel);
    auto* record = new CountingRecord;
    window->AddCaptionButton(record);
    window->LayoutWindow();
    EXPECT_EQ(window->GetSize().width, 20);
    EXPECT_EQ(inner->GetRectInWindow().left, 0);

    style.frame = 3;
    style.layoutBorder = 1;
    window->ReapplyStyle();
    for (const YControl* c : {static_cast<YControl*>(window), panel, inner}) EXPECT_EQ(style.released[c], 1);
    EXPECT_EQ(record->updates, 1);
    // The window's frame 3, the panel's border 1 and frame 3, the inner control's border 1.
    EXPECT_EQ(window->GetSize().width, 20 + 2 * (3 + 1 + 3 + 1));
    // One side only: the offset is 8, while the width grew by both sides, 16, from 20 to 36.
    EXPECT_EQ(inner->GetRectInWindow().left, 3 + 1 + 3 + 1);
}

TEST_F(StyleUpdates, TheWindowSystemUpdatesWindowsOfTheStyleAndRelaysOutTheOthers) {
    YTestStyle& shared = MakeStyle<YTestStyle>();
    YTestStyle& other = MakeStyle<YTestStyle>();
    YControl* first = MakeWindow("first", {50, 50});
    YControl* second = MakeWindow("second", {50, 50});
    YControl* third = MakeWindow("third", {50, 50});
    first->SetStyle(&shared);
    second->SetStyle(&other);
    third->SetStyle(&shared);
    for (YControl* w : {first, second, third}) w->LayoutWindow();
    windows->UpdateStyle(&shared);
    EXPECT_EQ(shared.released[first], 1);
    EXPECT_EQ(shared.released[third], 1);
    EXPECT_TRUE(other.released.empty()); // laid out, not re-read
    // Read again after the failing pass below and expected to be the same: a pass cut short must
    // leave the counter as a complete one does.
    EXPECT_EQ(GetMessagePumpCounter().load(), 1);

    // A failing window ends the pass: the windows after it keep their state.
    shared.released.clear();
    shared.failOnRelease = first;
    windows->UpdateStyle(&shared);
    // The third window stood at 1 after the first pass, so the counts had to be cleared for a 0 to
    // show that it was not reached.
    EXPECT_EQ(shared.released.count(third), 0u);
    EXPECT_EQ(GetMessagePumpCounter().load(), 1);
    shared.failOnRelease = nullptr; // the windows' teardown releases through it too
}

TEST_F(StyleUpdates, ClosingTheLastVisibleWindowEndsTheLoopWhenAsked) {
    YControl* first = MakeWindow("first", {50, 50});
    YControl* second = MakeWindow("second", {50, 50});
    first->ShowModeless();
    second->ShowModeless();
    Pump();
    first->CloseWindow();
    EXPECT_FALSE(QuitPosted()); // the flag is off by default
    // Closing leaves the control alive, so it can be shown again; both windows are visible once
    // more when the flag is set.
    first->ShowModeless();
    windows->quitWhenNoWindowVisible = 1;
    first->CloseWindow();
    EXPECT_FALSE(QuitPosted()); // the second is still visible
    second->CloseWindow();
    EXPECT_TRUE(QuitPosted());
    windows->quitWhenNoWindowVisible = 0;
}

TEST_F(StyleUpdates, TheTickRunsTheQueuedChangeNotifications) {
    YControl* window = MakeWindow("w", {50, 50});
    int changes = 0;
    window->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    window->PostChange();
    EXPECT_EQ(changes, 0);
    // Called directly, so the test need not wait for a real timer. The second call finds nothing
    // queued, which shows that one post gives one notification.
    windows->OnTimer();
    EXPECT_EQ(changes, 1);
    windows->OnTimer();
    EXPECT_EQ(changes, 1);
}
