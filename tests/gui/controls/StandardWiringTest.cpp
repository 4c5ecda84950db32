// The standard controls reach each other through the makers and presenters that registering them
// installs: these tests show the real control answering where a stand-in stood before.

#include "ControlsSupport.h"
#include "KeyCodes.h"

#include "core/text/YStringArray.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/tabset/YTabSet.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw = platform::window;
using controlstest::ControlsTest;

namespace {
// A window that answers the first pop-up menu that takes the activation from it with the keys,
// and keeps the menu's row count.
class MenuAnswerer : public YControl {
public:
    using YControl::YControl;
    // Must be filled before the menu is opened, because the window posts the keys at the moment
    // the menu takes the activation.
    std::vector<uint32_t> keys;
    int32_t menus = 0;
    int32_t rows = 0;
    std::string name;
    // Holds the addresses of the rows' texts, not copies, so a test can tell a shared caption from
    // an equal one. They are only compared, never read through, once the menu has closed.
    std::vector<const YText*> captions;
    // Reacts when this window loses the focus (focus is 0) to a pop-up menu; for any other window
    // the cast gives null. The keys are posted to the menu's own native window and then cleared,
    // so a second menu is counted but gets no keys. The message goes on to the base class in every
    // case.
    int32_t OnMessage(YControlMessage& message) override {
        if (message.type == YControlMessage::kFocus && message.focus == 0)
            if (auto* menu = dynamic_cast<YPopupMenu*>(message.otherWindow)) {
                ++menus;
                rows = menu->GetCount();
                name = Narrow(menu->GetName());
                captions.clear();
                for (int32_t i = 0; i < rows; ++i) captions.push_back(menu->GetMenuItem(i)->GetCaption().Get());
                for (uint32_t key : keys)
                    pw::PostMessage(GetWindows()->GetBackEnd()->GetNativeHandle(menu), pw::msg::kKeyDown, key, 1);
                keys.clear();
            }
        return YControl::OnMessage(message);
    }
};

class StandardWiring : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The window is created, shown and activated here because it must hold the activation
        // before a menu can take it away.
        owned.push_back(std::make_unique<MenuAnswerer>(YControl::WindowTag{}, nullptr, YString("w")));
        window = static_cast<MenuAnswerer*>(owned.back().get());
        window->SetSize({300, 200});
        window->CreateWindow(YString("w"), {300, 200});
        window->ShowWindow();
        window->ActivateWindow();
    }
    MenuAnswerer* window = nullptr;
};
} // namespace

TEST_F(StandardWiring, TheEditsContextMenuIsAPopupMenu) {
    auto* edit = new YEdit(window, YString("Edit"), YString("some text"), false);
    edit->SetRect({0, 0, 199, 19});
    // End moves to the last row and Enter picks it, whatever the number of rows.
    window->keys = {kEnd, kEnter};
    Send(window, YControlMessage::kRightDown, {10, 10});
    Send(window, YControlMessage::kRightUp, {10, 10});
    EXPECT_GE(window->menus, 1);
    EXPECT_EQ(window->rows, static_cast<int32_t>(edit->GetContextMenuRows().size()));
    // The last row is "Select all".
    int32_t first = 0;
    int32_t last = 0;
    edit->GetSelectionRange(first, last);
    EXPECT_EQ(first, 0);
    // The selection's end is inclusive: the nine characters of "some text" are selected as 0 to 8.
    EXPECT_EQ(last + 1, edit->GetText().GetLength());
}

TEST_F(StandardWiring, TheTabListOfATabSetIsAPopupMenu) {
    auto* tabSet = new YTabSet(window, YString("Tabs"), 0);
    std::vector<const YText*> tabCaptions;
    for (const char* caption : {"One", "Two", "Three"})
        tabCaptions.push_back(tabSet->AddTab(YSharedText(YString::FromCString(caption), 0), nullptr)->caption.Get());
    YSharedText icon;
    MakeSharedIconText(icon, 1, 0);
    tabCaptions.push_back(tabSet->AddTab(icon, nullptr)->caption.Get());
    // Down and Enter pick the second row, which is tab 1 in the check at the end.
    window->keys = {kDown, kEnter};
    EXPECT_EQ(tabSet->ShowContextMenu(), 1);
    EXPECT_GE(window->menus, 1);
    EXPECT_EQ(window->rows, 4);
    EXPECT_EQ(window->name, "YTabSetContextMenu");
    // The rows show the tabs' own captions (an icon tab its icon), not rows rebuilt from their text.
    EXPECT_EQ(window->captions, tabCaptions);
    EXPECT_EQ(tabSet->GetSelected(), 1);
}

