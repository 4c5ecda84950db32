/*
 * Checks how the back end picks mouse cursors, work areas and window scales, with monitors and DPI
 * functions set through the pw layer. Cursor requests go through SetMouseCursor, which shows a
 * system cursor or makes one from a picture and keeps it with that picture. The DPI fixtures
 * choose their setting and available functions in the constructor, since both must be known before
 * the back end is made. Scale changes are then read from the pairs of old and new scale that the
 * test control records.
 */
#include "WindowTestFixture.h"

#include "gui/window/YWindowCursors.h"

namespace {

class CursorTest : public WindowTest {
protected:
    // Fills a 2 by 2 picture with alphas on both sides of the threshold 128, which is 0x80.
    static void Fill(YCursorImage& picture) {
        picture.width = 2;
        picture.height = 2;
        picture.alphaThreshold = 128;
        picture.hotX = 1;
        // Alpha exactly at the threshold is opaque; one below it is transparent.
        picture.pixels = {0x80112233u, 0x7F445566u, 0xFF778899u, 0x00FFFFFFu};
    }
};

// Kinds below 16 in the table ignore the picture, so no picture cursor exists after the loop; kind
// 13 shows no cursor at all. Kinds 20 and 21 both use the picture.
TEST_F(CursorTest, KindsShowTheirSystemCursorsAndPicturesFromSixteenOn) {
    YControl* window = MakeWindow();
    YCursorImage picture;
    Fill(picture);
    const struct {
        int32_t kind;
        pw::CursorHandle cursor;
    } cases[] = {{0, pw::cursor::kArrow},   {1, pw::cursor::kWait},    {3, pw::cursor::kIBeam},
                 {4, pw::cursor::kHand},    {6, pw::cursor::kArrow},   {7, pw::cursor::kArrow},
                 {8, pw::cursor::kArrow},   {9, pw::cursor::kSizeAll}, {10, pw::cursor::kSizeNWSE},
                 {11, pw::cursor::kSizeNS}, {12, pw::cursor::kSizeWE}, {13, 0},
                 {14, pw::cursor::kPin},    {15, pw::cursor::kHand}};
    for (const auto& c : cases) {
        backEnd->SetMouseCursor(window, &picture, c.kind);
        EXPECT_EQ(pw::GetCurrentCursor(), c.cursor) << c.kind;
    }
    EXPECT_EQ(pw::CountPictureCursors(), 0u);
    backEnd->SetMouseCursor(window, &picture, 20);
    const pw::CursorHandle made = pw::GetCurrentCursor();
    EXPECT_EQ(pw::CountPictureCursors(), 1u);
    // Alpha becomes all or nothing: 0x80 turns into 0xFF, while the pixels with 0x7F and 0x00
    // become 0 altogether, colour included.
    EXPECT_EQ(pw::GetCursorPixels(made), (std::vector<uint32_t>{0xFF112233u, 0, 0xFF778899u, 0}));
    // The second request reuses the cursor cached on the picture.
    backEnd->SetMouseCursor(window, &picture, 0);
    backEnd->SetMouseCursor(window, &picture, 21);
    EXPECT_EQ(pw::GetCurrentCursor(), made);
    EXPECT_EQ(pw::CountPictureCursors(), 1u);
}

TEST_F(CursorTest, CachedCursorGoesWithThePicture) {
    YControl* window = MakeWindow();
    {
        YCursorImage picture;
        Fill(picture);
        backEnd->SetMouseCursor(window, &picture, 16);
        EXPECT_EQ(pw::CountPictureCursors(), 1u);
    }
    EXPECT_EQ(pw::CountPictureCursors(), 0u);
}

// A window system that was never installed has no system cursors to offer, so even kind 0,
// normally the arrow, is made from the picture. A null window is accepted here.
TEST_F(CursorTest, BeforeInitialisationEveryKindUsesThePicture) {
    YWin32WindowSystem fresh;
    YCursorImage picture;
    Fill(picture);
    fresh.SetMouseCursor(nullptr, &picture, 0);
    EXPECT_EQ(pw::CountPictureCursors(), 1u);
}

// A failed creation throws, leaves the cursor that was showing and releases its operation, so the
// counter returns to 0.
TEST_F(CursorTest, EmptyPictureCannotBecomeACursor) {
    YControl* window = MakeWindow();
    YCursorImage empty;
    pw::SetCursor(pw::cursor::kWait);
    try {
        backEnd->SetMouseCursor(window, &empty, 16);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().CompareNoCase(YString("Could not create system cursor.")), 0);
    }
    EXPECT_EQ(pw::GetCurrentCursor(), pw::cursor::kWait);
    EXPECT_EQ(backEnd->GetOperationCounter(), 0);
}

// The pw layer's right and bottom edges are exclusive and the back end's inclusive: 1920 becomes
// 1919 and 1040 becomes 1039. A null point, or a control without a native window, gets the primary
// monitor's area.
TEST_F(CursorTest, WorkAreasAreInclusive) {
    pw::SetMonitors({pw::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
                     pw::Monitor{{1920, 0, 3200, 1024}, {1920, 24, 3200, 1024}, 96, false}});
    YWindowRect area;
    backEnd->GetWorkArea(area, nullptr);
    EXPECT_EQ(area, (YWindowRect{0, 0, 1919, 1039}));
    const YWindowPoint onSecond{2000, 500};
    backEnd->GetWorkArea(area, &onSecond);
    EXPECT_EQ(area, (YWindowRect{1920, 24, 3199, 1023}));
    YControl* window = MakeWindow({2500, 300}, {100, 100});
    backEnd->GetWindowWorkArea(area, window);
    EXPECT_EQ(area, (YWindowRect{1920, 24, 3199, 1023}));
    YControl bare;
    backEnd->GetWindowWorkArea(area, &bare);
    EXPECT_EQ(area, (YWindowRect{0, 0, 1919, 1039}));
}

