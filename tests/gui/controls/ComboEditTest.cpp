/*
 * Drives a text edit with a drop-down list through its keys, its button, the list's own window and
 * a blocking modal run. Each test gets a combo from code or from an XML description, opens the
 * list by a key or click that goes to the main window, and then steers the list by messages sent
 * to the list itself. The two targets differ because the focus stays with the edit while the list
 * is shown. The window and the two styles in effect come from the fixture's set-up, so that has to
 * run before a combo is made.
 */
#include "ControlsSupport.h"
#include "EditSupport.h"
#include "KeyCodes.h"

#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YStandardControls.h"
#include "platform/window/WindowMessages.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw = platform::window;
using namespace edittest;

namespace {
// Adds the standard controls, a style and a known monitor to the edit fixture, plus helpers that
// build a combo and read or steer its list.
class ComboEdits : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        RegisterStandardControls();
        // The shipped style paints the window and, as the program's default style, the list.
        styles.push_back(controlstest::MakeShippedStyle("Charcoal", 1));
        // Both calls get a bare pointer while the styles container keeps the object, so the entry
        // has to outlive its use by the window and as the default.
        window->SetStyle(styles.back().get());
        SetDefaultStyle(styles.back().get());
        pw::SetMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 96, true}});
        window->ShowWindow();
        window->ActivateWindow();
    }
    void TearDown() override {
        EditFixture::TearDown();
        // The default style outlasts a single test, so it is reset here; otherwise the next test
        // would start with a pointer to this test's style.
        SetDefaultStyle(nullptr);
    }
    // Gives back a plain pointer to a combo with one row per item, in the given order; an empty
    // item list gives no rows.
    YComboEdit* MakeCombo(const char* text, std::vector<const char*> items) {
        YComboEdit* combo = Make<YComboEdit>(false, Text(text));
        YStringArray texts;
        for (const char* item : items) texts.Add(Text(item));
        combo->SetItems(texts);
        return combo;
    }
    // A key down and up sent to the drop-down list's own window.
    static void ListKey(YComboDropDownList& list, uint32_t key) {
        for (int32_t type : {YControlMessage::kKeyDown, YControlMessage::kKeyUp}) {
            YControlMessage message;
            message.type = type;
            message.key = key;
            YControl::DispatchMessage(&list, message);
        }
    }
    // The caller owns this combo, and as a local it is gone before TearDown runs. The result is
    // null when the description yields another type, so tests check it before use.
    std::unique_ptr<YComboEdit> FromDescription(const std::string& xml) {
        YXMLItem item;
        ReadDescription(item, xml);
        return std::unique_ptr<YComboEdit>(dynamic_cast<YComboEdit*>(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item, false)));
    }
    // Reads the texts from the list's menu items. The static cast relies on every row being a
    // YTextMenuItem.
    std::vector<std::string> Rows(YComboEdit& combo) {
        std::vector<std::string> rows;
        YComboDropDownList& list = combo.GetDropDown();
        for (int32_t i = 0; i < list.GetCount(); ++i)
            rows.push_back(Utf8(static_cast<YTextMenuItem*>(list.GetMenuItem(i))->GetPayload()));
        return rows;
    }
};
} // namespace

TEST_F(ComboEdits, TheDescriptionGivesTheRowsInOrderAndAnItemNeedsItsText) {
    // The "other" element sits between the two items although it has a text too, which shows that
    // the reader goes by element name and skips it without disturbing the order.
    auto combo = FromDescription("<e type=\"comboedit\" text=\"b\"><items><item text=\"One\"/><other text=\"x\"/>"
                                 "<item text=\"Two\"/></items></e>");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Utf8(combo->GetText()), "b");
    EXPECT_EQ(Rows(*combo), (std::vector<std::string>{"One", "Two"}));
    EXPECT_NE(combo->GetMenuButton(), nullptr);
    EXPECT_NE(combo->GetKeyboardButton(), nullptr);
    // Without "items" the list is empty.
    auto bare = FromDescription("<e type=\"comboedit\"/>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetDropDown().GetCount(), 0);
    // An "item" without "text" ends the reading.
    try {
        // The first item is valid, so the error comes from the second one and has to pass out
        // through the registry call.
        FromDescription("<e type=\"comboedit\"><items><item text=\"a\"/><item/></items></e>");
        ADD_FAILURE() << "no exception";
    } catch (const YException& error) {
        EXPECT_EQ(Utf8(error.GetMessage()), "Could not find required attribute (text).");
    }
    // New texts replace the old rows.
    YStringArray texts;
    texts.Add(YString("Three"));
    combo->SetItems(texts);
    EXPECT_EQ(Rows(*combo), (std::vector<std::string>{"Three"}));
}

