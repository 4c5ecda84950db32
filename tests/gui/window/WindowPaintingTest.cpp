#include "WindowTestFixture.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "support/FakeGPUDrawer.h"
#include "support/MessageBoxDisplay.h"
#include "system/module/YModule.h"

#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YTimer.h"
#include "platform/gdi/Gdi.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace gdi = platform::gdi;

namespace {
class WindowPaintingTest : public WindowTest {
protected:
    // Paints the window for an update rectangle (system form) and answers the copies to the window:
    // {x, y, width, height, source x, source y} of each BitBlt.
    std::vector<std::vector<int64_t>> PaintFor(YControl* window, const pw::Rect* area) {
        pw::InvalidateRect(Native(window), area);
        gdi::StartRecording();
        Pump();
        std::vector<std::vector<int64_t>> copies;
        for (const gdi::Call& call : gdi::StopRecording())
            if (call.name == "BitBlt")
                copies.push_back(
                    {call.args[1], call.args[2], call.args[3], call.args[4], call.args[6], call.args[7]});
        return copies;
    }
    YBitmap* BackBuffer(YControl* window) { return FindWindowData(window)->backBuffer.get(); }
    // Forgets the paint that showing the window made, so that the next paint is the first.
    void ForgetPaints(YControl* window) {
        FindWindowData(window)->backing.reset();
        FindWindowData(window)->softwareDrawer.reset();
        FindWindowData(window)->backBuffer.reset();
    }
};

// Paints the whole drawer in one colour (a copy of a bitmap of that colour).
void PaintAll(YDrawer& drawer, uint32_t argb) {
    YBitmap colour(drawer.GetWidth(), drawer.GetHeight());
    colour.Fill(YColor::FromArgb(argb));
    drawer.BitBlt({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1}, colour, {0, 0}, 255, kModeCopy);
}
} // namespace

TEST_F(WindowPaintingTest, TheFirstPaintSizesTheBackBufferAndLaterPaintsCopyOnlyTheirRectangle) {
    YControl* window = MakeWindow({100, 100}, {300, 200});
    ForgetPaints(window);
    window->painter = [](YDrawer& drawer) { PaintAll(drawer, 0xFF336699); };
    const pw::Rect whole{0, 0, 300, 200};
    EXPECT_EQ(PaintFor(window, &whole), (std::vector<std::vector<int64_t>>{{0, 0, 301, 201, 0, 0}}));
    ASSERT_NE(BackBuffer(window), nullptr);
    EXPECT_EQ(BackBuffer(window)->GetSize(), (YSize{300, 200}));
    EXPECT_EQ(BackBuffer(window)->PixelAt(299, 199).ToArgb() & 0xFFFFFF, 0x336699u);
    // The new buffer's paint covers all of it, and leaves the system no second paint to ask for.
    EXPECT_EQ(window->fullRepaints, 1);
    EXPECT_EQ(window->wholeInvalidations, 0);
    EXPECT_FALSE(pw::GetUpdateRect(Native(window), nullptr));
    EXPECT_EQ(window->dispatches, 1);
    const YColor* pixels = BackBuffer(window)->GetPixels();

    const pw::Rect part{10, 10, 20, 20};
    EXPECT_EQ(PaintFor(window, &part), (std::vector<std::vector<int64_t>>{{10, 10, 12, 12, 10, 10}}));
    EXPECT_EQ(window->fullRepaints, 1);
    EXPECT_EQ(BackBuffer(window)->GetPixels(), pixels); // the same buffer, frame after frame
    EXPECT_EQ(window->dispatches, 2);

    // A new size makes a new buffer and repaints everything.
    window->clientSize = {400, 200};
    EXPECT_EQ(PaintFor(window, &part), (std::vector<std::vector<int64_t>>{{0, 0, 401, 201, 0, 0}}));
    EXPECT_EQ(BackBuffer(window)->GetSize(), (YSize{400, 200}));
    EXPECT_EQ(window->fullRepaints, 2);
    EXPECT_EQ(window->wholeInvalidations, 0);
    EXPECT_FALSE(pw::GetUpdateRect(Native(window), nullptr));
}

