/*
 * Draws an HSV picker from two prepared bitmaps and turns presses and drags into new component
 * values. The mode decides which component the strip sets and which two the field sets, through
 * StripComponent and FieldComponents. A change in one part refills the other part's bitmap, then
 * the control is redrawn and the change is posted. Code that sets the components or the mode
 * directly has to call FillStrip and FillField itself.
 */
#include "gui/style/YColorArea.h"

#include "core/values/YColor.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <algorithm>

YColorArea::YColorArea(YControl* parent, const YString& name) : YControl(parent, name) {
    SetControlType(kNoBackground);
    tabStop = false;
    m_field.SetSize(kFieldSize, kFieldSize);
    m_strip.SetSize(kStripWidth, kFieldSize);
    FillStrip();
    FillField();
}

// The width leaves room for the right-hand tick, which ends at column 304.
void YColorArea::GetContentSize(int32_t& width, int32_t& height) {
    width = 312;
    height = kFieldSize;
}

uint8_t& YColorArea::StripComponent() {
    return mode == kSaturationStrip ? saturation : mode == kValueStrip ? value : hue;
}

void YColorArea::FieldComponents(uint8_t*& x, uint8_t*& y) {
    switch (mode) {
    case kSaturationStrip: x = &hue, y = &value; break;
    case kValueStrip: x = &hue, y = &saturation; break;
    default: x = &saturation, y = &value; break;
    }
}

// Row 255 - c puts component 0 at the bottom and 255 at the top. The hue strip is drawn with full
// saturation and value, so it stays readable when the chosen colour is dark or grey.
void YColorArea::FillStrip() {
    for (int32_t c = 0; c < kFieldSize; ++c) {
        YColor color{0, 0, 0, 255};
        const auto v = static_cast<uint8_t>(c);
        switch (mode) {
        case kSaturationStrip: HSVToColor(color, hue, v, value); break;
        case kValueStrip: HSVToColor(color, hue, saturation, v); break;
        default: HSVToColor(color, v, 255, 255); break;
        }
        YColor* row = &m_strip.PixelAt(0, 255 - c);
        std::fill(row, row + kStripWidth, color);
    }
    m_strip.MarkModified();
}

void YColorArea::FillField() {
    for (int32_t c = 0; c < kFieldSize; ++c) {
        YColor* row = &m_field.PixelAt(0, 255 - c);
        const auto v = static_cast<uint8_t>(c);
        for (int32_t x = 0; x < kFieldSize; ++x) {
            YColor color{0, 0, 0, 255};
            const auto u = static_cast<uint8_t>(x);
            switch (mode) {
            case kSaturationStrip: HSVToColor(color, u, saturation, v); break;
            case kValueStrip: HSVToColor(color, u, v, value); break;
            default: HSVToColor(color, hue, u, v); break;
            }
            row[x] = color;
        }
    }
    m_field.MarkModified();
}

void YColorArea::PaintContent(YDrawer& drawer) {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    // Field, marker, strip and ticks all stand at the content origin, and input is read from there
    // too, so that a style giving this element borders moves the picture and the pointer alike.
    const YPoint origin{frameWidth / 2, frameHeight / 2};
    drawer.BitBltCopy({origin.x, origin.y, origin.x + kFieldSize - 1, origin.y + kFieldSize - 1}, m_field, {0, 0},
                      255, kModeCopy);
    uint8_t* fx = nullptr;
    uint8_t* fy = nullptr;
    FieldComponents(fx, fy);
    const YPoint marker{*fx, 255 - *fy};
    const YColor under = m_field.PixelAt(marker.x, marker.y);
    // The weights add up to 65535, so the shift leaves 0 for a dark pixel and 1 for a light one.
    // Subtracting 1 then wraps 0 to 255 and turns 1 into 0: a grey of 128 gets a white marker, a
    // grey of 129 a black one.
    const uint32_t luminance = (19595u * under.red + 38469u * under.green + 7471u * under.blue) >> 23;
    const auto grey = static_cast<uint8_t>(luminance - 1);
    drawer.Circle({origin.x + marker.x, origin.y + marker.y}, 4, YColor{grey, grey, grey, under.alpha}, kModeAlphaBlend);
    drawer.BitBltCopy({origin.x + kStripLeft, origin.y, origin.x + kStripLeft + kStripWidth - 1,
                       origin.y + kFieldSize - 1},
                      m_strip, {0, 0}, 255, kModeCopy);
    YColor tick;
    drawer.GetColor(tick, 1);
    const int32_t row = origin.y + 255 - StripComponent();
    const YLineStyle pen{tick, 1, kModeAlphaBlend};
    drawer.Line({origin.x + 264, row}, {origin.x + 271, row}, pen);
    drawer.Line({origin.x + 296, row}, {origin.x + 304, row}, pen);
}

int32_t YColorArea::OnMessage(YControlMessage& message) {
    if (message.type != YControlMessage::kLeftDown && message.type != YControlMessage::kMove)
        return YControl::OnMessage(message);
    // A move counts only while the button that went down here is held.
    if (message.type == YControlMessage::kMove && GetCaptureControl() != this) return 1;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    GetStyle().GetFrameExtra(*this, frameWidth, frameHeight);
    const YPoint point = WindowToControl(message.position);
    const int32_t px = point.x - frameWidth / 2;
    const int32_t py = point.y - frameHeight / 2;
    // The clamp lets a drag run past the edge and stay at the bound: py 300 gives 0, py -20 gives
    // 255.
    const auto v = static_cast<uint8_t>(255 - std::clamp(py, 0, 255));
    // Columns 256 to 263, between field and strip, still count as the field and clamp to 255. Only
    // the other picture is refilled, because neither picture depends on the components picked in
    // itself.
    if (px > kStripStart) {
        StripComponent() = v;
        FillField();
    } else {
        uint8_t* fx = nullptr;
        uint8_t* fy = nullptr;
        FieldComponents(fx, fy);
        *fx = static_cast<uint8_t>(std::clamp(px, 0, 255));
        *fy = v;
        FillStrip();
    }
    Invalidate();
    PostChange();
    return 1;
}
