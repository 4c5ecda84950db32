/*
 * Runs the Win32 window system against the pw layer and compares what the back end reports with
 * the state pw holds for the same window: class name, styles, rectangle, title and visibility. A
 * fixture gets its back end from YWindows, and the settings and monitors have to be in place
 * before SetBackEnd reads them. The guard tests cover the operation counter, which goes up and
 * down with nested operations and keeps other threads out meanwhile. The window tests then follow
 * native windows from creation to destruction, including controls that have no native window and
 * creations that fail. Rectangles on the back end's side are inclusive, so a width is right - left
 * + 1.
 */
#include "WindowTestFixture.h"
#include "support/FakeGPUDrawer.h"

#include "core/YException.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YWindowText.h"

#include <atomic>
#include <cstdio>

#include <thread>

namespace {

// The length of 23 is the 7 letters of "YWindow" plus 16 digits, whatever the address: 0x10 is
// padded with fourteen zeros in front.
TEST(WindowClassName, IsYWindowFollowedBySixteenUpperCaseDigits) {
    const struct {
        uint64_t address;
        const char* name;
    } cases[] = {{0x10, "YWindow0000000000000010"}, {0xFEDCBA9876543210ull, "YWindowFEDCBA9876543210"}};
    for (const auto& c : cases) {
        const YString name = YWin32WindowSystem::MakeWindowClassName(c.address);
        EXPECT_EQ(name.GetLength(), 23);
        EXPECT_EQ(name.CompareNoCase(YString::FromCString(c.name)), 0) << c.name;
    }
}

class BackEndTest : public WindowTest {};

TEST_F(BackEndTest, RegistersItsClassAndAnswersItsFixedQueries) {
    const uint64_t address = reinterpret_cast<uintptr_t>(backEnd);
    EXPECT_EQ(backEnd->GetWindowClassName().CompareNoCase(YWin32WindowSystem::MakeWindowClassName(address)),
              0);
    YControl* window = MakeWindow();
    EXPECT_EQ(
        pw::GetClassName(Native(window)), "YWindow" + [&] {
            // Sixteen digits and the terminating null. The expected name is built here without
            // MakeWindowClassName, so the registered class is checked against an independent
            // spelling of the back end's address.
            char digits[17];
            std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(address));
            return std::string(digits);
        }());
    uint32_t capabilities = 0;
    backEnd->GetCapabilities(capabilities);
    EXPECT_EQ(capabilities, 3u);
    EXPECT_FALSE(backEnd->HandlesWindowDrag(window));
    EXPECT_EQ(backEnd->ReservedQuery(), 0);
    EXPECT_EQ(backEnd->GetDefaultScale(), 1.0);
    YComponentDescription description;
    backEnd->GetDescription(description);
    EXPECT_EQ(description.description.CompareNoCase(YString("Win32 native window-system")), 0);
}

TEST_F(BackEndTest, DestructionUnregistersTheClass) {
    // The name is copied first, because the back end that supplies it goes away with the YWindows
    // below.
    const std::string name = ToUTF8(backEnd->GetWindowClassName());
    EXPECT_TRUE(pw::IsWindowClassRegistered(name));
    windows.reset();
    EXPECT_FALSE(pw::IsWindowClassRegistered(name));
    // A new YWindows is installed and both pointers are renewed, since backEnd and
    // services.backEnd still refer to the destroyed back end.
    windows = std::make_unique<YWindows>();
    windows->SetBackEnd();
    backEnd = windows->GetBackEnd();
    services.backEnd = backEnd;
}

// Calling SetBackEnd again must neither replace the object nor register anew: the pointer stays
// equal, the class stays registered, and the window made before the call keeps its native handle.
TEST_F(BackEndTest, ASecondInstallationKeepsTheActiveBackEnd) {
    YControl* window = MakeWindow();
    windows->SetBackEnd();
    EXPECT_EQ(windows->GetBackEnd(), backEnd);
    EXPECT_TRUE(pw::IsWindowClassRegistered(ToUTF8(backEnd->GetWindowClassName())));
    EXPECT_NE(backEnd->GetNativeHandle(window), 0u);
}

