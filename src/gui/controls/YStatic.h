#pragma once

#include "gui/control/YCaptionControl.h"

#include <cstdint>

class YGUITypeRegistry;

// A passive caption: shows its text and leaves every click to what lies under it. With the width
// flag false it takes no extra width when its row grows.
class YStatic : public YCaptionControl {
public:
    YStatic(YControl* parent, const YString& name, const YSharedText& caption, bool takesWidth);
};

// The caption in front of a control: a static text at its natural size, placed left and centred,
// with the style's label space after it.
class YLabel : public YCaptionControl {
public:
    YLabel(YControl* parent, const YString& name, const YSharedText& caption);
    void GetContentSize(int32_t& width, int32_t& height) override;
};

// A filled colour field, optionally rounded and inset, with an optional caption over it. Its owner
// writes the members directly; they are read at every paint.
class YColorLabel : public YCaptionControl {
public:
    static constexpr uint8_t kLinkCursor = 0x01;

    YColorLabel(YControl* parent, const YString& name);
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    int32_t GetHitArea(YPoint point) override;

    int32_t colorIndex = 1;
    uint8_t fillAlpha = 255;
    // Alpha 0: not set, the style colour of the index is used.
    YColor color{255, 255, 255, 0};
    int32_t cornerSize = 0;
    int32_t inset = 0;
    uint8_t flags = 0;
};

// The style metric added to a label's width.
constexpr int32_t kMetricLabelSpace = 7;
// Text layout of single-line captions: left-aligned, centred vertically, one line.
constexpr int kSingleLineCaption = 24;
// Text layout of wrapped captions.
constexpr int kWrappedCaption = 8;

// Registers "static", "multilinestatic" and "label", and makes labels the control base's labels.
void RegisterStaticControls(YGUITypeRegistry& registry);
