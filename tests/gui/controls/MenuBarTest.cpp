/*
 * Drives a menu bar headless and checks how its titles, the pop-up menus under them and the queued
 * events act together. The fixture builds one bar with three titles in a main window, sends mouse
 * and key messages to the bar or to an open menu, and reads back the highlight, the menu mode and
 * which menus are visible. Highlighting, opening and closing show at once, while chosen and
 * clicked events are queued, so the tests run a tick before they look at the recorder. Positions
 * in the tests rest on the picture captions, whose widths fix where each title starts and ends.
 */
#include "KeyCodes.h"
#include "ListSupport.h"

#include "../control/HeadlessWindows.h"

#include "gui/controls/YMenuBar.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

namespace {
// Keeps the second and third words of each chosen event and counts clicks; a title without a menu
// reports 0 in the first kept word. It disconnects itself on destruction so that no event keeps a
// handler into a dead recorder.
struct ChosenRecorder : YEventTarget {
    std::vector<std::pair<intptr_t, intptr_t>> chosen; // menu, row or title
    int32_t clicked = 0;
    void OnChosen(YEventArgs40& args) { chosen.emplace_back(args.data[1], args.data[2]); }
    void OnClicked(YNotifyEventArgs&) { ++clicked; }
    ~ChosenRecorder() override { DisconnectAllEvents(); }
};

// A bar over the top of the main window: titles 30, 40 and 50 pixels wide (no margins under the
// plain style), the first two with menus of two rows, the last a command.
class MenuBars : public HeadlessWindows {
protected:
    // The tick starts before anything is built, because the queued events checked later are
    // delivered by it. Titles must all be added before MeasureTitles, which works out their spans.
    void SetUp() override {
        HeadlessWindows::SetUp();
        windows->StartTick();
        main = MakeWindow("main", {400, 300});
        main->ShowWindow();
        main->ActivateWindow();
        bar = new YMenuBar(main, YString("bar"));
        bar->SetRect({0, 0, 399, 19});
        for (int32_t i = 0; i < 3; ++i) {
            YSharedText caption;
            MakeSharedBitmapText(caption, &pictures[i], 0);
            YPopupMenu* menu = nullptr;
            if (i < 2) {
                menu = new YPopupMenu(main, YString("menu"));
                for (int32_t r = 0; r < 2; ++r) {
                    YSharedText row;
                    MakeSharedBitmapText(row, &rowPicture, 0);
                    // Row values tell the menus apart: title 0 has rows 0 and 1, title 1 has rows
                    // 10 and 11.
                    menu->AddItem(new YMenuItem(row, 10 * i + r));
                }
            }
            bar->AddTitle(new YMenuBarItem(caption, menu, true, true));
        }
        bar->MeasureTitles(20);
        bar->GetChosenEvent().Connect<&ChosenRecorder::OnChosen>(&recorder);
        bar->GetTitle(2)->GetClickedEvent().Connect<&ChosenRecorder::OnClicked>(&recorder);
    }
    // Calls the bar's handler directly; y is 10, inside the bar's rows 0 to 19, so x alone picks
    // the title.
    int32_t Mouse(int32_t type, int32_t x) {
        YControlMessage message;
        message.type = type;
        message.position = {x, 10};
        message.control = bar;
        return bar->OnMessage(message);
    }
    // An open menu is a window of its own, so its keys are dispatched to that window, whereas
    // BarKey hands them straight to the bar.
    int32_t Key(YControl* window, uint32_t key) {
        YControlMessage message;
        message.type = YControlMessage::kKeyDown;
        message.key = key;
        return YControl::DispatchMessage(window, message);
    }
    int32_t BarKey(uint32_t key) {
        YControlMessage message;
        message.type = YControlMessage::kKeyDown;
        message.key = key;
        message.control = bar;
        return bar->OnMessage(message);
    }
    // Valid for titles 0 and 1 only: title 2 has a null menu, which Shown would dereference.
    YPopupMenu* Menu(int32_t title) const { return bar->GetTitle(title)->GetMenu(); }
    bool Shown(int32_t title) const { return Menu(title)->IsVisible(); }

    YBitmap pictures[3] = {YBitmap(30, 10), YBitmap(40, 10), YBitmap(50, 10)};
    YBitmap rowPicture{20, 18};
    YControl* main = nullptr;
    YMenuBar* bar = nullptr;
    ChosenRecorder recorder;
};
} // namespace

