#pragma once

// The blit routines, each a template over the operator of a drawing mode (PixelOperators.h): they
// clip once on the rectangle and then walk rows with no per-pixel bounds test and no mode test.

#include "core/values/YRect.h"
#include "gui/drawing/raster/StretchMapping.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/blits/PixelOperators.h"

#include <cstdint>

namespace softdraw {

// Fills the destination with the tile of the pattern repeated in both directions, anchored at the
// tiling origin (the unclipped destination corner), so clipping never shifts the pattern. A tile
// that is empty or does not lie inside the pattern draws nothing.
template <class Op>
void PatBltKernel(YBitmap& target, YRect dest, const YBitmap& pattern, const YRect& tile, uint32_t alpha,
                  int32_t originX, int32_t originY) {
    if (tile.IsEmpty() || tile.left < 0 || tile.top < 0 || tile.right >= pattern.GetWidth() ||
        tile.bottom >= pattern.GetHeight())
        return;
    if (target.ClipRectangle(dest)) return;
    const int64_t w = int64_t{tile.right} - tile.left + 1;
    const int64_t h = int64_t{tile.bottom} - tile.top + 1;
    // The start column and row are taken once; both differences are non-negative after clipping
    // but are kept in 64 bits and reduced modulo the tile either way.
    const auto wrap = [](int64_t value, int64_t size) { return ((value % size) + size) % size; };
    const int32_t u0 = tile.left + static_cast<int32_t>(wrap(int64_t{dest.left} - originX, w));
    int32_t v = tile.top + static_cast<int32_t>(wrap(int64_t{dest.top} - originY, h));
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const YColor* row = &pattern.PixelAt(0, v);
        YColor* out = &target.PixelAt(dest.left, y);
        int32_t u = u0;
        for (int32_t x = dest.left; x <= dest.right; ++x) {
            const YColor& color = row[u];
            Op::Apply(*out++, color, EffectiveAlpha(color.alpha, alpha));
            u = u == tile.right ? tile.left : u + 1;
        }
        v = v == tile.bottom ? tile.top : v + 1;
    }
}

// Draws the source one to one; source pixel (u, v) lands on (left - x + u, top - y + v).
template <class Op>
void BitBltKernel(YBitmap& target, YRect dest, const YBitmap& source, YPoint sourcePoint, uint32_t alpha) {
    if (target.ClipBlit(dest, source, sourcePoint)) return;
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const YColor* in = &source.PixelAt(sourcePoint.x, sourcePoint.y + (y - dest.top));
        YColor* out = &target.PixelAt(dest.left, y);
        for (int32_t x = dest.left; x <= dest.right; ++x, ++in, ++out)
            Op::Apply(*out, *in, EffectiveAlpha(in->alpha, alpha));
    }
}

// Paints the colour through the mask: every coverage byte takes the place of the operator's alpha.
template <class Op>
void AlphaMaskKernel(YBitmap& target, YRect dest, const YAlphaMask& mask, YPoint maskPoint, const YColor& color) {
    if (target.ClipBlit(dest, mask, maskPoint)) return;
    const uint32_t colorAlpha = color.alpha;
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const uint8_t* in = mask.GetBytes() + (int64_t{maskPoint.y} + (y - dest.top)) * mask.GetWidth() + maskPoint.x;
        YColor* out = &target.PixelAt(dest.left, y);
        for (int32_t x = dest.left; x <= dest.right; ++x)
            Op::Apply(*out++, color, EffectiveAlpha(colorAlpha, *in++));
    }
}

// Stretches the source coordinates (x0, y0)..(x1, y1) over the destination, corner pixel onto
// corner pixel, and puts each sample through the operator with a' = ((sample alpha + 1) x alpha)
// >> 8. With the Copy operator this is exactly YBitmap::StretchFrom.
template <class Op>
void StretchKernel(YBitmap& target, YRect& dest, const YBitmap& source, float x0, float y0, float x1, float y1,
                   uint32_t alpha, int32_t sampling) {
    raster::YStretchMapping mapping;
    if (!target.GetPixels() ||
        !raster::ClipStretch(dest, target.GetClip(), source.GetWidth(), source.GetHeight(), x0, y0, x1, y1, mapping))
        return;
    raster::StretchWithSampling(target, dest, source, sampling, mapping, [alpha](YColor& out, YColor sample) {
        const uint32_t a = EffectiveAlpha(sample.alpha, alpha);
        sample.alpha = static_cast<uint8_t>(a);
        Op::Apply(out, sample, a);
    });
}

} // namespace softdraw
