#pragma once

#include "gui/values/controls/YValueControl.h"

#include <cstdint>

// The dragged value controls: up and down drags (the pointer held in place), the wheel, arrows,
// Home and End change the value; Shift + click or a double click types it or picks it from a
// menu; right click gives the parameter menu or the default; Alt + press and release taps a time.
class YRotaryControl : public YValueControl {
public:
    YRotaryControl(YControl* parent, const YString& name, YValue* value, bool ownsValue);

    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    // Whether a point (control coordinates) lies on the value's text.
    virtual bool IsOnValueText(YPoint point);
    virtual void EndDrag() { dragState = static_cast<uint8_t>(dragState & ~1); }
    bool IsDragging() const { return (dragState & 1) != 0; }

    // Moves are divided by it before they reach the value: 1000 / steps for a value of 1 to 1000
    // steps, else 1.
    static int32_t DivisorFor(const YValue* value);

    YPoint anchor;
    int32_t divisor = 1;
    int32_t remainder = 0;
    double startPosition = 0;
    uint8_t dragState = 0;

protected:
    // Direct entry, or the menu of all values for a coarse discrete value.
    void Enter();
    void StartDrag(YPoint point);
    void DragTo(const YControlMessage& message, YPoint point);
};

class YKnob : public YRotaryControl {
public:
    YKnob(YControl* parent, const YString& name, YValue* value, bool ownsValue);

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The style paints the whole knob.
    void PaintContent(YDrawer&) override {}
    YSharedText GetNameText() const override { return m_label; }
    using YValueControl::GetNameText;
    bool IsOnValueText(YPoint point) override;
    void SaveHelpText(YXMLItem& item) override;

    void SetLabel(const YSharedText& label);
    const YSharedText& GetLabel() const { return m_label; }

    uint8_t knobFlags = 1;

private:
    YSharedText m_label;
};

class YValueButton : public YRotaryControl {
public:
    YValueButton(YControl* parent, const YString& name, YValue* value, bool ownsValue);
    bool IsOnValueText(YPoint) override { return false; }
    void SaveHelpText(YXMLItem& item) override;
};

class YVerticalSlider : public YRotaryControl {
public:
    YVerticalSlider(YControl* parent, const YString& name, YValue* value, bool ownsValue);
    bool IsOnValueText(YPoint point) override;
    void SaveHelpText(YXMLItem& item) override;
};

// A knob under the control with the label, in the control's last layout (a new two-column grid
// when it has none) spanning both columns.
YKnob* AddKnob(YControl& control, const YString& label, const YString& name, YValue* value, bool ownsValue);
// A knob under the parent with the label; no layout.
YKnob* CreateKnob(YControl* parent, const YString& label, const YString& name, YValue* value, bool ownsValue);
