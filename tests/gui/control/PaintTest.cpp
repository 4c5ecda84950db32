#include "ControlTestSupport.h"
#include "HeadlessWindows.h"

#include "gui/control/YStyleBase.h"
#include "gui/drawing/support/YRecordingDrawer.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

namespace {
// A style that logs each element it paints.
class LoggingStyle : public YStyleBase {
public:
    std::vector<std::string> painted;
    bool PaintElement(YControl& control, YDrawer&, uint8_t) override {
        painted.push_back(Narrow(control.GetName()));
        return true;
    }
};

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetSize({100, 80});
        window->SetControlType(YControl::kPanel);
        AddPaintChildren(window.get(), a, a1, spacer, b);
        window->SetFullRepaint();
    }
    void Dispatch() {
        drawer.calls.clear();
        style.painted.clear();
        YControl::PerformPaintDispatch(window.get(), drawer);
    }

    LoggingStyle style;
    YRecordingDrawer drawer;
    std::unique_ptr<YControl> window;
    YControl *a = nullptr, *a1 = nullptr, *spacer = nullptr, *b = nullptr;
};
} // namespace

TEST_F(Painting, AFullRepaintPaintsParentsBeforeChildrenAndSkipsEmptyControls) {
    Dispatch();
    EXPECT_EQ(style.painted, (std::vector<std::string>{"w", "a", "a1", "b"}));
    // A top-level that is not a framed window starts from black, clipped to itself.
    ASSERT_GE(drawer.calls.size(), 2u);
    EXPECT_EQ(drawer.calls[0], "SetClipRectangle (0,0,99,79)");
    EXPECT_EQ(drawer.calls[1], "FillRectangle (0,0,99,79) FF000000 m0");
    // Nothing is pending afterwards.
    Dispatch();
    EXPECT_TRUE(style.painted.empty());
}

TEST_F(Painting, AnInvalidatedControlRepaintsOnlyWhatItCovers) {
    Dispatch();
    a1->Invalidate();
    EXPECT_EQ(window->GetDirtyRect(), (YRect{15, 15, 24, 24}));
    Dispatch();
    EXPECT_EQ(style.painted, (std::vector<std::string>{"w", "a", "a1"}));
    // Each control is clipped to its part of the dirty rectangle, in window coordinates.
    std::vector<std::string> clips;
    for (const std::string& call : drawer.calls)
        if (call.rfind("SetClipRectangle", 0) == 0) clips.push_back(call);
    EXPECT_EQ(clips,
              (std::vector<std::string>{"SetClipRectangle (15,15,24,24)", "SetClipRectangle (15,15,24,24)",
                                        "SetClipRectangle (15,15,24,24)", "SetClipRectangle (0,0,99,99)"}));
    // Hidden controls and invalidations outside the client area paint nothing.
    b->Show(false);
    Dispatch();
    b->Invalidate();
    a->InvalidateRect({100, 100, 120, 120});
    EXPECT_TRUE(window->GetDirtyRect().IsEmpty());
}

// A control that changes itself while it paints (a caption rebuilt from its value) is not dirty
// again afterwards: that paint shows the change. What it marks of another control, or of a part of
// itself outside what it paints, waits for the next cycle.
TEST_F(Painting, WhatAControlInvalidatesOfWhatItPaintsIsDroppedTheRestWaitsForTheNextCycle) {
    class Restless : public YControl {
    public:
        using YControl::YControl;
        int paints = 0;
        std::function<void()> onPaint;
        void PaintContent(YDrawer&) override {
            ++paints;
            if (onPaint) onPaint();
        }
    };
    auto* restless = new Restless(window.get(), YString("r"));
    restless->SetRect({0, 0, 4, 4});
    restless->onPaint = [&] { restless->Invalidate(); };
    Dispatch();
    EXPECT_EQ(restless->paints, 1);
    EXPECT_TRUE(window->GetDirtyRect().IsEmpty());
    Dispatch();
    EXPECT_EQ(restless->paints, 1);

    // Painting only a corner of itself, it marks the whole: the rest waits.
    restless->InvalidateRect({0, 0, 1, 1});
    Dispatch();
    EXPECT_EQ(restless->paints, 2);
    EXPECT_EQ(window->GetDirtyRect(), (YRect{0, 0, 4, 4}));
    Dispatch();
    EXPECT_EQ(restless->paints, 3);
    EXPECT_TRUE(window->GetDirtyRect().IsEmpty());

    // Another control marked while it paints.
    restless->onPaint = [&] { a1->Invalidate(); };
    restless->Invalidate();
    Dispatch();
    EXPECT_EQ(window->GetDirtyRect(), (YRect{15, 15, 24, 24}));
    // Outside a paint it marks itself as always.
    restless->onPaint = nullptr;
    Dispatch();
    restless->Invalidate();
    EXPECT_EQ(window->GetDirtyRect(), (YRect{0, 0, 4, 4}));
}

