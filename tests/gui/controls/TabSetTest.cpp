// The tab set: tab rectangles in both modes, scrolling of an overflowing strip, selection with and
// without notification, pages shown and hidden, state, keys, the context menu and descriptions.

#include "TabSetSupport.h"

#include "../control/ControlTestSupport.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "xml/YXMLItem.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace tabtreetest;

// Checks a tab set's geometry, scrolling, selection, page visibility, saved state, input, context
// menu, popping out, creation from a description and caption painting on a headless window. Make
// builds a tab set with fixed text widths, so the expected pixel columns follow from the style
// metrics alone. Input tests build a message with Key or Mouse and hand it straight to OnMessage,
// while the scroll button test dispatches through the window. Change notifications and button
// clicks are queued, so a test must run the window system's tick before it looks at their effect.
// The framed tests at the end swap in a style with a frame and record the caption calls of a paint
// into a bitmap.
class TabSetTest : public StyledWindowTest {
protected:
    void SetUp() override {
        StyledWindowTest::SetUp();
        // These metrics are the base of the numbers below: a text extent of 40 gives a tab of 10 +
        // 40 + 10 = 60 pixels, and with an overlap of 4 each following tab starts 56 pixels after
        // the one before.
        style.SetMetric(YTabSet::kMetricLeftSize, 10);
        style.SetMetric(YTabSet::kMetricRightSize, 10);
        style.SetMetric(YTabSet::kMetricOverlapSize, 4);
    }
    // A tab set of the width with tabs of the natural width, laid out (scroll buttons placed).
    YTabSet* Make(uint8_t flags, int32_t width, int32_t tabs, int32_t extent = 40, bool pages = false) {
        auto* tabSet = new YTabSet(window.get(), YString("tabs"), flags);
        for (int32_t i = 0; i < tabs; ++i) {
            // Pages are children of the window, not of the tab set, which only refers to them.
            // Without pages the tabs carry null, which is enough for the geometry tests.
            YControl* page = pages ? new YControl(window.get(), YString::FromInteger(i)) : nullptr;
            // The extent is set on the tab that AddTab returns and before the layout below, so
            // that the columns do not depend on the measuring of a font.
            tabSet->AddTab(YSharedText(YString::FromInteger(i), 0), page)->measuredExtent = extent;
        }
        // Rectangles include their right and bottom edges, hence width - 1; the strip is 20 rows
        // high.
        tabSet->SetRect({0, 0, width - 1, 19});
        tabSet->UpdateScrollButtons();
        tabSet->LayoutChildren();
        return tabSet;
    }
    // Only the horizontal edges, both inclusive, as a pair that a failing expectation can print.
    static std::pair<int32_t, int32_t> Columns(YTabSet* tabSet, int32_t index) {
        const YRect r = tabSet->GetTabRect(index);
        return {r.left, r.right};
    }
};

// The natural strip is T = 3 * 60 - 3 * 4 = 168, and the spare width is S = 300 - 168 = 132, taken
// from the area's inclusive right edge. Tab 0 therefore ends at 60 + 44 = 104 and tab 1 starts 4
// earlier, at 100. The overlap is taken off for the last tab too, so its right edge lies 4 past
// the area's.
TEST_F(TabSetTest, FitAllSharesTheSpareWidthWithTheRemainderToLaterTabs) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 301, 3);
    ASSERT_EQ(tabSet->GetTabArea().left, 0);
    ASSERT_EQ(tabSet->GetTabArea().right, 300);
    // T = 168, S = 132: shares 44, 44, 44 over an area of 0..300.
    EXPECT_EQ(Columns(tabSet, 0), std::make_pair(0, 104));
    EXPECT_EQ(Columns(tabSet, 1), std::make_pair(100, 204));
    EXPECT_EQ(Columns(tabSet, 2), std::make_pair(200, 304));
    EXPECT_FALSE(tabSet->GetLeftButton()->IsVisible());
    EXPECT_FALSE(tabSet->GetRightButton()->IsVisible());

    // One pixel less does not divide by three: 131 = 43 + 44 + 44. The first tab is the narrower
    // one, and the starts move to 99 and 199.
    YTabSet* narrower = Make(YTabSet::kFitAllButtons, 300, 3);
    // S = 131: shares 43, 44, 44; each tab overlaps its neighbour by the overlap size.
    EXPECT_EQ(Columns(narrower, 0), std::make_pair(0, 103));
    EXPECT_EQ(Columns(narrower, 1), std::make_pair(99, 203));
    EXPECT_EQ(Columns(narrower, 2), std::make_pair(199, 303));
}

