#pragma once

// Fixtures of the shape tests: bitmaps with a background, the coverage a shape's walk hands out,
// and its replay through the per-pixel operators under their own names.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/PixelOperators.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace shapetest {

struct Touch {
    int32_t x, y, coverage;
    friend bool operator==(const Touch&, const Touch&) = default;
};
using Touches = std::vector<Touch>;

// Collects what a walk hands out: (x, y, coverage) of the lines, rows and columns of the outlines,
// spans of the fills (at 255).
struct Recorder {
    Touches touches;
    void operator()(int32_t x, int32_t y, int32_t c) { touches.push_back({x, y, c}); }
    void Row(int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x) touches.push_back({x, y, 255});
    }
    void Column(int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) touches.push_back({x, y, 255});
    }
};
struct SpanRecorder {
    Touches* touches;
    void operator()(int32_t y, int32_t x0, int32_t x1) const {
        for (int32_t x = x0; x <= x1; ++x) touches->push_back({x, y, 255});
    }
};

// The colour the shape tests draw with: opaque, so a shape drawn in mode 12 onto zero pixels leaves
// its coverage in the alpha bytes.
inline constexpr YColor kOpaque{10, 20, 30, 255};

using Bitmap = std::unique_ptr<YBitmap>;

// A bitmap of w x h pixels, all of one colour.
inline Bitmap Plain(int32_t w, int32_t h, YColor color = YColor{0, 0, 0, 0}) {
    auto b = std::make_unique<YBitmap>(w, h);
    b->Fill(color);
    return b;
}
inline Bitmap Clone(const YBitmap& source) {
    auto b = std::make_unique<YBitmap>();
    b->Assign(source);
    return b;
}

// A bitmap of random pixels; about one in eight is fully transparent (the case Overlay and
// Average treat apart).
inline Bitmap Noise(int32_t w, int32_t h, uint32_t seed) {
    auto bitmap = std::make_unique<YBitmap>(w, h);
    YBitmap& b = *bitmap;
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = random();
            b.PixelAt(x, y) = YColor{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                     static_cast<uint8_t>((v >> 24) < 32 ? 0 : v >> 24)};
        }
    return bitmap;
}

using PutFunction = void (*)(const YColor&, YBitmap&, int32_t, int32_t, uint32_t);

// Copy has no operator of its own: the colour with alpha a'.
inline void PutPixelCopy(const YColor& c, YBitmap& t, int32_t x, int32_t y, uint32_t a) {
    t.PixelAt(x, y) = YColor{c.blue, c.green, c.red, static_cast<uint8_t>(softdraw::EffectiveAlpha(c.alpha, a))};
}

inline PutFunction OperatorOf(int32_t mode) {
    using namespace softdraw;
    static const PutFunction table[27] = {nullptr, PutPixelAlphaBlend, PutPixelCombine, PutPixelModulate, PutPixelScreen,
                                          PutPixelModulateScreen, PutPixelScreenModulate, PutPixelColor,
                                          PutPixelColorWithSaturation, PutPixelColorMulSaturation, PutPixelCopyS,
                                          PutPixelCopyV, PutPixelCopy, PutPixelOverlay, PutPixelInvert, PutPixelAdd,
                                          PutPixelSubtract, PutPixelAverage, PutPixelMin, PutPixelMax, PutPixelLighten,
                                          PutPixelDarken, PutPixelDifference, PutPixelIncContrast,
                                          PutPixelDecContrast, PutPixelLightenByContrast, PutPixelDarkenByContrast};
    return mode >= 1 && mode <= 26 ? table[mode] : nullptr;
}

inline void Replay(YBitmap& target, const Touches& touches, int32_t mode, const YColor& color) {
    const PutFunction put = OperatorOf(mode);
    for (const Touch& t : touches) put(color, target, t.x, t.y, static_cast<uint32_t>(t.coverage));
}

inline uint32_t Bits(const YColor& c) {
    return uint32_t{c.blue} | uint32_t{c.green} << 8 | uint32_t{c.red} << 16 | uint32_t{c.alpha} << 24;
}

// The first pixel (inside the rectangle, or anywhere) where two bitmaps differ, as text; empty
// when they agree.
inline std::string FirstDifference(const YBitmap& a, const YBitmap& b, const YRect& within) {
    for (int32_t y = within.top; y <= within.bottom; ++y)
        for (int32_t x = within.left; x <= within.right; ++x)
            if (Bits(a.PixelAt(x, y)) != Bits(b.PixelAt(x, y)))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(Bits(a.PixelAt(x, y))) +
                       " vs " + std::to_string(Bits(b.PixelAt(x, y)));
    return {};
}
inline std::string FirstDifference(const YBitmap& a, const YBitmap& b) {
    return FirstDifference(a, b, YRect{0, 0, a.GetWidth() - 1, a.GetHeight() - 1});
}

// The alpha bytes of a bitmap drawn in mode 12 with an opaque colour: the coverage of each pixel.
inline std::vector<std::vector<int>> AlphaRows(const YBitmap& b) {
    std::vector<std::vector<int>> rows(static_cast<size_t>(b.GetHeight()));
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x) rows[y].push_back(b.PixelAt(x, y).alpha);
    return rows;
}

} // namespace shapetest
