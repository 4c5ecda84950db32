#pragma once

// The common road of the standard controls' factories: the control is made, reads its description
// and joins the parent's current layout; a failure while reading takes the control away again.

#include "gui/control/YControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"

template <class Make> YControl* CreateDescribed(YControl* parent, const YXMLItem& item, bool add, Make make) {
    YControl* control = make(parent);
    try {
        control->LoadDescription(item);
    } catch (...) {
        delete control;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout() && parent->GetClientControl() != control)
        parent->GetCurrentLayout()->AddChild(control);
    return control;
}

// A caption with its text-layout flags (bit 0 centred and bit 1 right-aligned across, bit 2 bottom
// and bit 3 centred down, bit 4 one line), its block placed in the control by the same flags.
inline YSharedText MakeLaidOutCaption(const YString& text, int flags) { return YSharedText(text, flags); }
