// The scroller container and the information viewer: the bars set from the visible part, the inner
// container moved by them, the wheel (with and without a modifier, also over the content), the
// content size, and the viewer's window, buttons and fitted size.

#include "StandardControlsBSupport.h"

#include "gui/control/YCaptionControl.h"
#include "gui/controls/YInformationViewer.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace ctlb;

// Lays out a scroller in a styled window and checks how its bars, inner container and content
// follow one another. Layout derives the bars' ranges from the content's minimal size and the
// visible part; a bar's notification then moves the inner container by the negated position. The
// scroll axes and the wheel permission share the options field, and a changed axis takes effect at
// the next layout. The viewer tests build on the same scroller: its box is fitted to the text up
// to half the work area, and beyond that the text scrolls.
class ScrollerWindow : public StandardControls {
protected:
    // An unframed 200 x 100 scroller whose inner container holds one control of the minimal size.
    YScrollerContainer* Build(uint8_t axes, YSize content) {
        window = MakeStyledWindow("w", {400, 300});
        scroller = new YScrollerContainer(window, YString("sc"), axes, YControl::kNoBackground);
        auto* inside = new YControl(scroller->GetInnerContainer(), YString("content"));
        // The minimal size is set before the window is opened, so that the layout behind the bars'
        // ranges already sees it.
        inside->minClientSize = content;
        scroller->GetInnerContainer()->SetClientControl(inside);
        scroller->SetRect({0, 0, 199, 99});
        Open(window);
        return scroller;
    }
    // Gives a point over the content that is sure to be visible. The content can be wider or
    // taller than the view, or scrolled partly out of it, so the horizontal middle is taken from
    // the overlap of both rectangles and the height from the view.
    YPoint Middle() const {
        const YRect rect = scroller->GetInnerContainer()->GetClientControl()->GetRectInWindow();
        const YRect view = scroller->GetRectInWindow();
        return {(std::max(rect.left, view.left) + std::min(rect.right, view.right)) / 2, view.top + 30};
    }

    YControl* window = nullptr;
    YScrollerContainer* scroller = nullptr;
};

TEST_F(ScrollerWindow, ATallContentGetsTheVerticalBarAndMovesWithIt) {
    Build(YScrollerContainer::kScrollVertical, {150, 300});
    YScrollBar* bar = scroller->GetVerticalBar();
    // The content loses the width of the bar and a gap taken from the style, so the expected width
    // is computed from these rather than written as a number.
    const int32_t visibleWidth = 200 - bar->GetSize().width - style->GetMetric(6);
    EXPECT_FALSE(scroller->GetHorizontalBar()->IsVisible());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 300);
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_TRUE(bar->IsEnabled());
    YControl* inner = scroller->GetInnerContainer();
    EXPECT_EQ(inner->GetSize(), (YSize{visibleWidth, 300}));
    // Notifying is essential here: the scroller learns of the new position through the bar's
    // event.
    bar->SetPosition(50, true);
    EXPECT_EQ(inner->GetPosition(), (YPoint{0, -50}));
    EXPECT_EQ(inner->GetSize().width, visibleWidth) << "with only vertical scrolling the content gets the visible width";
    // Starting from -1 shows that both outputs are written. An axis that scrolls reports 0, since
    // the scroller can be smaller than its content there; the other reports the content's minimum
    // of 150.
    int32_t width = -1, height = -1;
    scroller->GetContentSize(width, height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 0);
}

TEST_F(ScrollerWindow, ANarrowContentResetsTheHorizontalBarAndFillsTheWidth) {
    Build(YScrollerContainer::kScrollVertical | YScrollerContainer::kScrollHorizontal, {100, 50});
    YScrollBar* bar = scroller->GetHorizontalBar();
    EXPECT_TRUE(bar->IsVisible());
    // Content of 100 fits the visible width, so the bar stays in view but is disabled, and its
    // page of 100 is the one a reset leaves. The inner container is widened to the visible part
    // instead of keeping the content's 100.
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetPageSize(), 100);
    const int32_t visibleWidth = 200 - scroller->GetVerticalBar()->GetSize().width - style->GetMetric(6);
    EXPECT_EQ(scroller->GetInnerContainer()->GetSize().width, visibleWidth);
    int32_t width = -1, height = -1;
    scroller->GetContentSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Scrolling off: the inner container fills the scroller as its client control.
    scroller->options = 0;
    // Clearing the options moves nothing by itself; this layout hides the bar and gives the inner
    // container the full 200 x 100, with no room kept for bars.
    window->LayoutWindow();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(scroller->GetInnerContainer()->GetSize(), (YSize{200, 100}));
}

