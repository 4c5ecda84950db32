/*
 * Serves as both the element painter and the source of fonts, colours and metrics. PaintElement
 * logs the control, looks its type up in a table and copies a one-colour bitmap over it; the other
 * overrides give fixed answers. Tests may replace the table between paints and clear the log
 * before one.
 */
#pragma once

// A style for painting tests: solid backgrounds per control type (copied from bitmaps, so that the
// pictures do not depend on the drawer's shape routines), a 14-pixel Roboto font and fixed colours;
// it logs the controls whose element it paints.

#include "ControlTestSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YBitmap.h"

#include <map>
#include <string>
#include <vector>

class PaintStyle : public YStyleBase, public YDrawerStyle {
public:
    PaintStyle()
        : m_face(
              YSystemFontDescriptor{
                  YString(""), 0, 0,
                  YString("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"), 0},
              14, 0) {
        m_font.SetFace(&m_face);
    }

    std::vector<std::string> painted;
    std::map<int32_t, uint32_t> backgrounds{
        {YControl::kWindow, 0xFF2B3A4A}, {YControl::kPanel, 0xFF4A5D70}, {YControl::kButton, 0xFF6A8CAF}};

    // The name is logged before the early return, so a control with no background of its own, or
    // with no area, still appears in the log.
    bool PaintElement(YControl& control, YDrawer& drawer, uint8_t) override {
        painted.push_back(Narrow(control.GetName()));
        auto it = backgrounds.find(control.GetControlType());
        if (it == backgrounds.end() || control.GetSize().width < 1 || control.GetSize().height < 1)
            return true;
        YBitmap solid(control.GetSize().width, control.GetSize().height);
        solid.Fill(YColor::FromArgb(it->second));
        // The target rectangle includes its last pixel, hence the minus one: a control 100 wide
        // fills 0 to 99.
        drawer.BitBlt({0, 0, solid.GetWidth() - 1, solid.GetHeight() - 1}, solid, {0, 0}, 255, kModeCopy);
        return true;
    }

    YAlphaMask* GetIcon(YControl*, uint8_t, int32_t) override { return nullptr; }
    YBitmap* GetStdBitmap(YControl*, uint8_t, int32_t) override { return nullptr; }
    YFont* GetFont(YControl*, uint8_t, int32_t) override { return &m_font; }
    void GetColor(YControl*, uint8_t, YColor& color, int32_t index) override {
        color = YColor::FromArgb(index == 1 ? 0xFFFFC040 : 0xFFF0F0F0);
    }
    void AdjustColor(YControl*, uint8_t, YColor&, YColor) override {}
    int32_t GetMetric(YControl*, uint8_t, int32_t) override { return 0; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }

private:
    // The font holds a pointer to this face; declared first, the face is destroyed after the font.
    YFontFace m_face;
    YFont m_font;
};