TEST_F(TabSetTest, AnOverflowingStripScrollsToATabAndBackWhenRoomGrows) {
    // Buttons 8 wide on each side leave an area of 100 pixels.
    YTabSet* tabSet = Make(0, 116, 3);
    // The area starts after the left button, so the columns are given relative to its left edge.
    // At offset 0 the three tabs need 172 pixels and only 100 are there, which is why the right
    // button is enabled and the left one is not.
    const YRect area = tabSet->GetTabArea();
    ASSERT_EQ(area.right - area.left, 99);
    const int32_t a = area.left;
    EXPECT_EQ(Columns(tabSet, 0), std::make_pair(a, a + 59));
    EXPECT_EQ(Columns(tabSet, 1), std::make_pair(a + 56, a + 115));
    EXPECT_EQ(Columns(tabSet, 2), std::make_pair(a + 112, a + 171));
    EXPECT_FALSE(tabSet->GetLeftButton()->IsEnabled());
    EXPECT_TRUE(tabSet->GetRightButton()->IsEnabled());

    // Scrolling goes just far enough to bring the tab's right edge to the area's: a + 171 has to
    // become a + 99, which is an offset of 72.
    tabSet->ScrollToTab(2);
    EXPECT_EQ(tabSet->GetScrollOffset(), 72);
    EXPECT_EQ(Columns(tabSet, 2), std::make_pair(a + 40, a + 99));
    EXPECT_TRUE(tabSet->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(tabSet->GetRightButton()->IsEnabled());

    // A wider strip: the last tab is pulled back to the right edge, never past the start.
    tabSet->SetRect({0, 0, 156, 19});
    // The area must be laid out anew before ScrollToTab computes with it. At 157 pixels wide, less
    // 16 for the buttons, the area ends at a + 140, so the offset falls to 171 - 140 = 31. At 500
    // wide the whole strip fits and the offset stops at 0 instead of going negative.
    tabSet->LayoutChildren();
    tabSet->ScrollToTab(2);
    EXPECT_EQ(tabSet->GetScrollOffset(), 31);
    tabSet->SetRect({0, 0, 499, 19});
    tabSet->LayoutChildren();
    tabSet->ScrollToTab(2);
    EXPECT_EQ(tabSet->GetScrollOffset(), 0);
}

TEST_F(TabSetTest, AStyleChangeWithWiderTabEndsLetsTheStripScroll) {
    // Three tabs of 60 pixels overlapping by 4 fit in 200 pixels; with ends of 30 they do not.
    YTabSet* tabSet = Make(0, 200, 3);
    ASSERT_FALSE(tabSet->GetRightButton()->IsEnabled());
    style.SetMetric(YTabSet::kMetricLeftSize, 30);
    style.SetMetric(YTabSet::kMetricRightSize, 30);
    // With the new ends a tab is 30 + 40 + 30 = 100 wide and the strip 3 * 100 - 2 * 4 = 292, more
    // than the 184 pixels left between the buttons. No layout is called here: ReapplyStyle itself
    // has to bring the button states up to date.
    window->ReapplyStyle();
    EXPECT_TRUE(tabSet->GetRightButton()->IsEnabled());
}

TEST_F(TabSetTest, ScrollButtonsStepThroughTheTabsAndRightWithNoTabAtTheCornerGoesHome) {
    YTabSet* tabSet = Make(0, 116, 6);
    tabSet->OnScrollRight();
    const int32_t afterOne = tabSet->GetScrollOffset();
    EXPECT_GT(afterOne, 0);
    // More presses than there are tabs, so the strip must come to rest with the last tab flush
    // with the area's right edge. The loop to the left does the same for offset 0.
    for (int i = 0; i < 10; ++i) tabSet->OnScrollRight();
    const YRect area = tabSet->GetTabArea();
    EXPECT_EQ(tabSet->GetTabRect(5).right, area.right);
    for (int i = 0; i < 10; ++i) tabSet->OnScrollLeft();
    EXPECT_EQ(tabSet->GetScrollOffset(), 0);

    // Tabs that all end before the corner: OnScrollRight goes back to the first tab.
    YTabSet* few = Make(0, 400, 2);
    few->OnScrollRight();
    EXPECT_EQ(few->GetScrollOffset(), 0);
    // One tab or fit-all mode never scrolls.
    YTabSet* single = Make(0, 30, 1);
    single->ScrollToTab(0);
    EXPECT_EQ(single->GetScrollOffset(), 0);
    YTabSet* fit = Make(YTabSet::kFitAllButtons, 50, 6);
    fit->ScrollToTab(5);
    EXPECT_EQ(fit->GetScrollOffset(), 0);
}

TEST_F(TabSetTest, ClicksOnTheScrollButtonsThroughTheWindowScrollTheStrip) {
    YTabSet* tabSet = Make(0, 116, 6);
    // Moved away from the window's origin, so that control and window coordinates differ and a
    // mix-up of the two would miss the button. The width stays 116.
    tabSet->SetRect({10, 20, 125, 39});
    tabSet->LayoutChildren();
    YControl* right = tabSet->GetRightButton();
    const YRect at = right->GetRectInWindow();
    // A click takes both the press and the release at the same place; the message position is in
    // window coordinates.
    for (const int32_t type : {YControlMessage::kLeftDown, YControlMessage::kLeftUp}) {
        YControlMessage message;
        message.type = type;
        message.position = {at.left + 2, at.top + 2};
        YControl::DispatchMessage(window.get(), message);
    }
    // A button's click runs from the queue at the window system's tick.
    kwtest::RunWindowSystemTick();
    EXPECT_GT(tabSet->GetScrollOffset(), 0);
    EXPECT_TRUE(tabSet->GetLeftButton()->IsEnabled());
}

TEST_F(TabSetTest, SelectingWithoutNotifyShowsThePageAndSendsNothing) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3, 40, true);
    // Attached after the tab set is built, so that notifications are counted from here on. The
    // count is never reset, so each Run below gives the total so far.
    ChangeCounter changes(*tabSet);
    YControl* page0 = tabSet->GetTab(0).page;
    YControl* page2 = tabSet->GetTab(2).page;
    EXPECT_TRUE(page0->IsVisible());
    EXPECT_FALSE(page2->IsVisible());
    tabSet->SetSelected(YBinding<int32_t>(2), false);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    EXPECT_TRUE(page2->IsVisible());
    EXPECT_FALSE(page0->IsVisible());
    EXPECT_EQ(changes.Run(), 0);
    tabSet->SetSelected(YBinding<int32_t>(1), true);
    EXPECT_EQ(changes.Run(), 1);
    // The same value again changes nothing and notifies nothing.
    tabSet->SetSelected(YBinding<int32_t>(1), true);
    EXPECT_EQ(changes.Run(), 1);
}