// Spans include their right edge: widths 30, 40 and 50 give 0 to 29, 30 to 69 and 70 to 119. So x
// 69 still hits title 1, x 120 hits none, and the content width is 120.
TEST_F(MenuBars, TitlesStandSideBySide) {
    int32_t left = 0, right = 0;
    const int32_t expected[3][2] = {{0, 29}, {30, 69}, {70, 119}};
    for (int32_t i = 0; i < 3; ++i) {
        bar->GetTitleSpan(i, left, right);
        EXPECT_EQ(left, expected[i][0]);
        EXPECT_EQ(right, expected[i][1]);
    }
    EXPECT_EQ(bar->TitleAt({69, 5}), 1);
    EXPECT_EQ(bar->TitleAt({120, 5}), -1);
    int32_t width = 0, height = 20;
    bar->GetContentSize(width, height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(bar->GetHitArea({10, 5}), YControl::kHitLink);
}

TEST_F(MenuBars, AStyleChangeMeasuresTheTitlesAgain) {
    YBitmap wider(60, 10);
    MakeSharedBitmapText(bar->GetTitle(0)->GetCaption(), &wider, 0);
    int32_t left = 0, right = 0;
    bar->GetTitleSpan(0, left, right);
    ASSERT_EQ(right, 29) << "measured with the old caption";
    // Changing a caption leaves the stored spans alone; reapplying the style measures again, so
    // title 0 grows to 0 to 59 and title 1 moves to 60.
    main->ReapplyStyle();
    bar->GetTitleSpan(0, left, right);
    EXPECT_EQ(right, 59);
    bar->GetTitleSpan(1, left, right);
    EXPECT_EQ(left, 60);
}

TEST_F(MenuBars, MovesOnlyHighlightUntilAClickThenMenusFollowTheMouse) {
    Mouse(YControlMessage::kMove, 10);
    EXPECT_EQ(bar->GetHighlighted(), 0);
    Mouse(YControlMessage::kMove, 40);
    EXPECT_EQ(bar->GetHighlighted(), 1);
    EXPECT_FALSE(Shown(0) || Shown(1));

    Mouse(YControlMessage::kLeftDown, 40);
    EXPECT_TRUE(bar->IsMenuMode());
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(bar->IsMenuOpen());
    // Below its title, in screen coordinates.
    const YPoint below = bar->ClientToScreen({30, 20});
    // Title 1 starts at x 30 and the bar ends at y 19, so the menu's corner is at 30, 20 of the
    // bar.
    EXPECT_EQ(Menu(1)->GetScreenPosition(), below);
    Mouse(YControlMessage::kMove, 10);
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(0));
    // A click on the open title ends the menu mode and closes its menu.
    Mouse(YControlMessage::kLeftDown, 10);
    EXPECT_FALSE(bar->IsMenuMode());
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(bar->GetHighlighted(), 0);
    // With the menu mode over, moving onto a title highlights it again but opens nothing.
    Mouse(YControlMessage::kMove, 40);
    EXPECT_FALSE(Shown(1));
}

TEST_F(MenuBars, ChoosingARowReportsTheMenuAndTheRowAndEscapeReportsNothing) {
    Mouse(YControlMessage::kLeftDown, 10);
    ASSERT_TRUE(Shown(0));
    // One Down and Enter choose row 1, whose value 1 becomes the menu's result.
    Key(Menu(0), kDown);
    Key(Menu(0), kEnter);
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(bar->GetHighlighted(), -1);
    EXPECT_FALSE(bar->IsMenuMode());
    RunTick();
    ASSERT_EQ(recorder.chosen.size(), 1u);
    EXPECT_EQ(recorder.chosen[0].first, reinterpret_cast<intptr_t>(Menu(0)));
    EXPECT_EQ(recorder.chosen[0].second, reinterpret_cast<intptr_t>(Menu(0)->GetMenuItem(1)));
    EXPECT_EQ(Menu(0)->GetResult(), 1);

    Mouse(YControlMessage::kLeftDown, 40);
    ASSERT_TRUE(Shown(1));
    Key(Menu(1), kEscape);
    EXPECT_FALSE(Shown(1));
    // Escape leaves the title highlighted, unlike a choice, which clears the highlight to -1.
    EXPECT_EQ(bar->GetHighlighted(), 1);
    EXPECT_FALSE(bar->IsMenuMode());
    // The tick would deliver a wrongly queued event, so the count staying at 1 shows that Escape
    // queued none.
    RunTick();
    EXPECT_EQ(recorder.chosen.size(), 1u);
}

