// The masked edit with its Show switch: masked display, the clear text while the switch is on,
// and a secret that never reaches the clipboard, the window state or the caption.

#include "EditSupport.h"
#include "KeyCodes.h"

#include "gui/control/YClipboard.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEditWithShowButton.h"
#include "support/TempFiles.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <fstream>
#include <iterator>

using namespace edittest;

namespace {
class EditSecret : public EditFixture {
protected:
    YEditWithShowButton* MakeSecret(const char* text) {
        YEditWithShowButton* edit = Make<YEditWithShowButton>(false, Text(text), false);
        return edit;
    }
    static std::string Shown(const YEdit& edit) {
        YString shown;
        edit.GetDisplayText(shown);
        return Utf8(shown);
    }
    YPoint ButtonCentre(YEditWithShowButton& edit) {
        const YRect rect = edit.GetShowButton()->GetRectInWindow();
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
};
} // namespace

TEST_F(EditSecret, TheShowSwitchRevealsTheTextWhileItIsOn) {
    YEditWithShowButton* edit = MakeSecret("s3cret");
    EXPECT_EQ(Shown(*edit), "######");
    ASSERT_NE(edit->GetShowButton(), nullptr);
    const YPoint button = ButtonCentre(*edit);
    auto click = [&](YPoint at) {
        Mouse(YControlMessage::kLeftDown, button);
        Mouse(YControlMessage::kLeftUp, at);
        RunPending();
    };
    // A click switches it on and the clear text stays shown; the next click masks it again.
    click(button);
    EXPECT_TRUE(edit->IsShowing());
    EXPECT_TRUE(edit->GetShowButton()->IsShownSwitched());
    EXPECT_EQ(Shown(*edit), "s3cret");
    click(button);
    EXPECT_FALSE(edit->IsShowing());
    EXPECT_EQ(Shown(*edit), "######");
    // Released away from the button it does not switch.
    click({1, 1});
    EXPECT_FALSE(edit->IsShowing());
    EXPECT_EQ(Shown(*edit), "######");
    // The stored text never changes.
    EXPECT_EQ(Utf8(edit->GetText()), "s3cret");
}

TEST_F(EditSecret, TheSecretNeverReachesTheClipboard) {
    YEditWithShowButton* edit = MakeSecret("s3cret");
    YClipboard::PutUnicodeText(Text("before"));
    Key('A', kCtrl);
    Key('C', kCtrl);
    edit->Copy();
    edit->OnMenuChoice(0);
    YString text;
    YClipboard::GetUnicodeText(text);
    EXPECT_EQ(Utf8(text), "before");
    for (const YEditMenuRow& row : edit->GetContextMenuRows())
        EXPECT_TRUE(!row.enabled || (row.value != 0 && row.value != 2)) << Utf8(row.text);
    // Also while the text is shown.
    Mouse(YControlMessage::kLeftDown, ButtonCentre(*edit));
    edit->Copy();
    YClipboard::GetUnicodeText(text);
    EXPECT_EQ(Utf8(text), "before");
    // A plain edit with a mask character keeps its secret as well.
    YEdit* plain = Make(false, Text("pin"), false);
    plain->SetMaskCharacter(u'*');
    Key('A', kCtrl);
    Key('C', kCtrl);
    YClipboard::GetUnicodeText(text);
    EXPECT_EQ(Utf8(text), "before");
}

TEST_F(EditSecret, TheSecretIsNotKeptInWindowStateNorInTheCaption) {
    YEditWithShowButton* edit = MakeSecret("s3cret");
    edit->enableSaveState = true;
    YXMLItem state(YString("WindowState"));
    window->SaveWindowState(state);
    const YTempFolder folder("kwsecret");
    const std::string path = folder / "EditSecretState.xml";
    SaveXMLTextFile(state, YString::FromCString(path.c_str()), false);
    std::ifstream file(path);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<Edit"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
    EXPECT_TRUE(edit->GetCaption().IsEmpty());
    // A state file that names a text does not replace the secret.
    YXMLItem forged(YString("WindowState"));
    YVariant value;
    value.SetText(YString("planted"));
    forged.GetOrAddSubItem(YString("Edit")).SetAttribute(YHashedString(YString("text")), value);
    window->LoadWindowState(forged);
    EXPECT_EQ(Utf8(edit->GetText()), "s3cret");
}
