// The zoomer: the window of its range on the integer bar, its buttons' states, zooming (plain,
// around a value, locked, delegated), linked zoomers (also when one goes away), scrolling through
// the bar, and the description and state.

#include "StandardControlsBSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YScrollBar.h"
#include "support/WindowSystemTick.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YZoomer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ctlb;

namespace {

// Makes horizontal zoomers with all buttons under a plain parent. By default the range is 0 to 1
// and the window cannot get narrower than 0.1.
struct ZoomerFixture : ::testing::Test {
    YControl parent{nullptr, YString("p")};
    YZoomer* Make(double minimum = 0, double maximum = 1, double minimumPage = 0.1) {
        return new YZoomer(&parent, YString("z"), YZoomer::kHorizontal, minimum, maximum, YZoomer::kAllButtons,
                           minimumPage);
    }
    static bool Enabled(YZoomer* zoomer, int32_t button) { return zoomer->GetButton(button)->IsEnabled(); }
};

} // namespace

TEST_F(ZoomerFixture, TheWholeRangeDisablesTheBarAndWideningZoomsInMoveTheWindow) {
    YZoomer* zoomer = Make();
    // The window covers the whole range, so there is nothing to scroll and nothing to zoom out to.
    EXPECT_FALSE(zoomer->GetScrollBar()->IsEnabled());
    EXPECT_TRUE(Enabled(zoomer, YZoomer::kZoomIn));
    EXPECT_FALSE(Enabled(zoomer, YZoomer::kZoomOut));
    EXPECT_FALSE(Enabled(zoomer, YZoomer::kZoomDefault));
    int32_t changes = 0;
    zoomer->GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    // The first argument asks for a notification, the second forces zooming past the lock. The
    // page shrinks to 0.8 of its size around the middle, so the position becomes (1 - 0.8) / 2 =
    // 0.1.
    zoomer->ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.8);
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 0.1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(zoomer->GetScrollBar()->IsEnabled());
    EXPECT_TRUE(Enabled(zoomer, YZoomer::kZoomOut));
    // Zooming in stops at the minimum page, which disables zooming in.
    for (int32_t i = 0; i < 30; ++i) zoomer->ZoomIn(false, false);
    // Ten steps from 1 give about 0.107 and the eleventh would give 0.086, so the page is held at
    // 0.1 and the remaining calls change nothing.
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.1);
    EXPECT_FALSE(Enabled(zoomer, YZoomer::kZoomIn));
    // Around a value: the value keeps its place in the window.
    zoomer->SetRange(0, 1, 0.2, 0.5, false);
    zoomer->ZoomOutAt(0.3, false, false);
    // Zooming out divides by 0.8: 0.5 / 0.8 = 0.625. The value 0.3 stood at a fifth of the old
    // window, (0.3 - 0.2) / 0.5, and must still do so: 0.3 - 0.2 * 0.625 = 0.175.
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.625);
    EXPECT_NEAR(zoomer->GetPosition(), 0.175, 1e-12);
    zoomer->ZoomInAt(0.3, false, false);
    // Zooming in around the same value undoes the step, up to rounding.
    EXPECT_NEAR(zoomer->GetPageSize(), 0.5, 1e-12);
    EXPECT_NEAR(zoomer->GetPosition(), 0.2, 1e-12);
}

TEST_F(ZoomerFixture, TheBarShowsTheWindowInItsIntegerValues) {
    struct Case {
        double minimum, maximum, position, page;
        int32_t barPosition, barPage;
        bool barEnabled;
    };
    // In the first case position 12 lies 2 / 10 = 0.2 into the range and the page is 0.2 of it.
    // The expected position is cut to an integer while the page is rounded. In the third the tiny
    // page still takes 1 on the bar.
    const Case cases[] = {
        {10, 20, 12, 2, static_cast<int32_t>(0.2 * YZoomer::kBarLast),
         static_cast<int32_t>(std::floor(0.2 * YZoomer::kBarLast + 0.5)), true},
        {0, 1, 0, 1, 0, 1073741824, false},
        // A range narrower than 1e-10 maps with factor 1 instead of dividing by its width.
        {5, 5 + 1e-12, 5, 1e-13, 0, 1, true},
        // A minimum page wider than the range stays within the bar's integers.
        {0, 1, 0, 1, 0, 1073741824, false},
    };
    for (const Case& c : cases) {
        // The case is recognised by its address, which works because the loop takes it by
        // reference. Only the last one gets the minimum page of 5, wider than its range of 1.
        YZoomer* zoomer = Make(0, 1, &c == &cases[3] ? 5.0 : 1e-13);
        zoomer->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), c.barPosition) << c.minimum;
        EXPECT_EQ(zoomer->GetScrollBar()->GetPageSize(), c.barPage) << c.minimum;
        EXPECT_EQ(zoomer->GetScrollBar()->IsEnabled(), c.barEnabled) << c.minimum;
    }
}