TEST_F(ScrollerWindow, TheWheelScrollsWithAModifierOrWhenAllowedAlsoOverTheContent) {
    Build(YScrollerContainer::kScrollVertical, {150, 300});
    YScrollBar* bar = scroller->GetVerticalBar();
    Wheel(window, Middle(), -120);
    EXPECT_EQ(bar->GetPosition(), 0) << "no modifier, no permission";
    // Key 17 is Ctrl. It is released again before the permission is tested, so that the later
    // scroll can only come from the option.
    platform::window::InjectKey(17, true, 0);
    Wheel(window, Middle(), -120);
    platform::window::InjectKey(17, false, 0);
    Pump();
    // The bar's page is 100, so a line step is 100 / 16 = 6 and a negative delta moves a vertical
    // bar forward. The two notches further down add 12 and give 18.
    EXPECT_EQ(bar->GetPosition(), 6);
    EXPECT_EQ(scroller->GetInnerContainer()->GetPosition().y, -6);
    scroller->options |= YScrollerContainer::kWheelWithoutModifier;
    Wheel(window, Middle(), -240);
    EXPECT_EQ(bar->GetPosition(), 18);
}

// --- The information viewer ---

class InformationViewer : public StandardControls {
protected:
    // The work area's edges are inclusive, hence the + 1 before halving: edges 0 and 1023 give
    // 1024 / 2 = 512.
    YSize HalfWorkArea() {
        YWindowRect area;
        BackEnd()->GetWorkArea(area, nullptr);
        return {(area.right - area.left + 1) / 2, (area.bottom - area.top + 1) / 2};
    }
    std::unique_ptr<YInformationViewer> Make(const std::string& text, const char* title, bool dialog) {
        // One style serves all viewers of a test. It is installed as the default before the viewer
        // is built, because the viewer is handed no style of its own.
        if (!style) style = ctlb::MakeStyle(1);
        SetDefaultStyle(style.get());
        return std::make_unique<YInformationViewer>(&YControl::GetRoot(), YString("info"),
                                                    YSharedText(text.c_str(), 0), YString::FromCString(title), dialog,
                                                    YSharedText(), YSharedText());
    }
    void TearDown() override {
        // The default is a plain pointer to the fixture's style, so it is cleared before the base
        // class tears down. The viewers are locals of the test body and are gone by then.
        SetDefaultStyle(nullptr);
        StandardControls::TearDown();
    }
};

TEST_F(InformationViewer, AnEmptyTitleSaysInformationAndTheRowsEndTheRun) {
    auto viewer = Make("Some text.", "", false);
    EXPECT_EQ(Narrow(viewer->GetCaption()), "Information");
    // The row's "Close" button (the caption bar has a "Close" of its own) is the default button.
    YControl* close = viewer->GetDefaultButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(Narrow(close->GetName()), "Close");
    EXPECT_EQ(close->modalValue, YControl::kModalOk);
    EXPECT_EQ(viewer->GetClientControl(), viewer->GetViewer());
    EXPECT_EQ(viewer->GetViewer()->GetControlType(), YControl::kNoBackground);

    // The last flag picks the row of buttons: a single one that ends the run with kModalOk without
    // it, Ok and Cancel with it.
    auto dialog = Make("Some text.", "Title", true);
    EXPECT_EQ(Narrow(dialog->GetCaption()), "Title");
    ASSERT_NE(dialog->FindChild(YString("Ok")), nullptr);
    EXPECT_EQ(dialog->FindChild(YString("Cancel"))->modalValue, YControl::kModalCancel);
}

TEST_F(InformationViewer, AShortTextGetsABoxSmallerThanHalfTheScreen) {
    const YSize half = HalfWorkArea();
    ASSERT_GT(half.width, 100);
    auto viewer = Make("A short line of text that wraps once it is narrowed.", "t", false);
    const YSize box = viewer->GetViewer()->minClientSize;
    EXPECT_LT(box.width, half.width);
    EXPECT_LT(box.height, half.height);
    EXPECT_GT(box.height, 14) << "narrowed to the half screen's proportions, the line wraps";
    // The text control asks for exactly the box, so a short text leaves nothing to scroll.
    EXPECT_EQ(viewer->GetViewer()->GetTextControl()->minClientSize, box);
}

TEST_F(InformationViewer, ALongTextTakesHalfTheScreenAndScrollsWithTheWheelAlone) {
    const YSize half = HalfWorkArea();
    std::string text;
    // 400 sentences of 46 characters make 18400, meant to overflow half the work area so that the
    // box stops at its limit.
    for (int32_t i = 0; i < 400; ++i) text += "A sentence of the long text that must scroll. ";
    auto viewer = Make(text, "t", false);
    EXPECT_EQ(viewer->GetViewer()->minClientSize, half);
    viewer->ShowWindow();
    viewer->ActivateWindow();
    Pump();
    YScrollBar* bar = viewer->GetViewer()->GetVerticalBar();
    EXPECT_TRUE(bar->IsEnabled());
    const YRect text_rect = viewer->GetViewer()->GetRectInWindow();
    // No key is held, so this scrolls only if the viewer has allowed the wheel without a modifier.
    // The distance depends on the size of the screen, so the check asks only for some movement.
    Wheel(viewer.get(), {text_rect.left + 40, text_rect.top + 40}, -120);
    EXPECT_GT(bar->GetPosition(), 0);
}
