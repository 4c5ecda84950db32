#include "KeyCodes.h"
#include "ListSupport.h"
#include "StandardControlMakers.h"

#include "../control/HeadlessWindows.h"

#include "gui/control/YContextMenu.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/controls/YStandardControls.h"
#include "platform/window/WindowMessages.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

namespace {
// A picture caption of a known size: rows measure exactly by it under the plain style.
YSharedText PictureCaption(const YBitmap& picture) {
    YSharedText caption;
    MakeSharedBitmapText(caption, &picture, 0);
    return caption;
}

YMenuItem* Row(const YBitmap& picture, int64_t value) {
    YSharedText caption = PictureCaption(picture);
    return new YMenuItem(caption, value);
}

class Menus : public WithoutStandardControls<HeadlessWindows> {
protected:
    void SetUp() override {
        WithoutStandardControls::SetUp();
        windows->StartTick();
        main = MakeWindow("main", {400, 300});
        main->ShowWindow();
        main->ActivateWindow();
    }
    // A menu of rows 18 pixels high (20 with the row's margin) owned by the main window.
    std::unique_ptr<YPopupMenu> MakeMenu(int32_t rows, int64_t firstValue = 1) {
        auto menu = std::make_unique<YPopupMenu>(main, YString("menu"));
        for (int32_t i = 0; i < rows; ++i) menu->AddItem(Row(picture, firstValue + i));
        return menu;
    }
    int32_t Key(YControl* window, uint32_t key) {
        YControlMessage message;
        message.type = YControlMessage::kKeyDown;
        message.key = key;
        return YControl::DispatchMessage(window, message);
    }
    void PostKey(YControl* window, uint32_t key) {
        pw::PostMessage(BackEnd()->GetNativeHandle(window), pw::msg::kKeyDown, key, 1);
    }

    YBitmap picture{10, 18};
    YControl* main = nullptr;
};
} // namespace

TEST(MenuRows, RowMarkupHasAnIconCellAndTheEscapedText) {
    const std::string start =
        "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 padding=3>"
        "<center>";
    EXPECT_EQ(Narrow(YMenuItem::BuildIconMarkup(YString("A<B"), -1, false)),
              start + "</center></td><td valign=center><left>A&lt;B</td></tr>");
    EXPECT_EQ(Narrow(YMenuItem::BuildIconMarkup(YString("Help"), 30, true)),
              start + "<img icon=help align=center valign=center></center></td><td valign=center><left><b>Help</td></tr>");
    EXPECT_EQ(Narrow(YMenuItem::BuildTitleMarkup(YString("T&"), YString("<i>d</i>"), 0, false)),
              start + "<img icon=left align=center valign=center></center></td><td valign=center autosize=1>"
                      "<left><b>T&amp;</b><p><alpha value=128><i>d</i></td></tr>");
    YMenuItem row(YString("x"), -1, 7, false);
    EXPECT_EQ(row.GetStateFlags(), 0x24);
    EXPECT_EQ(row.value, 7);
    EXPECT_FALSE(row.HasText());
    EXPECT_EQ(row.GetCaption().Get()->borderX, 0);
    // Taking a caption over leaves the source empty.
    YSharedText caption(YString("taken"), 0);
    YMenuItem taken(caption, 3);
    EXPECT_TRUE(caption.IsEmpty());
    EXPECT_FALSE(taken.GetCaption().IsEmpty());
}

