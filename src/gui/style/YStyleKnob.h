#pragma once

// The knob element of the textured style: the record that paints knobs and rotators (a frame strip
// turned by the value, an optional centre image, arc, pointer, background and value button) and
// the two text lines, the control's name and its value.

#include "gui/style/YStyleImage.h"

#include <cstdint>

class YControl;
class YDrawer;
class YStyle;
class YXMLItem;

struct YStyleKnob {
    uint8_t enabled = 0;
    YStyleElementStates image;
    YStyleElementStates centre;
    YStyleElementStates selector;
    YStyleElementStates arc;
    YStyleElementStates background;
    YStyleElementStates valueButton;
    double baseAngle = 0.7853981633974483;
    double selectorRatio = 0.5;
    int32_t valueButtonOffsetX = 0;
    int32_t valueButtonOffsetY = 0;
    uint8_t hasCentre = 0;
    uint8_t hasArc = 0;
    uint8_t hasBackground = 0;
    uint8_t enableValueButton = 0;
    uint8_t enablePointer = 0;
    uint8_t enableMultiImage = 0;
    uint8_t centreText = 1;
    uint8_t upperCaseName = 1;
    // Written by the painter just before the images are drawn: the images' value drive reads them.
    double value = 0;
    double arcOrigin = 0;
    int32_t fontLabel = 1;
    int32_t fontUnits = 0;
    YColorChange labelColourChange;
    YColorChange unitsColourChange;
    int32_t valueAlpha = 255;
    int32_t valueLightness = 0;

    YStyleKnob() = default;
    // The images point at this record's value fields: a record stays where it was read.
    YStyleKnob(const YStyleKnob&) = delete;
    YStyleKnob& operator=(const YStyleKnob&) = delete;

    void Clear();
    // The rotator flag only changes the default label font.
    void Read(YXMLItem& item, YStyle& style, bool asRotator);
    const YStyleElementStates& RowStates() const { return enableValueButton ? valueButton : image; }
    // The frame size of the strip in design pixels: the first variant's width over its
    // oversampling, 0 without a variant.
    int32_t GetFrameSize() const;
    void Paint(YStyle& style, YDrawer& drawer, YControl& control, uint8_t state);
    // Raises the size to what the control's name and value texts need.
    void GetRotaryMetrics(YStyle& style, YControl& control, int32_t& width, int32_t& height) const;

    // Where the parts go for a control of the size: the knob square, the rectangle of the frame
    // fitted into it, its centre, and the value button (empty without one).
    struct Layout {
        YRect square{0, 0, -1, -1};
        YRect frame{0, 0, -1, -1};
        YRect valueButton{0, 0, -1, -1};
        YPoint centre;
        YSize fittedFrame{0, 0};
    };
    Layout Place(YStyle& style, YSize size) const;
};

// A style font name ("normal" 0 ... "large4" 7): the default when the key is missing, 0 for an
// empty or unknown name.
int32_t ReadStyleFontIndex(YXMLItem& item, const char* key, int32_t defaultValue);
// The pointer's offset from the knob centre for a value, by the pointer's travel on its circle.
YPoint KnobPointerOffset(double value, double baseAngle, double selectorRatio, YSize fittedFrame);
