#pragma once

#include "gui/control/YCaptionControl.h"
#include "gui/controls/YEdit.h"

class YEditWithShowButton;

// The "Show" button of a masked edit: the text is shown in the clear only while the button is held
// down, and masked again as soon as it is released or loses the mouse.
class YEditShowButton final : public YCaptionControl {
public:
    YEditShowButton(YControl* parent, YEditWithShowButton& edit);
    int32_t OnMessage(YControlMessage& message) override;
    uint8_t GetPaintState() const override;
    bool IsHeld() const { return m_held; }

private:
    void Release();
    YEditWithShowButton& m_edit;
    bool m_held = false;
};

// A single-line edit for secret input (a password): every character shows as "#" unless its
// "Show" button is held down. Its text is never copied to the clipboard or kept in window state.
class YEditWithShowButton : public YEdit {
public:
    static constexpr char16_t kMask = u'#';

    YEditWithShowButton(YControl* parent, const YString& name, const YBinding<YString>& text, bool keyboardButton);
    YEditWithShowButton(YControl* parent, const YString& name, const YString& text, bool keyboardButton)
        : YEditWithShowButton(parent, name, YBinding<YString>(text), keyboardButton) {}

    // The show flag: true while the clear text is shown.
    bool IsShowing() const { return m_show; }
    YEditShowButton* GetShowButton() const { return m_showButtonAlive.expired() ? nullptr : m_showButton; }
    // Shows the clear text or masks it again.
    void SetShowing(bool show);

private:
    bool m_show = false;
    YEditShowButton* m_showButton = nullptr;
    std::weak_ptr<char> m_showButtonAlive;
};