namespace {
namespace pw = platform::window;

class NativePainting : public HeadlessWindows {};

class CountedControl : public YControl {
public:
    CountedControl(YControl* parent, const char* name, YRect rect) : YControl(parent, YString::FromCString(name)) {
        SetRect(rect);
        SetControlType(kButton);
    }
    int paints = 0;
    void PaintContent(YDrawer&) override { ++paints; }
};
} // namespace

// The native window is asked to repaint at least the window's dirty rectangle, whatever order the
// controls are marked in; a control marked inside what is already asked adds no request of its
// own, and is painted by the next paint all the same. So also after the window was hidden and shown
// again, and after its native window was made anew.
TEST_F(NativePainting, TheNativeRequestCoversEveryMarkedControl) {
    YControl* window = MakeWindow("w", {120, 90});
    window->SetStyle(&MakeStyle<YStyleBase>());
    auto* a = new CountedControl(window, "a", {0, 0, 9, 9});
    auto* c = new CountedControl(window, "c", {40, 30, 49, 39});
    auto* d = new CountedControl(window, "d", {100, 70, 109, 79});
    window->ShowWindow();
    Pump();
    const std::vector<std::vector<YControl*>> orders = {{a, d, c}, {a, c}, {c, a}, {d, c, a, c}};
    const std::function<void()> steps[] = {
        [] {},
        [&] {
            window->HideWindow();
            c->Invalidate();
            window->ShowWindow();
            Pump();
        },
        [&] {
            a->Invalidate();
            window->DestroySystemWindow();
            window->CreateWindow(window->GetName(), {120, 90});
            window->ShowWindow();
            Pump();
        },
    };
    const auto inside = [](const pw::Rect& outer, const YRect& inner) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right < outer.right &&
               inner.bottom < outer.bottom;
    };
    for (size_t step = 0; step < std::size(steps); ++step)
        for (const auto& order : orders) {
            steps[step]();
            c->paints = 0;
            for (YControl* control : order) control->Invalidate();
            pw::Rect asked;
            ASSERT_TRUE(pw::GetUpdateRect(BackEnd()->GetNativeHandle(window), &asked)) << "step " << step;
            EXPECT_TRUE(inside(asked, window->GetDirtyRect())) << "step " << step;
            EXPECT_TRUE(inside(asked, c->GetRectInWindow())) << "step " << step;
            Pump();
            EXPECT_EQ(c->paints, 1) << "step " << step;
            EXPECT_FALSE(pw::GetUpdateRect(BackEnd()->GetNativeHandle(window), nullptr)) << "step " << step;
            EXPECT_TRUE(window->GetDirtyRect().IsEmpty()) << "step " << step;
        }
}

// The first paint of a shown window makes its buffer and paints every control into it: the window
// is put on the screen once, and no second paint of it follows.
TEST_F(NativePainting, AShownWindowsFirstFrameIsPaintedAndPutOnce) {
    YControl* window = MakeWindow("w", {120, 90});
    window->SetStyle(&MakeStyle<YStyleBase>());
    auto* c = new CountedControl(window, "c", {40, 30, 49, 39});
    platform::gdi::StartRecording();
    window->ShowWindow();
    Pump();
    int puts = 0;
    for (const platform::gdi::Call& call : platform::gdi::StopRecording()) puts += call.name == "BitBlt";
    EXPECT_EQ(puts, 1);
    EXPECT_EQ(c->paints, 1);
    EXPECT_FALSE(pw::GetUpdateRect(BackEnd()->GetNativeHandle(window), nullptr));
}
