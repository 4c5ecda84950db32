// The window painter on the headless window layer: dirty rectangles per control carried to the
// window, every painted control straight into the window's back buffer, parents before children.

#include "HeadlessWindows.h"
#include "PaintStyle.h"
#include "support/FakeGPUDrawer.h"

#include "gui/control/YWindowPainter.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;

namespace {
// A control whose paint invalidates another (as a list sets its scroll bar's range while it paints).
class InvalidatingControl : public YControl {
public:
    InvalidatingControl(YControl* parent, const char* name) : YControl(parent, YString::FromCString(name)) {}
    YControl* invalidated = nullptr;
    void PaintContent(YDrawer& drawer) override {
        YControl::PaintContent(drawer);
        if (invalidated) invalidated->Invalidate();
    }
};

// A control that keeps what its window paints beneath it, as the wave viewer does: a half
// transparent mark moves across it, so that a wrong background shows through.
class KeepingControl : public YControl {
public:
    KeepingControl(YControl* parent, const char* name) : YControl(parent, YString::FromCString(name)) {}
    int32_t markX = 0;
    YKeptBackground* GetKeptBackground() override { return &kept; }
    void PaintContent(YDrawer& drawer) override {
        YRect mark{markX, 0, markX + 3, GetSize().height - 1};
        drawer.FillRectangle(mark, YColor::FromArgb(0x80FF0000), kModeAlphaBlend);
    }
    YKeptBackground kept;
};

// A control that gives its window another style while it paints.
class RestylingControl : public YControl {
public:
    RestylingControl(YControl* parent, const char* name) : YControl(parent, YString::FromCString(name)) {}
    YStyleBase* restyle = nullptr;
    void PaintContent(YDrawer& drawer) override {
        YControl::PaintContent(drawer);
        if (restyle) GetWindow()->SetStyle(restyle);
        restyle = nullptr;
    }
};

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
    // The pixels that differ between the window as painted and the window painted whole.
    int32_t DifferencesFromAWholeRepaint() {
        YBitmap shown;
        shown.Assign(WindowBuffer());
        window->InvalidateWholeWindow();
        Paint();
        int32_t differing = 0;
        for (int32_t y = 0; y < shown.GetHeight(); ++y)
            for (int32_t x = 0; x < shown.GetWidth(); ++x)
                differing += shown.PixelAt(x, y).ToArgb() != WindowBuffer().PixelAt(x, y).ToArgb();
        return differing;
    }

    PaintStyle style;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
    YControl *a = nullptr, *a1 = nullptr, *spacer = nullptr, *b = nullptr;
};
} // namespace

TEST_F(WindowPainters, TheDirtyAreaIsRepaintedParentsFirstStraightIntoTheWindowsBuffer) {
    ASSERT_EQ(WindowBuffer().GetSize(), (YSize{100, 80}));
    EXPECT_EQ(WindowBuffer().PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu); // a1 over a over w
    EXPECT_EQ(WindowBuffer().PixelAt(12, 12).ToArgb(), 0xFF4A5D70u);
    EXPECT_EQ(WindowBuffer().PixelAt(2, 2).ToArgb(), 0xFF2B3A4Au);
    const YColor* windowPixels = WindowBuffer().GetPixels();

    // Every control under the dirty area paints again over what its parent just painted, and only
    // those: b lies outside each of the areas.
    a1->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "a", "a1"}));
    a->InvalidateRect({0, 0, 3, 3});
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "a"}));
    // An "empty" control's invalidation repaints what lies under it.
    spacer->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w"}));
    EXPECT_EQ(Paint(), (std::vector<std::string>{}));
    EXPECT_EQ(WindowBuffer().GetPixels(), windowPixels);
    EXPECT_EQ(WindowBuffer().PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu);
}