TEST_F(WindowPaintingTest, AWindowGetsItsBackBufferWhenMadeAndItsFirstPaintCoversAllOfIt) {
    // Large enough for the buffer's pages to be backed while the window is shown.
    controls.push_back(std::make_unique<YControl>());
    YControl* window = controls.back().get();
    window->clientSize = {1024, 768};
    window->painter = [](YDrawer& drawer) { PaintAll(drawer, 0xFF336699); };
    backEnd->CreateNativeWindow(window, YString("Test"), true, {0, 0}, {1024, 768}, false);
    windows->AddWindow(window);
    ASSERT_NE(BackBuffer(window), nullptr);
    EXPECT_EQ(BackBuffer(window)->GetSize(), (YSize{1024, 768}));
    const YColor* pixels = BackBuffer(window)->GetPixels();
    EXPECT_EQ(window->dispatches, 0);

    // Shown, it paints into that buffer, all of it.
    window->hit = window;
    window->state.active = true;
    backEnd->ShowNativeWindow(window);
    Pump();
    EXPECT_EQ(BackBuffer(window)->GetPixels(), pixels);
    EXPECT_EQ(window->fullRepaints, 1);
    EXPECT_EQ(window->dispatches, 1);
    EXPECT_EQ(BackBuffer(window)->PixelAt(0, 0).ToArgb() & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(BackBuffer(window)->PixelAt(1023, 767).ToArgb() & 0xFFFFFF, 0x336699u);
    // Later paints copy only their rectangle.
    const pw::Rect part{10, 10, 20, 20};
    EXPECT_EQ(PaintFor(window, &part), (std::vector<std::vector<int64_t>>{{10, 10, 12, 12, 10, 10}}));
    EXPECT_EQ(window->fullRepaints, 1);
}

TEST_F(WindowPaintingTest, ABufferMadeAheadGoesToItsWindowAtItsSizeAndIsRemadeOtherwise) {
    const auto make = [&](YWindowPoint client) {
        controls.push_back(std::make_unique<YControl>());
        YControl* window = controls.back().get();
        window->clientSize = client;
        window->painter = [](YDrawer& drawer) { PaintAll(drawer, 0xFF336699); };
        return window;
    };
    // Makes the native window and shows it; answers the size of the buffer it was made with.
    const auto create = [&](YControl* window) {
        backEnd->CreateNativeWindow(window, YString("Test"), true, {0, 0}, window->clientSize, false);
        windows->AddWindow(window);
        const YSize made = BackBuffer(window) ? BackBuffer(window)->GetSize() : YSize{};
        window->hit = window;
        window->state.active = true;
        backEnd->ShowNativeWindow(window);
        Pump();
        return made;
    };
    const auto painted = [&](YControl* window) {
        const YBitmap* buffer = BackBuffer(window);
        const YWindowPoint size = window->clientSize;
        return buffer && buffer->GetSize() == YSize{size.x, size.y} && window->fullRepaints == 1 &&
               (buffer->PixelAt(0, 0).ToArgb() & 0xFFFFFF) == 0x336699u &&
               (buffer->PixelAt(size.x - 1, size.y - 1).ToArgb() & 0xFFFFFF) == 0x336699u;
    };

    // Taken by its window, which paints into it, all of it.
    YControl* same = make({1024, 768});
    backEnd->PrepareBufferAhead(same, {1024, 768});
    const YBitmap* ahead = backEnd->GetBufferAhead(same);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->GetSize(), (YSize{1024, 768}));
    const YColor* pixels = ahead->GetPixels();
    backEnd->PrepareBufferAhead(same, {1024, 768}); // measured again at the same size: kept
    ASSERT_EQ(backEnd->GetBufferAhead(same), ahead);
    EXPECT_EQ(create(same), (YSize{1024, 768}));
    EXPECT_EQ(backEnd->GetBufferAhead(same), nullptr);
    ASSERT_NE(BackBuffer(same), nullptr);
    EXPECT_EQ(BackBuffer(same)->GetPixels(), pixels);
    EXPECT_TRUE(painted(same));

    // A buffer that the window made does not take is dropped; that window gets one of its own size.
    const auto notTaken = [&](const char* what, YControl* measured, YWindowPoint at, YControl* made) {
        SCOPED_TRACE(what);
        backEnd->PrepareBufferAhead(measured, at);
        EXPECT_EQ(create(made), (YSize{made->clientSize.x, made->clientSize.y}));
        EXPECT_EQ(backEnd->GetBufferAhead(measured), nullptr);
        EXPECT_TRUE(painted(made));
    };
    YControl* resized = make({1000, 700});
    notTaken("measured at one size, made at another", resized, {1024, 768}, resized);
    YControl* measured = make({1024, 768});
    YControl* other = make({1024, 768});
    notTaken("another window's buffer", measured, {1024, 768}, other);

    // A small window has its buffer made with its native window.
    YControl* small = make({300, 200});
    backEnd->PrepareBufferAhead(small, {300, 200});
    EXPECT_EQ(backEnd->GetBufferAhead(small), nullptr);
}