TEST_F(ComboEdits, TheHelpTextAddsTheComboLineToTheEditsLines) {
    YComboEdit* combo = MakeCombo("", {});
    YXMLItem help;
    combo->SaveHelpText(help);
    YString name;
    help.GetAttributeText(name, YHashedString(YString("controlname")), YString());
    EXPECT_EQ(Utf8(name), "Combo-edit");
    std::vector<std::string> lines;
    for (const YXMLItem* sub = help.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        YString line;
        line = sub->GetValue();
        lines.push_back(Utf8(line));
    }
    // An ASSERT, because the next line reads index 5 and would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

TEST_F(ComboEdits, UpAndDownOpenTheListWithoutTakingTheFocusAndEscapeLeavesTheText) {
    YComboEdit* combo = MakeCombo("typed", {"Alpha", "Beta"});
    // Caret 2 lies between "ty" and "ped", so the X typed at the end of the test must give
    // "tyXped".
    combo->SetCaret(2);
    YComboDropDownList& list = combo->GetDropDown();
    int32_t closed = 0;
    list.GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { ++closed; });
    for (uint32_t key : {kDown, kUp}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Key(key), 1);
        EXPECT_TRUE(list.IsOpen());
        EXPECT_TRUE(list.IsVisible());
        EXPECT_EQ(combo->GetCaret(), 2) << "the keys do not move the caret";
        // The keyboard stays with the edit: a typed character lands there.
        EXPECT_EQ(pw::GetFocus(), BackEnd()->GetNativeHandle(window));
        EXPECT_EQ(window->GetFocusedControl(), combo);
        // Escape in the list ends it without a choice.
        ListKey(list, kEscape);
        EXPECT_FALSE(list.IsOpen());
        EXPECT_FALSE(list.IsVisible());
        EXPECT_EQ(list.GetModalResult(), YControl::kModalCancel);
        EXPECT_EQ(list.GetResult(), -1);
        EXPECT_EQ(list.GetChosenIndex(), -1);
        EXPECT_EQ(Utf8(combo->GetText()), "typed");
    }
    // One close event for each of the two passes, Down and Up.
    EXPECT_EQ(closed, 2);
    // Typed keys reach the edit while the list is shown.
    Key(kDown);
    // Injected at the platform level instead of being sent to a control, so the key goes wherever
    // the focus really is.
    pw::InjectKey('X', true, u'X');
    pw::InjectKey('X', false, 0);
    Pump();
    EXPECT_EQ(Utf8(combo->GetText()), "tyXped");
    EXPECT_TRUE(list.IsOpen());
}

TEST_F(ComboEdits, ChoosingARowSetsItsTextUnlessItIsTheSameUpToAccents) {
    // The bytes C3 A9 are "é" in UTF-8. The hex escape ends at the "t"; a letter from a to f there
    // would be read as part of it.
    YComboEdit* combo = MakeCombo("Beta", {"Alpha", "B\xC3\xA9ta", "Gamma"});
    YComboDropDownList& list = combo->GetDropDown();
    struct Case {
        int32_t row;
        const char* text;
    };
    // Row 1 ("Béta") is the edit's text up to the accent: nothing changes.
    for (const Case& c : {Case{1, "Beta"}, Case{2, "Gamma"}, Case{0, "Alpha"}}) {
        SCOPED_TRACE(c.text);
        Key(kDown);
        ASSERT_TRUE(list.IsOpen());
        list.Select(c.row, false);
        ListKey(list, kEnter);
        EXPECT_FALSE(list.IsOpen());
        EXPECT_EQ(list.GetModalResult(), YControl::kModalOk);
        // The choice is reported for row 1 as well, although the edit keeps "Beta".
        EXPECT_EQ(list.GetChosenIndex(), c.row);
        EXPECT_EQ(Utf8(combo->GetText()), c.text);
    }
    // Runs queued work first, so that a change event still waiting would be counted.
    RunPending();
    EXPECT_EQ(changes, 0) << "a chosen text is set as the program sets one";
}

TEST_F(ComboEdits, SpaceTypesABlankAndTheMenuButtonOpensTheListAtThePointer) {
    YComboEdit* combo = MakeCombo("", {"One"});
    YComboDropDownList& list = combo->GetDropDown();
    Type("a");
    // Press, character and release are sent separately, so the press gets the chance to open the
    // list as Down does.
    Send(YControlMessage::kKeyDown, kSpace, 0);
    Send(YControlMessage::kCharacter, 0, 0, u' ');
    Send(YControlMessage::kKeyUp, kSpace, 0);
    Type("b");
    EXPECT_EQ(Utf8(combo->GetText()), "a b");
    EXPECT_FALSE(list.IsOpen());
    // A click on the button.
    YControl* button = combo->GetMenuButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsVisible());
    const YPoint origin = button->GetPositionInWindow();
    const YPoint centre{origin.x + button->GetSize().width / 2, origin.y + button->GetSize().height / 2};
    // Clicks right after a window went (the list hid itself when it was built) are not taken.
    pw::AdvanceManualClock(200);
    Click(window, centre);
    Pump();
    RunPending();
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.GetScreenPosition(), window->ClientToScreen(centre));
    EXPECT_GE(list.GetSize().width, 100);
    // A click on the row chooses it.
    YRect row;
    // The rectangle is in the list's own coordinates, which is why the click goes to the list and
    // not to the main window.
    list.GetItemRect(row, 0);
    Click(&list, {row.left + 5, (row.top + row.bottom) / 2});
    Pump();
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(Utf8(combo->GetText()), "One");
}