TEST_F(ZoomerFixture, TheLockStopsZoomingUnlessForcedAndDelegationLeavesThePageToTheHandlers) {
    YZoomer* zoomer = Make();
    zoomer->SetRange(0, 1, 0.25, 0.5, false);
    bool outside = true;
    // The zoomer is bound to the local flag, so the lock is read from it and the lock button
    // writes to it.
    zoomer->SetLock(YBinding<bool>::To(outside), false);
    EXPECT_TRUE(zoomer->IsLocked());
    for (int32_t button : {YZoomer::kZoomIn, YZoomer::kZoomOut, YZoomer::kZoomDefault})
        EXPECT_FALSE(Enabled(zoomer, button)) << button;
    zoomer->ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.5);
    zoomer->ZoomIn(true, true);
    // Forced, the zoom goes through although the lock is on: 0.5 * 0.8 = 0.4.
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.4);
    // The lock button toggles the bound flag.
    zoomer->GetButton(YZoomer::kZoomLock)->GetClickEvent(YControl::kClick).Fire(*zoomer->GetButton(YZoomer::kZoomLock));
    EXPECT_FALSE(outside);
    EXPECT_TRUE(Enabled(zoomer, YZoomer::kZoomIn));
    // An empty binding counts as unlocked, and the zoomer no longer refers to the local flag.
    zoomer->SetLock(YBinding<bool>(), false);
    EXPECT_FALSE(zoomer->IsLocked());

    zoomer->options = YZoomer::kDelegateZooming;
    zoomer->SetRange(0, 1, 0.2, 0.4, false);
    int32_t asked = 0;
    // With delegation the handler decides on the new page, and the zoomer places the window
    // afterwards.
    zoomer->GetZoomInEvent().Add([&asked](YControl& sender) {
        ++asked;
        static_cast<YZoomer&>(sender).SetPageSize(0.2, false);
    });
    zoomer->ZoomIn(false, false);
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 0.2);
    // The old window ran from 0.2 to 0.6 with its middle at 0.4; a page of 0.2 around that starts
    // at 0.3.
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 0.3) << "recentred on the old middle";
    zoomer->ZoomInAt(0.9, false, false);
    EXPECT_EQ(asked, 2);
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 0.3) << "around a value only the event runs";
}

TEST_F(ZoomerFixture, LinkedZoomersShareOneWindowAndOutliveEachOther) {
    YZoomer* first = Make();
    YZoomer* second = Make();
    YZoomer* third = Make();
    second->LinkTo(*first);
    // Third is linked to second, which itself uses the values of first, so all three must end up
    // with one window. Linking second again must change nothing.
    third->LinkTo(*second);
    second->LinkTo(*first);
    first->ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(second->GetPageSize(), 0.8);
    EXPECT_DOUBLE_EQ(third->GetPosition(), 0.1);
    // The lock is shared along with the window, so setting it on one zoomer locks the others.
    second->SetLock(YBinding<bool>(true), false);
    EXPECT_TRUE(first->IsLocked());
    // The zoomer that owns the shared values goes: the others keep the last values as their own.
    delete first;
    EXPECT_DOUBLE_EQ(second->GetPageSize(), 0.8);
    EXPECT_DOUBLE_EQ(third->GetPageSize(), 0.8);
    // Forced, so the result does not depend on the lock set above. 0.8 * 0.8 = 0.64 shows in third
    // alone, as the zoomers no longer share their values.
    third->ZoomIn(true, true);
    EXPECT_DOUBLE_EQ(second->GetPageSize(), 0.8);
    EXPECT_NEAR(third->GetPageSize(), 0.64, 1e-12);
    // No result is checked: the call itself has to work now that the owner of the shared values is
    // gone.
    second->ZoomOut(true, true);
}

