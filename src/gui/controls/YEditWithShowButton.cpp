// The masked edit and its "Show" button.

#include "gui/controls/YEditWithShowButton.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YControlMessage.h"

namespace {
constexpr uint8_t kCaptionFlags = 24;
}

YEditShowButton::YEditShowButton(YControl* parent, YEditWithShowButton& edit)
    : YCaptionControl(parent, YString("Show"), YSharedText("Show", kCaptionFlags)), m_edit(edit) {
    SetControlType(kButton);
    tabStop = false;
    useParentHelp = true;
}

uint8_t YEditShowButton::GetPaintState() const {
    return static_cast<uint8_t>(YControl::GetPaintState() | (m_held ? kPaintClicked : 0));
}

void YEditShowButton::Release() {
    if (!m_held) return;
    m_held = false;
    Invalidate();
    m_edit.SetShowing(false);
}

int32_t YEditShowButton::OnMessage(YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftDoubleClick:
        m_held = true;
        Invalidate();
        m_edit.SetShowing(true);
        return 1;
    case YControlMessage::kLeftUp:
    case YControlMessage::kMouseLeave:
    case kMessageFocusLost:
        Release();
        return message.type == YControlMessage::kLeftUp ? 1 : YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}

YEditWithShowButton::YEditWithShowButton(YControl* parent, const YString& name, const YBinding<YString>& text,
                                         bool keyboardButton)
    : YEdit(parent, name, text, keyboardButton) {
    m_secret = true;
    SetMaskCharacter(kMask);
    m_showButton = new YEditShowButton(this, *this);
    m_showButtonAlive = m_showButton->GetAliveToken();
    (new YSideLayout(this, YSideLayout::kRight))->AddChild(m_showButton);
    KeepTextAreaLast();
}

void YEditWithShowButton::SetShowing(bool show) {
    m_show = show;
    SetMaskCharacter(show ? 0 : kMask);
}
