#pragma once

#include "gui/controls/selector/YItemSelector.h"

#include <memory>

class YValue;

// Gives the value controls' type names ("knob", "rotator", "valuebutton", "vtracker", "tracker",
// "switcher") their factories in the GUI type registry, and lets the item selector take its
// steps from a "value" child of its description. A program calls it once at start-up, beside
// RegisterValueObjects; calling it again changes nothing.
void RegisterValueControls();

// A typed value seen by the item selector: its steps are the selector's items.
class YSelectorValueAdapter : public YSelectorValue {
public:
    explicit YSelectorValueAdapter(std::unique_ptr<YValue> value);
    ~YSelectorValueAdapter() override;
    int32_t GetStepCount() const override;
    YSharedText GetStepCaption(int32_t step) const override;
    double GetPosition() const override;
    void SetStep(int32_t step) override;
    bool HandleRightClick(YItemSelector& selector, const YControlMessage& message) override;
    // The value under "Value", or the state item itself, as a value control reads it.
    void LoadState(YItemSelector& selector, const YXMLItem& item) override;
    YValue& GetValue() const { return *m_value; }

private:
    std::unique_ptr<YValue> m_value;
};