TEST_F(ZoomerFixture, TheBarMovesTheWindowAndScrollStepsIt) {
    YZoomer* zoomer = Make(0, 100, 1);
    zoomer->SetRange(0, 100, 0, 10, false);
    int32_t changes = 0;
    zoomer->GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    // Moving the bar moves the window: half of the bar is 50 in a range of 100. The bar holds
    // integers, hence the tolerance.
    zoomer->GetScrollBar()->SetPosition(YZoomer::kBarLast / 2, true);
    EXPECT_NEAR(zoomer->GetPosition(), 50, 1e-6);
    EXPECT_EQ(changes, 1);
    const int32_t step = zoomer->GetScrollBar()->GetLineStep();
    // A negative count scrolls forward. Each of the three steps notifies, so the count goes from 1
    // to 4.
    zoomer->Scroll(-3, true);
    EXPECT_EQ(changes, 4);
    // Three line steps in bar units, turned into range units by 100 / kBarLast.
    EXPECT_NEAR(zoomer->GetPosition(), 50 + 3.0 * step * 100 / YZoomer::kBarLast, 1e-6);
    zoomer->Scroll(2, false);
    EXPECT_EQ(changes, 4) << "without notify only the bar moves";
}

TEST(ZoomerDescription, ReadsTheRangeAndBuildsItsPartsAndKeepsItsState) {
    RegisterStandardControls();
    YControl parent(nullptr, YString("p"));
    YXMLItem item;
    ReadDescription(item, R"(<c type="zoomer" name="z" vertical="false" mmin="0" mmax="8" minpagesize="0.5" pagesize="2" position="3"/>)");
    auto* zoomer = dynamic_cast<YZoomer*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, item));
    ASSERT_NE(zoomer, nullptr);
    EXPECT_TRUE(zoomer->GetScrollBar()->IsHorizontal());
    const char* names[] = {"ZoomDefault", "ZoomOut", "ZoomIn", "ZoomLock"};
    std::vector<std::string> children;
    for (YControl* child : zoomer->GetChildren()) children.push_back(Narrow(child->GetName()));
    // The bar is the first child and the buttons follow in this order, which the layout test below
    // relies on too.
    EXPECT_EQ(children, (std::vector<std::string>{"ScrollBar", names[0], names[1], names[2], names[3]}));
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 3);
    YXMLItem state(YString("state"));
    zoomer->SaveWindowState(state);
    // Starts with another range and without buttons, so the values checked below must come from
    // the loaded state. It is declared after the parent and so destroyed before it.
    YZoomer other(&parent, YString("o"), 0, 0, 1, 0, 0.1);
    other.LoadWindowState(state);
    EXPECT_DOUBLE_EQ(other.GetMaximum(), 8);
    EXPECT_DOUBLE_EQ(other.GetPageSize(), 2);
    EXPECT_DOUBLE_EQ(other.GetPosition(), 3);
    EXPECT_EQ(other.GetButton(YZoomer::kZoomIn), nullptr);
    YXMLItem help(YString("help"));
    zoomer->SaveHelpText(help);
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 4);
}

namespace {
// Puts zoomers in a real window with the tick started, for tests that click and then run a tick.
class ZoomerWindow : public StandardControls {
protected:
    void SetUp() override {
        StandardControls::SetUp();
        windows->StartTick();
    }
};
} // namespace

