#pragma once

// The per-pixel rules of the 26 drawing modes. Each mode is a small operator type whose Apply
// changes one destination pixel given a colour and the effective alpha a' (already scaled by the
// colour's alpha); the blit routines are templates over these types, so the mode is chosen once per
// call and the rule is inlined into the pixel loop. The arithmetic is integer-exact: the shifts by
// 8 stand where an exact rule would divide by 255 and are part of every drawn result.

#include "core/values/YColor.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cstdint>

namespace softdraw {

// a' = ((colour alpha + 1) x alpha) >> 8; only the low byte of alpha counts.
inline uint32_t EffectiveAlpha(uint32_t colorAlpha, uint32_t alpha) {
    return ((colorAlpha + 1u) * (alpha & 255u)) >> 8;
}

inline uint8_t BlendChannel(uint32_t d, uint32_t t, uint32_t a) {
    return static_cast<uint8_t>((d * (255u - a) + t * a) >> 8);
}

// The blend rule over blue, green and red with a per-channel target t = Rule::Target(d, s):
// unchanged at a' = 0, t stored at a' = 255, blended otherwise. The alpha byte is kept.
template <class Rule> struct BlendOperator {
    // Inlined into every pixel loop: a call per pixel costs the shape walks (lines, discs) more
    // than the rule itself.
    [[gnu::always_inline]] static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        if (a == 0) return;
        const uint8_t tb = Rule::Target(pixel.blue, color.blue);
        const uint8_t tg = Rule::Target(pixel.green, color.green);
        const uint8_t tr = Rule::Target(pixel.red, color.red);
        if (a == 255) {
            pixel.blue = tb;
            pixel.green = tg;
            pixel.red = tr;
            return;
        }
        pixel.blue = BlendChannel(pixel.blue, tb, a);
        pixel.green = BlendChannel(pixel.green, tg, a);
        pixel.red = BlendChannel(pixel.red, tr, a);
    }
};

namespace rules {
inline uint8_t Modulate(uint32_t d, uint32_t s) { return static_cast<uint8_t>(((d + 1u) * s) >> 8); }
inline uint8_t Screen(uint32_t d, uint32_t s) { return static_cast<uint8_t>(255u - (((256u - d) * (255u - s)) >> 8)); }

struct AlphaBlend { static uint8_t Target(uint32_t, uint32_t s) { return static_cast<uint8_t>(s); } };
struct Combine {
    static uint8_t Target(uint32_t d, uint32_t s) {
        if (d < 128) return static_cast<uint8_t>((((d + 1u) * s) >> 7) & 0xFEu);
        return static_cast<uint8_t>(255u - (((255u - s) * (512u - 2u * d)) >> 8));
    }
};
struct ModulateRule { static uint8_t Target(uint32_t d, uint32_t s) { return Modulate(d, s); } };
struct ScreenRule { static uint8_t Target(uint32_t d, uint32_t s) { return Screen(d, s); } };
struct ModulateScreen {
    static uint8_t Target(uint32_t d, uint32_t s) {
        const uint32_t q = Modulate(d, s), k = Screen(d, s);
        if (d == 0) return static_cast<uint8_t>(q);
        if (d == 255) return static_cast<uint8_t>(k);
        return static_cast<uint8_t>((q * (255u - d) + k * d) >> 8);
    }
};
struct ScreenModulate {
    static uint8_t Target(uint32_t d, uint32_t s) {
        const uint32_t q = Modulate(d, s), k = Screen(d, s);
        if (d == 0) return static_cast<uint8_t>(k);
        if (d == 255) return static_cast<uint8_t>(q);
        return static_cast<uint8_t>((q * d + k * (255u - d)) >> 8);
    }
};
struct Invert { static uint8_t Target(uint32_t d, uint32_t) { return static_cast<uint8_t>(255u - d); } };
struct Average { static uint8_t Target(uint32_t d, uint32_t s) { return static_cast<uint8_t>((s + d) >> 1); } };
struct Min { static uint8_t Target(uint32_t d, uint32_t s) { return static_cast<uint8_t>(std::min(s, d)); } };
struct Max { static uint8_t Target(uint32_t d, uint32_t s) { return static_cast<uint8_t>(std::max(s, d)); } };
struct Difference { static uint8_t Target(uint32_t d, uint32_t s) { return static_cast<uint8_t>(s > d ? s - d : 0u); } };
struct IncContrast {
    static uint8_t Target(uint32_t d, uint32_t s) {
        const int32_t g = (static_cast<int32_t>(d) - 127) * (4335 - 16 * static_cast<int32_t>(s)) / 255;
        return static_cast<uint8_t>(std::clamp(g + 127, 0, 255));
    }
};
struct DecContrast {
    static uint8_t Target(uint32_t d, uint32_t s) {
        return static_cast<uint8_t>(127 + (static_cast<int32_t>(d) - 127) * static_cast<int32_t>(s) / 255);
    }
};
} // namespace rules

