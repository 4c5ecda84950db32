// Filling an edit without a physical keyboard: the "Key" button's window with the on-screen
// keyboard and a large copy of the edit, whose text comes back when the window closes, and the
// keyboard placed under an edit in a dialog.

#include "gui/controls/YEdit.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"

namespace {

constexpr int32_t kLarge1Font = 4;
constexpr int32_t kWindowElement = 2;

// The keyboard offers the keys and panels the edit's character filter accepts.
class FilterKeys final : public YKeyboardFilter {
public:
    explicit FilterKeys(const YCharacterFilter& filter) : m_filter(filter) {}
    bool AcceptsCharacter(char16_t character) const override { return m_filter.IsAccepted(character); }
    int32_t GetKeyboardPanels() const override { return m_filter.GetKeyboardPanels(); }

private:
    const YCharacterFilter& m_filter;
};

} // namespace

YControl* YEdit::GetKeyboardWindow() const {
    return m_keyboardWindowAlive.expired() ? nullptr : m_keyboardWindow;
}

YEdit* YEdit::GetKeyboardEdit() const { return GetKeyboardWindow() ? m_keyboardEdit : nullptr; }

void YEdit::OpenKeyboardWindow() {
    if (IsReadOnly()) return;
    if (YControl* previous = GetKeyboardWindow()) {
        m_keyboardEdit = nullptr;
        delete previous;
    }
    const FilterKeys keys(*m_filter);
    auto& keyboard = *new YOnScreenKeyboard(WindowTag{}, GetWindow(), YString("Keyboard"), &keys, IsMultiLine());
    keyboard.SetControlType(kWindowElement);
    // The keyboard opens at the pointer over a copy of the edit's text: nothing of it is kept.
    keyboard.autoSaveState = false;
    m_keyboardWindow = &keyboard;
    m_keyboardWindowAlive = keyboard.GetAliveToken();

    auto* copy = new YEdit(&keyboard, YString("Edit"), m_text.Get(), false);
    copy->SetFontIndex(kLarge1Font);
    CopySettingsTo(*copy);
    copy->SetFontIndex(kLarge1Font);
    copy->layoutRatioY = IsMultiLine() ? 100 : 0;
    keyboard.GetEditArea()->AddChild(copy);
    keyboard.SetTarget(copy);
    m_keyboardEdit = copy;

    YSharedText closeCaption;
    MakeSharedTextWithIcon(closeCaption, YString("Close"), kStdIconClose, 1);
    YControl* close = MakeButton(&keyboard, YString("Close"), closeCaption);
    close->tabStop = false;
    close->modalValue = kModalCancel;
    keyboard.GetButtonArea()->AddChild(close);

    keyboard.SetCaptionType(0);
    keyboard.CreateWindow(YString("Keyboard"), {1, 1});
    keyboard.LayoutWindow();
    keyboard.PopupAtMouse(this, 0);
    const std::weak_ptr<char> alive = m_liveness;
    keyboard.GetNotifyEvent(kOnClose).Add([this, alive](YControl&) {
        if (!alive.expired()) OnKeyboardClosed();
    });
    copy->SetFocus();
    keyboard.ShowModeless();
}

void YEdit::OnKeyboardClosed() {
    YEdit* copy = GetKeyboardEdit();
    if (!copy) return;
    const int32_t fontIndex = GetFontIndex();
    copy->CopySettingsTo(*this);
    SetFontIndex(fontIndex);
    PostChange();
    PostEvent(m_enterEvent);
}

YControl* YEdit::OpenOnScreenKeyboard(YControl* parent) {
    if (!parent) return nullptr;
    const FilterKeys keys(*m_filter);
    auto* keyboard = new YOnScreenKeyboard(parent, YString("Keyboard"), &keys, IsMultiLine());
    keyboard->SetTarget(this);
    return keyboard;
}

void YEdit::GetKeyboardText(YString& text, int32_t& index) const {
    text = m_text.Get();
    int32_t first = 0, last = -1;
    GetSelectionRange(first, last);
    index = HasSelection() ? first - 1 : m_caret;
}
