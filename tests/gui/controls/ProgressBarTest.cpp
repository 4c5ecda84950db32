// The progress bar: its percentage text, the throttled repaint on the hand-moved clock, the guard
// against a repaint inside a repaint, its content size and its description.

#include "StandardControlsBSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YProgressBar.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctlb;
namespace pw = platform::window;

TEST(ProgressBarText, PercentageOfTheRange) {
    struct Case {
        double minimum, maximum, position;
        const char* text;
        double relative;
    };
    const Case cases[] = {
        {0, 1, 0, "0%", 0},          {0, 1, 0.5, "50%", 0.5},   {0, 1, 1, "100%", 1},
        {10, 20, 12.26, "23%", 0.226}, {0, 1, -0.25, "-25%", -0.25}, {3, 3, 7, "100%", 1},
        {0, 1, 1e300, "1000000000000000%", 1e300},
    };
    for (const Case& c : cases) {
        YProgressBar bar(nullptr, YString("p"), c.minimum, c.maximum);
        bar.SetPosition(c.position, true);
        EXPECT_EQ(Narrow(bar.GetPercentText()), c.text) << c.position;
        EXPECT_NEAR(bar.ToRelative(c.position), c.relative, 1e-9 * std::max(1.0, std::fabs(c.relative)));
    }
}

class ProgressBarWindow : public StandardControls {
protected:
    YProgressBar* Build() {
        YControl* window = MakeStyledWindow("w", {200, 40});
        auto* bar = new YProgressBar(window, YString("bar"), 0, 1);
        bar->SetRect({5, 5, 104, 24});
        Open(window);
        return bar;
    }
};

TEST_F(ProgressBarWindow, RepaintsAtMostEveryHundredMillisecondsUnlessForced) {
    YProgressBar* bar = Build();
    struct Step {
        uint32_t advance;
        double position;
        bool force;
        int32_t repaints;
    };
    const Step steps[] = {
        {0, 0.1, false, 0},  // made just now
        {50, 0.2, false, 0}, // 50 ms later
        {60, 0.3, false, 1}, // 110 ms after the last repaint
        {50, 0.4, false, 1}, {0, 0.4, true, 1}, // unchanged, even when forced
        {0, 0.5, true, 2},   {0, 0.5 + 1e-11, true, 2}, {100, 0.6, false, 3},
    };
    for (const Step& s : steps) {
        pw::AdvanceManualClock(s.advance);
        bar->SetPosition(s.position, s.force);
        EXPECT_EQ(bar->GetRepaintCount(), s.repaints) << s.position;
    }
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 0.6);
    EXPECT_DOUBLE_EQ(bar->AddPosition(0.1, true), 0.7);
    EXPECT_EQ(bar->GetRepaintCount(), 4);
    // A new range is shown even when the position stays.
    bar->SetRange(0, 2, 0.7, true);
    EXPECT_EQ(bar->GetRepaintCount(), 5);
    EXPECT_EQ(Narrow(bar->GetPercentText()), "35%");
}

namespace {
// A bar whose repaint runs code that sets the position again, as a handler inside the message pump
// would.
class NestingBar : public YProgressBar {
public:
    using YProgressBar::YProgressBar;
    void Invalidate() override {
        YProgressBar::Invalidate();
        if (nested++ == 0) SetPosition(0.9, true);
    }
    int32_t nested = 0;
};
} // namespace

TEST_F(ProgressBarWindow, APositionSetInsideARepaintIsStoredWithoutASecondRepaint) {
    YControl* window = MakeStyledWindow("w", {200, 40});
    auto* bar = new NestingBar(window, YString("bar"), 0, 1);
    Open(window);
    bar->SetPosition(0.3, true);
    EXPECT_EQ(bar->GetRepaintCount(), 1);
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 0.9);
    bar->SetPosition(0.2, true);
    EXPECT_EQ(bar->GetRepaintCount(), 2) << "the guard is free again";
}

