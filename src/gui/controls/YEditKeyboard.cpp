// Filling an edit without a physical keyboard: the "Key" button's window with the on-screen
// keyboard and a large copy of the edit, whose text comes back when the window closes, and the
// keyboard placed under an edit in a dialog.

#include "gui/controls/YEdit.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"

namespace {

YEditKeyboardMaker& KeyboardMaker() {
    static YEditKeyboardMaker maker;
    return maker;
}

constexpr int32_t kLarge1Font = 4;
constexpr int32_t kWindowElement = 2;

// A keyboard without keys: its areas for the owner's edit and buttons are laid out as the real
// keyboard's (multi-line: buttons at the bottom, keys above them, the edit in the rest; single
// line: the edit at the top, buttons at the bottom, keys between).
class StandInKeyboard final : public YEditKeyboard {
public:
    StandInKeyboard(YControl* parent, YControl* owner, const YString& name, bool multiLine) {
        m_control = parent ? new YControl(parent, name) : new YControl(YControl::WindowTag{}, owner, name);
        m_control->SetControlType(YControl::kEmpty);
        if (multiLine) {
            m_buttons = new YSideLayout(m_control, YSideLayout::kBottom);
            new YSideLayout(m_control, YSideLayout::kBottom);
            m_edits = new YStackLayout(m_control, YStackLayout::kHorizontal);
        } else {
            m_edits = new YSideLayout(m_control, YSideLayout::kTop);
            m_buttons = new YSideLayout(m_control, YSideLayout::kBottom);
            new YStackLayout(m_control, YStackLayout::kHorizontal);
        }
    }
    YControl& GetControl() override { return *m_control; }
    void AddToEditArea(YControl& control) override { m_edits->AddChild(&control); }
    void AddToButtonArea(YControl& control) override { m_buttons->AddChild(&control); }
    void SetTarget(YControl* target) override { m_target = target; }

private:
    YControl* m_control = nullptr;
    YLayout* m_edits = nullptr;
    YLayout* m_buttons = nullptr;
    YControl* m_target = nullptr;
};

std::unique_ptr<YEditKeyboard> MakeKeyboard(YControl* parent, YControl* owner, const YCharacterFilter* filter,
                                            bool multiLine) {
    const YString name("Keyboard");
    if (const YEditKeyboardMaker& maker = KeyboardMaker())
        if (auto keyboard = maker(parent, owner, name, filter, multiLine)) return keyboard;
    return std::make_unique<StandInKeyboard>(parent, owner, name, multiLine);
}

} // namespace

void SetEditKeyboardMaker(YEditKeyboardMaker maker) { KeyboardMaker() = std::move(maker); }

YControl* YEdit::GetKeyboardWindow() const {
    return m_keyboardWindowAlive.expired() ? nullptr : m_keyboardWindow;
}

YEdit* YEdit::GetKeyboardEdit() const { return GetKeyboardWindow() ? m_keyboardEdit : nullptr; }

void YEdit::OpenKeyboardWindow() {
    if (IsReadOnly()) return;
    if (YControl* previous = GetKeyboardWindow()) {
        m_keyboard.reset();
        m_keyboardEdit = nullptr;
        delete previous;
    }
    m_keyboard = MakeKeyboard(nullptr, GetWindow(), m_filter, IsMultiLine());
    YControl& keyboard = m_keyboard->GetControl();
    keyboard.SetControlType(kWindowElement);
    m_keyboardWindow = &keyboard;
    m_keyboardWindowAlive = keyboard.GetAliveToken();

    auto* copy = new YEdit(&keyboard, YString("Edit"), m_text.Get(), false);
    copy->SetFontIndex(kLarge1Font);
    CopySettingsTo(*copy);
    copy->SetFontIndex(kLarge1Font);
    copy->layoutRatioY = IsMultiLine() ? 100 : 0;
    m_keyboard->AddToEditArea(*copy);
    m_keyboard->SetTarget(copy);
    m_keyboardEdit = copy;

    YSharedText closeCaption;
    MakeSharedTextWithIcon(closeCaption, YString("Close"), kStdIconClose, 1);
    YControl* close = MakeButton(&keyboard, YString("Close"), closeCaption);
    close->tabStop = false;
    close->modalValue = kModalCancel;
    m_keyboard->AddToButtonArea(*close);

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
    m_attachedKeyboard = MakeKeyboard(parent, nullptr, m_filter, IsMultiLine());
    m_attachedKeyboard->SetTarget(this);
    return &m_attachedKeyboard->GetControl();
}
