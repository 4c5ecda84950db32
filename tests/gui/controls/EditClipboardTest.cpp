// Cut, copy and paste through the in-memory clipboard of the headless window layer, the bounds and
// filters of pasted text, clipboard errors, and the context menu's rows and commands.

#include "EditSupport.h"
#include "KeyCodes.h"

#include "gui/control/YClipboard.h"
#include "gui/dialogs/YMessageBoxes.h"

using namespace edittest;

namespace {
class EditClipboard : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        previous = SetDialogPresenter(&dialogs);
    }
    void TearDown() override {
        SetDialogPresenter(previous);
        SetEditMenuPresenter({});
        EditFixture::TearDown();
    }
    static std::string Clipboard() {
        YString text;
        YClipboard::GetUnicodeText(text);
        return Utf8(text);
    }

    YScriptedDialogPresenter dialogs;
    YDialogPresenter* previous = nullptr;
};

std::string Rows(const std::vector<YEditMenuRow>& rows) {
    std::string out;
    for (const YEditMenuRow& row : rows) out += Utf8(row.text) + (row.enabled ? "+ " : "- ");
    return out;
}
} // namespace

TEST_F(EditClipboard, CopyAndPasteTheSelection) {
    YEdit* edit = Make(false, Text("copy these words"), false);
    Key(36);
    Key(39, kCtrl);
    Key(39);
    Key(39, kCtrl | kShift);
    Key('C', kCtrl);
    EXPECT_EQ(Clipboard(), "these");
    Key(35);
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(edit->GetText()), "copy these wordsthese");
    EXPECT_EQ(edit->GetCaret(), 21);
    // Pasting over a selection replaces it.
    Key('A', kCtrl);
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(edit->GetText()), "these");
    RunPending();
    EXPECT_EQ(changes, 2);
    // Without the clipboard flag the keys do nothing.
    edit->SetClipboardCommands(false);
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(edit->GetText()), "these");
}

TEST_F(EditClipboard, PastedTextIsBoundedAndFilteredAsTheEditSays) {
    YEdit* edit = Make(true, YString(), false);
    YString large;
    large.AppendRepeated(u'x', 70000);
    YClipboard::PutUnicodeText(large);
    Key('V', kCtrl);
    EXPECT_EQ(edit->GetText().GetLength(), YEdit::kMaxPasteLength);

    // Multi-line: newlines and tabs come in, other control characters do not.
    edit->SetText(YString());
    YClipboard::PutUnicodeText(Text("a\r\nb\tc\x1b[2Jd"));
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(edit->GetText()), "a\nb\tc[2Jd");

    // Single-line: line breaks and tabs become blanks; the filter and the maximum length apply.
    YEdit* single = Make(false, Text("12"), false);
    single->SetCaret(2);
    YClipboard::PutUnicodeText(Text("3\n4\t5"));
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(single->GetText()), "123 4 5");
    single->SetText(Text("1"));
    single->SetCaret(1);
    single->SetFilter(&kIntegerFilter);
    single->SetMaxLength(4);
    YClipboard::PutUnicodeText(Text("2a3-4-5"));
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(single->GetText()), "123-");
    // At the maximum length nothing comes in and no change is queued.
    RunPending();
    changes = 0;
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(single->GetText()), "123-");
    RunPending();
    EXPECT_EQ(changes, 0);
}

TEST_F(EditClipboard, AnEmptyClipboardShowsItsErrorAndChangesNothing) {
    YEdit* edit = Make(false, Text("keep"), false);
    Key('A', kCtrl);
    YClipboard::PutUnicodeText(YString());
    Key('V', kCtrl);
    EXPECT_EQ(Utf8(edit->GetText()), "keep");
    EXPECT_TRUE(edit->HasSelection());
    ASSERT_EQ(dialogs.GetRequests().size(), 1u);
    EXPECT_EQ(dialogs.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_EQ(Utf8(dialogs.GetRequests()[0].message), "No data present in clipboard. ");
}

TEST_F(EditClipboard, TheContextMenuOffersWhatTheStateAllows) {
    YEdit* edit = Make(false, Text("menu"), false);
    std::vector<YEditMenuRow> shown;
    int32_t choice = -1;
    SetEditMenuPresenter([&](YControl&, const std::vector<YEditMenuRow>& rows) {
        shown = rows;
        return choice;
    });
    EXPECT_EQ(Rows(edit->GetContextMenuRows()), "Copy- Paste+ Cut- Clear+ Select all+ ");
    // Select all (the last row) from a right click.
    choice = 4;
    const YRect rect = edit->GetRectInWindow();
    const YPoint inside{rect.left + 10, (rect.top + rect.bottom) / 2};
    Mouse(YControlMessage::kRightDown, inside);
    Mouse(YControlMessage::kRightUp, inside);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(Utf8(shown[0].icon), "clipboardcopy");
    EXPECT_TRUE(edit->HasSelection());
    EXPECT_EQ(Rows(edit->GetContextMenuRows()), "Copy+ Paste+ Cut+ Clear+ Select all+ ");
    // Cut copies and deletes; a disabled row does nothing.
    edit->OnMenuChoice(2);
    EXPECT_EQ(Clipboard(), "menu");
    EXPECT_EQ(Utf8(edit->GetText()), "");
    choice = 3;
    Mouse(YControlMessage::kRightDown, inside);
    Mouse(YControlMessage::kRightUp, inside);
    EXPECT_EQ(Rows(shown), "Copy- Paste+ Cut- Clear- Select all+ ");
    // Read-only: only Copy and Select all.
    edit->SetReadOnly(true);
    EXPECT_EQ(Rows(edit->GetContextMenuRows()), "Copy- Select all+ ");
}
