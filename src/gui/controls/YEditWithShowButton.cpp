// The masked edit and its "Show" switch.

#include "gui/controls/YEditWithShowButton.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/drawing/text/YText.h"

namespace {
constexpr uint8_t kCaptionFlags = 24;
}

YEditWithShowButton::YEditWithShowButton(YControl* parent, const YString& name, const YBinding<YString>& text,
                                         bool keyboardButton)
    : YEdit(parent, name, text, keyboardButton) {
    m_secret = true;
    SetMaskCharacter(kMask);
    m_showButton = new YButton(this, YString("Show"), YSharedText("Show", kCaptionFlags), YBinding<bool>::To(m_show));
    m_showButton->tabStop = false;
    m_showButton->useParentHelp = true;
    m_showButton->GetClickEvent(kClick).Add([this](YControl&) { ApplyShowFlag(); });
    m_showButtonAlive = m_showButton->GetAliveToken();
    (new YSideLayout(this, YSideLayout::kRight))->AddChild(m_showButton);
    // The text area's layout takes what the layouts before it left, so it has to follow the
    // button's side layout just added; otherwise the text would not make room for the button.
    KeepTextAreaLast();
}

// A mask character of 0 means the text is shown unmasked.
void YEditWithShowButton::ApplyShowFlag() { SetMaskCharacter(m_show ? 0 : kMask); }

void YEditWithShowButton::SetShowing(bool show) {
    // The button shows m_show through its binding, so a change made here in code has to repaint
    // it.
    if (m_show != show && GetShowButton()) m_showButton->Invalidate();
    m_show = show;
    ApplyShowFlag();
}