using OpAlphaBlend = BlendOperator<rules::AlphaBlend>;
using OpCombine = BlendOperator<rules::Combine>;
using OpModulate = BlendOperator<rules::ModulateRule>;
using OpScreen = BlendOperator<rules::ScreenRule>;
using OpModulateScreen = BlendOperator<rules::ModulateScreen>;
using OpScreenModulate = BlendOperator<rules::ScreenModulate>;
using OpInvert = BlendOperator<rules::Invert>;
using OpMin = BlendOperator<rules::Min>;
using OpMax = BlendOperator<rules::Max>;
using OpDifference = BlendOperator<rules::Difference>;
using OpIncContrast = BlendOperator<rules::IncContrast>;
using OpDecContrast = BlendOperator<rules::DecContrast>;

// Blends blue, green and red towards the mixed colour with the colour's own alpha as the weight;
// the pixel's alpha is kept.
inline void BlendTowards(YColor& pixel, const YColor& mixed) {
    const uint32_t a = mixed.alpha;
    if (a == 0) return;
    if (a == 255) {
        pixel.blue = mixed.blue;
        pixel.green = mixed.green;
        pixel.red = mixed.red;
        return;
    }
    pixel.blue = BlendChannel(pixel.blue, mixed.blue, a);
    pixel.green = BlendChannel(pixel.green, mixed.green, a);
    pixel.red = BlendChannel(pixel.red, mixed.red, a);
}

// The mixers of CopyS and CopyV: the colour's blue, green and red are overwritten with the mixed
// colour (its alpha stays), then the pixel is blended towards it by that alpha.
inline void MixColorCopyS(YColor& pixel, YColor& color) {
    uint8_t dh, ds, dv, ch, cs, cv;
    ColorToHSV(pixel, dh, ds, dv);
    ColorToHSV(color, ch, cs, cv);
    HSVToColor(color, dh, cs, dv);
    BlendTowards(pixel, color);
}
inline void MixColorCopyV(YColor& pixel, YColor& color) {
    uint8_t dh, ds, dv, ch, cs, cv;
    ColorToHSV(pixel, dh, ds, dv);
    ColorToHSV(color, ch, cs, cv);
    HSVToColor(color, dh, ds, cv);
    BlendTowards(pixel, color);
}

