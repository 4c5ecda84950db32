/*
 * Drives the window core with a manual clock and injected input, while window and timer procedures
 * log what reaches them. Posted messages, input, paints and timers come out of PeekMessage in a
 * set order, and DispatchMessage hands them on to a procedure. The log in Seen outlives a single
 * test, so the fixture clears it and resets the core before each one. The tests follow message
 * order, timers, sends between threads, mouse and key input, and the end of all loops when the
 * display is lost.
 */
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pw = platform::window;

namespace {

// The procedures are plain functions with no room for a test's own data, so they log into this
// shared list.
std::vector<uint32_t>& Seen() {
    static std::vector<uint32_t> seen;
    return seen;
}

int64_t RecordingProcedure(pw::Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Seen().push_back(message);
    // Answers with twice wParam, so a sender can tell that its message was really handled here: 21
    // gives 42.
    if (message == 0x0401) return static_cast<int64_t>(wParam) * 2;
    return pw::DefaultWindowProcedure(window, message, wParam, lParam);
}

// Logs the timer's id in the list that otherwise holds message numbers, so a test can count how
// often a timer's procedure ran.
void CountingTimer(pw::Handle, uint32_t, uint64_t id, uint32_t) {
    Seen().push_back(static_cast<uint32_t>(id));
}

class WindowCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw::ResetForTesting();
        // With a manual clock, timers come due when a test advances it, not because the machine is
        // slow.
        pw::UseManualClock(true, 5000);
        Seen().clear();
        ASSERT_TRUE(pw::RegisterWindowClass("Recording", pw::kClassDoubleClicks, &RecordingProcedure));
        window = pw::CreateNativeWindow(0, "Recording", "w", pw::kStylePopup, 10, 20, 100, 50, 0);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override { pw::ResetForTesting(); }

    // Takes and dispatches messages until none is left and returns their numbers in order. A quit
    // stops it early, as it would end a real loop, so whatever ranks below the quit waits for the
    // next call.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> order;
        pw::Message message;
        while (pw::PeekMessage(message, 0, 0, true)) {
            order.push_back(message.message);
            pw::DispatchMessage(message);
            if (message.message == pw::msg::kQuit) break;
        }
        return order;
    }

    pw::Handle window = 0;
};

TEST_F(WindowCoreTest, MessagesComeInTheOrderPostedQuitPaintTimer) {
    // The creation message reaches the procedure during CreateNativeWindow, before any message is
    // taken from the queue.
    EXPECT_EQ(Seen(), (std::vector<uint32_t>{pw::msg::kCreate}));
    pw::ShowNativeWindow(window, pw::kShowNormal); // a shown window needs painting
    pw::SetTimer(window, 7, 100, nullptr);
    pw::AdvanceManualClock(100);
    pw::PostQuitMessage(3);
    pw::PostMessage(window, pw::msg::kKeyDown, 'A', 0);
    pw::PostMessage(window, pw::msg::kKeyUp, 'A', 0);
    // The quit was asked for before the keys were posted and still comes after them. Drain stops
    // there, with the paint and the timer still pending.
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{pw::msg::kKeyDown, pw::msg::kKeyUp, pw::msg::kQuit}));
    // The default procedure validates the window; the timer keeps one message at a time.
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{pw::msg::kPaint, pw::msg::kTimer}));
    EXPECT_EQ(Drain(), std::vector<uint32_t>{});
    // Three periods of 100 pass, yet a single timer message follows: missed ones are not made up
    // for.
    pw::AdvanceManualClock(350);
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{pw::msg::kTimer}));
    // A filter takes only what it names and leaves the rest.
    pw::PostMessage(window, pw::msg::kKeyDown, 'B', 0);
    pw::PostMessage(window, pw::msg::kMouseMove, 0, 0);
    pw::Message message;
    EXPECT_TRUE(pw::PeekMessage(message, pw::msg::kMouseMove, pw::msg::kMouseMove, true));
    EXPECT_EQ(pw::CountQueuedMessages(), 1u);
}