TEST_F(ProgressBarWindow, AHandlerOfThePumpMayDestroyTheBar) {
    YControl* window = MakeStyledWindow("w", {200, 60});
    auto* bar = new YProgressBar(window, YString("bar"), 0, 1);
    bar->SetRect({5, 5, 104, 24});
    auto* cancel = new YControl(window, YString("cancel"));
    cancel->SetRect({5, 30, 104, 49});
    bool destroyed = false;
    cancel->GetClickEvent(YControl::kClick).Add([&bar, &destroyed](YControl&) {
        delete bar;
        destroyed = true;
    });
    Open(window);
    // The click waits in the queue until the repaint pumps the window's messages.
    const YRect target = cancel->GetRectInWindow();
    MoveTo(window, {target.left + 3, target.top + 3});
    platform::window::InjectMouseButton(0, true);
    platform::window::InjectMouseButton(0, false);
    bar->SetPosition(0.5, true);
    EXPECT_TRUE(destroyed);
}

// The bar keeps its percentage laid out from one paint to the next: after every change of the
// text (another number, a narrower or a wider one) and after a repaint with none, it shows what a
// bar made at that position shows on its first paint.
TEST_F(ProgressBarWindow, ARepaintedBarShowsWhatAFreshBarShows) {
    const auto shot = [this](YControl* window) {
        auto picture = std::make_unique<YBitmap>();
        EXPECT_TRUE(BackEnd()->TakeScreenshot(window, picture.get()));
        return picture;
    };
    YProgressBar* kept = Build();
    for (const double position : {0.1, 0.1, 0.15, 0.05, 1.0, 0.1}) {
        SCOPED_TRACE(position);
        kept->SetPosition(position, true);
        kept->GetWindow()->InvalidateWholeWindow();
        const std::unique_ptr<YBitmap> repainted = shot(kept->GetWindow());
        // Placed at the position before its window opens: the window's first paint is its first.
        YControl* window = MakeStyledWindow("w", {200, 40});
        auto* fresh = new YProgressBar(window, YString("bar"), 0, 1);
        fresh->SetRect({5, 5, 104, 24});
        fresh->SetPosition(position, true);
        Open(window);
        const std::unique_ptr<YBitmap> first = shot(window);
        ASSERT_EQ(repainted->GetSize(), first->GetSize());
        int32_t different = 0;
        for (int32_t y = 0; y < first->GetHeight(); ++y)
            for (int32_t x = 0; x < first->GetWidth(); ++x)
                different += !(repainted->PixelAt(x, y) == first->PixelAt(x, y));
        EXPECT_EQ(different, 0) << Narrow(kept->GetPercentText());
    }
}

TEST_F(ProgressBarWindow, ContentSizeIsThatOfOneHundredPercent) {
    YProgressBar* bar = Build();
    YSize expected;
    style->GetFont(0, bar, bar->GetPaintState()).GetFace()->MeasureText(expected, YString("100%"));
    for (const double position : {0.0, 0.05, 1.0}) {
        bar->SetPosition(position, true);
        int32_t width = 0, height = 0;
        bar->GetContentSize(width, height);
        EXPECT_EQ(width, expected.width);
        EXPECT_EQ(height, expected.height);
    }
    EXPECT_GT(expected.width, 20);
}

TEST(ProgressBarDescription, RangeAndValueAreRead) {
    RegisterStandardControls();
    YControl parent(nullptr, YString("p"));
    YXMLItem item;
    ReadDescription(item, R"(<c type="progressbar" min="2" max="4" value="3.5"/>)");
    auto* bar = dynamic_cast<YProgressBar*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, item));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Narrow(bar->GetPercentText()), "75%");
    EXPECT_EQ(bar->GetControlType(), YControl::kProgressBar);
    EXPECT_EQ(bar->layoutRatioY, 0);
    YXMLItem help(YString("help"));
    bar->SaveHelpText(help);
    YString name;
    help.GetAttributeText(name, YHashedString(YString("controlname")), YString());
    EXPECT_EQ(Narrow(name), "Progress-bar");
}
