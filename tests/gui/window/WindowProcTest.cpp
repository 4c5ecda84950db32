/*
 * Sends native messages to the framework's window procedure and checks three things: the result it
 * returns, what reaches the control, and whether the message went on to default handling. Send
 * delivers a message directly, while the paint and drop tests also go through the queue with Pump
 * or PeekMessage. A DefaultCalls object records the messages that default handling receives, so
 * tests make a new one where earlier messages must not count. The control records what it is given
 * in its counters and lists, which the tests then read.
 */
#include "WindowTestFixture.h"

#include "gui/window/YWindowText.h"

#include <stdexcept>
#include <thread>

namespace {

class WindowProcTest : public WindowTest {};

TEST_F(WindowProcTest, MessageTableResultsAndDefaultHandling) {
    YControl* window = MakeWindow();
    // The rows share one window, and kDestroy comes early among them. Were the control unlinked by
    // that message, later rows such as kHitTest would show up in default handling.
    const struct {
        uint32_t message;
        int64_t result;
        bool toDefault;
    } cases[] = {
        {pw::msg::kCreate, 0, false},          {pw::msg::kDestroy, 1, false},
        {pw::msg::kEraseBackground, 1, false}, {pw::msg::kShowWindow, 0, false},
        {pw::msg::kSetCursor, 1, false},       {pw::msg::kHelp, 0, false},
        {pw::msg::kHitTest, 1, false},         {pw::msg::kStyleChanged, 0, true},
        {pw::msg::kSysCommand, 0, true},       {pw::msg::kPointerDown, 0, false},
        {pw::msg::kDpiChanged, 0, false},      {0x0401, 0, true},
    };
    for (const auto& c : cases) {
        DefaultCalls calls;
        EXPECT_EQ(Send(window, c.message), c.result) << std::hex << c.message;
        EXPECT_EQ(calls.Saw(c.message), c.toDefault) << std::hex << c.message;
    }
}

TEST_F(WindowProcTest, WindowWithoutControlOrOutsideTheExclusiveWindowGetsDefaultHandling) {
    YControl* window = MakeWindow();
    YControl* other = MakeWindow({400, 400});
    {
        DefaultCalls calls;
        // The window has the framework's class, and so its window procedure, but no control
        // belongs to it. The result 1 equals the one a window with a control gives for kHitTest,
        // so only the recorder tells the two paths apart.
        const pw::Handle bare =
            pw::CreateNativeWindow(0, ToUTF8(backEnd->GetWindowClassName()), "", 0, 0, 0, 5, 5, 0);
        EXPECT_EQ(pw::SendMessage(bare, pw::msg::kHitTest, 0, 0), 1);
        EXPECT_TRUE(calls.Saw(pw::msg::kHitTest));
    }
    // While another window is exclusive, a paint of this one must not reach its controls. The
    // update rectangle still has to be cleared, or the system would go on asking for the same
    // paint.
    windows->exclusiveWindow = other;
    DefaultCalls calls;
    pw::InvalidateRect(Native(window), nullptr);
    Send(window, pw::msg::kPaint);
    EXPECT_TRUE(calls.Saw(pw::msg::kPaint));
    EXPECT_EQ(window->dispatches, 0);
    EXPECT_FALSE(pw::GetUpdateRect(Native(window), nullptr));
    windows->exclusiveWindow = nullptr;
}

TEST_F(WindowProcTest, PaintDispatchesTheControlsAndValidatesTheWindow) {
    YControl* window = MakeWindow();
    const pw::Rect area{10, 20, 30, 40};
    pw::InvalidateRect(Native(window), &area);
    Pump();
    EXPECT_EQ(window->dispatches, 1);
    EXPECT_FALSE(pw::GetUpdateRect(Native(window), nullptr));
}

// A window that is not open gets a close request through its control. An open one gets a posted
// kUser message carrying the control's address in lParam, by which its modal loop knows the end
// request as its own. Default handling must not see kClose, because it would destroy the native
// window.
TEST_F(WindowProcTest, CloseEndsTheLoopOfAnOpenWindowAndAsksOtherWindowsToClose) {
    YControl* window = MakeWindow();
    DefaultCalls calls;
    Send(window, pw::msg::kClose);
    EXPECT_EQ(window->closeRequests, 1);
    window->state.open = true;
    Send(window, pw::msg::kClose);
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, 0, 0, true));
    EXPECT_EQ(message.message, pw::msg::kUser);
    EXPECT_EQ(message.lParam, static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)));
    EXPECT_FALSE(calls.Saw(pw::msg::kClose));
    EXPECT_TRUE(pw::IsWindow(Native(window)));
}