// A control that counts how often its window measures it: once per layout of the window.
class MeasureCounter : public YControl {
public:
    using YControl::YControl;
    int32_t measured = 0;
    void GetContentSize(int32_t& width, int32_t& height) override {
        // The measuring still goes to the base class, so that the counter takes part in the layout
        // like a plain control.
        ++measured;
        YControl::GetContentSize(width, height);
    }
};

TEST_F(TabSetTest, ASwitchOfPagesLaysTheWindowOutOnce) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3, 40, true);
    auto* counter = new MeasureCounter(window.get(), YString("counter"));
    // Settles the layout that building the controls asked for; the count is then cleared so that
    // it covers the switch alone. Hiding page 0 and showing page 2 are two changes of visibility,
    // yet they may cost a single layout, and it must have run by the time SetSelected returns.
    window->LayoutWindow();
    counter->measured = 0;
    tabSet->SetSelected(YBinding<int32_t>(2), false);
    ASSERT_TRUE(tabSet->GetTab(2).page->IsVisible());
    ASSERT_FALSE(tabSet->GetTab(0).page->IsVisible());
    EXPECT_EQ(counter->measured, 1);
}

// A page that fails while it is shown: the framework's own error passes quietly, any other is
// reported as the system exception of the tab set's actualise; the other pages stay as they are.
TEST_F(TabSetTest, APageFailingOutsideTheFrameworkIsReportedAsASystemException) {
    struct FailingPage final : YControl {
        FailingPage(YControl* parent, bool frameworkError) : YControl(parent, YString("failing")), own(frameworkError) {}
        // While armed, the page throws as soon as it is invalidated, which happens when the tab
        // set shows it. Unarmed it behaves as a plain control.
        void Invalidate() override {
            if (!armed) return YControl::Invalidate();
            if (own) throw YException(YString("page"));
            throw std::runtime_error("page");
        }
        bool own;
        bool armed = false;
    };
    // Static, so that the observer's lambda can reach it without a capture. It outlives a pass of
    // the loop and must be cleared at the start of each.
    static std::vector<std::string> reports;
    SetSystemExceptionObserverForTesting([](const YString& report) {
        std::string text;
        for (int32_t i = 0; i < report.GetLength(); ++i) text.push_back(static_cast<char>(report.GetAt(i)));
        reports.push_back(text);
    });
    for (const bool frameworkError : {true, false}) {
        reports.clear();
        auto* tabSet = new YTabSet(window.get(), YString("tabs"), 0);
        auto* page = new FailingPage(window.get(), frameworkError);
        tabSet->AddTab(YSharedText(YString("0"), 0), new YControl(window.get(), YString("plain")));
        tabSet->AddTab(YSharedText(YString("1"), 0), page);
        // Armed for the switch alone: building the page and adding it must not throw, and since it
        // stays a child of the window, neither may a later invalidation.
        page->armed = true;
        tabSet->SetSelected(YBinding<int32_t>(1), false);
        page->armed = false;
        // Page 0 must be hidden although showing page 1 failed, whichever kind of exception was
        // thrown.
        EXPECT_FALSE(tabSet->GetTab(0).page->IsVisible()) << frameworkError;
        EXPECT_EQ(reports, frameworkError ? std::vector<std::string>{}
                                          : std::vector<std::string>{"SYSTEM EXCEPTION! YTabSet::Actualise"});
    }
    // The observer is global and would go on collecting reports from later tests.
    SetSystemExceptionObserverForTesting(nullptr);
}

