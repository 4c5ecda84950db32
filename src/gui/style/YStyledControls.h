#pragma once

// What the element painters of the textured style ask of the controls they paint beyond the
// control base: the check box's state, the scroll bar's thumb and the values of value displays.
// The controls implement these; a control without them paints as its element's plain state image.

#include "core/values/YRect.h"

#include <cstdint>

class YSharedText;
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
};