// A window that is dirty again after every paint (its procedure never validates it) still lets the
// thread's timers through: after a paint, a due timer goes first.
TEST_F(WindowCoreTest, AWindowThatStaysDirtyCannotStarveTheTimers) {
    ASSERT_TRUE(pw::RegisterWindowClass("Restless", 0, [](pw::Handle, uint32_t message, uint64_t, int64_t) -> int64_t {
        Seen().push_back(message);
        return 0;
    }));
    const pw::Handle restless = pw::CreateNativeWindow(0, "Restless", "r", pw::kStylePopup, 0, 0, 50, 50, 0);
    pw::ShowNativeWindow(restless, pw::kShowNormal);
    pw::SetTimer(restless, 7, 25, &CountingTimer);
    // The count is needed because this window asks for a new paint after each one, so draining
    // until nothing is left would not end.
    const auto take = [](int count) {
        std::vector<uint32_t> order;
        pw::Message message;
        for (int i = 0; i < count && pw::PeekMessage(message, 0, 0, true); ++i) {
            order.push_back(message.message);
            pw::DispatchMessage(message);
        }
        return order;
    };
    constexpr uint32_t kPaint = pw::msg::kPaint, kTimer = pw::msg::kTimer;
    pw::AdvanceManualClock(25);
    // Nothing painted yet: the paint comes first, the due timer right after it, then paints only.
    EXPECT_EQ(take(4), (std::vector<uint32_t>{kPaint, kTimer, kPaint, kPaint}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        pw::AdvanceManualClock(25);
        // The round before ended with a paint, so the timer goes first as soon as it is due again.
        EXPECT_EQ(take(3), (std::vector<uint32_t>{kTimer, kPaint, kPaint}));
    }
    Seen().clear();
    pw::AdvanceManualClock(25);
    take(2);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), 7u), 1) << "the timer's procedure ran";
}

TEST_F(WindowCoreTest, TimerProceduresRunOnlyForLiveTimers) {
    pw::SetTimer(window, 1, 10, &CountingTimer);
    pw::SetTimer(window, 2, 10, &CountingTimer);
    pw::AdvanceManualClock(10);
    pw::Message first;
    ASSERT_TRUE(pw::PeekMessage(first, 0, 0, true));
    // The message carries the timer's id in wParam. Using it kills the right timer without
    // assuming which of the two, due at the same moment, comes first.
    pw::KillTimer(window, first.wParam);
    Seen().clear();
    pw::DispatchMessage(first); // killed after it was taken: nothing runs
    EXPECT_TRUE(Seen().empty());
    Drain();
    // One entry in all: the remaining timer ran its own procedure, and its message did not reach
    // the window's procedure as well.
    EXPECT_EQ(Seen().size(), 1u);
    // Destroying the window removes its timers, and its old handle can no longer be given new
    // ones.
    pw::DestroyNativeWindow(window);
    EXPECT_EQ(pw::CountTimers(window), 0u);
    EXPECT_FALSE(pw::SetTimer(window, 3, 10, &CountingTimer));
}

TEST_F(WindowCoreTest, SentMessageFromAnotherThreadRunsOnTheWindowsThread) {
    std::atomic<int64_t> answer{0};
    std::atomic<uint64_t> ranOn{0};
    // SendMessage returns once the window's thread has handled the message, so this thread must
    // keep looking at its queue until the answer is there.
    std::thread sender([&] { answer = pw::SendMessage(window, 0x0401, 21, 0); });
    while (answer == 0) {
        pw::Message message;
        // The filter names a number this test does not post, and nothing is removed. The call is
        // made for its other effect: looking for messages also runs those sent from other threads.
        pw::PeekMessage(message, 0xFFFF, 0xFFFF, false);
        ranOn = pw::CurrentThreadId();
    }
    sender.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(pw::GetWindowThread(window), ranOn.load());
}

TEST_F(WindowCoreTest, InputGoesToTheWindowUnderThePointerWithClientCoordinates) {
    pw::ShowNativeWindow(window, pw::kShowNormal);
    Drain();
    // The window's corner is at (10, 20), so the screen point (15, 25) becomes the client point
    // (5, 5) checked below.
    pw::InjectMouseMove({15, 25});
    pw::InjectMouseButton(0, true);
    pw::InjectMouseButton(0, false);
    // The second press follows the first by 100 and becomes a double click. The third comes 600
    // after the second and is a plain press again.
    pw::AdvanceManualClock(100);
    pw::InjectMouseButton(0, true);
    pw::AdvanceManualClock(600);
    pw::InjectMouseButton(0, false);
    pw::InjectMouseButton(0, true); // too late for a double click
    std::vector<uint32_t> order;
    std::vector<int64_t> points;
    pw::Message message;
    while (pw::PeekMessage(message, 0, 0, true)) {
        order.push_back(message.message);
        points.push_back(message.lParam);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{pw::msg::kMouseMove, pw::msg::kLeftButtonDown,
                                            pw::msg::kLeftButtonUp, pw::msg::kLeftButtonDoubleClick,
                                            pw::msg::kLeftButtonUp, pw::msg::kLeftButtonDown}));
    EXPECT_EQ(points[0], pw::PackPoint(5, 5));
    // Nothing under the pointer: nothing is posted.
    pw::InjectMouseMove({500, 500});
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
}

// What a window procedure read of the keys while it handled one message.
struct KeysAtHandling {
    uint32_t message;
    uint64_t wParam;
    bool control;
    bool shift;
    bool left;
    // Compares member by member, so a seen record can be checked against an expected one in one
    // step.
    bool operator==(const KeysAtHandling&) const = default;
};

std::vector<KeysAtHandling>& KeysSeen() {
    static std::vector<KeysAtHandling> seen;
    return seen;
}