TEST_F(TabSetTest, OutsideSelectionIsClampedAndWrittenBack) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3, 40, true);
    // With three tabs, -1 goes up to the first index, 7 down to the last, 2, and 1 is in range and
    // stays. The bound variable must afterwards hold the index that is shown.
    for (const auto& [stored, shown] : {std::pair{-1, 0}, {7, 2}, {1, 1}}) {
        int32_t outside = stored;
        tabSet->SetSelected(YBinding<int32_t>(99), false); // leave the binding
        tabSet->SetSelected(YBinding<int32_t>::To(outside), false);
        EXPECT_EQ(tabSet->GetSelected(), shown) << stored;
        EXPECT_EQ(outside, shown) << stored;
        EXPECT_TRUE(tabSet->GetTab(shown).page->IsVisible()) << stored;
        // The bound variable lives for one pass of the loop, so the tab set has to let go of it
        // before the pass ends.
        tabSet->SetSelected(YBinding<int32_t>(), false); // back to the own storage
    }
    // An empty tab set ignores a selection.
    YTabSet* empty = Make(YTabSet::kFitAllButtons, 300, 0);
    // With no tabs there is no valid index to clamp to, so the bound value is not written back,
    // even with notification asked for.
    int32_t untouched = 5;
    empty->SetSelected(YBinding<int32_t>::To(untouched), true);
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(empty->GetSelected(), 0);
}