TEST_F(WindowPaintingTest, AnEmptyRectanglePaintsOnlyInDocumentationMode) {
    YControl* window = MakeWindow({0, 0}, {50, 40});
    const pw::Rect whole{0, 0, 50, 40};
    PaintFor(window, &whole);
    const int dispatches = window->dispatches;
    backEnd->PaintWindow(window, {5, 5, 5, 5}, 0);
    EXPECT_EQ(window->dispatches, dispatches);
    windows->GetSettings().doc = 1;
    const uint64_t dc = gdi::GetDC(Native(window));
    gdi::StartRecording();
    backEnd->PaintWindow(window, {5, 5, 5, 5}, dc);
    const std::vector<gdi::Call> calls = gdi::StopRecording();
    gdi::ReleaseDC(Native(window), dc);
    EXPECT_EQ(window->dispatches, dispatches + 1);
    std::vector<std::vector<int64_t>> copies;
    for (const gdi::Call& call : calls)
        if (call.name == "BitBlt") copies.push_back({call.args[1], call.args[2], call.args[3], call.args[4]});
    EXPECT_EQ(copies, (std::vector<std::vector<int64_t>>{{0, 0, 51, 41}}));
    windows->GetSettings().doc = 0;
}

TEST_F(WindowPaintingTest, EveryPaintSetsWhetherTheWindowTakesDroppedFilesFromItsFlag) {
    YControl* window = MakeWindow({0, 0}, {50, 40});
    // Created with the accept-files style, but the flag is clear: the first paint withdraws it.
    EXPECT_FALSE(pw::AcceptsDroppedFiles(Native(window)));
    const pw::Rect part{0, 0, 10, 10};
    window->state.acceptsFiles = true;
    PaintFor(window, &part);
    EXPECT_TRUE(pw::AcceptsDroppedFiles(Native(window)));
    window->state.acceptsFiles = false;
    PaintFor(window, &part);
    EXPECT_FALSE(pw::AcceptsDroppedFiles(Native(window)));
}

TEST_F(WindowPaintingTest, TheScreenshotIsTheBackBufferMadeOpaqueAndTheDrawerClipIsReset) {
    YControl* window = MakeWindow({0, 0}, {20, 10});
    ForgetPaints(window);
    window->painter = [](YDrawer& drawer) {
        YBitmap red(10, 10);
        red.Fill(YColor::FromArgb(0x40FF0000));
        drawer.BitBlt({0, 0, 9, 9}, red, {0, 0}, 255, kModeCopy);
        // Someone narrows the clip; the next user of the window drawer still gets the whole area.
        drawer.SetClipRectangle({2, 2, 3, 3});
    };
    window->state.active = true;
    pw::InvalidateRect(Native(window), nullptr);
    YBitmap shot;
    ASSERT_TRUE(backEnd->TakeScreenshot(window, &shot));
    ASSERT_EQ(shot.GetSize(), (YSize{20, 10}));
    EXPECT_EQ(shot.PixelAt(0, 0).ToArgb(), 0xFFFF0000u);
    EXPECT_EQ(shot.PixelAt(15, 5).ToArgb(), 0xFF000000u);
    YRect clip;
    backEnd->GetWindowDrawer(window)->GetClipRectangle(clip);
    EXPECT_EQ(clip, (YRect{0, 0, 19, 9}));
}