// The counter is sampled at each nesting level: 1 in the outer guard, 2 in the inner one, 1 after
// the inner guard ends and 0 after the outer. A kCheck guard on the thread that runs the operation
// passes and leaves no count behind, or the third sample would be higher.
TEST_F(BackEndTest, GuardCountsNestedOperationsAndChecksOtherThreads) {
    std::vector<int32_t> counts;
    {
        YMessageLoopGuard outer(backEnd, YMessageLoopGuard::kOperation);
        counts.push_back(backEnd->GetOperationCounter());
        {
            YMessageLoopGuard inner(backEnd, YMessageLoopGuard::kOperation);
            counts.push_back(backEnd->GetOperationCounter());
            EXPECT_NO_THROW(YMessageLoopGuard check(backEnd, YMessageLoopGuard::kCheck));
        }
        counts.push_back(backEnd->GetOperationCounter());
        // Another thread's window message is refused while this thread's operation runs.
        std::string refused;
        // The result stays empty if nothing is thrown and becomes "other" for a different message,
        // so a failure tells the two apart. It is read only after the join, which keeps the two
        // threads from touching the string at once.
        std::thread other([&] {
            try {
                YMessageLoopGuard check(backEnd, YMessageLoopGuard::kCheck);
            } catch (const YException& e) {
                refused = e.GetMessage().CompareNoCase(YString("MessageLoopCounter not available.")) == 0
                              ? "yes"
                              : "other";
            }
        });
        other.join();
        EXPECT_EQ(refused, "yes");
    }
    counts.push_back(backEnd->GetOperationCounter());
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 1, 0}));
    // The guard is released when the operation ends by an exception.
    EXPECT_THROW(
        {
            YMessageLoopGuard guard(backEnd, YMessageLoopGuard::kOperation);
            throw YException("x", 0);
        },
        YException);
    EXPECT_EQ(backEnd->GetOperationCounter(), 0);
}

// The other thread holds the guard while its messages are handled here. They must reach the
// default procedure, recorded by DefaultCalls, and leave the control's activation and dispatch
// counters at 0.
TEST_F(BackEndTest, MessagesOfAWindowGoToTheDefaultProcedureWhileAnotherThreadOperates) {
    YControl* window = MakeWindow();
    // Clears the window's invalid area first, so that the paint message handled below is the one
    // sent by the other thread.
    pw::ValidateWindow(Native(window));
    std::atomic<bool> done{false};
    DefaultCalls calls;
    std::thread other([&] {
        // A guarded operation begun by another thread and still in progress; the messages sent
        // from here run on the window's own thread.
        YMessageLoopGuard guard(backEnd, YMessageLoopGuard::kOperation);
        Send(window, pw::msg::kSetFocus);
        Send(window, pw::msg::kPaint);
        done = true;
    });
    // This thread has to keep peeking, because the sent messages are handled here and the other
    // thread sets done only after both Send calls have returned. Joining first would leave both
    // threads waiting for each other.
    pw::Message message;
    while (!done) pw::PeekMessage(message, 0xFFFF, 0xFFFF, false); // handles the sent messages
    other.join();
    EXPECT_TRUE(calls.Saw(pw::msg::kSetFocus));
    EXPECT_TRUE(calls.Saw(pw::msg::kPaint));
    EXPECT_EQ(window->activations, 0);
    EXPECT_EQ(window->dispatches, 0);
}

// One start-up situation, the setting and the primary monitor's DPI, with the awareness and global
// scale it must lead to.
struct DpiCase {
    bool hdpi;
    uint32_t primaryDpi;
    int32_t awareness;
    double scale;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DpiCase; it makes the parameter readable in the test output.
void PrintTo(const DpiCase& c, std::ostream* os) {
    *os << (c.hdpi ? "HDPI " : "no HDPI ") << c.primaryDpi << " DPI";
}

// Replaces the set-up of WindowTest with one that takes the monitor and the setting from the
// parameter.
class InitialisationTest : public WindowTest, public ::testing::WithParamInterface<DpiCase> {
protected:
    void SetUp() override {
        pw::ResetForTesting();
        // The monitor and the settings come before SetBackEnd, because the awareness and the
        // global scale are settled while the back end is installed.
        pw::SetMonitors({pw::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, GetParam().primaryDpi, true}});
        settings.hdpi = GetParam().hdpi;
        SetControlServices(&services);
        windows = std::make_unique<YWindows>();
        windows->GetSettings() = settings;
        windows->SetBackEnd();
        backEnd = windows->GetBackEnd();
        services.backEnd = backEnd;
    }
};