TEST_F(TabSetTest, StateRestoresAClampedSelectionWithoutNotification) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 2, 40, true);
    ChangeCounter changes(*tabSet);
    YXMLItem state(YString("tabs"));
    YVariant two;
    // One past the last index of two tabs, as when a state was saved with more tabs than there are
    // now. It is restored as 1, and saving afterwards writes the clamped value, not the one that
    // was read.
    two.SetInt32(2);
    state.SetAttribute(YHashedString("selected"), two);
    tabSet->LoadWindowState(state);
    EXPECT_EQ(tabSet->GetSelected(), 1);
    EXPECT_EQ(changes.Run(), 0);
    YXMLItem saved(YString("tabs"));
    tabSet->SaveWindowState(saved);
    EXPECT_EQ(saved.FindAttribute(YHashedString("selected"))->GetValue().ToInt32(), 1);
}

YControlMessage Key(YControl* control, uint32_t key) {
    YControlMessage message;
    message.type = YControlMessage::kKeyDown;
    message.control = control;
    message.key = key;
    return message;
}

TEST_F(TabSetTest, ArrowKeysMoveTheSelectionAndStopAtTheEnds) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3);
    ChangeCounter changes(*tabSet);
    YControlMessage left = Key(tabSet, 0x25);
    // The key is answered with 1 even at the first tab, where the selection cannot move and
    // nothing is notified.
    EXPECT_EQ(tabSet->OnMessage(left), 1);
    EXPECT_EQ(changes.Run(), 0);
    for (int i = 0; i < 3; ++i) {
        YControlMessage right = Key(tabSet, 0x27);
        EXPECT_EQ(tabSet->OnMessage(right), 1);
    }
    EXPECT_EQ(tabSet->GetSelected(), 2);
    // Three presses from tab 0 go to 1, to 2 and then nowhere, so two notifications are sent.
    EXPECT_EQ(changes.Run(), 2);
}

// Takes a point relative to the control and adds the control's place in the window, since messages
// carry window coordinates.
YControlMessage Mouse(YControl* control, int32_t type, YPoint point, uint8_t state = 0) {
    YControlMessage message;
    message.type = type;
    message.control = control;
    const YPoint at = control->GetPositionInWindow();
    message.position = {point.x + at.x, point.y + at.y};
    message.inputState = state;
    return message;
}

TEST_F(TabSetTest, ClicksSelectAndHoverRepaintsOnlyOnChange) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3);
    ChangeCounter changes(*tabSet);
    // The tabs cover 0 to 103, 99 to 203 and 199 to 303, so x = 150 lies in tab 1 alone and x =
    // 250 in tab 2 alone.
    YControlMessage press = Mouse(tabSet, YControlMessage::kLeftDown, {150, 5});
    EXPECT_EQ(tabSet->OnMessage(press), 1);
    EXPECT_EQ(tabSet->GetSelected(), 1);
    EXPECT_EQ(tabSet->GetHoverIndex(), 1);
    EXPECT_EQ(changes.Run(), 1);
    YControlMessage move = Mouse(tabSet, YControlMessage::kMove, {250, 5});
    tabSet->OnMessage(move);
    EXPECT_EQ(tabSet->GetHoverIndex(), 2);
    // A tab that is not selected answers as a link, while the selected one under x = 150 does not.
    EXPECT_EQ(tabSet->GetHitArea({250, 5}), YControl::kHitLink);
    EXPECT_NE(tabSet->GetHitArea({150, 5}), YControl::kHitLink);
}

