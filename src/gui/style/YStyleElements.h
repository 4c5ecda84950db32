#pragma once

// The element records of a textured style: each holds the state sets its element paints from and
// the few numbers its geometry needs.

#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/style/YStyleImage.h"
#include "gui/style/YStyleCaption.h"
#include "gui/style/YStyleKnob.h"

#include <array>
#include <cstdint>

class YStyle;
class YXMLItem;

struct YStyleButton {
    YStyleElementStates states;
    int32_t contentMoveX = 0;
    int32_t contentMoveY = 0;

    void Read(YXMLItem& item, YStyle& style);
};

struct YStyleCheck {
    YStyleElementStates states;
    YStyleElementStates on;
    YStyleElementStates off;
    YStyleElementStates grayed;
    int32_t contentSpace = 2;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
};

struct YStyleTracker {
    // The marker of a value that is not set.
    static constexpr double kUnset = 1.7e308;

    bool vertical = false;
    YStyleElementStates track;
    YStyleElementStates selector;
    YStyleElementStates valueButton;
    YStyleElementStates pointer;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    int32_t resizePointerX = 1;
    int32_t resizePointerY = 1;
    uint8_t enableValueButton = 0;
    uint8_t enablePointer = 0;

    // Where the parts go in a rectangle: the track (in/out), the pointer's size, the value button
    // and the track coordinates of the pointer centre at value 0 (start) and 1 (end).
    struct Layout {
        YRect track;
        YSize pointerSize{0, 0};
        YRect valueButton{0, 0, -1, -1};
        int32_t start = 0;
        int32_t end = 0;
    };

    void Reset();
    void Read(YXMLItem& item, YStyle& style);
    Layout Place(YStyle& style, const YRect& rect, bool showValueButton) const;
    // Values normalised to 0..1 or kUnset; true asks the caller to paint the content.
    bool Paint(YStyle& style, YControl& control, YDrawer& drawer, double value1, double value2, const YRect& rect,
               uint8_t state, bool showValueButton) const;
    // The states that give the element table its row.
    const YStyleElementStates& RowStates() const { return enableValueButton ? valueButton : track; }
};

struct YStyleScrollBar {
    YStyleElementStates track;
    YStyleElementStates locator;
    YStyleElementStates trackDark;
    YStyleElementStates locatorDark;
    // Length of the arrow area at each end, horizontal bars x, vertical bars y.
    YPoint arrowSize{16, 16};
    YPoint minLocatorSize{16, 16};
    int32_t scrollBarSize = 12;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
};

struct YStyleList {
    YStyleElementStates background;
    YStyleElementStates item;
    YStyleElementStates selectedItem;

    void Clear();
    void Read(YXMLItem& element, YStyle& style);
};

struct YStyleCheckIcons {
    YAlphaMask on;
    YAlphaMask off;
    YAlphaMask grayed;
    uint8_t alpha = 255;
};
