// Colours: hexadecimal texts, 8-bit HSV, recolouring towards a tint and the default palette.

#include "core/values/YColor.h"
#include "core/format/YFormatter.h"
#include "core/text/YString.h"

#include <algorithm>

namespace {

// -1 for a character that is no hexadecimal digit: it ends the colour's text.
int32_t HexDigitOrEnd(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

int32_t LargestChannel(const YColor& color) { return std::max({color.red, color.green, color.blue}); }

// Saturation 0 to 255 from the largest channel and the spread of the channels.
int32_t SaturationOf(int32_t largest, int32_t spread) { return largest == 0 ? 0 : spread * 255 / largest; }

// The casts keep only the low 8 bits, so callers must pass 0 to 255. Alpha is not touched.
void SetChannels(YColor& color, int32_t red, int32_t green, int32_t blue) {
    color.red = static_cast<uint8_t>(red);
    color.green = static_cast<uint8_t>(green);
    color.blue = static_cast<uint8_t>(blue);
}

// The value after the brightness adjustment of a recolouring; the modes are stored in style files.
int32_t AdjustedValue(int32_t value, int32_t saturation, int32_t tintValue, int32_t mode) {
    switch (mode) {
    case 0: // overlay: a dark tint darkens, a light one lightens
        // A value of 200 under a tint value of 64 gives 201 * 129 >> 8 = 101. At a tint value of
        // 128 the other branch returns the value unchanged.
        if (tintValue < 128) return ((value + 1) * (2 * tintValue + 1)) >> 8;
        return 255 - (((256 - value) * (511 - 2 * tintValue)) >> 8);
    case 1: // additive around 128
        // Limiting the sum to 128 to 383 before subtracting keeps the result within 0 to 255: 200
        // and 100 give 172.
        return std::min(std::max(value + tintValue, 128), 383) - 128;
    case 2: // contrast that only strongly saturated colours feel
        // The squared saturation keeps weak colours nearly still: with a tint value of 255,
        // saturation 64 adds 15 and saturation 255 adds 252.
        return std::clamp(value + saturation * saturation * (tintValue - 128) / 32768, 0, 255);
    default: return value;
    }
}

// The shift divides by 256, not 255, so even equal channels can lose a step: 255 over 255 gives
// 254. Callers handle alpha 0 and 255 themselves to get exact results.
int32_t Blend(int32_t under, int32_t over, int32_t alpha) {
    return (under * (255 - alpha) + over * alpha) >> 8;
}

} // namespace

void ColorToHexText(const YColor& color, YString& text) {
    text = YFormatter("{0x;02}{1x;02}{2x;02}{3x;02}")
               .AddUnsigned(color.red)
               .AddUnsigned(color.green)
               .AddUnsigned(color.blue)
               .AddUnsigned(color.alpha)
               .GetResult();
}

void HexTextToColor(YColor& color, const YString& text) {
    uint64_t value = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const int32_t digit = HexDigitOrEnd(text.GetAt(i));
        if (digit < 0) break;
        // Being unsigned, the value lets a long run of digits push the earliest ones out without
        // overflow.
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    // The length of the whole text decides the layout, not the number of digits read.
    if (text.GetLength() == 8) {
        // "FF800040" reads as 0xFF800040 and becomes the ARGB number 0x40FF8000.
        color = YColor::FromArgb(static_cast<uint32_t>(value >> 8 & 0xFFFFFF) |
                                 static_cast<uint32_t>(value & 0xFF) << 24);
    } else {
        // The last six digits count and fewer are right-aligned: "F00" is 0x000F00, a green of 15,
        // not red.
        color = YColor::FromArgb(static_cast<uint32_t>(value & 0xFFFFFF) | 0xFF000000u);
    }
}

void ColorToHSV(const YColor& color, uint8_t& hue, uint8_t& saturation, uint8_t& value) {
    const int32_t red = color.red, green = color.green, blue = color.blue;
    const int32_t largest = std::max({red, green, blue});
    const int32_t smallest = std::min({red, green, blue});
    value = static_cast<uint8_t>(largest);
    // A grey has no hue, and its spread of 0 would be a divisor below.
    if (largest == smallest) {
        hue = 0;
        saturation = 0;
        return;
    }
    const int32_t spread = largest - smallest;
    saturation = static_cast<uint8_t>(SaturationOf(largest, spread));
    // The largest channel picks the third of the circle, and the difference of the other two moves
    // the hue by at most 42 steps. Red 255, green 0, blue 128 gives -21, stored as 235.
    int32_t h;
    if (largest == red)
        h = (green - blue) * 255 / (6 * spread);
    else if (largest == green)
        h = 85 + (blue - red) * 255 / (6 * spread);
    else
        h = 170 + (red - green) * 255 / (6 * spread);
    // A negative hue wraps around the circle: the cast keeps it modulo 256.
    hue = static_cast<uint8_t>(h);
}

void HSVToColor(YColor& color, uint8_t hue, uint8_t saturation, uint8_t value) {
    const int32_t s = saturation, v = value;
    if (s == 0) {
        SetChannels(color, v, v, v);
        return;
    }
    // Six times the hue is at most 1530, so the high part is a sector from 0 to 5 and the low 8
    // bits are the position inside it. Hue 85 gives 510: sector 1, position 254.
    const int32_t t = 6 * hue;
    const int32_t sector = t >> 8;
    const int32_t f = t & 0xFF;
    // The smallest channel. Adding 1 before the shift lets a factor of 255 keep the full value.
    const int32_t p = ((255 - s) * (v + 1)) >> 8;
    if (sector % 2 == 0) {
        // In even sectors the middle channel rises with f, from p towards v.
        const int32_t q = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8;
        if (sector == 0)
            SetChannels(color, v, q, p);
        else if (sector == 2)
            SetChannels(color, p, v, q);
        else
            SetChannels(color, q, p, v);
    } else {
        // In odd sectors it falls instead. Hue 85 at full saturation and value gives 255 - 254 =
        // 1, so the colour is red 1, green 255, blue 0.
        const int32_t q = ((255 - ((f * (s + 1)) >> 8)) * (v + 1)) >> 8;
        if (sector == 1)
            SetChannels(color, q, v, p);
        else if (sector == 3)
            SetChannels(color, p, q, v);
        else
            SetChannels(color, v, p, q);
    }
}

void YColor::Colorize(YColor& tint, bool keepSaturation, bool adjustBrightness, int32_t brightnessMode) {
    const int32_t ownValue = LargestChannel(*this);
    const int32_t ownSaturation = SaturationOf(ownValue, ownValue - std::min({red, green, blue}));
    uint8_t tintHue, tintSaturation, tintValue;
    ColorToHSV(tint, tintHue, tintSaturation, tintValue);

    int32_t newValue = ownValue;
    if (adjustBrightness) newValue = AdjustedValue(ownValue, ownSaturation, tintValue, brightnessMode);
    // Scaling by the own saturation leaves a grey grey, as 1 * tintSaturation >> 8 is 0, while a
    // fully saturated colour takes the tint's saturation unchanged.
    const int32_t newSaturation =
        keepSaturation ? tintSaturation : ((ownSaturation + 1) * tintSaturation) >> 8;
    // Leaves the tint's alpha alone, so it can still be read for the blend. The tint is
    // overwritten even when that alpha is 0 and this colour stays as it is.
    HSVToColor(tint, tintHue, static_cast<uint8_t>(newSaturation), static_cast<uint8_t>(newValue));

    const int32_t a = tint.alpha;
    if (a == 0) return;
    if (a == 255) {
        SetChannels(*this, tint.red, tint.green, tint.blue);
        return;
    }
    SetChannels(*this, Blend(red, tint.red, a), Blend(green, tint.green, a), Blend(blue, tint.blue, a));
}

void FillDefaultPalette(std::span<YColor, 256> palette) {
    for (int32_t i = 0; i < 216; ++i) {
        // The index is read as three base-6 digits, in the member order blue, green, red. Entry 7
        // has blue 51, green 51 and red 0; entry 215 is white.
        palette[i] = {static_cast<uint8_t>(i % 6 * 51), static_cast<uint8_t>(i / 6 % 6 * 51),
                      static_cast<uint8_t>(i / 36 * 51), 255};
    }
    std::fill(palette.begin() + 216, palette.end(), YColor{255, 255, 255, 255});
}