TEST_F(WindowProcTest, FocusMessages) {
    YControl* window = MakeWindow();
    YControl* other = MakeWindow({500, 500});
    Send(window, pw::msg::kSetFocus);
    ASSERT_EQ(window->received.size(), 1u);
    EXPECT_EQ(window->received[0].type, YControlMessage::kFocus);
    EXPECT_EQ(window->received[0].focus, 1);
    EXPECT_EQ(window->activations, 1);

    // Focus going to another framework window, and to a window of another program.
    const pw::Handle foreign = pw::CreateNativeWindow(0, "STATIC", "", 0, 0, 0, 5, 5, 0);
    // The first parameter names the window gaining the focus. It is translated to its control, and
    // a handle without one becomes null, but the loss itself is delivered in both cases.
    Send(window, pw::msg::kKillFocus, Native(other));
    Send(window, pw::msg::kKillFocus, foreign);
    ASSERT_EQ(window->received.size(), 3u);
    EXPECT_EQ(window->received[1].otherWindow, other);
    EXPECT_EQ(window->received[1].focus, 0);
    EXPECT_EQ(window->received[2].otherWindow, nullptr);

    // A closing pop-up ignores the focus loss right after its loop started.
    window->received.clear();
    window->state.open = true;
    window->state.closeOnFocusLoss = true;
    backEnd->WakeMessageLoop(window, 1); // the loop ends at once
    backEnd->RunMessageLoop(window);
    window->state.modalResult = 0;
    // The grace period counts from the start of the loop: a loss at 50 ms is dropped and one at
    // 150 ms is delivered.
    pw::AdvanceManualClock(50);
    Send(window, pw::msg::kKillFocus);
    EXPECT_TRUE(window->received.empty());
    pw::AdvanceManualClock(100);
    Send(window, pw::msg::kKillFocus);
    EXPECT_EQ(window->received.size(), 1u);
}

TEST_F(WindowProcTest, SizingKeepsTheSidesWithinTheirLimits) {
    YControl* window = MakeWindow();
    // Limits are stored one below the size in pixels, so a minimum of 99 means 100 and a maximum
    // of 500 means 501. The largest int32_t stands for no maximum, where adding one would
    // overflow. In the last row the maximum alone would give 201, but the minimum then raises the
    // width to 301.
    const struct {
        int32_t minWidth, maxWidth;
        bool sizeable;
        int32_t proposed, expected;
    } cases[] = {
        {99, 500, false, 300, 100},         // not sizeable: the minimum is also the maximum
        {99, 500, true, 300, 300},          // within the limits
        {99, 500, true, 900, 501},          // lowered to the maximum
        {99, 500, true, 20, 100},           // raised to the minimum
        {99, 2147483647, true, 5000, 5000}, // no maximum
        {300, 200, true, 250, 301},         // crossing limits: the minimum wins
    };
    for (const auto& c : cases) {
        window->state.minWidth = c.minWidth;
        window->state.maxWidth = c.maxWidth;
        window->state.horizontallySizeable = c.sizeable;
        window->state.minHeight = 9;
        window->state.verticallySizeable = false;
        // The procedure changes this rectangle in place through the pointer in lParam. The left
        // edge stays at 10, so the width changes on the right; the proposed height of 490 falls to
        // 10, as the minimum is 9 and the height is not sizeable.
        pw::Rect rect{10, 10, 10 + c.proposed, 500};
        Send(window, pw::msg::kSizing, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&rect)));
        EXPECT_EQ(rect.Width(), c.expected) << c.proposed;
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.Height(), 10);
    }
}