TEST_F(ComboEdits, TheListStaysInsideTheWorkAreaOfThePointersMonitor) {
    // A second monitor right of the first, its work area short of its bottom, and a narrow third.
    pw::SetMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 96, true},
                     {{1000, 0, 2000, 600}, {1000, 0, 2000, 560}, 96, false},
                     {{3000, 0, 3080, 600}, {3000, 0, 3080, 600}, 96, false}});
    YComboEdit* combo = MakeCombo("", {"One", "Two", "Three"});
    YComboDropDownList& list = combo->GetDropDown();
    // Shown once only to learn its size, from which the expected positions are worked out.
    list.ShowModeless();
    const YSize size = list.GetSize();
    // These bounds keep the cases valid: at least 100 is wider than the 80 of the third monitor,
    // and below 500 fits unshifted at x 10 and 1005.
    ASSERT_GE(size.width, 100);
    ASSERT_LT(size.width, 500);
    ListKey(list, kEscape);
    struct Case {
        YPoint pointer;
        YPoint expected;
    };
    // With a width of 120, the pointer at 1990 would put the right edge at 2110, so the list moves
    // left to 1880. Its bottom is held at 560, the work area's edge, and not at the monitor's 600.
    const Case cases[] = {
        {{10, 20}, {10, 20}},
        {{995, 790}, {1000 - size.width, 800 - size.height}},
        {{1990, 550}, {2000 - size.width, 560 - size.height}},
        {{1005, 100}, {1005, 100}},
        // Narrower than the list: it starts at the work area's left edge.
        {{3050, 10}, {3000, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
        // The pointer has to be in place before the key, since the list takes its position from it
        // on opening.
        pw::InjectMouseMove({c.pointer.x, c.pointer.y});
        Key(kDown);
        ASSERT_TRUE(list.IsOpen());
        // On the narrow monitor only the position is checked, not the size.
        if (c.pointer.x < 3000) {
            EXPECT_EQ(list.GetSize(), size);
        }
        EXPECT_EQ(list.GetScreenPosition(), c.expected);
        ListKey(list, kEscape);
    }
}

TEST_F(ComboEdits, TheModalRunEndsWithTwoOnEscapeAndOneOnAChoice) {
    YComboEdit* combo = MakeCombo("x", {"One", "Two"});
    YComboDropDownList& list = combo->GetDropDown();
    ASSERT_TRUE(list.HasSystemWindow());
    // Posted before the call because ExecuteModal returns only when the list ends; its own message
    // loop then picks the key up.
    pw::PostMessage(BackEnd()->GetNativeHandle(&list), pw::msg::kKeyDown, kEscape, 1);
    EXPECT_EQ(list.ExecuteModal(), YControl::kModalCancel);
    EXPECT_EQ(list.GetResult(), -1);
    pw::PostMessage(BackEnd()->GetNativeHandle(&list), pw::msg::kKeyDown, kDown, 1);
    pw::PostMessage(BackEnd()->GetNativeHandle(&list), pw::msg::kKeyDown, kEnter, 1);
    EXPECT_EQ(list.ExecuteModal(), YControl::kModalOk);
    EXPECT_EQ(list.GetChosenIndex(), 1);
    EXPECT_EQ(Utf8(list.GetChosenText()), "Two");
}

TEST_F(ComboEdits, DestroyingTheEditWithItsListShownLeavesNothingBehind) {
    YComboEdit* combo = MakeCombo("x", {"One"});
    Key(kDown);
    ASSERT_TRUE(combo->GetDropDown().IsOpen());
    // A weak reference taken before the delete, so the list's end can be checked without touching
    // the list.
    const std::weak_ptr<char> list = combo->GetDropDown().GetAliveToken();
    delete combo;
    EXPECT_TRUE(list.expired());
    // Delivers messages and queued work left over from the deleted controls, so anything still
    // aimed at them would show up here.
    Pump();
    RunPending();
    EXPECT_TRUE(window->GetFocusedControl() == nullptr || window->GetFocusedControl() == window);
}
