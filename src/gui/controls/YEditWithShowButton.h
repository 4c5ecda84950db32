#pragma once

#include "gui/controls/YEdit.h"

class YButton;

// A single-line edit for secret input (a password): every character shows as "#" while its "Show"
// switch is off; switched on, the text shows in the clear. Its text is never copied to the clipboard
// or kept in window state.
class YEditWithShowButton : public YEdit {
public:
    static constexpr char16_t kMask = u'#';

    YEditWithShowButton(YControl* parent, const YString& name, const YBinding<YString>& text, bool keyboardButton);
    YEditWithShowButton(YControl* parent, const YString& name, const YString& text, bool keyboardButton)
        : YEditWithShowButton(parent, name, YBinding<YString>(text), keyboardButton) {}

    // The show flag, which the "Show" switch is bound to: true while the clear text is shown.
    bool IsShowing() const { return m_show; }
    YButton* GetShowButton() const { return m_showButtonAlive.expired() ? nullptr : m_showButton; }
    // Shows the clear text or masks it again; the switch follows.
    void SetShowing(bool show);

private:
    // The switch's click: the mask follows the show flag.
    void ApplyShowFlag();

    bool m_show = false;
    YButton* m_showButton = nullptr;
    std::weak_ptr<char> m_showButtonAlive;
};