TEST_F(WindowProcTest, DroppedFilesAreReadFinishedAndOfferedAsFrameworkPaths) {
    YControl* window = MakeWindow();
    window->takesDrops = false;
    DefaultCalls calls;
    pw::InjectDropFiles(Native(window), {"/home/u/a.wav", "\\\\server\\share\\b.wav", "/tmp/c/"});
    // The message is taken from the queue by hand, rather than with Pump, to keep its drop handle.
    // After dispatch the handle must report no files, which shows that the drop was finished even
    // though the control refused it.
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, 0, 0, true));
    const uint64_t drop = message.wParam;
    pw::DispatchMessage(message);
    ASSERT_EQ(window->drops.size(), 1u);
    const std::vector<YString>& paths = window->drops[0];
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].CompareNoCase(YString("/home/u/a.wav")), 0);
    // A network path keeps its leading double slash.
    EXPECT_EQ(paths[1].CompareNoCase(YString("//server/share/b.wav")), 0);
    // The trailing slash of a folder is removed.
    EXPECT_EQ(paths[2].CompareNoCase(YString("/tmp/c")), 0);
    EXPECT_EQ(pw::CountDroppedFiles(drop), 0u);
    EXPECT_TRUE(calls.Saw(pw::msg::kDropFiles));

    window->takesDrops = true;
    DefaultCalls taken;
    pw::InjectDropFiles(Native(window), {"/x"});
    Pump();
    EXPECT_FALSE(taken.Saw(pw::msg::kDropFiles));
}

TEST_F(WindowProcTest, ForeignExceptionIsReportedAndTheLockReleased) {
    // The observer lambda captures nothing, so the reports need static storage; they are cleared
    // because that outlives a single run of the test.
    static std::vector<std::string> reports;
    reports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(ToUTF8(report)); });
    YControl* window = MakeWindow();
    window->onMessage = [](const YControlMessage&) { throw std::runtime_error("boom"); };
    // The exception must not leave the window procedure: the sender gets 0 as the result.
    EXPECT_EQ(Send(window, pw::msg::kSetFocus), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "SYSTEM EXCEPTION! YWindowProc (messages)");
    // A framework failure ends the message silently.
    window->onMessage = [](const YControlMessage&) { throw YException("quiet", 0); };
    EXPECT_EQ(Send(window, pw::msg::kSetFocus), 0);
    EXPECT_EQ(reports.size(), 1u);
    SetSystemExceptionObserverForTesting(nullptr);
    bool taken = false;
    // A second thread tries the lock, since a re-entrant lock would admit the thread still holding
    // it and hide a missing release.
    std::thread other([&] {
        taken = GetGlobalGUILock().Lock(false, 0, 0);
        if (taken) GetGlobalGUILock().Unlock(0);
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(WindowProcTest, MoveSizeAndTheSystemsMaximizeReachTheControlBase) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    // The coordinates are packed as signed values, so a position left of the primary monitor keeps
    // its minus sign.
    Send(window, pw::msg::kMove, 0, pw::PackPoint(-20, 30));
    EXPECT_EQ(window->screenPosition, (YWindowPoint{-20, 30}));
    Send(window, pw::msg::kSize, 0, pw::PackPoint(640, 480));
    ASSERT_EQ(window->resizes.size(), 1u);
    EXPECT_EQ(window->resizes[0], (YWindowPoint{640, 480}));
    // Size type 2 means maximized. The window ends up 1040 high, not the 1080 that the message
    // gives.
    Send(window, pw::msg::kSize, 2, pw::PackPoint(1920, 1080));
    EXPECT_EQ(pw::GetWindowRect(Native(window)), (pw::Rect{0, 0, 1920, 1040}));
    Send(window, pw::msg::kCaptureChanged);
    EXPECT_EQ(window->captureLosses, 1);
    Send(window, pw::msg::kMouseLeave);
    EXPECT_EQ(window->mouseLeaves, 1);
    // With input disabled the control no longer hears of the mouse leaving, so the count stays at
    // 1.
    backEnd->SetInputEnabled(false, true);
    Send(window, pw::msg::kMouseLeave);
    EXPECT_EQ(window->mouseLeaves, 1);
}

} // namespace