TEST_F(Menus, RowsSpreadOverColumnsWhenTheWorkAreaIsTooLow) {
    pw::SetMonitors({{{0, 0, 1000, 300}, {0, 0, 1000, 300}, 96, true}});
    auto menu = MakeMenu(30);
    int32_t width = 0;
    int32_t height = 0;
    menu->GetContentSize(width, height);
    EXPECT_EQ(menu->GetRowHeight(), 20);
    EXPECT_EQ(menu->GetColumnCount(), 2); // 15 rows a column
    EXPECT_EQ(height, 300);
    EXPECT_EQ(width, 2 * (10 + 4));
    // The same rows on a tall area: one column. A separator follows a row only.
    pw::SetMonitors({{{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 96, true}});
    auto empty = MakeMenu(0);
    empty->AddSeparator();
    EXPECT_EQ(empty->GetCount(), 0);
    auto tall = MakeMenu(30);
    tall->AddSeparator();
    EXPECT_EQ(tall->GetCount(), 31);
    EXPECT_FALSE(tall->GetItem(30)->IsEnabled());
    width = height = 0;
    tall->GetContentSize(width, height);
    EXPECT_EQ(tall->GetColumnCount(), 1);
    // A row wider than the work area is wrapped to it, still in one column.
    YBitmap wide(1500, 18);
    auto wrapped = MakeMenu(3);
    wrapped->AddItem(Row(wide, 9));
    width = height = 0;
    wrapped->GetContentSize(width, height);
    EXPECT_EQ(wrapped->GetColumnCount(), 1);
    // A work area lower than one row still gives one row per column.
    pw::SetMonitors({{{0, 0, 1000, 10}, {0, 0, 1000, 10}, 96, true}});
    auto low = MakeMenu(4);
    width = height = 0;
    low->GetContentSize(width, height);
    EXPECT_EQ(low->GetColumnCount(), 4);
}

TEST_F(Menus, KeysMoveChooseAndSkipDisabledRows) {
    auto menu = MakeMenu(3);
    menu->GetItem(1)->SetEnabled(false);
    ListEventRecorder chosen;
    menu->GetMenuItem(2)->GetClickEvent().Connect<&ListEventRecorder::OnNotify>(&chosen);
    int32_t closed = 0;
    menu->GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { ++closed; });
    main->MoveWindowOnScreen({100, 50});
    menu->ShowModelessAt(*main, {20, 30});
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->GetScreenPosition(), (YPoint{120, 80}));
    EXPECT_EQ(menu->GetSelected(), 0);
    Key(menu.get(), kDown);
    EXPECT_EQ(menu->GetSelected(), 1);
    Key(menu.get(), kEnter); // a disabled row: nothing happens
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->GetChosenRow(), nullptr);
    Key(menu.get(), kDown);
    Key(menu.get(), kUp);
    Key(menu.get(), kDown);
    EXPECT_EQ(menu->GetSelected(), 2);
    Key(menu.get(), kEnter);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->GetModalResult(), YControl::kModalOk);
    EXPECT_EQ(menu->GetResult(), 3);
    EXPECT_EQ(menu->GetChosenRow(), menu->GetMenuItem(2));
    EXPECT_EQ(closed, 1);
    RunTick();
    ASSERT_EQ(chosen.notifies, 1);
    EXPECT_EQ(chosen.senders[0], static_cast<YEventTarget*>(menu->GetMenuItem(2)));
}