TEST_P(InitialisationTest, SetsAwarenessAndGlobalScaleFromThePrimaryMonitor) {
    EXPECT_EQ(backEnd->GetDpiAwareness(), GetParam().awareness);
    EXPECT_EQ(pw::GetProcessDpiAwareness(), GetParam().awareness);
    EXPECT_DOUBLE_EQ(backEnd->GetGlobalScale(), GetParam().scale);
}

// The scale is DPI / 96 with a floor of 1: 144 gives 1.5, 96 gives 1, and 72 would give 0.75 but
// is raised to 1. With the setting off, 144 DPI still gives scale 1 and awareness 0.
INSTANTIATE_TEST_SUITE_P(Dpi, InitialisationTest,
                         ::testing::Values(DpiCase{false, 144, 0, 1.0}, DpiCase{true, 144, 2, 1.5},
                                           DpiCase{true, 72, 2, 1.0}, DpiCase{true, 96, 2, 1.0}));

// ---- native windows ----

class NativeWindowTest : public WindowTest {};

// The third argument of CreateNativeWindow is the taskbar flag. Without it the window gets the
// tool window style in addition to accepting files, and neither window is visible until it is
// shown.
TEST_F(NativeWindowTest, TaskbarFlagDecidesTheToolWindowStyle) {
    YControl plain;
    YControl taskbar;
    backEnd->CreateNativeWindow(&plain, YString("a"), false, {0, 0}, {10, 10}, false);
    backEnd->CreateNativeWindow(&taskbar, YString("b"), true, {0, 0}, {10, 10}, false);
    EXPECT_EQ(pw::GetWindowExStyle(backEnd->GetNativeHandle(&plain)),
              pw::kExStyleAcceptFiles | pw::kExStyleToolWindow);
    EXPECT_EQ(pw::GetWindowExStyle(backEnd->GetNativeHandle(&taskbar)), pw::kExStyleAcceptFiles);
    EXPECT_EQ(pw::GetWindowStyle(backEnd->GetNativeHandle(&taskbar)), 0x840B0000u);
    EXPECT_EQ(pw::GetWindowTitle(backEnd->GetNativeHandle(&taskbar)), "b");
    EXPECT_FALSE(backEnd->IsNativeWindowVisible(&taskbar));
    backEnd->DestroyNativeWindow(&plain);
    backEnd->DestroyNativeWindow(&taskbar);
}

// An embedded window takes only the size from the rectangle it is given: {500, 500, 599, 579} is
// 100 by 80, so the result is {0, 0, 99, 79}. The asked position is dropped.
TEST_F(NativeWindowTest, EmbeddedWindowStaysAtTheOriginWhenSized) {
    YControl* window = MakeWindow({300, 200}, {50, 40}, true);
    YWindowRect rect;
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, 49, 39}));
    backEnd->SetWindowRectangle(window, {500, 500, 599, 579});
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, 99, 79}));
}

// The size reported to the control is 309 - 10 + 1 = 300 by 219 - 20 + 1 = 200. The later move
// keeps that size, so the right edge becomes 40 + 299 = 339 and the bottom 50 + 199 = 249.
TEST_F(NativeWindowTest, MoveAndSizeReachTheControlBase) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->SetWindowRectangle(window, {10, 20, 309, 219});
    Pump();
    YWindowRect rect;
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{10, 20, 309, 219}));
    EXPECT_EQ(window->screenPosition, (YWindowPoint{10, 20}));
    ASSERT_FALSE(window->resizes.empty());
    EXPECT_EQ(window->resizes.back(), (YWindowPoint{300, 200}));
    backEnd->SetWindowPosition(window, {40, 50});
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{40, 50, 339, 249}));
    // SetWindowTitle takes no text: it reads the control's caption, which therefore has to be set
    // before the call.
    window->caption = YString("Caption");
    backEnd->SetWindowTitle(window);
    EXPECT_EQ(pw::GetWindowTitle(Native(window)), "Caption");
}

