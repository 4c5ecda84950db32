// Static texts, labels and colour labels: captions that take no input of their own.

#include "gui/controls/YStatic.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlFactory.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyle.h"

namespace {
// Shared by the constructors of all three classes here, so that each of them stays out of the tab
// order and hands hit tests on to its parent.
void MakePassive(YControl& control) {
    control.tabStop = false;
    control.hitTestsToParent = true;
}

// The false passed for takesWidth sets the width ratio to 0, so a described "static" keeps its
// natural width when its row grows.
YControl* MakeStatic(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YStatic(p, YString(), MakeLaidOutCaption(YString(), kSingleLineCaption), false);
    });
}

YControl* MakeMultiLineStatic(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        // The constructor sets the width ratio to 0 because of the false, so the ratios below have
        // to be assigned after it.
        auto* text = new YStatic(p, YString(), MakeLaidOutCaption(YString(), kWrappedCaption), false);
        // Grows both ways and wraps its text, as a plain caption control does.
        text->layoutRatioX = 100;
        text->layoutRatioY = 100;
        text->enableUpperCase = false;
        return text;
    });
}

YControl* MakeLabelFromDescription(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YLabel(p, YString(), MakeLaidOutCaption(YString(), kSingleLineCaption));
    });
}

// Both the size and the painting of a colour label ask this, so the two agree on whether there is
// a caption to make room for.
bool CaptionShown(YCaptionControl& control) {
    YSharedText caption;
    control.GetCaption(caption, nullptr, {0, 0});
    return CaptionShowsSomething(caption);
}
} // namespace

YStatic::YStatic(YControl* parent, const YString& name, const YSharedText& caption, bool takesWidth)
    : YCaptionControl(parent, name, caption) {
    MakePassive(*this);
    enableUpperCase = false;
    SetControlType(kStatic);
    alpha = 180;
    // With takesWidth true the base's own ratio stays in force.
    if (!takesWidth) layoutRatioX = 0;
}

// Unlike YStatic it gives up extra height as well as extra width, so the label keeps its natural
// size and is positioned by the placement value.
YLabel::YLabel(YControl* parent, const YString& name, const YSharedText& caption)
    : YCaptionControl(parent, name, caption) {
    MakePassive(*this);
    enableUpperCase = false;
    SetControlType(kStatic);
    alpha = 180;
    layoutRatioX = 0;
    layoutRatioY = 0;
    layoutPlacement = 1; // left, centred vertically
}

void YLabel::GetContentSize(int32_t& width, int32_t& height) {
    YCaptionControl::GetContentSize(width, height);
    // The space becomes part of the label's own width, so rows need no separate gap. A style that
    // is not a YStyle adds nothing.
    if (auto* style = dynamic_cast<YStyle*>(&GetStyle())) width += style->GetMetric(kMetricLabelSpace);
}

YColorLabel::YColorLabel(YControl* parent, const YString& name)
    : YCaptionControl(parent, name, MakeLaidOutCaption(YString(), kSingleLineCaption)) {
    MakePassive(*this);
    SetControlType(kNoBackground);
}

void YColorLabel::GetContentSize(int32_t& width, int32_t& height) {
    if (CaptionShown(*this)) {
        YCaptionControl::GetContentSize(width, height);
        return;
    }
    // Without a caption the field asks for next to nothing, and the layout or the owner decides
    // its real size.
    width = 1;
    height = 1;
}

int32_t YColorLabel::GetHitArea(YPoint point) {
    // The flag is tested at every call and wins before the base is asked, so an owner can turn the
    // link cursor on or off at any time.
    if (flags & kLinkCursor) return kHitLink;
    return YCaptionControl::GetHitArea(point);
}

void YColorLabel::PaintContent(YDrawer& drawer) {
    // The field shows its colour as it is, also on an inverted background.
    invertedContent = false;
    forcedInversion = false;
    // Right and bottom name the last pixel inside: a width of 20 with an inset of 2 gives 2 to 17.
    // An inset too large for the control leaves an empty rectangle, and then only the caption is
    // painted.
    YRect rect{inset, inset, GetSize().width - 1 - inset, GetSize().height - 1 - inset};
    YColor fill = color;
    if (color.alpha == 0) drawer.GetColor(fill, colorIndex);
    YColor shape;
    // Of this style colour only the alpha is used below; it fades the fill together with the
    // style.
    drawer.GetColor(shape, 1);
    // Both steps scale one alpha by another with a shift in place of a division by 255. The + 1
    // keeps full values full: 255 with 255 gives 256 * 255 >> 8 = 255. A fillAlpha of 128 on an
    // opaque fill gives 128, and a fillAlpha of 0 gives 0.
    const int32_t a1 = ((fill.alpha + 1) * fillAlpha) >> 8;
    fill.alpha = static_cast<uint8_t>(((a1 + 1) * shape.alpha) >> 8);
    if (!rect.IsEmpty()) {
        if (cornerSize != 0)
            drawer.FillRoundRectangle(rect, cornerSize, fill, kModeAlphaBlend);
        else
            drawer.FillRectangle(rect, fill, kModeAlphaBlend);
    }
    if (CaptionShown(*this)) YCaptionControl::PaintContent(drawer);
}

void RegisterStaticControls(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("static"), &MakeStatic);
    registry.RegisterElement(YString("multilinestatic"), &MakeMultiLineStatic);
    registry.RegisterElement(YString("label"), &MakeLabelFromDescription);
    // Labels that the control base makes for its rows are then the same class as described ones,
    // with the same size and placement rules.
    SetLabelMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
        return new YLabel(parent, name, caption);
    });
}
