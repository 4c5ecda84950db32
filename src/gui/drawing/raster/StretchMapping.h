#pragma once

// The mapping shared by every stretch of a bitmap: the copy of YBitmap::StretchFrom and the
// drawers' stretch routines of each drawing mode clip, map and sample through these, and differ
// only in what they do with the sample.

#include "core/values/YRect.h"
#include "gui/drawing/raster/RasterMath.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raster {

// Where the clipped destination's left column and top row sample, and the steps per pixel.
struct YStretchMapping {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
};

// Maps the destination's corner pixels onto the source coordinates (x0, y0) and (x1, y1), then cuts
// the rectangle to the clip and to the part whose samples lie in a source of the given size. False
// when nothing is left: an empty or reversed rectangle, reversed or non-finite coordinates, an
// empty source.
bool ClipStretch(YRect& dest, const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, float x0, float y0,
                 float x1, float y1, YStretchMapping& mapping);

// The samplers, each reading only inside the source whatever the coordinate.
struct NearestSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const {
        const int32_t x = std::clamp(RoundEvenSaturated(u), 0, source.GetWidth() - 1);
        const int32_t y = std::clamp(RoundEvenSaturated(v), 0, source.GetHeight() - 1);
        return source.PixelAt(x, y);
    }
};
struct BilinearSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const { return source.GetPixelBilinear(u, v); }
};
struct BicubicSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const { return source.GetPixelBicubic(u, v); }
};

// Every pixel of the clipped rectangle gets put(pixel, sample) with the sample at its own mapped
// coordinate, computed afresh from the clipped corner (no running sum).
template <class Sampler, class Put>
void StretchRows(YBitmap& target, const YRect& rect, const Sampler& sample, const YStretchMapping& m, Put&& put) {
    for (int32_t r = rect.top; r <= rect.bottom; ++r) {
        const float v = static_cast<float>(r - rect.top) * m.sy + m.y0;
        YColor* out = &target.PixelAt(rect.left, r);
        for (int32_t c = rect.left; c <= rect.right; ++c) {
            const float u = static_cast<float>(c - rect.left) * m.sx + m.x0;
            put(*out++, sample(u, v));
        }
    }
}

// Runs the rows with the sampler the sampling argument chooses: 0 nearest, 1 bilinear, 2 bicubic;
// a source narrower or lower than two pixels is always sampled by the nearest pixel, and any other
// value draws nothing.
template <class Put>
void StretchWithSampling(YBitmap& target, const YRect& rect, const YBitmap& source, int32_t sampling,
                         const YStretchMapping& m, Put&& put) {
    if (source.GetWidth() < 2 || source.GetHeight() < 2 || sampling == YBitmap::kNearest)
        StretchRows(target, rect, NearestSampler{source}, m, put);
    else if (sampling == YBitmap::kBilinear)
        StretchRows(target, rect, BilinearSampler{source}, m, put);
    else if (sampling == YBitmap::kBicubic)
        StretchRows(target, rect, BicubicSampler{source}, m, put);
}

// The turned copy: the destination is mapped corner pixel onto corner pixel onto the source
// rectangle and turned by the angle about the source rectangle's centre; every destination pixel
// whose mapped point lies in the closed source rectangle gets put(pixel, bilinear sample). Clipping
// never moves the picture; non-finite input draws nothing, and the samples are held inside the
// source whatever rectangle the caller gives.
template <class Put>
void RotateRows(YBitmap& target, YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop,
                float sourceRight, float sourceBottom, float angle, Put&& put) {
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || !target.GetPixels()) return;
    if (!std::isfinite(sourceLeft) || !std::isfinite(sourceTop) || !std::isfinite(sourceRight) ||
        !std::isfinite(sourceBottom) || !std::isfinite(angle))
        return;
    const YRect unclipped = dest;
    // A zero-sized destination gives infinite or undefined scales, and then no point passes the
    // range tests below.
    const float w = static_cast<float>(int64_t{unclipped.right} - unclipped.left);
    const float h = static_cast<float>(int64_t{unclipped.bottom} - unclipped.top);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    if (target.ClipRectangle(dest)) return;
    const float cx = (sourceLeft + sourceRight) * 0.5f;
    const float cy = (sourceTop + sourceBottom) * 0.5f;
    const float kx = (sourceRight - sourceLeft) / w;
    const float ky = (sourceBottom - sourceTop) / h;
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const float v = static_cast<float>(int64_t{y} - unclipped.top) * ky + (sourceTop - cy);
        YColor* out = &target.PixelAt(dest.left, y);
        for (int32_t x = dest.left; x <= dest.right; ++x, ++out) {
            const float u = static_cast<float>(int64_t{x} - unclipped.left) * kx + (sourceLeft - cx);
            const float px = (c * u + cx) + (-s) * v;
            if (!(px >= sourceLeft && px <= sourceRight)) continue;
            const float py = (s * u + cy) + c * v;
            if (!(py >= sourceTop && py <= sourceBottom)) continue;
            put(*out, source.GetPixelBilinear(px, py));
        }
    }
}

} // namespace raster