// The HSV modes: the colour rebuilt from hue, saturation and value picked from colour or pixel.
template <class Pick> struct HSVOperator {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        if (a == 0) return;
        YColor mixed{0, 0, 0, static_cast<uint8_t>(a)};
        uint8_t dh, ds, dv, ch, cs, cv;
        ColorToHSV(pixel, dh, ds, dv);
        ColorToHSV(color, ch, cs, cv);
        uint8_t h, s, v;
        Pick::Choose(dh, ds, dv, ch, cs, cv, h, s, v);
        HSVToColor(mixed, h, s, v);
        BlendTowards(pixel, mixed);
    }
};
namespace rules {
struct Color {
    static void Choose(uint8_t, uint8_t ds, uint8_t dv, uint8_t ch, uint8_t, uint8_t, uint8_t& h, uint8_t& s, uint8_t& v) {
        h = ch, s = ds, v = dv;
    }
};
struct ColorWithSaturation {
    static void Choose(uint8_t, uint8_t, uint8_t dv, uint8_t ch, uint8_t cs, uint8_t, uint8_t& h, uint8_t& s, uint8_t& v) {
        h = ch, s = cs, v = dv;
    }
};
struct ColorMulSaturation {
    static void Choose(uint8_t, uint8_t ds, uint8_t dv, uint8_t ch, uint8_t cs, uint8_t, uint8_t& h, uint8_t& s,
                       uint8_t& v) {
        h = ch, s = static_cast<uint8_t>(((cs + 1u) * ds) >> 8), v = dv;
    }
};
struct CopyS {
    static void Choose(uint8_t dh, uint8_t, uint8_t dv, uint8_t, uint8_t cs, uint8_t, uint8_t& h, uint8_t& s, uint8_t& v) {
        h = dh, s = cs, v = dv;
    }
};
struct CopyV {
    static void Choose(uint8_t dh, uint8_t ds, uint8_t, uint8_t, uint8_t, uint8_t cv, uint8_t& h, uint8_t& s, uint8_t& v) {
        h = dh, s = ds, v = cv;
    }
};
} // namespace rules
using OpColor = HSVOperator<rules::Color>;
using OpColorWithSaturation = HSVOperator<rules::ColorWithSaturation>;
using OpColorMulSaturation = HSVOperator<rules::ColorMulSaturation>;
using OpCopyS = HSVOperator<rules::CopyS>;
using OpCopyV = HSVOperator<rules::CopyV>;

// Copy: the old pixel is not read; the colour with alpha a'.
struct OpCopy {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        pixel = YColor{color.blue, color.green, color.red, static_cast<uint8_t>(a)};
    }
};

// Overlay and Average paint a fully transparent pixel with the colour and alpha a'.
struct OpOverlay {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        if (pixel.alpha == 0) {
            pixel = YColor{color.blue, color.green, color.red, static_cast<uint8_t>(a)};
            return;
        }
        const uint32_t alpha = std::min<uint32_t>(255u, a + pixel.alpha);
        OpAlphaBlend::Apply(pixel, color, a);
        pixel.alpha = static_cast<uint8_t>(alpha);
    }
};
struct OpAverage {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        if (pixel.alpha == 0) {
            pixel = YColor{color.blue, color.green, color.red, static_cast<uint8_t>(a)};
            return;
        }
        BlendOperator<rules::Average>::Apply(pixel, color, a);
    }
};

// The modes without a blend step scale their change by a'.
template <class Rule> struct ScaledOperator {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        pixel.blue = Rule::Channel(pixel.blue, color.blue, a);
        pixel.green = Rule::Channel(pixel.green, color.green, a);
        pixel.red = Rule::Channel(pixel.red, color.red, a);
    }
};
namespace rules {
struct Add {
    static uint8_t Channel(uint32_t d, uint32_t s, uint32_t a) {
        return static_cast<uint8_t>(std::min(255u, d + ((a * (s + 1u)) >> 8)));
    }
};
struct Subtract {
    static uint8_t Channel(uint32_t d, uint32_t s, uint32_t a) {
        const uint32_t t = (a * (s + 1u)) >> 8;
        return static_cast<uint8_t>(d > t ? d - t : 0u);
    }
};
struct LightenByContrast {
    static uint8_t Channel(uint32_t d, uint32_t s, uint32_t a) {
        const uint32_t t = (a * (s + 1u)) >> 8;
        if (t >= 255) return 255;
        return static_cast<uint8_t>(std::min(255u, d * 255u / (255u - t)));
    }
};
struct DarkenByContrast {
    static uint8_t Channel(uint32_t d, uint32_t s, uint32_t a) {
        const int32_t t = static_cast<int32_t>((a * (256u - s)) >> 8);
        if (t >= 255) return 0;
        return static_cast<uint8_t>(std::clamp((static_cast<int32_t>(d) - t) * 255 / (255 - t), 0, 255));
    }
};
} // namespace rules
using OpAdd = ScaledOperator<rules::Add>;
using OpSubtract = ScaledOperator<rules::Subtract>;
using OpLightenByContrast = ScaledOperator<rules::LightenByContrast>;
using OpDarkenByContrast = ScaledOperator<rules::DarkenByContrast>;

