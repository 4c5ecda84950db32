/*
 * Reads interpolated pixels and makes stretched, rotated, halved and resampled copies of 32-bit
 * bitmaps. A stretch first cuts its destination to the clip and the source, which yields a start
 * point and a step per pixel; the row walker then passes runs of samples to a lambda that stores
 * them. Resampling compares the two sizes to choose between copying, halving and stretching, and
 * halves repeatedly while the target is far smaller. Stored pixels replace the old ones rather
 * than blend, with the sample's alpha scaled by the caller's colour.
 */
#include "gui/drawing/raster/RasterMath.h"
#include "gui/drawing/raster/StretchMapping.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using raster::RoundEvenSaturated;
using raster::TruncSaturated;

namespace {

// One Catmull-Rom step along four values at fraction t, clamped and truncated to a byte.
inline uint8_t CatmullRom(float p0, float p1, float p2, float p3, float t) {
    // The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only bend it. It can
    // overshoot: 0, 255, 255, 0 at t = 0.5 gives 286.875, which would not fit a byte.
    const float value = p1 + t * (p2 - p0) / 2.0f + t * t * (p0 - 2.5f * p1 + 2.0f * p2 - p3 / 2.0f) +
                        t * t * t * (3.0f * (p1 - p2) + p3 - p0) / 2.0f;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

inline YColor CatmullRom(const YColor (&p)[4], float t) {
    YColor out;
    // Channels are reached as consecutive bytes from blue, so blue must stay the first of four
    // adjacent byte fields in YColor. Alpha is interpolated like a colour, and colours are not
    // weighted by it.
    uint8_t* o = &out.blue;
    for (int32_t channel = 0; channel < 4; ++channel) {
        const auto at = [&](int32_t i) { return static_cast<float>((&p[i].blue)[channel]); };
        o[channel] = CatmullRom(at(0), at(1), at(2), at(3), t);
    }
    return out;
}

} // namespace

YColor YBitmap::GetPixelBilinear(float x, float y) const { return raster::SampleBilinear(*this, x, y); }

// Reduces a 4 x 4 block to four values along x, then those to one along y. For x = 2.25 the
// columns are 1 to 4 and tx is 0.25, so the result lies between columns 2 and 3.
YColor YBitmap::GetPixelBicubic(float x, float y) const {
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t fx = TruncSaturated(x);
    const int32_t fy = TruncSaturated(y);
    // A coordinate of -0.5 truncates to 0 and leaves a negative fraction; the clamp makes it 0, so
    // the curve is not run outside its two middle points.
    const float tx = std::clamp(x - static_cast<float>(fx), 0.0f, 1.0f);
    const float ty = std::clamp(y - static_cast<float>(fy), 0.0f, 1.0f);
    // Neighbours outside the bitmap repeat the edge pixel: at width 4, columns 1 to 4 become 1, 2,
    // 3, 3. The sum is 64-bit because fx may already sit at an int32 limit.
    int32_t columns[4];
    for (int32_t i = 0; i < 4; ++i)
        columns[i] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{fx} + i - 1, 0, width - 1));
    YColor rows[4];
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t rowIndex = static_cast<int32_t>(std::clamp<int64_t>(int64_t{fy} + j - 1, 0, height - 1));
        const YColor p[4] = {PixelAt(columns[0], rowIndex), PixelAt(columns[1], rowIndex),
                             PixelAt(columns[2], rowIndex), PixelAt(columns[3], rowIndex)};
        rows[j] = CatmullRom(p, tx);
    }
    return CatmullRom(rows, ty);
}

