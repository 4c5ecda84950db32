#pragma once

#include "gui/control/YControl.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>

// The two-dimensional HSV picker: a 256 x 256 field for two of the components and beside it a
// strip for the third (the mode's). The control keeps the components itself and queues its change
// notification whenever the user presses or drags in it.
class YColorArea : public YControl {
public:
    enum Mode : int32_t { kHueStrip = 0, kSaturationStrip = 1, kValueStrip = 2 };
    static constexpr int32_t kFieldSize = 256;
    static constexpr int32_t kStripLeft = 272;
    static constexpr int32_t kStripWidth = 24;
    // A point right of this column belongs to the strip.
    static constexpr int32_t kStripStart = 263;

    YColorArea(YControl* parent, const YString& name);

    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    int32_t OnMessage(YControlMessage& message) override;

    // Repaint the pictures after the components or the mode were changed directly.
    void FillStrip();
    void FillField();
    const YBitmap& GetField() const { return m_field; }
    const YBitmap& GetStrip() const { return m_strip; }

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = kHueStrip;

private:
    // The strip's component and the field's x and y components of the mode.
    uint8_t& StripComponent();
    void FieldComponents(uint8_t*& x, uint8_t*& y);

    YBitmap m_field;
    YBitmap m_strip;
};