// Lighten and Darken move the pixel's value V (largest channel) by an amount from the colour's
// value, keeping the channels' proportions.
template <bool kLighten> struct ValueOperator {
    static void Apply(YColor& pixel, const YColor& color, uint32_t a) {
        const uint32_t v = std::max({pixel.blue, pixel.green, pixel.red});
        const uint32_t s = std::max({color.blue, color.green, color.red});
        uint32_t n;
        if constexpr (kLighten) {
            n = std::min(255u, v + ((a * (s + 1u)) >> 8));
        } else {
            const uint32_t l = (a * (256u - s)) >> 8;
            n = v > l ? v - l : 0u;
        }
        if (v == 0) {
            pixel.blue = pixel.green = pixel.red = static_cast<uint8_t>(n);
            return;
        }
        pixel.blue = static_cast<uint8_t>(pixel.blue * n / v);
        pixel.green = static_cast<uint8_t>(pixel.green * n / v);
        pixel.red = static_cast<uint8_t>(pixel.red * n / v);
    }
};
using OpLighten = ValueOperator<true>;
using OpDarken = ValueOperator<false>;

// Calls f.template operator()<Op>() with the operator of the mode, once; false (nothing called)
// for a mode outside 1..26.
template <class F> bool WithModeOperator(int32_t mode, F&& f) {
    switch (mode) {
    case kModeAlphaBlend: f.template operator()<OpAlphaBlend>(); return true;
    case kModeCombine: f.template operator()<OpCombine>(); return true;
    case kModeModulate: f.template operator()<OpModulate>(); return true;
    case kModeScreen: f.template operator()<OpScreen>(); return true;
    case kModeModulateScreen: f.template operator()<OpModulateScreen>(); return true;
    case kModeScreenModulate: f.template operator()<OpScreenModulate>(); return true;
    case kModeColor: f.template operator()<OpColor>(); return true;
    case kModeColorWithSaturation: f.template operator()<OpColorWithSaturation>(); return true;
    case kModeColorMulSaturation: f.template operator()<OpColorMulSaturation>(); return true;
    case kModeCopyS: f.template operator()<OpCopyS>(); return true;
    case kModeCopyV: f.template operator()<OpCopyV>(); return true;
    case kModeCopy: f.template operator()<OpCopy>(); return true;
    case kModeOverlay: f.template operator()<OpOverlay>(); return true;
    case kModeInvert: f.template operator()<OpInvert>(); return true;
    case kModeAdd: f.template operator()<OpAdd>(); return true;
    case kModeSubtract: f.template operator()<OpSubtract>(); return true;
    case kModeAverage: f.template operator()<OpAverage>(); return true;
    case kModeMin: f.template operator()<OpMin>(); return true;
    case kModeMax: f.template operator()<OpMax>(); return true;
    case kModeLighten: f.template operator()<OpLighten>(); return true;
    case kModeDarken: f.template operator()<OpDarken>(); return true;
    case kModeDifference: f.template operator()<OpDifference>(); return true;
    case kModeIncContrast: f.template operator()<OpIncContrast>(); return true;
    case kModeDecContrast: f.template operator()<OpDecContrast>(); return true;
    case kModeLightenByContrast: f.template operator()<OpLightenByContrast>(); return true;
    case kModeDarkenByContrast: f.template operator()<OpDarkenByContrast>(); return true;
    default: return false;
    }
}

