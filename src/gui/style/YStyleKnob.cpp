/*
 * Reads a knob's look from XML, places its parts inside a control and paints them with the name
 * and value texts. Read hands the images the addresses of this object's value and arcOrigin; Paint
 * fills both from the control before drawing those images, so the object must stay at its address
 * while they are in use. Place turns the frame size into rectangles whose right and bottom edges
 * are inclusive. GetRotaryMetrics measures with the same font indices and capitals rule that Paint
 * uses.
 */
#include "gui/style/YStyleKnob.h"

#include "core/YCachedCast.h"
#include "core/YLockGuard.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/StyleRecordReading.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyledControls.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using stylerecords::Double;
using stylerecords::Int;
using stylerecords::Sub;

// The number is narrowed to eight bits, so 256 would read as 0.
uint8_t Flag(YXMLItem& item, const char* key, uint8_t fallback) {
    return static_cast<uint8_t>(Int(item, key, fallback));
}

// Stores the two pointers, not the numbers behind them, in the images of all seven states, so a
// later change of the value needs no new call. The base angle is copied and does need one. A null
// value pointer marks the images as not value-driven.
void Drive(YStyleElementStates& states, const double* value, const double* origin, uint8_t arc, uint8_t rotation,
           double baseAngle) {
    for (YStyleImage& image : states.images) {
        image.frameValue = value;
        image.arcStartValue = origin;
        image.arc = arc;
        image.rotation = rotation;
        image.baseAngle = baseAngle;
    }
}

// The knob images at the style's scale: an image of several resolutions only loses its
// oversampling at scales up to 1 (the painter scales the chosen frame); a single image follows
// the scale.
void ScaleKnobImage(YStyleImage& normal, YStyle& style, bool multiImage) {
    if (multiImage) {
        if (style.ScaleX(100) <= 100) normal.RemoveOversampling();
        return;
    }
    if (style.ScaleX(100) == 100) return;
    for (const auto& variant : normal.variants) {
        // The size is first brought down to display pixels and then scaled: a bitmap 240 wide with
        // oversampling 2 becomes 120, then 180 at 150 percent. The lower bound of 1 keeps very
        // small images from vanishing.
        const int32_t e = std::max(1, variant->placement.oversampling);
        const YSize size{std::max(1, style.ScaleX(variant->bitmap.GetWidth() / e)),
                         std::max(1, style.ScaleY(variant->bitmap.GetHeight() / e))};
        if (variant->bitmap.GetWidth() > 0 && variant->bitmap.GetHeight() > 0)
            variant->bitmap.Resize(size, YBitmap::kBilinear);
    }
}

// The control's own colour takes precedence; the main colours apply only when the control amount
// is 0 or less or the control colour is fully transparent.
YColor ChangedTextColor(YColor color, const YColorChange& change, YControl& control, const YStyle& style) {
    YColor own = YColor::FromArgb(control.GetColor());
    if (change.controlAmount > 0 && own.alpha != 0) {
        // Adding 1 before dividing by 256 lets full alpha survive: alpha 255 with amount 255 stays
        // 255, and with amount 128 gives 128.
        own.alpha = static_cast<uint8_t>(((own.alpha + 1) * change.controlAmount) / 256);
        color.Colorize(own, change.controlSaturation != 0, change.brightness != 0, change.algorithm);
        return color;
    }
    YColor out;
    change.ApplyMainColors(out, color, style, 0);
    return out;
}

using rectgeometry::Intersect;

// The painted area: a collapsed control is painted at its expanded size.
YSize AreaSize(const YControl& control) { return control.GetSize(); }

} // namespace

// A missing key gives the caller's default, but an empty or unknown name gives 0, the normal font.
// The attribute is fetched from the cache that HasAttribute has just filled, so no other lookup on
// the item may come between the two.
int32_t ReadStyleFontIndex(YXMLItem& item, const char* key, int32_t defaultValue) {
    if (!item.HasAttribute(YHashedString(key))) return defaultValue;
    const YString name = item.GetCachedAttribute().ToText();
    if (name.IsEmpty()) return 0;
    static const char* const kNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
    for (int32_t i = 0; i < 8; ++i)
        if (name.CompareNoCase(YString::FromCString(kNames[i])) == 0) return i;
    return 0;
}

YPoint KnobPointerOffset(double value, double baseAngle, double selectorRatio, YSize fitted) {
    const double a = value * (2 * std::numbers::pi - 2 * baseAngle) + baseAngle - std::numbers::pi / 2;
    const double dx = std::trunc((fitted.width / 2) * -std::cos(a)) * selectorRatio;
    const double dy = std::trunc((fitted.height / 2) * -std::sin(a)) * selectorRatio;
    return {static_cast<int32_t>(std::nearbyint(dx)), static_cast<int32_t>(std::nearbyint(dy))};
}