TEST_F(TabSetTest, TheContextMenuListsEveryTabAndItsChoiceSelectsWithOneNotification) {
    YTabSet* tabSet = Make(0, 116, 3);
    ChangeCounter changes(*tabSet);
    int32_t rows = 0;
    // The presenter stands in for the real menu and returns the chosen row at once. It is shared
    // by all tab sets and here refers to a local variable, so it must be replaced before the test
    // ends.
    SetTabSetMenuPresenter([&](YTabSet&, const std::vector<YSharedText>& captions) {
        rows = static_cast<int32_t>(captions.size());
        return 1;
    });
    YControlMessage release = Mouse(tabSet, YControlMessage::kRightUp, {50, 5});
    EXPECT_EQ(tabSet->OnMessage(release), 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(tabSet->GetSelected(), 1);
    EXPECT_EQ(changes.Run(), 1);
    // A menu answering a row it was not given (or none) changes nothing.
    SetTabSetMenuPresenter([](YTabSet&, const std::vector<YSharedText>&) { return 9; });
    tabSet->ShowContextMenu();
    SetTabSetMenuPresenter([](YTabSet&, const std::vector<YSharedText>&) { return -1; });
    tabSet->ShowContextMenu();
    EXPECT_EQ(tabSet->GetSelected(), 1);
    EXPECT_EQ(changes.Run(), 1);
    SetTabSetMenuPresenter(nullptr);
}

TEST_F(TabSetTest, PoppedOutPageOnlyComesForwardAndDocksBackHiddenWhenNotSelected) {
    YTabSet* tabSet = Make(YTabSet::kFitAllButtons, 300, 3, 40, true);
    // The constructor keeps only the mode; the application switches pop-out on afterwards.
    EXPECT_FALSE(tabSet->flags & YTabSet::kPopOut);
    tabSet->flags |= YTabSet::kPopOut;
    YControl* page1 = tabSet->GetTab(1).page;
    // Popping out moves the page into a window of its own while tab 0 stays selected. Selecting
    // tab 1 then leaves the selection at 0, and on docking the page returns to its former parent
    // hidden, because its tab is not the selected one.
    ASSERT_TRUE(tabSet->PopOutTab(1));
    EXPECT_NE(page1->GetWindow(), window.get());
    tabSet->SetSelected(YBinding<int32_t>(1), true);
    EXPECT_EQ(tabSet->GetSelected(), 0);
    tabSet->DockTab(1);
    EXPECT_EQ(page1->GetParent(), window.get());
    EXPECT_FALSE(page1->IsVisible());
    // Without the pop-out flag nothing pops out.
    YTabSet* plain = Make(YTabSet::kFitAllButtons, 300, 2, 40, true);
    EXPECT_FALSE(plain->PopOutTab(1));
}

TEST_F(TabSetTest, DescriptionsChooseTheModeAndReadTheTabs) {
    // The fixture's SetUp clears the makers of the standard controls, so they are registered again
    // here before the type name "tabset" is looked up.
    RegisterStandardControls();
    // Without the attribute a description gives the fit-all mode; fitallbuttons="0" gives the
    // scrolling mode. The visibility of the scroll buttons follows the mode.
    for (const auto& [xml, fitAll] :
         {std::pair{R"(<t type="tabset"><item text="One"/><item text="Two" size="40"/></t>)", true},
          {R"(<t type="tabset" fitallbuttons="0"><item text="One"/><item text="Two"/></t>)", false}}) {
        YXMLItem item;
        ReadDescription(item, xml);
        YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item, false);
        auto* tabSet = dynamic_cast<YTabSet*>(control);
        ASSERT_NE(tabSet, nullptr);
        EXPECT_EQ(tabSet->GetTabCount(), 2);
        EXPECT_EQ((tabSet->flags & YTabSet::kFitAllButtons) != 0, fitAll) << xml;
        EXPECT_EQ(tabSet->GetLeftButton()->IsVisible(), !fitAll) << xml;
        YString text;
        tabSet->GetTab(1).caption.GetText(text);
        EXPECT_EQ(Narrow(text), "Two");
    }
}

} // namespace

namespace {

// Records where and in which state each tab caption is painted.
class CaptionRecordingTabSet : public YTabSet {
public:
    using YTabSet::YTabSet;
    struct Call {
        int32_t index;
        YRect rect;
        uint8_t state;
    };
    std::vector<Call> calls;
    void PaintTabCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state) override {
        // The order of the records is the order of painting, which the highlight test relies on.
        // The call is then passed on, so the caption is painted as usual.
        calls.push_back({index, rect, state});
        YTabSet::PaintTabCaption(drawer, index, rect, state);
    }
};

