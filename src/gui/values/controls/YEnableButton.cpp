/*
 * A caption button that switches another control on and off through a bound bool, applying the
 * state at construction, on each click and on style updates.
 */
#include "gui/values/controls/YEnableButton.h"

YEnableButton::YEnableButton(const YBinding<bool>& state, YControl* target, bool subControlMode,
                             const YSharedText& iconText)
    : YCaptionButton(YString("Enable"), iconText, true, state),
      m_target(target),
      m_targetAlive(target ? target->GetAliveToken() : std::weak_ptr<char>()),
      m_subControlMode(subControlMode) {
    // The button that turns its control on must stay usable and clear while that control is off.
    flags1 = static_cast<uint8_t>(flags1 & ~kEnabledByParentState);
    flags2 = static_cast<uint8_t>(flags2 | kOpaqueCaption);
    order = 10;
    ApplyState();
    events[0].Add([this](YControl&) { OnClick(); });
}

void YEnableButton::ApplyState() {
    // The button may be built without a target, in which case there is nothing to switch.
    YControl* target = GetTarget();
    if (!target) return;
    const bool on = switchedBinding.Get();
    if (m_subControlMode)
        target->enabledSubControls = on;
    else
        target->Enable(on);
}

void YEnableButton::OnClick() {
    ApplyState();
    if (YControl* target = GetTarget()) target->Relayout();
}

// Picks up a bound state that changed without a click; unlike OnClick, it asks for no relayout.
void YEnableButton::UpdateStyle(YControl&) { ApplyState(); }