TEST_F(WindowPaintingTest, TheWindowDrawerAnswersDefaultsBeforeAnyStyleIsSet) {
    YControl* window = MakeWindow({0, 0}, {20, 10});
    YDrawer* drawer = backEnd->GetWindowDrawer(window);
    ASSERT_NE(drawer, nullptr);
    YColor color = YColor::FromArgb(0x12345678);
    drawer->GetColor(color, 1);
    EXPECT_EQ(color.ToArgb(), 0x12345678u);
    EXPECT_EQ(drawer->GetFont(-1), nullptr);
    EXPECT_EQ(drawer->GetIcon(3), nullptr);
    EXPECT_EQ(drawer->GetMetric(2), 0);
    EXPECT_EQ(drawer->ScaleX(7), 7);
    EXPECT_EQ(drawer->GetWidth(), 20);
}

TEST_F(WindowPaintingTest, TheTickInvalidatesTheQueuedControlsOnceAndPaintsEveryWindow) {
    YControl* first = MakeWindow({0, 0}, {20, 10});
    YControl* second = MakeWindow({30, 0}, {20, 10});
    YControl queued;
    YControl removed;
    windows->QueueInvalidation(&queued);
    windows->QueueInvalidation(&removed);
    windows->RemoveFromInvalidationQueue(&removed);
    windows->SetPlainMessageBoxOpen(true);
    windows->OnTimer();
    EXPECT_EQ(queued.invalidations, 0);
    EXPECT_EQ(first->paintNows, 0);
    windows->SetPlainMessageBoxOpen(false);
    // A paint that closes a later window: the walk goes by index and stops at the current count.
    first->onPaintNow = [&] { windows->RemoveWindow(second); };
    windows->OnTimer();
    EXPECT_EQ(queued.invalidations, 1);
    EXPECT_EQ(removed.invalidations, 0);
    EXPECT_EQ(windows->CountQueuedInvalidations(), 0u);
    EXPECT_EQ(first->paintNows, 1);
    EXPECT_EQ(second->paintNows, 0);
    windows->OnTimer();
    EXPECT_EQ(queued.invalidations, 1);
}

// A tick that comes while the start-up box is open (its own message loop runs the timers) does
// nothing; the first one after it does the work.
TEST_F(WindowPaintingTest, TheTickStaysIdleWhileTheStartUpBoxIsOpen) {
    YControl* window = MakeWindow({0, 0}, {20, 10});
    YControl queued;
    windows->QueueInvalidation(&queued);
    int ticksBehindTheBox = 0;
    {
        kwtest::ConnectedMessageBoxDisplay display([&](const std::string&, const std::string&) {
            windows->OnTimer();
            ++ticksBehindTheBox;
            return true;
        });
        ShowStartupError(YString("The program could not start."));
    }
    EXPECT_EQ(ticksBehindTheBox, 1);
    EXPECT_EQ(queued.invalidations, 0);
    EXPECT_EQ(window->paintNows, 0);
    windows->OnTimer();
    EXPECT_EQ(queued.invalidations, 1);
    EXPECT_EQ(window->paintNows, 1);
}

std::vector<std::string>& TickReports() {
    static std::vector<std::string> reports;
    return reports;
}