TEST_F(ZoomerWindow, TheLockButtonIsASwitchOnTheLockThatShowsIt) {
    YControl* window = MakeStyledWindow("z", {300, 40});
    auto* zoomer = new YZoomer(window, YString("z"), YZoomer::kHorizontal, 0, 1, YZoomer::kAllButtons, 0.1);
    (new YStackLayout(window, YStackLayout::kVertical))->AddChild(zoomer);
    zoomer->layoutRatioX = 1;
    Open(window);
    auto* lockButton = dynamic_cast<YButton*>(zoomer->GetButton(YZoomer::kZoomLock));
    ASSERT_NE(lockButton, nullptr);
    EXPECT_FALSE(lockButton->IsShownSwitched());
    // The click goes to the window at the centre of the button, so it takes the way of real input
    // instead of firing the button's event.
    const YRect r = lockButton->GetRectInWindow();
    Press(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Release();
    EXPECT_TRUE(zoomer->IsLocked()) << "the click switches the lock itself";
    EXPECT_TRUE(lockButton->IsShownSwitched());
    // The lock is switched within the click, but the state of the zoom button is checked after a
    // tick.
    kwtest::RunWindowSystemTick();
    EXPECT_FALSE(zoomer->GetButton(YZoomer::kZoomIn)->IsEnabled()) << "locked: no zooming";

    // A second zoomer linked to this one shows the same lock on its own button.
    auto* second = new YZoomer(window, YString("z2"), YZoomer::kHorizontal, 0, 1, YZoomer::kAllButtons, 0.1);
    second->LinkTo(*zoomer);
    // Linking alone is enough for the second button to show the lock; no tick runs in between.
    EXPECT_TRUE(dynamic_cast<YButton*>(second->GetButton(YZoomer::kZoomLock))->IsShownSwitched());
    // The same click again unlocks, and the second zoomer must follow through the shared lock.
    Press(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Release();
    kwtest::RunWindowSystemTick();
    EXPECT_FALSE(second->IsLocked());
    EXPECT_FALSE(dynamic_cast<YButton*>(second->GetButton(YZoomer::kZoomLock))->IsShownSwitched());
    EXPECT_TRUE(zoomer->GetButton(YZoomer::kZoomIn)->IsEnabled());
}

TEST_F(ZoomerWindow, AHorizontalZoomersButtonsStandInARowAndAVerticalOnesInAColumn) {
    YControl* window = MakeStyledWindow("z", {300, 300});
    auto* across = new YZoomer(window, YString("x"), YZoomer::kHorizontal, 0, 1, YZoomer::kAllButtons, 0.1);
    auto* down = new YZoomer(window, YString("y"), 2, 0, 1, YZoomer::kAllButtons, 0.1);
    auto* layout = new YStackLayout(window, YStackLayout::kHorizontal);
    layout->AddChild(across);
    layout->AddChild(down);
    across->layoutRatioX = 1;
    down->layoutRatioY = 1;
    Open(window);
    const int32_t order[] = {YZoomer::kZoomDefault, YZoomer::kZoomOut, YZoomer::kZoomIn, YZoomer::kZoomLock};
    const YRect bar = across->GetScrollBar()->GetRectInWindow();
    // One past the right edge, so that the first button may touch the edge and still pass the
    // strict comparison below.
    int32_t previousLeft = across->GetRectInWindow().right + 1;
    for (int32_t button : order) {
        const YRect r = across->GetButton(button)->GetRectInWindow();
        EXPECT_LT(r.right, previousLeft) << "each button left of the one added before it";
        EXPECT_GT(r.left, bar.right) << "the bar keeps the rest of the row";
        // This and the next check make the button overlap the bar vertically, which is what puts
        // them in one row.
        EXPECT_LE(r.top, bar.bottom);
        EXPECT_GE(r.bottom, bar.top);
        previousLeft = r.left;
    }
    // Less than two button heights leaves no room for buttons above each other.
    EXPECT_LT(across->GetSize().height, 2 * across->GetButton(YZoomer::kZoomIn)->GetSize().height);
    const YRect column = down->GetScrollBar()->GetRectInWindow();
    // The same walk turned by a quarter: it starts one past the bottom edge and goes up, with the
    // bar above the buttons.
    int32_t previousTop = down->GetRectInWindow().bottom + 1;
    for (int32_t button : order) {
        const YRect r = down->GetButton(button)->GetRectInWindow();
        EXPECT_LT(r.bottom, previousTop) << "each button above the one added before it";
        EXPECT_GT(r.top, column.bottom);
        previousTop = r.top;
    }
    // Less than two button widths, so the buttons cannot stand side by side.
    EXPECT_LT(down->GetSize().width, 2 * down->GetButton(YZoomer::kZoomIn)->GetSize().width);
}