TEST_F(NativeWindowTest, MaximizeAndRestore) {
    YControl* window = MakeWindow({100, 100}, {200, 150});
    backEnd->MaximizeWindow(window);
    YWindowRect rect;
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, 1919, 1039}));
    EXPECT_TRUE(backEnd->IsWindowMaximized(window));
    // Were the restore rectangle saved again here, it would hold the maximized bounds, and the
    // restore below could not return to {100, 100, 299, 249}.
    backEnd->MaximizeWindow(window); // a second maximize changes nothing
    backEnd->RestoreWindow(window);
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{100, 100, 299, 249}));
    EXPECT_FALSE(backEnd->IsWindowMaximized(window));

    // Minimized and maximized: restore only un-minimizes.
    backEnd->MinimizeWindow(window);
    EXPECT_TRUE(backEnd->IsWindowMinimized(window));
    backEnd->MaximizeWindow(window);
    // After this single restore neither flag is set, yet the window still covers the whole work
    // area.
    backEnd->RestoreWindow(window);
    EXPECT_FALSE(backEnd->IsWindowMinimized(window));
    EXPECT_FALSE(backEnd->IsWindowMaximized(window));
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, 1919, 1039}));

    // An empty restore rectangle only clears the flag.
    FindWindowData(window)->maximized = 1;
    // With inclusive edges this rectangle is 4 - 5 + 1 = 0 wide and high. The flag is set by hand,
    // as no ordinary maximize leads to this state here.
    FindWindowData(window)->restoreRect = {5, 5, 4, 4};
    backEnd->RestoreWindow(window);
    EXPECT_FALSE(backEnd->IsWindowMaximized(window));
    backEnd->GetWindowRectangle(rect, window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, 1919, 1039}));
}

// Each query and command must cope with a control that was never given a native window. The
// rectangle starts with other values to show that it is overwritten with the empty one, whose
// width is -1 - 0 + 1 = 0, and hiding must not start an input block.
TEST_F(NativeWindowTest, WindowWithoutNativeWindowAnswersDefaults) {
    YControl window;
    YWindowRect rect{1, 2, 3, 4};
    backEnd->GetWindowRectangle(rect, &window);
    EXPECT_EQ(rect, (YWindowRect{0, 0, -1, -1}));
    EXPECT_EQ(backEnd->GetNativeHandle(&window), 0u);
    EXPECT_FALSE(backEnd->IsNativeWindowVisible(&window));
    EXPECT_FALSE(backEnd->IsWindowMaximized(&window));
    backEnd->HideNativeWindow(&window);
    EXPECT_EQ(windows->inputBlockEnd, 0);
    backEnd->DestroyNativeWindow(&window);
}

TEST_F(NativeWindowTest, DestroyTwiceDoesNothingTheSecondTime) {
    YControl* window = MakeWindow();
    // The handle is kept aside because the control no longer leads to it once its window data is
    // gone.
    const pw::Handle native = Native(window);
    backEnd->DestroyNativeWindow(window);
    EXPECT_FALSE(pw::IsWindow(native));
    EXPECT_EQ(FindWindowData(window), nullptr);
    backEnd->DestroyNativeWindow(window);
    // The second call returns early, and that path has to release its operation as well, or the
    // counter would stay above 0.
    EXPECT_EQ(backEnd->GetOperationCounter(), 0);
}

// A show call from a thread other than the creating one must not show the window directly; it
// leaves message 0x402 in the creating thread's queue, and the window appears when that thread
// handles it.
TEST_F(NativeWindowTest, ShowFromAnotherThreadPostsTheShowRequest) {
    YControl window;
    window.hit = &window;
    backEnd->CreateNativeWindow(&window, YString("w"), true, {0, 0}, {10, 10}, false);
    std::thread other([&] { backEnd->ShowNativeWindow(&window); });
    other.join();
    EXPECT_FALSE(backEnd->IsNativeWindowVisible(&window));
    pw::Message message;
    // Peeks without removing, so that Pump still finds the request and carries it out.
    ASSERT_TRUE(pw::PeekMessage(message, 0, 0, false));
    EXPECT_EQ(message.message, 0x402u);
    Pump();
    EXPECT_TRUE(backEnd->IsNativeWindowVisible(&window));
    backEnd->DestroyNativeWindow(&window);
}