// A style whose controls keep a frame around their content.
class FramedStyle : public YMetricStyle {
public:
    void GetFrameExtra(YControl&, int32_t& width, int32_t& height) override {
        width = 4;
        // The sum of both sides: of the 30 rows of the framed tab set, 5 are kept free above and 5
        // below, leaving rows 5 to 24.
        height = 10;
    }
};

class FramedTabSetTest : public TabSetTest {
protected:
    void SetUp() override {
        TabSetTest::SetUp();
        framed.SetMetric(YTabSet::kMetricLeftSize, 10);
        framed.SetMetric(YTabSet::kMetricRightSize, 10);
        framed.SetMetric(YTabSet::kMetricOverlapSize, 4);
        // The style goes in before the tab set is created, so that its layout already takes the
        // frame into account. The metrics are set again because this is a separate style object.
        window->SetStyle(&framed);
        tabSet = new CaptionRecordingTabSet(window.get(), YString("tabs"), YTabSet::kFitAllButtons);
        for (int32_t i = 0; i < 3; ++i)
            tabSet->AddTab(YSharedText(YString::FromInteger(i), 0), nullptr)->measuredExtent = 40;
        tabSet->SetRect({0, 0, 299, 29});
        tabSet->LayoutChildren();
    }
    void TearDown() override {
        // The window takes back the base fixture's style before it is destroyed, so that it no
        // longer refers to the framed one.
        window->SetStyle(&style);
        TabSetTest::TearDown();
    }
    void Paint() {
        // Cleared first, so that the records hold a single paint. The bitmap has the size of the
        // tab set, and PaintContent is called directly, without a tick or a paint of the window.
        tabSet->calls.clear();
        YBitmap target({300, 30});
        YControlDrawerToYBitmap drawer(&target, tabSet, 1, &framed, false, 0);
        tabSet->PaintContent(drawer);
    }
    FramedStyle framed;
    CaptionRecordingTabSet* tabSet = nullptr;
};

TEST_F(FramedTabSetTest, CaptionsKeepToTheRowsOfTheTabArea) {
    const YRect area = tabSet->GetTabArea();
    ASSERT_EQ(area.top, 5);
    ASSERT_EQ(area.bottom, 24);
    Paint();
    ASSERT_EQ(tabSet->calls.size(), 3u);
    for (const auto& call : tabSet->calls) {
        const YRect tab = tabSet->GetTabRect(call.index);
        // The caption is the tab's rectangle less the left and right ends of 10 pixels each, while
        // its rows come from the tab area and so stay clear of the frame.
        EXPECT_EQ(call.rect.left, tab.left + 10) << call.index;
        EXPECT_EQ(call.rect.right, tab.right - 10) << call.index;
        EXPECT_EQ(call.rect.top, area.top) << call.index;
        EXPECT_EQ(call.rect.bottom, area.bottom) << call.index;
    }
}

TEST_F(FramedTabSetTest, OnlyTheCaptionUnderTheMouseIsHighlightedTheSelectedTabIncluded) {
    // Tab 0 is selected throughout, so the first pass hovers over the selected tab and the second
    // over another one. A point 20 pixels into the tab is clear of the 4 pixels it shares with its
    // neighbour.
    for (const int32_t hover : {0, 2}) {
        YControlMessage move = Mouse(tabSet, YControlMessage::kMove, {tabSet->GetTabRect(hover).left + 20, 10});
        tabSet->OnMessage(move);
        ASSERT_EQ(tabSet->GetHoverIndex(), hover);
        Paint();
        ASSERT_EQ(tabSet->calls.size(), 3u);
        // The selected tab 0 comes last, on top of its neighbours.
        EXPECT_EQ(tabSet->calls.back().index, 0);
        for (const auto& call : tabSet->calls)
            EXPECT_EQ((call.state & YControl::kPaintHighlighted) != 0, call.index == hover)
                << "hover " << hover << " tab " << call.index;
    }
}

} // namespace