TEST_F(WindowPainters, AControlThatAPaintInvalidatesAheadOfItsTurnIsPaintedByThatPassAlone) {
    auto* list = new InvalidatingControl(window.get(), "list");
    list->SetRect({60, 20, 89, 49});
    list->SetControlType(YControl::kPanel);
    auto* bar = new YControl(list, YString("bar"));
    bar->SetRect({20, 0, 29, 29});
    bar->SetControlType(YControl::kButton);
    list->invalidated = bar;
    list->Invalidate();
    // One pass paints the list and its bar; a pass more would paint both again, and every pass
    // after it.
    style.painted.clear();
    for (int i = 0; i < 20 && windows->GetBackEnd()->ProcessMessages(); ++i) {
    }
    EXPECT_EQ(style.painted, (std::vector<std::string>{"w", "list", "bar"}));
    // A control already painted in the pass is painted again in the next.
    list->invalidated = a1;
    list->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "list", "bar", "w", "a", "a1"}));
}

TEST_F(WindowPainters, InvalidationsRecordDirtyRectanglesAndCarryThemToTheWindow) {
    YWindowPainter* painter = window->GetWindowPainter();
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->InvalidateControlRect(*a1, {0, 0, 3, 3}));
    EXPECT_FALSE(painter->InvalidateControlRect(*a1, {1, 1, 2, 2}));
    EXPECT_TRUE(painter->InvalidateControlRect(*a1, {2, 2, 5, 5}));
    EXPECT_EQ(a1->PaintDirtyRect(), (YRect{0, 0, 5, 5}));
    EXPECT_FALSE(a->PaintDirtyFlag());
    // a1 lies at 15, 15 in the window.
    EXPECT_EQ(window->PaintDirtyRect(), (YRect{15, 15, 20, 20}));

    // The spacer's rectangle lands in the window's coordinates, cut to the window's client area.
    spacer->SetRect({95, 0, 104, 9});
    EXPECT_TRUE(painter->InvalidateControlRect(*spacer, {0, 0, 9, 9}));
    EXPECT_TRUE(spacer->PaintDirtyFlag());
    EXPECT_EQ(window->PaintDirtyRect(), (YRect{15, 0, 99, 20}));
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

TEST_F(WindowPainters, ARepaintShowsTheNewLookAndATopLevelControlWithoutFrameStartsOnBlack) {
    style.backgrounds[YControl::kButton] = 0xFF00FF00;
    b->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "b"}));
    EXPECT_EQ(WindowBuffer().PixelAt(70, 70).ToArgb(), 0xFF00FF00u);

    // A pop-up (a top-level control that is no framed window) whose element paints nothing shows
    // black, not its last frame.
    YControl popup(YControl::WindowTag{}, window.get(), YString("popup"));
    popup.SetStyle(&style);
    popup.SetControlType(YControl::kButton);
    popup.CreateWindow(YString("Popup"), {20, 20});
    popup.ShowWindow();
    Paint();
    const YBitmap& shown = *FindWindowData(&popup)->backBuffer;
    EXPECT_EQ(shown.PixelAt(5, 5).ToArgb(), 0xFF00FF00u);
    style.backgrounds.erase(YControl::kButton);
    popup.Invalidate();
    Paint();
    EXPECT_EQ(shown.PixelAt(5, 5).ToArgb() & 0xFFFFFF, 0u);
}

TEST_F(WindowPainters, EachControlPaintsInTheStyleItsWindowHasWhenItsTurnComes) {
    PaintStyle other;
    other.backgrounds[YControl::kWindow] = 0xFF102030;
    other.backgrounds[YControl::kButton] = 0xFF00C000;
    // Between paints.
    window->SetStyle(&other);
    window->InvalidateWholeWindow();
    EXPECT_EQ(Paint(), (std::vector<std::string>{}));
    EXPECT_EQ(other.painted, (std::vector<std::string>{"w", "a", "a1", "b"}));
    EXPECT_EQ(WindowBuffer().PixelAt(2, 2).ToArgb(), 0xFF102030u);
    EXPECT_EQ(WindowBuffer().PixelAt(70, 70).ToArgb(), 0xFF00C000u);

    // While a paint is under way: what paints after the change takes the new style.
    auto* restyling = new RestylingControl(window.get(), "r");
    restyling->SetControlType(YControl::kPanel);
    restyling->SetRect({20, 55, 49, 74});
    AddChild(restyling, "r1", {2, 2, 11, 11}, YControl::kButton);
    restyling->restyle = &style;
    other.painted.clear();
    window->InvalidateWholeWindow();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"r1"}));
    EXPECT_EQ(other.painted, (std::vector<std::string>{"w", "a", "a1", "b", "r"}));
    EXPECT_EQ(WindowBuffer().PixelAt(24, 59).ToArgb(), 0xFF6A8CAFu);
    EXPECT_EQ(WindowBuffer().PixelAt(70, 70).ToArgb(), 0xFF00C000u);
    // The next paint is all in the window's new style.
    window->InvalidateWholeWindow();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "a", "a1", "b", "r", "r1"}));
    EXPECT_EQ(WindowBuffer().PixelAt(70, 70).ToArgb(), 0xFF6A8CAFu);
}

