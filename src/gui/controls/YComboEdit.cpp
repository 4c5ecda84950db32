// The combo edit: its drop-down list and menu button, the item list from descriptions, the keys
// that open the list and its help text.

#include "gui/controls/YComboEdit.h"

#include "core/text/YStringArray.h"
#include "gui/control/KeyCodes.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YControlMessage.h"
#include "xml/YXMLItem.h"

namespace {
using keycodes::kKeyDown;
using keycodes::kKeyUp;
// The list is never narrower than this, however short its texts.
constexpr int32_t kMinimumListWidth = 100;

using controlvalues::IsNamed;

using controlvalues::WriteText;
} // namespace

YComboEdit::YComboEdit(YControl* parent, const YString& name, const YString& text)
    : YEdit(parent, name, text, true) {
    // The click handler added next and the arrow keys in OnMessage both use m_dropDown without
    // testing it, so the list exists before anything can open it.
    BuildDropDown();
    AddMenuButton();
}

YComboEdit::~YComboEdit() {
    // The list goes first, while the edit that hears its close notification is still whole.
    m_dropDown.reset();
}

void YComboEdit::BuildDropDown() {
    // Owned by the edit's top-level window, which the list takes from the edit.
    m_dropDown = std::make_unique<YComboDropDownList>(this, YString());
    m_dropDown->minClientSize.width = kMinimumListWidth;
    m_dropDown->GetNotifyEvent(kOnClose).Add([this](YControl&) { OnDropDownClosed(); });
}

void YComboEdit::AddMenuButton() {
    YSharedText caption;
    MakeSharedIconText(caption, YStdIconNames::Find(YString("downtriangle")), 0);
    YControl* button = MakeButton(this, YString("Menu"), caption);
    button->useParentHelp = true;
    // ShowModeless does not wait for a choice. The handler ends while the list is still open, and
    // the chosen text arrives later through OnDropDownClosed.
    button->GetClickEvent(kClick).Add([this](YControl&) { m_dropDown->ShowModeless(); });
    (new YSideLayout(this, YSideLayout::kRight))->AddChild(button);
    m_menuButton = button;
    // The token lets GetMenuButton answer null once the button is destroyed, instead of a dangling
    // pointer.
    m_menuButtonAlive = button->GetAliveToken();
    // The base constructor has already made the text area. Making it anew puts it behind the side
    // layout just added, so that the text gets only the space the button leaves.
    KeepTextAreaLast();
}

void YComboEdit::SetItems(const YStringArray& texts) {
    YMenuListModel* model = m_dropDown->GetMenuModel();
    if (!model) return;
    // The earlier choice is forgotten before its row leaves the model, so a later GetChosenIndex
    // does not look for a row that is gone.
    m_dropDown->ResetChoice(nullptr);
    model->Clear();
    for (const YString& text : texts) model->Add(MakeItem(text));
    m_dropDown->RefreshFromModel();
}

YTextMenuItem* YComboEdit::MakeItem(const YString& text) { return new YTextMenuItem(text); }

// The index decides, not the text: GetChosenText is empty both without a choice and for a row
// whose text is empty, and the second must still reach SetText.
void YComboEdit::OnDropDownClosed() {
    if (m_dropDown->GetChosenIndex() < 0) return;
    SetText(m_dropDown->GetChosenText());
}

void YComboEdit::LoadDescription(const YXMLItem& item) {
    YEdit::LoadDescription(item);
    YStringArray texts;
    if (const YXMLItem* items = item.FindSubItem(YString("items")))
        for (const YXMLItem* sub = items->GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (!IsNamed(*sub, "item")) continue;
            YString text;
            text = sub->GetRequiredAttribute(YHashedString(YString("text")));
            texts.Add(text);
        }
    // This also runs when the description has no "items". The array is then empty and the list
    // loses its earlier rows.
    SetItems(texts);
}

int32_t YComboEdit::OnMessage(YControlMessage& message) {
    // The unqualified kKeyUp and kKeyDown are the arrow keys from keycodes. Those qualified with
    // YControlMessage below are message types, a key released and a key pressed.
    const bool listKey = message.key == kKeyUp || message.key == kKeyDown;
    if (message.type == YControlMessage::kKeyDown && listKey) {
        m_dropDown->ShowModeless();
        return 1;
    }
    // The release of an arrow key is answered here too, so the base edit does not get the second
    // half of a keystroke whose first half it never saw.
    if (message.type == YControlMessage::kKeyUp && listKey) return 1;
    return YEdit::OnMessage(message);
}

void YComboEdit::SaveHelpText(YXMLItem& item) {
    YEdit::SaveHelpText(item);
    WriteText(item, "controlname", YString("Combo-edit"));
    WriteText(item, "control",
              YString("Combo-edit control is editable like a normal editor, however you can use button "
                      "located on the right-hand side to show a menu containing the predefined values."));
    item.AppendSubItem(YString("controlitem"))
        .GetValue()
        .SetText(YString("<control>Up, Down or Space key</control> or a click on the button shows the menu."));
}

namespace {
// The edit is created under its parent before its description is read. If reading throws, it is
// deleted, so no half-described edit stays behind, and the exception goes on to the caller.
YControl* MakeComboEdit(YControl* parent, const YXMLItem& item, bool add) {
    auto* edit = new YComboEdit(parent, YString(), YString());
    try {
        edit->LoadDescription(item);
    } catch (...) {
        delete edit;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(edit);
    return edit;
}
} // namespace

void RegisterComboEdit(YGUITypeRegistry& registry) { registry.RegisterElement(YString("comboedit"), &MakeComboEdit); }