void YStyleKnob::Clear() {
    for (YStyleElementStates* set : {&image, &centre, &selector, &valueButton}) set->Clear();
}

void YStyleKnob::Read(YXMLItem& item, YStyle& style, bool asRotator) {
    // Reset first, because the centre image counts only when the main image, the flag and the
    // centre item are all present.
    hasCentre = 0;
    if (item.HasSubItem(YString("image"))) {
        image.Read(item.GetCachedSubItem(), style, -1);
        if (Int(item, "hascenterimage", 0) != 0)
            if (YXMLItem* centreItem = item.FindSubItem(YString("imagecenter"))) {
                hasCentre = 1;
                centre.Read(*centreItem, style, -1);
            }
    }
    if (YXMLItem* selectorItem = item.FindSubItem(YString("selector"))) selector.Read(*selectorItem, style, -1);
    enabled = Flag(item, "enabled", 0);
    hasArc = Flag(item, "hasarc", 0);
    if (hasArc) arc.Read(Sub(item, "imagearc"), style, 1);
    hasBackground = Flag(item, "hasbackground", 0);
    if (hasBackground) background.Read(Sub(item, "imagebackground"), style, 1);
    // In radians; the default leaves three quarters of a turn for the pointer's travel.
    baseAngle = Double(item, "baseangle", std::numbers::pi / 4);
    selectorRatio = Double(item, "selectorratio", 0.5);
    enableValueButton = Flag(item, "enablevaluebutton", 0);
    enablePointer = Flag(item, "enablepointer", 0);
    enableMultiImage = Flag(item, "enablemultiimage", 0);
    const uint8_t rotation = Flag(item, "enablerotation", 0);
    value = 0;
    arcOrigin = 0;
    // The base angle has to be read before this point, since Drive copies it.
    Drive(image, &value, &arcOrigin, 0, rotation, baseAngle);
    if (hasCentre) Drive(centre, &value, &arcOrigin, 0, rotation, baseAngle);
    if (hasArc) Drive(arc, &value, &arcOrigin, 1, 0, baseAngle);
    // These parts do not follow the value, so their height is taken from the bitmap or drawing
    // itself instead of being set equal to the width.
    for (YStyleElementStates* set : {&selector, &background, &valueButton}) Drive(*set, nullptr, nullptr, 0, 0, 0);
    ScaleKnobImage(image.images[0], style, enableMultiImage != 0);
    if (hasCentre) ScaleKnobImage(centre.images[0], style, enableMultiImage != 0);
    centreText = Flag(item, "centertext", 1);
    upperCaseName = Flag(item, "uppercasename", 1);
    valueButtonOffsetX = Int(item, "valuebuttonoffsetx", 0);
    valueButtonOffsetY = Int(item, "valuebuttonoffsety", 0);
    // Index 4 is "large1" and index 1 is "bold" in the list of ReadStyleFontIndex.
    fontLabel = ReadStyleFontIndex(item, "fontlabel", asRotator ? 4 : 1);
    fontUnits = ReadStyleFontIndex(item, "fontunits", 0);
    const YColorChange defaults;
    YColorChange::Read(labelColourChange, item, defaults, YString("label"));
    YColorChange::Read(unitsColourChange, item, defaults, YString("units"));
    valueAlpha = Int(item, "valuealpha", 255);
    valueLightness = Int(item, "valuelightness", 0);
    if (enableValueButton) {
        valueButton.Read(Sub(item, "valuebutton"), style, 0);
        YStyleImage& normal = valueButton.images[0];
        if (!normal.variants.empty()) {
            YStylePlacement& first = normal.variants.front()->placement;
            // The floor of 60 applies before scaling: at 150 percent a width of 40 becomes 90 and
            // one of 80 becomes 120.
            first.minWidth = style.ScaleX(std::max(first.minWidth, 60));
        }
        normal.drawing.width = style.ScaleX(std::max(normal.drawing.width, 60));
    }
}

int32_t YStyleKnob::GetFrameSize() const {
    const auto& variants = image.Normal().variants;
    if (variants.empty()) return 0;
    return variants.front()->bitmap.GetWidth() / std::max(1, variants.front()->placement.oversampling);
}

