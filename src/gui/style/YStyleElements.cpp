/*
 * Loads the records of buttons, checks, trackers, scroll bars and lists from their XML items and
 * resets them. Each Read hands the sub-items to the image sets and takes the remaining numbers
 * from attributes, with defaults for absent ones. Some sizes derive from images just read, so
 * images are loaded before them.
 */
#include "gui/style/YStyleElements.h"

#include "gui/style/StyleRecordReading.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
using stylerecords::Int;
using stylerecords::Sub;

// An oversampled value button is at least 60 design pixels wide.
void WidenValueButton(YStyleElementStates& states, YStyle& style) {
    YStyleImage& normal = states.images[0];
    if (normal.variants.empty()) return;
    YStylePlacement& first = normal.variants.front()->placement;
    // The minimum applies before scaling, so 40 becomes the scaled 60 while 80 stays the scaled
    // 80. Each call scales the widths again, so it may run only once after a read.
    first.minWidth = style.ScaleX(std::max(first.minWidth, 60));
    normal.drawing.width = style.ScaleX(std::max(normal.drawing.width, 60));
}
} // namespace

void YStyleButton::Read(YXMLItem& item, YStyle& style) {
    states.Read(Sub(item, "image"), style, 0);
    contentMoveX = Int(item, "contentmovex", 0);
    contentMoveY = Int(item, "contentmovey", 0);
}

void YStyleCheck::Clear() {
    for (YStyleElementStates* set : {&states, &on, &off, &grayed}) set->Clear();
}

void YStyleCheck::Read(YXMLItem& item, YStyle& style) {
    states.Read(Sub(item, "image"), style, 0);
    on.Read(Sub(item, "on"), style, 1);
    off.Read(Sub(item, "off"), style, 1);
    grayed.Read(Sub(item, "grayed"), style, 1);
    contentSpace = Int(item, "contentspace", 2);
}

// Read never sets vertical, so a vertical tracker has to be marked after this call.
void YStyleTracker::Reset() {
    for (YStyleElementStates* set : {&track, &selector, &valueButton, &pointer}) set->Clear();
    vertical = false;
    selectorOverlay = borderSize = valueBorderSize = 0;
    resizePointerX = resizePointerY = 1;
    enableValueButton = enablePointer = 0;
}

void YStyleTracker::Read(YXMLItem& item, YStyle& style) {
    track.Read(Sub(item, "image"), style, 0);
    selector.Read(Sub(item, "selector"), style, 0);
    selectorOverlay = Int(item, "selectoroverlay", 0);
    borderSize = Int(item, "bordersize", 0);
    valueBorderSize = Int(item, "valuebordersize", 0);
    enableValueButton = static_cast<uint8_t>(Int(item, "enablevaluebutton", 0));
    // The value button and the pointer are read only when enabled. When a record is read again,
    // Reset must come first, or the images of a part now disabled would remain.
    if (enableValueButton) {
        valueButton.Read(Sub(item, "valuebutton"), style, 0);
        WidenValueButton(valueButton, style);
    }
    enablePointer = static_cast<uint8_t>(Int(item, "enablepointer", 0));
    if (enablePointer) {
        resizePointerX = Int(item, "resizepointerx", 1);
        resizePointerY = Int(item, "resizepointery", 1);
        pointer.Read(Sub(item, "pointer"), style, 0);
    }
}

void YStyleScrollBar::Clear() {
    for (YStyleElementStates* set : {&track, &locator, &trackDark, &locatorDark}) set->Clear();
}

void YStyleScrollBar::Read(YXMLItem& item, YStyle& style) {
    track.Read(Sub(item, "image"), style, 1);
    locator.Read(Sub(item, "locator"), style, 1);
    // A missing dark variant is a copy of the plain one.
    if (item.FindSubItem(YString("imagedark")))
        trackDark.Read(Sub(item, "imagedark"), style, 1);
    else
        trackDark.Assign(track);
    if (item.FindSubItem(YString("locatordark")))
        locatorDark.Read(Sub(item, "locatordark"), style, 1);
    else
        locatorDark.Assign(locator);
    const int32_t arrow = Int(item, "arrowsize", 16);
    // One attribute serves both directions: horizontal bars use x, vertical bars y.
    arrowSize = {style.ScaleX(arrow), style.ScaleY(arrow)};
    int32_t w = 0;
    int32_t h = 0;
    const YStyleImage& thumb = locator.Normal();
    if (!thumb.variants.empty()) {
        w = thumb.variants.front()->bitmap.GetWidth();
        // With frameValue set the bitmap's height is ignored, so a 20 x 200 bitmap counts as 20 x
        // 20.
        h = thumb.frameValue ? w : thumb.variants.front()->bitmap.GetHeight();
    }
    // Without an image both sides fall back to 16 before scaling.
    minLocatorSize = {style.ScaleX(std::max(w, 16)), style.ScaleY(std::max(h, 16))};
    // GetCachedAttribute takes no name and relies on the HasAttribute call just before it, so no
    // other lookup may come between them.
    scrollBarSize = item.HasAttribute(YHashedString("scrollbarsize")) ? style.ScaleX(item.GetCachedAttribute().ToInt32())
                                                                       : style.ScaleX(12);
}

void YStyleList::Clear() {
    for (YStyleElementStates* set : {&background, &item, &selectedItem}) set->Clear();
}

// The parameter is called element because item is a member here.
void YStyleList::Read(YXMLItem& element, YStyle& style) {
    background.Read(Sub(element, "image"), style, 0);
    item.Read(Sub(element, "item"), style, 0);
    selectedItem.Read(Sub(element, "selecteditem"), style, 0);
}
