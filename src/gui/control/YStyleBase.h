#pragma once

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/control/Forward.h"
#include "gui/window/YSharedStyle.h"

#include <cstdint>

class YDrawer;

// The style slots that the control base calls. The base class answers as a plain style does: no
// frames, no borders, nothing painted; a real style overrides what it draws.
class YStyleBase : public YSharedStyle {
public:
    ~YStyleBase() override;

    // The style that paints a window: this one, or a copy made for the window's DPI factor.
    virtual YStyleBase* GetScaledStyle(YControl& /*window*/) { return this; }

    // The factor between the style's design sizes and the window's pixels.
    virtual double GetScaleFactor() { return 1.0; }
    // The border kept free around every laid-out control.
    virtual int32_t GetDefLayoutBorder() { return 0; }
    // The border kept free around a laid-out control of the control's element, on each axis.
    virtual void GetDefLayoutBorderOf(YControl& /*control*/, int32_t& x, int32_t& y) { x = y = GetDefLayoutBorder(); }
    // What the control's frame adds to its client size on each axis (both sides together).
    virtual void GetFrameExtra(YControl& /*control*/, int32_t& width, int32_t& height) { width = height = 0; }
    // Where the content starts inside that frame: a frame of equal sides by default; a caption band
    // puts its whole height above the content.
    virtual YPoint GetContentOrigin(YControl& /*control*/, int32_t frameWidth, int32_t frameHeight) {
        return {frameWidth / 2, frameHeight / 2};
    }
    // The rectangle a control's content is painted in (control coordinates): the content area the
    // layouts use; a style whose elements keep borders or move their content answers its own.
    virtual YRect GetContentRect(YControl& control);
    // The smallest size of a top-level window around the given content size (in and out): the
    // content comes in, the window with its caption and borders goes out.
    virtual void GetMinimalWindowSize(YControl& /*window*/, int32_t& /*width*/, int32_t& /*height*/) {}
    // Raises a control's minimal size (in and out) to what its element's images need around the
    // given content size; a plain style has no images.
    virtual void RaiseToElementImages(YControl& /*control*/, YSize /*content*/, YSize& /*minimal*/) {}
    // Prepares a control for this style (fonts, borders) before it is measured.
    virtual void PrepareControl(YControl& /*control*/) {}
    // Releases what the style keeps for the control.
    virtual void ReleaseControl(YControl& /*control*/) {}
    // Paints the control's style element into the drawer (control coordinates); true = go on with
    // the content.
    virtual bool PaintElement(YControl& /*control*/, YDrawer& /*drawer*/, uint8_t /*state*/) { return true; }
    // Called before the content is painted; answers whether the control paints inverted.
    virtual bool UpdateControlInversion(YControl& /*control*/, bool inverted) { return inverted; }
    // Sees a message before the control: non-zero ends the control's own handling.
    virtual int32_t PreviewMessage(YControl& /*control*/, YControlMessage& /*message*/) { return 0; }
    // Whether a point (control coordinates) of a top-level window lies in its drag area.
    virtual bool IsInCaption(YControl& /*window*/, YPoint /*point*/) { return false; }
    // The tint a GPU window lays over its whole frame: none (alpha 0) by default.
    virtual void GetOverlayColor(YColor& out, YControl* /*window*/) { out = YColor{}; }
    // The cursor kind's picture index, or -1 for the system's default picture.
    virtual int32_t GetCursor(YControl& /*control*/, int32_t /*kind*/) { return -1; }
};

// The style every window uses when it names none: the one the GUI module made, else a plain one.
YStyleBase& GetDefaultStyle();
// Null gives the plain style back.
void SetDefaultStyle(YStyleBase* style);