// Edges of dest are inclusive, so n columns span n - 1 steps: source 0 to 3 over dest 0 to 6 gives
// sx = 0.5 and ix = 2. On false nothing is to be drawn and mapping is not written, but dest may
// already have been cut.
bool raster::ClipStretch(YRect& dest, const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, float x0, float y0,
                         float x1, float y1, YStretchMapping& mapping) {
    // Non-finite coordinates are refused before anything is converted to an integer.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    if (dest.IsEmpty() || !(x0 <= x1) || !(y0 <= y1)) return false;
    if (sourceWidth <= 0 || sourceHeight <= 0) return false;
    // Widths in 64 bits: right - left of a hostile rectangle does not fit 32.
    const float sx = dest.right == dest.left ? 0.0f : (x1 - x0) / static_cast<float>(int64_t{dest.right} - dest.left);
    const float sy = dest.bottom == dest.top ? 0.0f : (y1 - y0) / static_cast<float>(int64_t{dest.bottom} - dest.top);
    // The step is zero for a single column or when x0 equals x1. An inverse of 0 then avoids a
    // division by zero and turns the edge shifts below into 0.
    const float ix = sx == 0.0f ? 0.0f : 1.0f / sx;
    const float iy = sy == 0.0f ? 0.0f : 1.0f / sy;
    // The start moves along with the edge while the step stays as it was, so the remaining pixels
    // sample the same places as in the uncut stretch.
    if (dest.left < clip.left) {
        x0 += static_cast<float>(int64_t{clip.left} - dest.left) * sx;
        dest.left = clip.left;
    }
    if (dest.top < clip.top) {
        y0 += static_cast<float>(int64_t{clip.top} - dest.top) * sy;
        dest.top = clip.top;
    }
    // Destination columns before the source's first are dropped: x0 = -2 with ix = 2 moves left on
    // by 4. The clip cut above may already have raised x0 to zero or more.
    if (x0 < 0.0f) {
        dest.left = static_cast<int32_t>(ClampedAdd(dest.left, -int64_t{TruncSaturated(x0 * ix)}));
        x0 = 0.0f;
    }
    if (y0 < 0.0f) {
        dest.top = static_cast<int32_t>(ClampedAdd(dest.top, -int64_t{TruncSaturated(y0 * iy)}));
        y0 = 0.0f;
    }
    // From here x1 only serves to tell whether the source's far edge is reached, so it has to
    // follow the cut right edge.
    if (dest.right > clip.right) {
        x1 -= static_cast<float>(int64_t{dest.right} - clip.right) * sx;
        dest.right = clip.right;
    }
    if (dest.bottom > clip.bottom) {
        y1 -= static_cast<float>(int64_t{dest.bottom} - clip.bottom) * sy;
        dest.bottom = clip.bottom;
    }
    // The cut at the source's far edges never lets the rectangle grow back past the clip; columns
    // that the truncation leaves past the edge are held there by the samplers.
    if (x1 >= static_cast<float>(sourceWidth))
        dest.right = std::min<int32_t>(
            dest.right, static_cast<int32_t>(ClampedAdd(dest.left, TruncSaturated((sourceWidth - 1 - x0) * ix))));
    if (y1 >= static_cast<float>(sourceHeight))
        dest.bottom = std::min<int32_t>(
            dest.bottom, static_cast<int32_t>(ClampedAdd(dest.top, TruncSaturated((sourceHeight - 1 - y0) * iy))));
    if (dest.IsEmpty()) return false;
    mapping = YStretchMapping{x0, y0, sx, sy};
    return true;
}

// The caller's dest is narrowed in place to the clipped rectangle. Of color only the alpha is
// used.
void YBitmap::StretchFrom(YRect& dest, const YBitmap& source, float x0, float y0, float x1, float y1,
                          const YColor& color, int32_t sampling) {
    raster::YStretchMapping mapping;
    if (!GetPixels() || !raster::ClipStretch(dest, GetClip(), source.GetWidth(), source.GetHeight(), x0, y0, x1, y1,
                                             mapping))
        return;
    const uint32_t globalAlpha = color.alpha;
    raster::StretchSampledRows(*this, dest, source, sampling, mapping,
                               [globalAlpha](YColor* out, const YColor* samples, int32_t count) {
                                   // ((alpha + 1) x 255) >> 8 is alpha itself: the samples go as they are.
                                   if (globalAlpha == 255) {
                                       if (samples != out) std::copy_n(samples, count, out);
                                       return;
                                   }
                                   // At a global alpha of 128, a sample alpha of 255 becomes (256
                                   // x 128) >> 8 = 128, and 0 stays 0.
                                   for (int32_t i = 0; i < count; ++i) {
                                       YColor pixel = samples[i];
                                       pixel.alpha =
                                           static_cast<uint8_t>(((pixel.alpha + 1u) * globalAlpha) >> 8);
                                       out[i] = pixel;
                                   }
                               },
                               globalAlpha == 255);
}