TEST_F(NativeWindowTest, ForegroundObjectIsNullForAWindowOfAnotherKind) {
    YControl* window = MakeWindow();
    backEnd->ActivateNativeWindow(window);
    EXPECT_EQ(backEnd->GetForegroundWindowObject(), window);
    // A window of the "STATIC" class was not made by the back end, so no control belongs to it
    // even though it is in the foreground.
    const pw::Handle foreign = pw::CreateNativeWindow(0, "STATIC", "", 0, 0, 0, 5, 5, 0);
    pw::SetForegroundWindow(foreign);
    EXPECT_EQ(backEnd->GetForegroundWindowObject(), nullptr);
}

// With false as last argument the parent stays 0; with true the owner becomes the native parent
// and the top digit of the style goes from 8 to 4. Setting parent handle 0 turns the style back.
TEST_F(NativeWindowTest, OwnerAndParentChangeTheStyle) {
    YControl* owner = MakeWindow({0, 0}, {400, 400});
    YControl* window = MakeWindow({10, 10}, {50, 50});
    backEnd->SetOwnerWindow(window, owner, false);
    EXPECT_EQ(pw::GetParent(Native(window)), 0u);
    backEnd->SetOwnerWindow(window, owner, true);
    EXPECT_EQ(pw::GetParent(Native(window)), Native(owner));
    EXPECT_EQ(pw::GetWindowStyle(Native(window)), 0x440B0000u);
    backEnd->SetParentHandle(window, 0);
    EXPECT_EQ(pw::GetWindowStyle(Native(window)), 0x840B0000u);
    // A parent that is no window is refused by the layer; the style and handle change anyway.
    backEnd->SetParentHandle(window, 0xDEAD);
    EXPECT_EQ(pw::GetWindowStyle(Native(window)), 0x440B0000u);
    EXPECT_EQ(FindWindowData(window)->parentHandle, 0xDEADu);
}


// Both switches start on and the fake drawer refuses its context. The first window reports the
// error and turns both off, so the second window no longer tries and one message is left.
TEST_F(NativeWindowTest, FailedOpenGLContextSwitchesTheRunToSoftwareOnce) {
    windows->GetSettings().enable = 1;
    GetGlobalSettings().enable = 1;
    kwtest::FakeGPUDrawer::Accepts() = false;
    windows->SetOpenGLDrawerMaker(&kwtest::FakeGPUDrawer::Make);
    MakeWindow();
    MakeWindow();
    ASSERT_EQ(ErrorMessages().size(), 1u);
    EXPECT_EQ(windows->GetSettings().enable, 0);
    // The program's global switch follows, for its other drawers and the next save of the settings.
    EXPECT_EQ(GetGlobalSettings().enable, 0);
    const YString& text = ErrorMessages()[0];
    EXPECT_EQ(text.Find(YString("Sorry, your system is out of GPU resources.")), 0);
    // The tail is 30 characters long, 2 line feeds and 28 of text, so finding it at length - 30
    // proves that the message ends with it.
    EXPECT_EQ(text.Find(YString("\n\nInformation: no pixel format")), text.GetLength() - 30);
    // The fake's answer and the global settings outlive this test, so they are put back for the
    // tests that follow.
    kwtest::FakeGPUDrawer::Accepts() = true;
    ResetGlobalSettingsForTesting();
}

TEST_F(NativeWindowTest, FullTaggedTableLeavesTheWindowWithoutNativeWindow) {
    YControl window;
    struct Filler : YSlotObject {};
    // Keys 1000 to 1015 fill the control's table, leaving no slot for the back end's entry. The
    // creation must then end with handle 0 instead of keeping a window the control cannot find.
    for (int32_t i = 0; i < 16; ++i) window.entries.Set(1000 + i, new Filler, true);
    backEnd->CreateNativeWindow(&window, YString("w"), true, {0, 0}, {10, 10}, false);
    EXPECT_EQ(backEnd->GetNativeHandle(&window), 0u);
}

} // namespace
