// Layout requests of single controls: a control marked for layout is prepared for the style again
// with its visible descendants and laid out with its window; a window's minimal size measured again
// with or without growing the window; a new style variant repaints the control.

#include "ControlTestSupport.h"

#include "gui/control/YCaptionButton.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Counts the preparations of each control by name.
class PrepareCountingStyle : public YStyleBase {
public:
    void PrepareControl(YControl& control) override { ++prepared[Narrow(control.GetName())]; }
    std::map<std::string, int> prepared;
};

class UpdateCountingRecord : public YCaptionButton {
public:
    explicit UpdateCountingRecord(int& count) : YCaptionButton(YString("record"), YSharedText("r", 24), false), m_count(count) {}
    void UpdateStyle(YControl& /*window*/) override { ++m_count; }

private:
    int& m_count;
};

class RepaintCounter : public YControl {
public:
    using YControl::YControl;
    void Invalidate() override { ++count; }
    int count = 0;
};

// A window with a panel in a vertical stack; the panel holds a shown and a hidden control.
class LayoutPass : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->minClientSize = {0, 0};
        panel = new YControl(window.get(), YString("panel"));
        panel->minClientSize = {20, 10};
        panel->layoutRatioX = panel->layoutRatioY = 0;
        (new YStackLayout(window.get(), YStackLayout::kVertical))->AddChild(panel);
        shown = new YControl(panel, YString("shown"));
        hidden = new YControl(panel, YString("hidden"));
        hidden->Show(false);
    }
    PrepareCountingStyle style;
    std::unique_ptr<YControl> window;
    YControl* panel = nullptr;
    YControl* shown = nullptr;
    YControl* hidden = nullptr;
};

} // namespace

TEST_F(LayoutPass, AMarkedControlIsPreparedWithItsVisibleDescendantsAndLaidOutOnceTheWindowWas) {
    int recordUpdates = 0;
    panel->AddCaptionButton(new UpdateCountingRecord(recordUpdates));
    panel->MarkForLayout();
    EXPECT_TRUE(style.prepared.empty()) << "nothing before the window's first layout";
    EXPECT_FALSE(window->IsLaidOut());
    EXPECT_EQ(recordUpdates, 0);

    window->LayoutWindow();
    EXPECT_EQ(panel->GetSize(), (YSize{20, 10}));
    style.prepared.clear();
    panel->minClientSize = {40, 30};
    panel->MarkForLayout();
    EXPECT_EQ(panel->GetSize(), (YSize{40, 30}));
    EXPECT_GE(window->GetSize().width, 40);
    EXPECT_GE(style.prepared["panel"], 1);
    EXPECT_GE(style.prepared["shown"], 1);
    EXPECT_EQ(style.prepared.count("hidden"), 0u);
    EXPECT_EQ(recordUpdates, 1);
}

TEST_F(LayoutPass, RecomputingTheMinimalSizeGrowsTheWindowOnlyWhenAsked) {
    window->SetSize({30, 15});
    window->LayoutWindow();
    panel->minClientSize = {50, 40};
    window->RecomputeMinimalSize(false);
    EXPECT_EQ(window->GetMinimalSize(), (YSize{50, 40}));
    EXPECT_EQ(window->GetSize(), (YSize{30, 15}));
    EXPECT_TRUE(window->IsLaidOut());
    // Asked from inside the window, it measures the window.
    shown->RecomputeMinimalSize(true);
    EXPECT_EQ(window->GetSize(), (YSize{50, 40}));
    panel->minClientSize = {10, 10};
    window->RecomputeMinimalSize(true);
    EXPECT_EQ(window->GetSize(), (YSize{50, 40})) << "a window never shrinks to its minimum";
}

TEST_F(LayoutPass, DroppingTheMinimalSizesAgainReachesEveryControlMeasuredSince) {
    // Dropped twice over with nothing measured between, the sizes are dropped once; a control
    // measured on its own since then is dropped again.
    window->InvalidateMinimalSizes();
    window->InvalidateMinimalSizes();
    EXPECT_EQ(panel->GetMinimalSize(), (YSize{20, 10}));
    panel->minClientSize = {35, 25};
    window->InvalidateMinimalSizes();
    EXPECT_EQ(panel->GetMinimalSize(), (YSize{35, 25}));
}

TEST(StyleVariant, ANewVariantRepaintsTheControl) {
    RepaintCounter control(nullptr, YString("c"));
    control.SetStyleVariant(4);
    control.SetStyleVariant(4);
    EXPECT_EQ(control.styleVariant, 4);
    EXPECT_EQ(control.count, 1);
}
