#pragma once

// A minimal style for the GUI suites: it answers every style slot the control base calls with
// settable metrics, paints each non-empty element as a filled rectangle of its control type's
// shade, and counts what it was asked, so that tests can see the base's calls.

#include "core/YException.h"
#include "core/values/YColor.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <map>
#include <vector>

class YTestStyle : public YStyleBase {
public:
    double scaleFactor = 1.0;
    int32_t layoutBorder = 0;
    // Frame of framed controls ("panel" and "window"), on each side; a caption adds its height on top.
    int32_t frame = 0;
    int32_t captionHeight = 0;
    YSize minimalWindowSize{0, 0};
    bool paintContent = true;

    // What the base asked.
    int32_t prepared = 0;
    std::map<const YControl*, int32_t> released;
    std::vector<int32_t> cursorKinds;
    int32_t inversionQueries = 0;
    // ReleaseControl throws for this control (a style that fails while re-applying).
    const YControl* failOnRelease = nullptr;

    double GetScaleFactor() override { return scaleFactor; }
    int32_t GetDefLayoutBorder() override { return layoutBorder; }
    void GetFrameExtra(YControl& control, int32_t& width, int32_t& height) override {
        const bool framed =
            control.GetControlType() == YControl::kPanel || control.GetControlType() == YControl::kWindow;
        width = framed ? 2 * frame : 0;
        height = framed ? 2 * frame : 0;
        if (control.GetCaptionType() > 0) height += captionHeight;
    }
    void GetMinimalWindowSize(YControl&, int32_t& width, int32_t& height) override {
        width = width > minimalWindowSize.width ? width : minimalWindowSize.width;
        height = height > minimalWindowSize.height ? height : minimalWindowSize.height;
    }
    void PrepareControl(YControl&) override { ++prepared; }
    void ReleaseControl(YControl& control) override {
        if (&control == failOnRelease) throw YException(YString("The style could not be released."));
        ++released[&control];
    }
    bool PaintElement(YControl& control, YDrawer& drawer, uint8_t) override {
        YRect rect = control.GetClientRect();
        const auto shade = static_cast<uint32_t>(control.GetControlType() * 10) & 0xFF;
        drawer.FillRectangle(rect, YColor::FromArgb(0xFF000000u | shade << 16 | shade << 8 | shade), 0);
        return paintContent;
    }
    bool UpdateControlInversion(YControl&, bool inverted) override {
        ++inversionQueries;
        return inverted;
    }
    int32_t GetCursor(YControl&, int32_t kind) override {
        cursorKinds.push_back(kind);
        return -1;
    }
};