TEST_F(Menus, EscapeInAThirdLevelSubmenuCancelsTheWholeModalChain) {
    auto root = MakeMenu(2, 10);
    auto* second = new YPopupMenu(main, YString("second"));
    second->AddItem(Row(picture, 20));
    auto* third = new YPopupMenu(main, YString("third"));
    third->AddItem(Row(picture, 30));
    third->AddItem(Row(picture, 31));
    second->GetMenuItem(0)->SetSubmenu(third, true);
    root->GetMenuItem(0)->SetSubmenu(second, true);
    // Right opens and enters each submenu; Escape in the third ends all of them.
    PostKey(root.get(), kRight);
    PostKey(second, kRight);
    PostKey(third, kDown);
    PostKey(third, kEscape);
    // Stands by in case the chain did not end: the root's run would end on it instead.
    PostKey(root.get(), kEscape);
    EXPECT_EQ(root->ExecuteModal(), YControl::kModalCancel);
    EXPECT_EQ(root->GetResult(), -1);
    EXPECT_EQ(root->GetChosenRow(), nullptr);
    pw::Message waiting;
    EXPECT_TRUE(pw::PeekMessage(waiting, pw::msg::kKeyDown, pw::msg::kKeyDown, false))
        << "the chain ended before the root's own Escape";
    EXPECT_EQ(third->GetSelected(), 1);
    EXPECT_FALSE(root->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(third->IsVisible());
    EXPECT_EQ(root->GetOpenSubmenu(), nullptr);
    // Deleting the root deletes the submenus its rows own.
    const std::weak_ptr<char> secondAlive = second->GetAliveToken();
    const std::weak_ptr<char> thirdAlive = third->GetAliveToken();
    root.reset();
    EXPECT_TRUE(secondAlive.expired());
    EXPECT_TRUE(thirdAlive.expired());
}

// The pointer resting on a row with a submenu selects the row; the selection's queued event opens
// the submenu at the window system's next tick, with nobody running the queue by hand.
TEST_F(Menus, HoveringARowOpensItsSubmenuAtTheNextTick) {
    auto root = MakeMenu(3, 10);
    auto shared = MakeMenu(2, 40);
    root->GetMenuItem(1)->SetSubmenu(shared.get(), false);
    root->ShowModeless();
    YRect row;
    root->GetItemRect(row, 1);
    MoveTo(root.get(), {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    Pump();
    EXPECT_EQ(root->GetSelected(), 1);
    EXPECT_EQ(root->GetOpenSubmenu(), nullptr);
    RunTick();
    EXPECT_EQ(root->GetOpenSubmenu(), shared.get());
    EXPECT_TRUE(shared->IsVisible());
    root->CancelChain();
}

TEST_F(Menus, SubmenusOpenBesideTheirRowAndLeftClosesOnlyTheInnermost) {
    auto root = MakeMenu(3, 10);
    auto shared = MakeMenu(2, 40); // not owned by the row
    root->GetMenuItem(1)->SetSubmenu(shared.get(), false);
    root->GetMenuItem(2)->SetSubmenu(MakeMenu(1, 50).release(), true);
    root->GetItem(2)->SetEnabled(false);
    root->ShowModeless();
    root->Select(1, true);
    RunTick(); // the selection change opens the row's submenu
    ASSERT_EQ(root->GetOpenSubmenu(), shared.get());
    EXPECT_TRUE(shared->IsVisible());
    EXPECT_EQ(shared->GetParentMenu(), root.get());
    YRect row;
    root->GetItemRect(row, 1);
    EXPECT_EQ(shared->GetScreenPosition().x, root->GetScreenPosition().x + root->GetSize().width);
    EXPECT_EQ(shared->GetScreenPosition().y, root->GetScreenPosition().y + row.top);
    Key(shared.get(), kLeft);
    EXPECT_FALSE(shared->IsVisible());
    EXPECT_EQ(root->GetOpenSubmenu(), nullptr);
    EXPECT_TRUE(root->IsOpen());
    // Enter on a disabled row with a submenu closes the open one and opens none.
    Key(root.get(), kRight);
    EXPECT_EQ(root->GetOpenSubmenu(), shared.get());
    root->Select(2, false);
    Key(root.get(), kEnter);
    EXPECT_EQ(root->GetOpenSubmenu(), nullptr);
    EXPECT_TRUE(root->IsOpen());
    // A row with a submenu is never chosen.
    root->Select(1, false);
    Key(root.get(), kEnter);
    EXPECT_EQ(root->GetChosenRow(), nullptr);
    EXPECT_TRUE(root->IsOpen());
    Key(root.get(), kEscape);
    EXPECT_FALSE(root->IsOpen());
    EXPECT_EQ(root->GetModalResult(), YControl::kModalCancel);
    // The shared menu outlives the root that did not own it.
    const std::weak_ptr<char> alive = shared->GetAliveToken();
    root.reset();
    EXPECT_FALSE(alive.expired());
}

TEST_F(Menus, AClickIntoAnotherWindowClosesTheMenuButNotIntoItsOwnChain) {
    YControl* other = MakeWindow("other", {100, 100});
    other->MoveWindowOnScreen({600, 600});
    other->ShowWindow();
    auto menu = MakeMenu(2);
    auto sub = MakeMenu(1);
    menu->GetMenuItem(0)->SetSubmenu(sub.get(), false);
    menu->ShowModeless();
    Key(menu.get(), kRight);
    Key(sub.get(), kRight); // no submenu there: nothing
    Pump();
    EXPECT_TRUE(menu->IsOpen()) << "activating its own submenu keeps the menu";
    Click(other, {50, 50});
    Pump();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->GetModalResult(), YControl::kModalCancel);
    EXPECT_EQ(menu->GetResult(), -1);
    EXPECT_FALSE(sub->IsVisible());
}

TEST_F(Menus, TheDescriptionBuildsRowsSubmenusAndIcons) {
    YXMLItem item;
    ReadDescription(item, "<menu><item text=\"Open\" id=\"5\" icon=\"help\"/><item text=\"More\">"
                          "<item text=\"Inner\" id=\"7\" icon=\"nosuchicon\"/></item><item/></menu>");
    YPopupMenu menu(main, YString("described"));
    menu.arrowSpacing = 9;
    menu.LoadDescription(item);
    ASSERT_EQ(menu.GetCount(), 3);
    EXPECT_EQ(menu.GetMenuItem(0)->value, 5);
    EXPECT_EQ(menu.GetMenuItem(2)->value, 0);
    YPopupMenu* inner = menu.GetMenuItem(1)->GetSubmenu();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(menu.GetMenuItem(1)->OwnsSubmenu());
    EXPECT_EQ(inner->arrowSpacing, 9);
    ASSERT_EQ(inner->GetCount(), 1);
    EXPECT_EQ(inner->GetMenuItem(0)->value, 7);
    // Nesting deeper than any description may is refused.
    std::string deep;
    for (int i = 0; i < 80; ++i) deep += "<item text=\"x\">";
    deep += "<item/>";
    for (int i = 0; i < 80; ++i) deep += "</item>";
    YXMLItem deepItem;
    ReadDescription(deepItem, "<menu>" + deep + "</menu>");
    YPopupMenu refused(main, YString("deep"));
    EXPECT_THROW(refused.LoadDescription(deepItem), YException);
}

TEST_F(Menus, TheControlBaseContextMenuIsAPopupMenu) {
    // The owner hears when the menu takes the activation and answers it with a key.
    class Owner : public YControl {
    public:
        using YControl::YControl;
        uint32_t answer = kEnter;
        int32_t menus = 0;
        bool answered = false;
        int32_t OnMessage(YControlMessage& message) override {
            if (message.type == YControlMessage::kFocus && message.focus == 0 && !answered)
                if (auto* menu = dynamic_cast<YPopupMenu*>(message.otherWindow)) {
                    ++menus;
                    answered = true;
                    EXPECT_EQ(menu->GetCount(), 1);
                    pw::PostMessage(GetWindows()->GetBackEnd()->GetNativeHandle(menu), pw::msg::kKeyDown, answer, 1);
                }
            return YControl::OnMessage(message);
        }
    };
    owned.push_back(std::make_unique<Owner>(YControl::WindowTag{}, nullptr, YString("owner")));
    auto* window = static_cast<Owner*>(owned.back().get());
    window->SetSize({200, 200});
    window->CreateWindow(YString("owner"), {200, 200});
    auto* field = new YControl(window, YString("field"));
    field->SetRect({0, 0, 99, 99});
    field->SetHelpText(YString("Field help"));
    std::vector<std::string> shown;
    SetHelpPresenter([&](YControl&, const YString& text) { shown.push_back(Narrow(text)); });
    RegisterStandardControls();
    EXPECT_TRUE(OpenContextMenu(*field));
    EXPECT_EQ(window->menus, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Field help"}));
    window->answer = kEscape;
    window->answered = false;
    EXPECT_TRUE(OpenContextMenu(*field));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(window->menus, 2);
    SetHelpPresenter(nullptr);
    SetContextMenuPresenter(nullptr);
}

TEST_F(Menus, TextRowsOfAMenuWithoutSubmenusKeepTheirOwnWidth) {
    pw::SetMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 96, true}});
    // Row markup fills any width it is given; without a submenu arrow the menu must still measure
    // the rows by their texts rather than spread over the screen.
    for (const bool submenu : {false, true}) {
        SCOPED_TRACE(submenu);
        auto menu = std::make_unique<YPopupMenu>(main, YString("texts"));
        menu->AddItem(new YMenuItem(YString("Open"), -1, 1, false));
        menu->AddItem(new YMenuItem(YString("Close"), -1, 2, false));
        if (submenu) menu->GetMenuItem(1)->SetSubmenu(MakeMenu(1).release(), true);
        int32_t width = 0;
        int32_t height = 0;
        menu->GetContentSize(width, height);
        EXPECT_LT(width, 500);
        EXPECT_EQ(menu->GetColumnCount(), 1);
    }
}