// The operator of a mode applied to pixel (x, y) of the target with the colour and alpha (only its
// low byte counts). The caller keeps (x, y) inside the target's clip rectangle.
template <class Op> inline void PutPixel(const YColor& color, YBitmap& target, int32_t x, int32_t y, uint32_t alpha) {
    Op::Apply(target.PixelAt(x, y), color, EffectiveAlpha(color.alpha, alpha));
}
// The sampling blits' form: the sample's alpha becomes a' (and stays so), then the rule is applied.
template <class Op>
inline void PutSample(const YColor& modulation, YBitmap& target, int32_t x, int32_t y, YColor& sample) {
    sample.alpha = static_cast<uint8_t>(EffectiveAlpha(sample.alpha, modulation.alpha));
    Op::Apply(target.PixelAt(x, y), sample, sample.alpha);
}

// The operators under their own names, for the line and shape code.
inline void PutPixelAlphaBlend(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpAlphaBlend>(c, t, x, y, a); }
inline void PutPixelCombine(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpCombine>(c, t, x, y, a); }
inline void PutPixelModulate(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpModulate>(c, t, x, y, a); }
inline void PutPixelScreen(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpScreen>(c, t, x, y, a); }
inline void PutPixelModulateScreen(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpModulateScreen>(c, t, x, y, a); }
inline void PutPixelScreenModulate(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpScreenModulate>(c, t, x, y, a); }
inline void PutPixelColor(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpColor>(c, t, x, y, a); }
inline void PutPixelColorWithSaturation(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpColorWithSaturation>(c, t, x, y, a); }
inline void PutPixelColorMulSaturation(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpColorMulSaturation>(c, t, x, y, a); }
inline void PutPixelCopyS(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpCopyS>(c, t, x, y, a); }
inline void PutPixelCopyV(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpCopyV>(c, t, x, y, a); }
inline void PutPixelOverlay(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpOverlay>(c, t, x, y, a); }
inline void PutPixelInvert(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpInvert>(c, t, x, y, a); }
inline void PutPixelAdd(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpAdd>(c, t, x, y, a); }
inline void PutPixelSubtract(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpSubtract>(c, t, x, y, a); }
inline void PutPixelAverage(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpAverage>(c, t, x, y, a); }
inline void PutPixelMin(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpMin>(c, t, x, y, a); }
inline void PutPixelMax(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpMax>(c, t, x, y, a); }
inline void PutPixelLighten(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpLighten>(c, t, x, y, a); }
inline void PutPixelDarken(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpDarken>(c, t, x, y, a); }
inline void PutPixelDifference(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpDifference>(c, t, x, y, a); }
inline void PutPixelIncContrast(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpIncContrast>(c, t, x, y, a); }
inline void PutPixelDecContrast(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpDecContrast>(c, t, x, y, a); }
inline void PutPixelLightenByContrast(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpLightenByContrast>(c, t, x, y, a); }
inline void PutPixelDarkenByContrast(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) { PutPixel<OpDarkenByContrast>(c, t, x, y, a); }
inline void PutSampleCombine(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpCombine>(m, t, x, y, s); }
inline void PutSampleScreen(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpScreen>(m, t, x, y, s); }
inline void PutSampleModulateScreen(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpModulateScreen>(m, t, x, y, s); }
inline void PutSampleScreenModulate(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpScreenModulate>(m, t, x, y, s); }
inline void PutSampleColor(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpColor>(m, t, x, y, s); }
inline void PutSampleColorWithSaturation(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpColorWithSaturation>(m, t, x, y, s); }
inline void PutSampleColorMulSaturation(const YColor& m, YBitmap& t, int32_t x, int32_t y, YColor& s) { PutSample<OpColorMulSaturation>(m, t, x, y, s); }

} // namespace softdraw
