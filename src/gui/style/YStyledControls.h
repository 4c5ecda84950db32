#pragma once

// What the element painters of the textured style ask of the controls they paint beyond the
// control base: the check box's state, the scroll bar's thumb and the values of value displays.
// The controls implement these; a control without them paints as its element's plain state image.

#include "core/values/YRect.h"
#include "gui/control/YBinding.h"
#include "gui/drawing/text/YLaidText.h"

#include <array>
#include <cstdint>

class YLock;
class YSharedText;
class YString;
struct YControlMessage;

class YStyledCheck {
public:
    virtual ~YStyledCheck() = default;
    // 0 off, 1 on, 2 the third (undetermined) state.
    virtual int32_t GetCheckState() const = 0;
    // In a check-box group or with the radio-button option.
    virtual bool IsRadioButton() const = 0;
    // The picture shown instead of the mark for a state; false when the mark is drawn.
    virtual bool GetStateImage(YSharedText& /*out*/, int32_t /*state*/) const { return false; }
};

class YStyledScrollBar {
public:
    virtual ~YStyledScrollBar() = default;
    // Places the thumb between the arrow areas: its first and last pixel along the bar.
    virtual void UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) = 0;
    // The bar's own mouse handling and hit test, given the length of its arrow areas.
    virtual int32_t HandleMouse(int32_t /*arrowLength*/, YControlMessage& /*message*/) { return 0; }
    virtual int32_t HitTestPart(int32_t /*arrowLength*/, YPoint /*point*/) { return 0; }
};

class YStyledValues {
public:
    virtual ~YStyledValues() = default;
    // How many value objects the control shows (0, 1, or 2 for an interval).
    virtual int32_t GetValueCount() const = 0;
    // The value of an object normalised to 0..1.
    virtual double GetNormalizedValue(int32_t index) const = 0;
    virtual bool ShowsValueButton() const { return false; }
    // Where the arc of a value starts, normalised to 0..1 (0.5 for ranges centred on zero).
    virtual double GetNormalizedOrigin(int32_t /*index*/) const { return 0; }
    // Knobs and rotators: the texts are rebuilt from the values before they are drawn; the name and
    // the value text, read under the text lock (null: none).
    virtual void UpdateFromValue() {}
    virtual void GetNameText(YString& /*out*/) const {}
    virtual void GetValueText(YString& /*out*/) const {}
    virtual YLock* GetTextLock() { return nullptr; }
    // The value text counts in the control's size and is drawn without clipping.
    virtual bool SizesToValueText() const { return false; }
    // The size of the value text alone, in the control's current font: a knob's own content size
    // asks the style, so the style cannot ask the knob's content size back.
    virtual void GetValueTextSize(int32_t& /*width*/, int32_t& /*height*/) {}

    // The layouts of the name (0) and of the value text (1) as the knob's last paint laid them
    // out, kept for the next one; used under the text lock.
    YLaidText& KeptTextLayout(int32_t index) { return m_keptText[static_cast<std::size_t>(index & 1)]; }

private:
    std::array<YLaidText, 2> m_keptText;
};

// What the caption bar sets on its buttons beyond the control base and the caption control; the
// button class implements it. A stand-in button without it keeps its plain behaviour.
class YStyledCaptionButton {
public:
    virtual ~YStyledCaptionButton() = default;
    virtual void SetSwitchable(bool /*switchable*/) {}
    virtual void SetToggleOnClick(bool /*toggle*/) {}
    virtual void SetUnswitchable(bool /*unswitchable*/) {}
    virtual void SetSwitched(bool /*switched*/) {}
    // Null clears the text.
    virtual void SetSwitchedText(const YSharedText* /*text*/) {}
    virtual void SetActiveText(const YSharedText& /*text*/) {}
    virtual void SetSecondText(const YSharedText& /*text*/) {}
    // The button's switched and active states follow the bindings (outside variables are shared).
    virtual void BindSwitched(const YBinding<bool>& /*binding*/) {}
    virtual void BindActive(const YBinding<bool>& /*binding*/) {}
};