// Two monitors side by side: 144 DPI on the left, 72 DPI on the right.
class DpiTest : public WindowTest {
protected:
    DpiTest() { settings.hdpi = true; }
    void BeforeBackEnd() override {
        pw::SetDpiFunctionsForTesting(withWindowDpi, true, true);
        pw::SetMonitors({pw::Monitor{{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 144, true},
                         pw::Monitor{{1000, 0, 2000, 1000}, {1000, 0, 2000, 1000}, 72, false}});
    }
    // Makes a new window for each call and refreshes its scale explicitly, so that the result
    // depends on its position and size alone.
    double ScaleAt(YWindowPoint position, YWindowPoint size) {
        YControl* window = MakeWindow(position, size);
        backEnd->RefreshWindowScale(window);
        return backEnd->GetWindowScale(window);
    }
    bool withWindowDpi = true;
};

// Takes away the per-window DPI function, so the scale has to come from the monitor. The flag is
// set in the constructor because BeforeBackEnd reads it later, during set-up.
class MonitorDpiTest : public DpiTest {
protected:
    MonitorDpiTest() { withWindowDpi = false; }
};

TEST_F(DpiTest, WindowScaleFollowsItsMonitor) {
    // 144 / 96 = 1.5 on the left monitor and 72 / 96 = 0.75 on the right one.
    EXPECT_DOUBLE_EQ(ScaleAt({100, 100}, {100, 100}), 1.5);
    EXPECT_DOUBLE_EQ(ScaleAt({1100, 100}, {100, 100}), 0.75); // no lower bound per window
}

TEST_F(MonitorDpiTest, WindowScaleFollowsTheMonitorAtItsCentre) {
    EXPECT_DOUBLE_EQ(ScaleAt({100, 100}, {100, 100}), 1.5);
    EXPECT_DOUBLE_EQ(ScaleAt({1100, 100}, {100, 100}), 1.0); // the monitor path never goes below 1
    // Straddling: the monitor that holds the centre decides.
    EXPECT_DOUBLE_EQ(ScaleAt({900, 100}, {300, 100}), 1.0);
    EXPECT_DOUBLE_EQ(ScaleAt({700, 100}, {500, 100}), 1.5);
}

TEST_F(DpiTest, MovingOntoAnotherMonitorRescalesOnceAndForceAlwaysRescales) {
    YControl* window = MakeWindow({100, 100}, {100, 100});
    backEnd->RefreshWindowScale(window);
    // Drops the changes recorded while the window was being set up, so the counts below start from
    // 0.
    window->scales.clear();
    backEnd->SetWindowPosition(window, {1200, 100});
    ASSERT_EQ(window->scales.size(), 1u);
    EXPECT_EQ(window->scales[0], (std::pair<double, double>{1.5, 0.75}));
    // The scale is already 0.75, so a plain refresh tells the control nothing; the forced update
    // below reports even an unchanged scale.
    backEnd->RefreshWindowScale(window);
    EXPECT_EQ(window->scales.size(), 1u);
    backEnd->UpdateWindowScale(window, true);
    EXPECT_EQ(window->scales.size(), 2u);
    // The DPI-change message re-checks the scale.
    pw::SetMonitors({pw::Monitor{{0, 0, 2000, 1000}, {0, 0, 2000, 1000}, 192, true}});
    Send(window, pw::msg::kDpiChanged);
    EXPECT_DOUBLE_EQ(backEnd->GetWindowScale(window), 2.0);
}

// No move and no DPI message happens here: timer 0, due every 200 ms, is what notices the new
// monitor. The clock is advanced by hand by one interval, and Pump delivers the timer, giving 96 /
// 96 = 1.
TEST_F(DpiTest, EmbeddedWindowRechecksItsScaleOnItsTimer) {
    YControl* window = MakeWindow({0, 0}, {100, 100}, true);
    EXPECT_EQ(pw::CountTimers(Native(window)), 1u);
    EXPECT_EQ(pw::GetTimerInterval(Native(window), 0), 200u);
    window->scales.clear();
    pw::SetMonitors({pw::Monitor{{0, 0, 2000, 1000}, {0, 0, 2000, 1000}, 96, true}});
    pw::AdvanceManualClock(200);
    Pump();
    ASSERT_EQ(window->scales.size(), 1u);
    EXPECT_DOUBLE_EQ(window->scales[0].second, 1.0);
}

class DpiOffTest : public WindowTest {};

// With the setting off, a refresh, the DPI message and a move all leave the scale at 1 on a 144
// DPI monitor, and even an embedded window gets no timer.
TEST_F(DpiOffTest, WithoutTheSettingEveryWindowHasTheGlobalScale) {
    pw::SetMonitors({pw::Monitor{{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 144, true}});
    YControl* window = MakeWindow({0, 0}, {100, 100}, true);
    backEnd->RefreshWindowScale(window);
    Send(window, pw::msg::kDpiChanged);
    backEnd->SetWindowPosition(window, {10, 10});
    EXPECT_TRUE(window->scales.empty());
    EXPECT_DOUBLE_EQ(backEnd->GetWindowScale(window), 1.0);
    EXPECT_EQ(pw::CountTimers(Native(window)), 0u);
}

} // namespace