// A paint that fails with an exception of no kind of the framework's ends the tick with a report;
// one of the framework's ends it quietly. The next tick paints again.
TEST_F(WindowPaintingTest, AFailedPaintEndsTheTickAndOnlyAForeignFailureIsReported) {
    YControl* window = MakeWindow({0, 0}, {20, 10});
    TickReports().clear();
    SetSystemExceptionObserverForTesting(
        [](const YString& report) {
            std::string text;
            for (int32_t i = 0; i < report.GetLength(); ++i) text.push_back(static_cast<char>(report.GetAt(i)));
            TickReports().push_back(text);
        });
    window->onPaintNow = [] { throw YException("Paint failed.", YErrorCode::General); };
    windows->OnTimer();
    EXPECT_TRUE(TickReports().empty());
    window->onPaintNow = [] { throw std::runtime_error("paint"); };
    windows->OnTimer();
    EXPECT_EQ(TickReports(), std::vector<std::string>{"SYSTEM EXCEPTION! YWindows::OnTimer"});
    window->onPaintNow = nullptr;
    windows->OnTimer();
    SetSystemExceptionObserverForTesting(nullptr);
    EXPECT_EQ(window->paintNows, 3);
    EXPECT_EQ(TickReports().size(), 1u);
}

TEST_F(WindowPaintingTest, TheTickRunsOnOneTimerThatGoesWithIt) {
    EXPECT_FALSE(windows->IsAnyWindowVisible());
    windows->GetSettings().fps = 0; // a damaged rate still ticks, once a second
    windows->StartTick();
    ASSERT_TRUE(windows->IsTickRunning());
    EXPECT_EQ(pw::CountTimers(YTimer::GetTimerWindow()), 1u);
    windows->StopTick();
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 0);
    windows->BeginBusyCursor();
    EXPECT_EQ(windows->GetForcedCursor(), 1);
    windows->EndBusyCursor();
    EXPECT_EQ(windows->GetForcedCursor(), -1);
    MakeWindow({0, 0}, {20, 10});
    EXPECT_TRUE(windows->IsAnyWindowVisible());
}

namespace {
class GPUWindowPaintingTest : public WindowPaintingTest {
protected:
    GPUWindowPaintingTest() { settings.enable = 1; }
    void BeforeBackEnd() override {
        kwtest::FakeGPUDrawer::Accepts() = true;
        windows->SetOpenGLDrawerMaker(&kwtest::FakeGPUDrawer::Make);
    }
};
} // namespace

TEST_F(GPUWindowPaintingTest, AWindowWithAContextPaintsFramesThroughItsGPUDrawer) {
    // A window that will paint through the GPU gets no back buffer made ahead.
    YControl* measured = controls.emplace_back(std::make_unique<YControl>()).get();
    backEnd->PrepareBufferAhead(measured, {1024, 768});
    EXPECT_EQ(backEnd->GetBufferAhead(measured), nullptr);
    YControl* window = MakeWindow({100, 100}, {120, 90});
    kwtest::FakeGPUDrawer* gpu = kwtest::FakeGPUDrawer::Last();
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->attached, window);
    EXPECT_EQ(backEnd->GetWindowDrawer(window), gpu);
    window->painter = [](YDrawer& drawer) { PaintAll(drawer, 0xFF336699); };
    const int32_t before = gpu->framesEnded;
    const pw::Rect whole{0, 0, 120, 90};
    const auto copies = PaintFor(window, &whole);
    // The frame is the GPU drawer's: no back buffer, no copy to the window.
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(BackBuffer(window), nullptr);
    EXPECT_EQ(gpu->framesBegun, gpu->framesEnded);
    EXPECT_GT(gpu->framesEnded, before);
    YBitmap shot;
    EXPECT_TRUE(backEnd->TakeScreenshot(window, &shot));
    EXPECT_EQ(shot.GetSize(), (YSize{120, 90}));
    EXPECT_EQ(shot.PixelAt(60, 45).ToArgb(), 0xFF336699u);
    // A context gone between frames leaves the window to the software drawer.
    gpu->ReleaseContext();
    EXPECT_NE(backEnd->GetWindowDrawer(window), gpu);
    PaintFor(window, &whole);
    ASSERT_NE(BackBuffer(window), nullptr);
    EXPECT_EQ(BackBuffer(window)->PixelAt(60, 45).ToArgb(), 0xFF336699u);
}
