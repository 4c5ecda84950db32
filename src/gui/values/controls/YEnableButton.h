#pragma once

#include "gui/control/YCaptionButton.h"

#include <memory>

// A window caption button named "Enable" whose on/off state switches another control on and off:
// its enabled state, or in sub-control mode only whether its children take part.
class YEnableButton : public YCaptionButton {
public:
    YEnableButton(const YBinding<bool>& state, YControl* target, bool subControlMode, const YSharedText& iconText);

    // The state applied to the target; nothing is laid out.
    void ApplyState();
    void OnClick();
    void UpdateStyle(YControl& window) override;

    YControl* GetTarget() const { return m_targetAlive.expired() ? nullptr : m_target; }
    bool IsSubControlMode() const { return m_subControlMode; }

private:
    YControl* m_target;
    // A target destroyed before the button is then left alone instead of being written to.
    std::weak_ptr<char> m_targetAlive;
    bool m_subControlMode;
};
