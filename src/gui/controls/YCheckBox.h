#pragma once

#include "gui/control/YBinding.h"
#include "gui/control/YCaptionControl.h"
#include "gui/style/YStyledControls.h"

#include <cstdint>
#include <vector>

class YCheckBoxGroup;
class YGUITypeRegistry;

// A caption with a box in front that holds one of two or three states (0 unchecked, 1 checked, 2
// the third state), or a radio button. The state is its own byte or an outside variable bound to
// it. A user's change fires the change event at once.
class YCheckBox : public YCaptionControl, public YStyledCheck {
public:
    static constexpr uint8_t kRadioButton = 0x01;
    static constexpr uint8_t kThreeState = 0x02;
    static constexpr int32_t kEnterKey = 13;

    YCheckBox(YControl* parent, const YString& name, YSharedText caption, const YBinding<int8_t>& state);

    void LoadDescription(const YXMLItem& item) override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    void ResetState() override;
    void OnMouseHover(bool inside);

    // YStyledCheck
    int32_t GetCheckState() const override { return m_state.Get(); }
    bool IsRadioButton() const override { return m_group != nullptr || (options & kRadioButton) != 0; }
    // The picture of a state, when one is set; throws for a state outside 0..2.
    bool GetStateImage(YSharedText& out, int32_t state) const override;

    // Rebinds or sets the state: no change event.
    void SetChecked(const YBinding<int8_t>& state);
    // The click: the next state, the group, the change event.
    void Toggle();
    // Back to the default state; with a message the Ctrl test against "RightClickDefault" may open
    // the parameter menu instead.
    bool ResetToDefault(const YControlMessage* message);
    bool ShowParameterMenu();
    void SetStateImage(int32_t state, const YSharedText& image);

    YCheckBoxGroup* GetGroup() const { return m_group; }
    int32_t GetDefaultState() const { return m_defaultState; }
    void SetDefaultState(int32_t state) { m_defaultState = state; }
    uint8_t options = 0;

private:
    friend class YCheckBoxGroup;
    // Stores a state (has-value set); answers whether it differed.
    bool Store(int8_t state);
    void UpdateGroup();

    YBinding<int8_t> m_state;
    YCheckBoxGroup* m_group = nullptr;
    YSharedText m_images[3];
    uint8_t m_imageSet[3] = {0, 0, 0};
    int32_t m_defaultState = 0;
    bool m_hoverShown = false;
};

// Keeps at most one member checked: a change of any member leaves it the only checked one. Owned
// by the window that builds the boxes, which keeps it alive as long as they live.
class YCheckBoxGroup {
public:
    void Add(YCheckBox* box);
    const std::vector<YCheckBox*>& GetMembers() const { return m_members; }
    YCheckBox* GetCurrent() const { return m_current; }

private:
    friend class YCheckBox;
    std::vector<YCheckBox*> m_members;
    YCheckBox* m_current = nullptr;
};

void RegisterCheckBox(YGUITypeRegistry& registry);