TEST_F(StandardWiring, ScrollButtonsOfTabSetsAndPianosRepeatWhileHeld) {
    auto* tabSet = new YTabSet(window, YString("Tabs"), 0);
    auto* piano = new YPiano(window, YString("Piano"), YPiano::kButtons);
    const std::vector<YControl*> buttons = {tabSet->GetLeftButton(), tabSet->GetRightButton(),
                                            piano->FindChild(YString("Left")), piano->FindChild(YString("Right"))};
    // A button that is missing altogether fails here too, since the cast of a null pointer gives
    // null.
    for (YControl* button : buttons) EXPECT_NE(dynamic_cast<YRepeaterButton*>(button), nullptr);
}

TEST_F(StandardWiring, ListsScrollThroughARealScrollBar) {
    auto* list = new YListBox(window, YString("List"));
    list->SetRect({0, 0, 199, 99});
    list->itemHeight = 20;
    auto* model = new YPointerListModel(true);
    for (int32_t i = 0; i < 50; ++i) model->Add(new YTextListItem(YString::FromCString(std::to_string(i).c_str())));
    list->SetModel(model, true);
    list->LayoutChildren();
    // Brings the bar up to date with the model's rows, as it does again after Clear below.
    list->RefreshFromModel();
    auto* bar = dynamic_cast<YScrollBar*>(list->GetScroller().GetControl());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Narrow(bar->GetName()), "VScrollBar");
    EXPECT_TRUE(bar->IsEnabled());
    // 50 rows of 20 pixels are 1000 pixels, numbered 0 to 999.
    EXPECT_EQ(bar->GetMaximum(), 50 * 20 - 1);
    // The row area ends on its last own pixel, so the bar begins one further. Both values can be
    // compared because the list stands at the window's corner.
    EXPECT_EQ(list->GetRowArea().right + 1, bar->GetRectInWindow().left);
    // The user pages the bar: the list follows and repaints.
    int32_t repaints = 0;
    // Set after the first refresh, so that only the moves below are counted.
    list->GetScroller().SetChangeHandler([&] { ++repaints; });
    bar->PageForward(true);
    EXPECT_EQ(list->GetScroller().GetPosition(), bar->GetPosition());
    EXPECT_GT(bar->GetPosition(), 0);
    // The position is in pixels, so dividing by the row height gives the row at the top: position
    // 100 would be row 5.
    EXPECT_EQ(list->HitTestItem({5, 5}), bar->GetPosition() / 20);
    EXPECT_EQ(repaints, 1);
    // The list's own scrolling moves the bar; a list that fits disables it.
    list->GetScroller().SetPosition(0, true);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(repaints, 2);
    model->Clear();
    list->RefreshFromModel();
    EXPECT_FALSE(bar->IsEnabled());
}

TEST_F(StandardWiring, AMultiLineEditScrollsThroughRealScrollBars) {
    auto* edit = new YEdit(window, YString("Edit"), YString(), false);
    edit->SetMultiLine(true);
    // Checking both bars first is what allows the plain static casts below.
    for (YControl* bar : {edit->GetVerticalBar(), edit->GetHorizontalBar()})
        ASSERT_NE(dynamic_cast<YScrollBar*>(bar), nullptr);
    EXPECT_TRUE(static_cast<YScrollBar*>(edit->GetHorizontalBar())->IsHorizontal());
    // A move of the vertical bar by the user is the edit's first line.
    auto* vertical = static_cast<YScrollBar*>(edit->GetVerticalBar());
    // The edit is empty, so the test gives the bar a range of its own, wide enough for position 7.
    vertical->SetRange(0, 40, 0, 5, false);
    vertical->SetPosition(7, true);
    EXPECT_EQ(edit->GetFirstLine(), 7);
}
