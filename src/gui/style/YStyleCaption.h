#pragma once

// Background elements (windows, panels, controls, displays, editors, edits, menus) and the caption
// band they show at their top for a control with a caption: the caption record with its sizes,
// the band's painting and the caption text.

#include "gui/style/YStyleImage.h"

#include <array>
#include <cstdint>

class YControl;
class YDrawer;
class YSharedText;
class YStyle;
class YTexturedStyle;
class YXMLItem;

struct YStyleCaption {
    YStyleElementStates states;
    uint8_t captionTextColorBW = 1;
    int32_t captionFont = 0;
    int32_t captionHeight = 0;
    int32_t topBorder = 0;
    int32_t captionImageHeight = 0;
    int32_t contentTopBorder = 0;
    int32_t contentBottomBorder = 0;
    int32_t contentLeftBorder = 0;
    int32_t contentRightBorder = 0;
    int32_t captionTextOffset = 0;
    uint8_t backgroundUnderCaption = 0;
    uint8_t paintHighCaption = 1;
    uint8_t centerText = 1;

    void Clear();
    // a: the oversampling of the element's images; captions of oversampled elements are divided by
    // it, the others keep in file pixels what the caption image's inset already covers.
    void Read(YXMLItem& item, YStyle& style, int32_t a);
};

struct YStyleBackgroundElement {
    YStyleElementStates states;
    // Small, normal and large caption.
    std::array<YStyleCaption, 3> captions;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
    // Paints the element and, for a control with a caption, its caption band and text. With the
    // background kept out of the band the rectangle's top moves below it.
    void Paint(YControl& control, YDrawer& drawer, YTexturedStyle& style, YRect& rect, uint8_t state) const;
};

// Draws the caption text of a control that has a caption bar into the bar's text area.
void PaintCaption(YTexturedStyle& style, YControl& control, YDrawer& drawer);

// Whether the control shows its caption text object rather than its plain caption: the object is
// more than a plain text (a picture, markup, a formatted text) or says something else.
bool ShowsCaptionText(const YControl& control, const YSharedText& caption);