// For a 100 x 60 control and a 40 x 40 frame at scale 1, the square spans 10 to 49 vertically and
// cy is 29. Without a value button it spans 30 to 69 horizontally; with one it moves to the left
// edge, 0 to 39, and the button takes the rest of the width.
YStyleKnob::Layout YStyleKnob::Place(YStyle& style, YSize size) const {
    Layout layout;
    int32_t fw = 0;
    int32_t fh = 0;
    if (!image.Normal().variants.empty()) {
        const YStyleImageVariant& first = *image.Normal().variants.front();
        const int32_t e = std::max(1, first.placement.oversampling);
        fw = first.bitmap.GetWidth() / e;
        // A value-driven bitmap is a strip of square frames, so one frame's height is the strip's
        // width.
        fh = (image.Normal().frameValue ? first.bitmap.GetWidth() : first.bitmap.GetHeight()) / e;
    }
    const int32_t s = style.ScaleY(fh);
    YRect& q = layout.square;
    q.top = (size.height - s) / 2;
    q.bottom = q.top + s - 1;
    const int32_t cy = (q.top + q.bottom) / 2;
    int32_t cx;
    if (!enableValueButton) {
        q.left = (size.width - s) / 2;
        q.right = q.left + s - 1;
        cx = (s - 1 + 2 * q.left) / 2;
    } else {
        q.left = 0;
        q.right = s - 1;
        cx = (s - 1) / 2;
        const YStyleDrawing& d = valueButton.Normal().drawing;
        const int32_t hb = style.ScaleY(valueButton.Normal().frameValue ? d.width : d.height);
        const int32_t top = cy - hb / 2 + valueButtonOffsetY;
        layout.valueButton = {s - 1 + valueButtonOffsetX, top, size.width - 1, top + hb - 1};
    }
    layout.centre = {cx, cy};
    int32_t fittedW = fw;
    int32_t fittedH = fh;
    if (fw != 0 && fh != 0 && !q.IsEmpty()) {
        // The larger ratio wins, so the whole frame fits and keeps its proportions: an 80 x 40
        // frame in a square of 40 gives f = 2 and a fitted size of 40 x 20. The test above keeps
        // both divisions away from zero.
        const double f = std::max(static_cast<double>(fw) / (q.right - q.left + 1), static_cast<double>(fh) / s);
        fittedH = static_cast<int32_t>(fh / f);
        fittedW = static_cast<int32_t>(fw / f);
    }
    layout.fittedFrame = {fittedW, fittedH};
    // Because cy is rounded down, a frame as tall as the square would start one pixel too high (29
    // - 20 = 9 for a square starting at 10); the maximum corrects that.
    const int32_t top = std::max(q.top, cy - fittedH / 2);
    layout.frame = {q.left, top, q.right, top + fittedH - 1};
    return layout;
}

