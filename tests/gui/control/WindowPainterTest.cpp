// The window painters on the headless window layer: dirty rectangles per control, back buffers per
// painted control, parents painted before their children.

#include "HeadlessWindows.h"
#include "PaintStyle.h"
#include "support/FakeGPUDrawer.h"

#include "gui/control/YWindowPainter.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;

namespace {
class WindowPainters : public ::testing::Test {
protected:
    void SetUp() override {
        windows = StartHeadlessWindows();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        AddPaintChildren(window.get(), a, a1, spacer, b);
        window->CreateWindow(YString("Painted"), {100, 80});
        window->ShowWindow();
        Paint();
    }
    void TearDown() override {
        window.reset();
        windows.reset();
        pw::ResetForTesting();
    }
    // Runs the window's paint requests; answers the controls painted, in order.
    std::vector<std::string> Paint() {
        style.painted.clear();
        while (windows->GetBackEnd()->ProcessMessages()) {
        }
        return style.painted;
    }
    const YBitmap& WindowBuffer() { return *FindWindowData(window.get())->backBuffer; }

    PaintStyle style;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
    YControl *a = nullptr, *a1 = nullptr, *spacer = nullptr, *b = nullptr;
};
} // namespace

TEST_F(WindowPainters, OnlyWhatChangedIsRepaintedParentsFirstIntoBuffersKeptAcrossFrames) {
    ASSERT_EQ(WindowBuffer().GetSize(), (YSize{100, 80}));
    EXPECT_EQ(WindowBuffer().PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu); // a1 over a over w
    EXPECT_EQ(WindowBuffer().PixelAt(12, 12).ToArgb(), 0xFF4A5D70u);
    EXPECT_EQ(WindowBuffer().PixelAt(2, 2).ToArgb(), 0xFF2B3A4Au);
    YBitmap* a1Buffer = YBufferedWindowPainter::FindBackBuffer(*a1);
    ASSERT_NE(a1Buffer, nullptr);
    const YColor* a1Pixels = a1Buffer->GetPixels();
    const YColor* windowPixels = WindowBuffer().GetPixels();
    EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*spacer), nullptr);

    a1->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"a1"}));
    a->InvalidateRect({0, 0, 9, 9});
    EXPECT_EQ(Paint(), (std::vector<std::string>{"a", "a1"}));
    // An "empty" control's invalidation repaints its painted ancestor over the same area only.
    spacer->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w"}));
    EXPECT_EQ(Paint(), (std::vector<std::string>{}));
    EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*a1)->GetPixels(), a1Pixels);
    EXPECT_EQ(WindowBuffer().GetPixels(), windowPixels);
}

TEST_F(WindowPainters, InvalidationsRecordDirtyRectanglesAndCarryEmptyControlsToTheirAncestor) {
    YWindowPainter* painter = window->GetWindowPainter();
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->InvalidateControlRect(*a1, {0, 0, 3, 3}));
    EXPECT_FALSE(painter->InvalidateControlRect(*a1, {1, 1, 2, 2}));
    EXPECT_TRUE(painter->InvalidateControlRect(*a1, {2, 2, 5, 5}));
    EXPECT_EQ(a1->PaintDirtyRect(), (YRect{0, 0, 5, 5}));
    EXPECT_FALSE(a->PaintDirtyFlag());

    // The spacer's rectangle lands in the window's coordinates, cut to the window's client area.
    spacer->SetRect({95, 0, 104, 9});
    EXPECT_TRUE(painter->InvalidateControlRect(*spacer, {0, 0, 9, 9}));
    EXPECT_TRUE(spacer->PaintDirtyFlag());
    EXPECT_EQ(window->PaintDirtyRect(), (YRect{95, 0, 99, 9}));
}

TEST_F(WindowPainters, AChildReachingPastItsParentPaintsOnlyInsideIt) {
    const uint32_t windowColour = WindowBuffer().PixelAt(2, 2).ToArgb();
    const uint32_t childColour = WindowBuffer().PixelAt(20, 20).ToArgb();
    // a1 now runs from inside a (window 40..49) out over the window (50..69).
    a1->SetRect({30, 30, 59, 59});
    a1->Invalidate();
    Paint();
    EXPECT_EQ(WindowBuffer().PixelAt(45, 45).ToArgb(), childColour);
    EXPECT_EQ(WindowBuffer().PixelAt(55, 55).ToArgb(), windowColour);
    EXPECT_EQ(WindowBuffer().PixelAt(55, 45).ToArgb(), windowColour);
}

TEST_F(WindowPainters, ReleasedBuffersComeBackFreshAndTheDirectPainterKeepsNone) {
    window->GetWindowPainter()->ReleaseControl(*a1);
    EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*a1), nullptr);
    a1->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"a1"}));
    ASSERT_NE(YBufferedWindowPainter::FindBackBuffer(*a1), nullptr);
    EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*a1)->GetSize(), (YSize{10, 10}));

    for (YControl* c : {window.get(), a, a1, b}) window->GetWindowPainter()->ReleaseControl(*c);
    window->UseDirectPainter();
    style.backgrounds[YControl::kButton] = 0xFF00FF00;
    b->Invalidate();
    // The direct painter carries every invalidation to the window, which paints first.
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "b"}));
    EXPECT_EQ(WindowBuffer().PixelAt(70, 70).ToArgb(), 0xFF00FF00u);
    for (YControl* c : {window.get(), a, a1, b})
        EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*c), nullptr);
}

TEST(GPUWindowPainter, AWindowDrawnByTheGPUPaintsItsControlsStraightIntoTheFrame) {
    std::unique_ptr<YWindows> windows = StartHeadlessWindows();
    windows->GetSettings().enable = 1;
    kwtest::FakeGPUDrawer::Accepts() = true;
    windows->SetOpenGLDrawerMaker(&kwtest::FakeGPUDrawer::Make);
    PaintStyle style;
    {
        auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        YControl *a = nullptr, *a1 = nullptr, *spacer = nullptr, *b = nullptr;
        AddPaintChildren(window.get(), a, a1, spacer, b);
        window->CreateWindow(YString("Painted"), {100, 80});
        kwtest::FakeGPUDrawer* gpu = kwtest::FakeGPUDrawer::Last();
        ASSERT_NE(gpu, nullptr);
        EXPECT_NE(dynamic_cast<YDirectWindowPainter*>(window->GetWindowPainter()), nullptr);
        window->ShowWindow();
        while (windows->GetBackEnd()->ProcessMessages()) {
        }
        EXPECT_GT(gpu->framesEnded, 0);
        EXPECT_EQ(gpu->picture.PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu); // a1 over a over w
        EXPECT_EQ(gpu->picture.PixelAt(2, 2).ToArgb(), 0xFF2B3A4Au);
        EXPECT_EQ(YBufferedWindowPainter::FindBackBuffer(*a1), nullptr);
    }
    windows.reset();
    pw::ResetForTesting();
}