// Averages each 2 x 2 block into one pixel; an odd last column or row is left out, so width 5
// gives 2. The result is built in a separate block and handed over after the last read of source.
void YBitmap::HalveFrom(const YBitmap& source) {
    const int32_t width = source.GetWidth() / 2;
    const int32_t height = source.GetHeight() / 2;
    // At least one pixel is requested, since malloc(0) may return null and would pass for a failed
    // allocation.
    auto* pixels = static_cast<YColor*>(std::malloc(static_cast<std::size_t>(std::max(1, width * height)) * 4));
    if (!pixels) throw std::bad_alloc();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const YColor& a = source.PixelAt(2 * x, 2 * y);
            const YColor& b = source.PixelAt(2 * x + 1, 2 * y);
            const YColor& c = source.PixelAt(2 * x, 2 * y + 1);
            const YColor& d = source.PixelAt(2 * x + 1, 2 * y + 1);
            const auto mean = [](uint32_t p, uint32_t q, uint32_t r, uint32_t s) {
                // Adding 2 before the shift rounds to nearest: 1, 2, 2, 2 sums to 7 and gives 2,
                // not 1.
                return static_cast<uint8_t>((p + q + r + s + 2) >> 2);
            };
            pixels[int64_t{y} * width + x] = YColor{mean(a.blue, b.blue, c.blue, d.blue), mean(a.green, b.green, c.green, d.green),
                                                    mean(a.red, b.red, c.red, d.red), mean(a.alpha, b.alpha, c.alpha, d.alpha)};
        }
    }
    AdoptPixels(pixels, width, height);
}

// Going from 1000 x 1000 to 200 x 200 halves to 500, then 250, and stretches the rest, as 400 is
// no longer below 250. Halving needs both axes to be more than twice the target, so a half is
// never smaller than the target and the recursion ends.
void YBitmap::ResampleFrom(const YBitmap& source, const YSize& size, int32_t filter) {
    // Resizing this bitmap would replace the very pixels being read, so a copy stands in as the
    // source.
    if (&source == this) {
        YBitmap copy;
        copy.Assign(source);
        ResampleFrom(copy, size, filter);
        return;
    }
    if (size.width <= 0 || size.height <= 0 || source.GetWidth() <= 0 || source.GetHeight() <= 0) {
        Clear();
        MarkModified();
        return;
    }
    if (size.width == source.GetWidth() && size.height == source.GetHeight()) {
        Assign(source);
    } else if (size.width * 2 == source.GetWidth() && size.height * 2 == source.GetHeight()) {
        HalveFrom(source);
    } else if (size.width * 2 < source.GetWidth() && size.height * 2 < source.GetHeight()) {
        // A point sample per pixel would skip source pixels: halve first, then stretch the rest.
        YBitmap half;
        half.HalveFrom(source);
        ResampleFrom(half, size, filter);
    } else {
        // The filter counts only when neither axis shrinks; any other stretch is bicubic.
        const bool enlarging = size.width >= source.GetWidth() && size.height >= source.GetHeight();
        SetSize(size);
        // The stretch is cut to the clip, so a narrower one would leave new pixels unwritten.
        ResetClipRectangle();
        YRect dest{0, 0, size.width - 1, size.height - 1};
        const YColor opaque{255, 255, 255, 255};
        StretchFrom(dest, source, 0.0f, 0.0f, static_cast<float>(source.GetWidth() - 1),
                    static_cast<float>(source.GetHeight() - 1), opaque, enlarging && filter < kBicubic ? kBilinear : kBicubic);
    }
    MarkModified();
}

// An equal size returns before anything changes, the modified flag included. Otherwise the mode is
// put back after resampling, whatever that left in it.
void YBitmap::Resize(const YSize& size, int32_t filter) {
    if (size.width == GetWidth() && size.height == GetHeight()) return;
    YBitmap source;
    source.Assign(*this);
    const int32_t mode = m_mode;
    ResampleFrom(source, size, filter);
    m_mode = mode;
}

// The walker supplies each rotated sample; the lambda only scales its alpha, by the same formula
// as StretchFrom, and overwrites the target.
void YBitmap::CopyRotated(YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop, float sourceRight,
                          float sourceBottom, float angle, const YColor& color) {
    const uint32_t alpha = color.alpha;
    raster::RotateRows(*this, dest, source, sourceLeft, sourceTop, sourceRight, sourceBottom, angle,
                       [alpha](YColor& out, YColor sample) {
                           sample.alpha = static_cast<uint8_t>(((sample.alpha + 1u) * alpha) >> 8);
                           out = sample;
                       });
}