TEST_F(WindowPainters, AControlThatKeepsItsBackgroundRepaintsAloneOverItsCopy) {
    auto* keeping = new KeepingControl(a, "k");
    keeping->SetRect({20, 20, 35, 35});
    keeping->SetControlType(YControl::kNoBackground);
    window->InvalidateWholeWindow();
    Paint();
    const uint32_t marked = WindowBuffer().PixelAt(31, 35).ToArgb();

    // The mark moves: the control alone paints, over the copy of what a and w painted.
    keeping->markX = 6;
    keeping->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"k"}));
    EXPECT_NE(WindowBuffer().PixelAt(31, 35).ToArgb(), marked);
    EXPECT_EQ(DifferencesFromAWholeRepaint(), 0);

    // What lies beneath changes: the pass that paints it there takes the new copy.
    style.backgrounds[YControl::kPanel] = 0xFF808020;
    a->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "a", "a1", "k"}));
    keeping->markX = 10;
    keeping->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"k"}));
    EXPECT_EQ(DifferencesFromAWholeRepaint(), 0);

    // Moved over a1 (as a layout moves it, with its old place invalidated), the copy is of another
    // place: what lies beneath is painted again, a1 included.
    keeping->SetRect({2, 2, 17, 17});
    a->InvalidateRect({20, 20, 35, 35});
    keeping->markX = 2;
    keeping->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"w", "a", "a1", "k"}));
    EXPECT_EQ(DifferencesFromAWholeRepaint(), 0);
    keeping->markX = 8;
    keeping->Invalidate();
    EXPECT_EQ(Paint(), (std::vector<std::string>{"k"}));
    EXPECT_EQ(DifferencesFromAWholeRepaint(), 0);
}

namespace {
// A layout that needs a large window and notes the buffer made ahead for it while it places.
class ProbeLayout : public YLayout {
public:
    explicit ProbeLayout(YControl* control) : YLayout(control) {}
    void AddMinimalSize(YSize& need) override { need = {1024, 768}; }
    void Arrange(YRect&) override { ahead = GetBackEnd()->GetBufferAhead(m_control); }
    const YBitmap* ahead = nullptr;
};
} // namespace

// The buffer is made once the layout has measured the window, before the controls are placed, and
// the native window paints into that one.
TEST(WindowBufferAhead, TheLayoutThatCreatesAWindowHasItsBufferMadeBeforeItPlacesTheControls) {
    std::unique_ptr<YWindows> windows = StartHeadlessWindows();
    PaintStyle style;
    {
        auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        auto* probe = new ProbeLayout(window.get());
        window->CreateWindow(YString("Large"), {640, 480});
        ASSERT_NE(probe->ahead, nullptr);
        EXPECT_EQ(probe->ahead->GetSize(), (YSize{1024, 768}));
        const YColor* pixels = probe->ahead->GetPixels();
        YWin32WindowData* data = FindWindowData(window.get());
        ASSERT_TRUE(data && data->backBuffer);
        EXPECT_EQ(data->backBuffer->GetPixels(), pixels);
        EXPECT_EQ(windows->GetBackEnd()->GetBufferAhead(window.get()), nullptr);
        window->ShowWindow();
        while (windows->GetBackEnd()->ProcessMessages()) {
        }
        EXPECT_EQ(data->backBuffer->GetPixels(), pixels);
        EXPECT_EQ(data->backBuffer->GetSize(), (YSize{1024, 768}));
    }
    windows.reset();
    pw::ResetForTesting();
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
    }
    windows.reset();
    pw::ResetForTesting();
}