TEST_F(MenuBars, ATitleWithoutAMenuIsACommand) {
    // x 80 lies in title 2, which fires its own clicked event and also the bar's chosen event,
    // with the title in place of the row.
    Mouse(YControlMessage::kLeftDown, 80);
    EXPECT_EQ(bar->GetHighlighted(), -1);
    EXPECT_FALSE(bar->IsMenuMode());
    RunTick();
    EXPECT_EQ(recorder.clicked, 1);
    ASSERT_EQ(recorder.chosen.size(), 1u);
    EXPECT_EQ(recorder.chosen[0].first, 0);
    EXPECT_EQ(recorder.chosen[0].second, reinterpret_cast<intptr_t>(bar->GetTitle(2)));
}

TEST_F(MenuBars, ArrowKeysMoveBetweenTitlesAlsoFromInsideAnOpenMenu) {
    bar->SetHighlighted(2);
    // The highlight doesn't wrap: Right on the last title stays at 2, and three Lefts go to 1, 0
    // and 0.
    BarKey(kRight);
    EXPECT_EQ(bar->GetHighlighted(), 2);
    BarKey(kLeft);
    BarKey(kLeft);
    BarKey(kLeft);
    EXPECT_EQ(bar->GetHighlighted(), 0);
    BarKey(kEnter);
    ASSERT_TRUE(Shown(0));
    // Right in a menu whose row has no submenu goes to the bar, which opens the next title's menu.
    Key(Menu(0), kRight);
    EXPECT_EQ(bar->GetHighlighted(), 1);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    Key(Menu(1), kLeft);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
}

TEST_F(MenuBars, ABarMenuStaysWhenAnotherWindowTakesTheActivation) {
    YControl* other = MakeWindow("other", {50, 50});
    other->ShowWindow();
    Mouse(YControlMessage::kLeftDown, 10);
    ASSERT_TRUE(Shown(0));
    // A menu shown modeless on its own would be cancelled by this; one opened from the bar stays.
    other->ActivateWindow();
    Pump();
    EXPECT_TRUE(Shown(0)) << "the bar decides when its menu closes";
    EXPECT_TRUE(Menu(0)->IsOpen() || Menu(0)->IsVisible());
}

TEST_F(MenuBars, AMenuDestroyedBeforeItsTitleLeavesATitleWithoutAMenu) {
    auto* menu = new YPopupMenu(main, YString("loose"));
    YSharedText caption;
    MakeSharedBitmapText(caption, &pictures[0], 0);
    auto* title = new YMenuBarItem(caption, menu, false, true);
    bar->AddTitle(title);
    bar->MeasureTitles(20);
    title->GetClickedEvent().Connect<&ChosenRecorder::OnClicked>(&recorder);
    delete menu;
    EXPECT_EQ(title->GetMenu(), nullptr);
    // The added title is 30 wide after the first three, so it spans 120 to 149 and x 130 hits it.
    // Its menu is gone, so the click counts as a command.
    Mouse(YControlMessage::kLeftDown, 130);
    RunTick();
    EXPECT_EQ(recorder.clicked, 1);
    // A title that does not own its menu leaves it alive, and the menu forgets the title.
    auto* kept = new YPopupMenu(main, YString("kept"));
    {
        YSharedText text;
        YMenuBarItem transient(text, kept, false, true);
    }
    EXPECT_EQ(kept->GetTaggedEntries().Find(YMenuBarItem::kLinkTag), nullptr);
    delete kept;
}

TEST_F(MenuBars, TheMenubarDescriptionMakesTitlesWithOwnedMenus) {
    RegisterStandardControls();
    YXMLItem item;
    ReadDescription(item, "<c type=\"menubar\"><item text=\"File\"><item text=\"Open\" id=\"1\"/>"
                          "<item text=\"Quit\" id=\"2\"/></item><item text=\"About\"/></c>");
    auto* described =
        dynamic_cast<YMenuBar*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), main, item));
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->GetControlType(), YControl::kMenuBar);
    EXPECT_EQ(described->layoutRatioY, 0);
    ASSERT_EQ(described->GetTitleCount(), 2);
    ASSERT_NE(described->GetTitle(0)->GetMenu(), nullptr);
    EXPECT_EQ(described->GetTitle(0)->GetMenu()->GetCount(), 2);
    EXPECT_EQ(described->GetTitle(1)->GetMenu(), nullptr);
    YString text;
    described->GetTitle(0)->GetCaption().GetText(text);
    EXPECT_EQ(Narrow(text), "File");
    // The token is taken before the delete, since the menu pointer can't be used afterwards; its
    // expiry shows that the menu died with the bar.
    const std::weak_ptr<char> menuAlive = described->GetTitle(0)->GetMenu()->GetAliveToken();
    delete described;
    EXPECT_TRUE(menuAlive.expired());
}