int64_t KeyReadingProcedure(pw::Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    // Only key and mouse messages are logged; paints and focus changes would upset the comparison
    // with the expected list. Of wParam the low byte is kept, which holds the key or character, or
    // the held buttons and modifiers of a mouse message.
    if ((message >= pw::msg::kKeyDown && message <= pw::msg::kSysKeyUp) ||
        (message >= pw::msg::kMouseMove && message <= pw::msg::kMouseWheel))
        KeysSeen().push_back({message, wParam & 0xFF, pw::IsKeyDown(pw::kKeyControl),
                              pw::IsKeyDown(pw::kKeyShift), pw::IsKeyDown(pw::kKeyLeftButton)});
    return pw::DefaultWindowProcedure(window, message, wParam, lParam);
}

TEST_F(WindowCoreTest, HandlersReadTheKeysAsTheyWereWhenTheirMessageArrived) {
    ASSERT_TRUE(pw::RegisterWindowClass("KeyReading", 0, &KeyReadingProcedure));
    const pw::Handle reader = pw::CreateNativeWindow(0, "KeyReading", "k", pw::kStylePopup, 200, 20, 100, 50, 0);
    pw::ShowNativeWindow(reader, pw::kShowNormal);
    // Keys go to the window with the focus, mouse input to the one under the pointer, so the
    // reader needs both the focus and the point (210, 30) used below. The drain removes what
    // showing and focusing caused.
    pw::SetFocus(reader);
    Drain();
    KeysSeen().clear();
    // A whole batch arrives before anything is handled, as from a fast typist or a busy loop.
    pw::InjectKey(pw::kKeyControl, true, 0);
    pw::InjectKey('A', true, u'a');
    pw::InjectKey('A', false, 0);
    pw::InjectKey(pw::kKeyControl, false, 0);
    pw::InjectMouseMove({210, 30});
    pw::InjectKey(pw::kKeyShift, true, 0);
    pw::InjectMouseButton(0, true);
    pw::InjectMouseButton(0, false);
    pw::InjectKey(pw::kKeyShift, false, 0);
    EXPECT_FALSE(pw::IsKeyDown(pw::kKeyControl));
    // A look without taking the message changes nothing.
    pw::Message first;
    ASSERT_TRUE(pw::PeekMessage(first, 0, 0, false));
    // The message just looked at is the press of control. If looking counted as taking, control
    // would read as down here.
    EXPECT_FALSE(pw::IsKeyDown(pw::kKeyControl));
    Drain();
    namespace m = pw::msg;
    // Each row holds the keys as they were right after its own event. 'A' and its character see
    // control down, although control had been released before any of these messages was handled.
    const std::vector<KeysAtHandling> expected = {
        {m::kKeyDown, pw::kKeyControl, true, false, false},
        {m::kKeyDown, 'A', true, false, false},
        {m::kChar, 'a', true, false, false},
        {m::kKeyUp, 'A', true, false, false},
        {m::kKeyUp, pw::kKeyControl, false, false, false},
        {m::kMouseMove, 0, false, false, false},
        {m::kKeyDown, pw::kKeyShift, false, true, false},
        {m::kLeftButtonDown, pw::kMouseLeft | pw::kMouseShift, false, true, true},
        {m::kLeftButtonUp, pw::kMouseShift, false, true, false},
        {m::kKeyUp, pw::kKeyShift, false, false, false},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(KeysSeen().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const KeysAtHandling& s = KeysSeen()[i];
        EXPECT_TRUE(s == expected[i]) << "message " << i << " (" << std::hex << s.message << " " << s.wParam
                                      << std::dec << "): control " << s.control << " shift " << s.shift
                                      << " left " << s.left;
    }
    // The state is the thread's own: another thread has taken no input.
    bool elsewhere = true;
    // The press shows in IsKeyDown on this thread once Drain has taken its message.
    pw::InjectKey(pw::kKeyShift, true, 0);
    Drain();
    std::thread([&] { elsewhere = pw::IsKeyDown(pw::kKeyShift); }).join();
    EXPECT_TRUE(pw::IsKeyDown(pw::kKeyShift));
    EXPECT_FALSE(elsewhere);
}

TEST_F(WindowCoreTest, LostDisplayEndsTheLoopsOfEveryThread) {
    std::atomic<bool> ended{false};
    std::thread loop([&] {
        pw::Message message;
        while (pw::GetMessage(message)) {
        }
        ended = true;
    });
    // The loss is reported until the loop has ended, because the first report may come before the
    // new thread has reached GetMessage.
    while (!ended) {
        pw::DriverDisplayLost();
        std::this_thread::yield();
    }
    loop.join();
    pw::Message message;
    // A loop that begins after the loss must end at once too, or a thread arriving late would wait
    // for good.
    EXPECT_FALSE(pw::GetMessage(message));
    EXPECT_FALSE(pw::HasDriver());
}

} // namespace
