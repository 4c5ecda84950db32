#pragma once

#include "core/Forward.h"

#include <cstdint>
#include <span>

// The framework's 32-bit colour, laid out exactly like a bitmap pixel: the bytes blue, green, red,
// alpha, so that read as a little-endian 32-bit number it is 0xAARRGGBB. Alpha 255 is opaque.
struct YColor {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;

    static constexpr YColor FromArgb(uint32_t argb) {
        return {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
                static_cast<uint8_t>(argb >> 24)};
    }
    constexpr uint32_t ToArgb() const {
        return static_cast<uint32_t>(blue) | static_cast<uint32_t>(green) << 8 |
               static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(alpha) << 24;
    }
    friend constexpr bool operator==(const YColor&, const YColor&) = default;

    // Recolours this colour towards the tint: the tint's hue, its saturation (kept as it is, or
    // scaled by this colour's own) and this colour's value, optionally adjusted by the tint's value
    // (brightness mode 0 overlay, 1 additive around 128, 2 contrast by saturation). The result is
    // blended over this colour by the tint's alpha; this colour's alpha never changes.
    // The tint's colour channels are overwritten with the recoloured tint, so pass a copy.
    void Colorize(YColor& tint, bool keepSaturation, bool adjustBrightness, int32_t brightnessMode);
};
static_assert(sizeof(YColor) == 4);

// Eight upper-case hexadecimal digits RRGGBBAA.
void ColorToHexText(const YColor& color, YString& text);
// Reads the hexadecimal digits at the start of the text: RRGGBBAA when the whole text has eight
// characters, RRGGBB with alpha 255 otherwise. A text without leading digits gives opaque black.
void HexTextToColor(YColor& color, const YString& text);

// 8-bit HSV: hue on a circle of 256 steps (red 0, green 85, blue 170), saturation 0 (grey) to 255,
// value = the largest channel. Alpha is ignored.
void ColorToHSV(const YColor& color, uint8_t& hue, uint8_t& saturation, uint8_t& value);
// Sets blue, green and red from HSV; the colour's alpha is left as it was.
void HSVToColor(YColor& color, uint8_t hue, uint8_t saturation, uint8_t value);

// The palette of images that bring none: the 6 x 6 x 6 cube of the channel values 0, 51 ... 255
// (blue changing fastest) in entries 0 to 215, opaque white in 216 to 255.
void FillDefaultPalette(std::span<YColor, 256> palette);