void YStyleKnob::Paint(YStyle& style, YDrawer& drawer, YControl& control, uint8_t state) {
    // A control without values still gets its images, painted at value 0; only the texts are left
    // out.
    auto* values = CachedCast<YStyledValues>(&control);
    const bool hasValue = values && values->GetValueCount() > 0;
    double v = hasValue ? values->GetNormalizedValue(0) : 0.0;
    // A value outside its range (or not a number) leaves the pointer at an end of its travel.
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    const YSize size = AreaSize(control);
    const Layout layout = Place(style, size);
    if (enableValueButton) valueButton.Paint(&control, drawer, layout.valueButton, state, true);
    if (hasBackground) background.Paint(&control, drawer, layout.square, state, true);
    // value and arcOrigin must both be set before the centre, main and arc images are painted,
    // because those read them through the pointers set in Read.
    value = v;
    double origin = hasValue ? values->GetNormalizedOrigin(0) : 0.0;
    arcOrigin = std::isnan(origin) ? 0.0 : std::clamp(origin, 0.0, 1.0);
    // An origin in the middle of the range selects the centre image; the tolerance absorbs
    // rounding in the normalised origin.
    if (hasCentre && std::fabs(arcOrigin - 0.5) < 1e-5)
        centre.Paint(&control, drawer, layout.frame, state, true);
    else
        image.Paint(&control, drawer, layout.frame, state, true);
    if (hasArc) arc.Paint(&control, drawer, layout.frame, state, true);
    if (enablePointer) {
        const YPoint d = KnobPointerOffset(v, baseAngle, selectorRatio, layout.fittedFrame);
        YSize pointer{0, 0};
        // Without a selector bitmap the size stays 0 x 0 and the rectangle below ends before it
        // starts.
        if (!selector.Normal().variants.empty()) {
            const YBitmap& bitmap = selector.Normal().variants.front()->bitmap;
            pointer = {bitmap.GetWidth(), selector.Normal().frameValue ? bitmap.GetWidth() : bitmap.GetHeight()};
        }
        const int32_t x0 = layout.centre.x - pointer.width / 2 + d.x;
        const int32_t y0 = layout.centre.y - pointer.height / 2 + d.y;
        selector.Paint(&control, drawer, YRect{x0, y0, x0 + pointer.width - 1, y0 + pointer.height - 1}, state, true);
    }
    if (!values) return;
    values->UpdateFromValue();
    YRect frame, content;
    style.GetWindowRects(control, frame, content);
    const YRect& t = content;
    const int32_t b = drawer.GetMetric(2);
    // Held until the method returns, so it also covers the kept text layouts passed to the drawer
    // below.
    YLockGuard lock(values->GetTextLock());
    YString name, valueText;
    values->GetNameText(name);
    values->GetValueText(valueText);
    YColor base;
    drawer.GetColor(base, 1);
    const uint8_t alignment = centreText ? 25 : 24;
    // The control's own flag is changed while the texts are drawn and put back in the last line; a
    // return added in between would leave the control altered.
    const bool savedUpperCase = control.enableUpperCase;
    // The name is cut at the control's edge like every text of the element.
    {
        YDrawerClipSaver clip(drawer, YRect{0, 0, size.width - 1, size.height - 1});
        YRect clipNow;
        drawer.GetClipRectangle(clipNow);
        if (!clipNow.IsEmpty()) {
            control.enableUpperCase = savedUpperCase && upperCaseName;
            const YColor nameColor = ChangedTextColor(base, labelColourChange, control, style);
            // The name gets the upper half of the content and the value the lower half, both inset
            // by b at the sides.
            YRect nameRect{t.left + b, t.top, t.right - b, (t.top + t.bottom) / 2};
            drawer.AlignedTextOut(style.GetFont(fontLabel, &control, state), nameRect, name, alignment, nameColor, 1,
                                  &values->KeptTextLayout(0));
        }
    }
    control.enableUpperCase = false;
    YColor valueColor = base;
    // Two reductions follow each other: from alpha 255, a valueAlpha of 128 gives 128 here and the
    // factor 180 below then gives 90. Only the low eight bits of valueAlpha count.
    valueColor.alpha = static_cast<uint8_t>(((valueColor.alpha + 1) * (valueAlpha & 255)) / 256);
    // Zero skips the conversion to HSV and back, so the colour is not touched by its rounding.
    if (valueLightness != 0) {
        uint8_t h, s, val;
        ColorToHSV(valueColor, h, s, val);
        HSVToColor(valueColor, h, s, static_cast<uint8_t>(std::clamp(val + valueLightness, 0, 255)));
    }
    valueColor.alpha = static_cast<uint8_t>(((valueColor.alpha + 1) * 180) / 256);
    valueColor = ChangedTextColor(valueColor, unitsColourChange, control, style);
    YRect valueRect{t.left + b, (t.top + t.bottom) / 2, t.right - b, t.bottom};
    {
        YDrawerClipSaver clip(drawer);
        bool paint = true;
        // A control that sizes itself to its value text keeps the current clip; otherwise the text
        // is cut at its own rectangle, and nothing is drawn when that lies wholly outside the
        // clip.
        if (!values->SizesToValueText()) {
            YRect narrowed = Intersect(clip.GetSavedClip(), valueRect);
            paint = !narrowed.IsEmpty();
            if (paint) drawer.SetClipRectangle(narrowed);
        }
        if (paint)
            drawer.AlignedTextOut(style.GetFont(fontUnits, &control, state), valueRect, valueText, alignment,
                                  valueColor, 1, &values->KeptTextLayout(1));
    }
    control.enableUpperCase = savedUpperCase;
}

// Width and height are both input and output: they only ever grow, and a control that is not a
// YStyledValues leaves them unchanged.
void YStyleKnob::GetRotaryMetrics(YStyle& style, YControl& control, int32_t& width, int32_t& height) const {
    auto* values = dynamic_cast<YStyledValues*>(&control);
    if (!values) return;
    YLockGuard lock(values->GetTextLock());
    control.Actualise();
    const uint8_t state = control.GetPaintState();
    if (values->SizesToValueText()) {
        // The units font has to be selected before the value text is measured, as the label font
        // is for the name further down.
        control.SetFontIndex(fontUnits);
        int32_t w = 0, h = 0;
        values->GetValueTextSize(w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    }
    const bool savedUpperCase = control.enableUpperCase;
    // Mirrors the painter's rule, since capitals usually measure wider than the text as typed.
    control.enableUpperCase = savedUpperCase && upperCaseName;
    control.SetFontIndex(fontLabel);
    YString name;
    values->GetNameText(name);
    YFont& font = style.GetFont(fontLabel, &control, state);
    YSize measured{0, 0};
    if (YFontFace* face = font.GetFace()) face->MeasureText(measured, name, font.upperCase != 0);
    // The painter keeps the text border free on both sides of the name.
    const int32_t borderX = style.GetMetric(&control, state, 2);
    const int32_t borderY = style.GetMetric(&control, state, 3);
    // A name 50 wide with a border of 4 asks for 58. Without a font face the measured size stays 0
    // and only the borders count.
    width = std::max(width, measured.width + 2 * borderX);
    height = std::max(height, measured.height + 2 * borderY);
    control.enableUpperCase = savedUpperCase;
}
