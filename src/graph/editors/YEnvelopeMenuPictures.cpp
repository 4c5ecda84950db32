/*
 * Paints antialiased shapes by adding coverage to the bytes of a mask. Lines are walked in steps
 * of one pixel length, each spread over four pixels, and discs are filled row by row. Both end in
 * one clipped add that stops at 255, so overlapping strokes grow denser without wrapping round.
 * The icon routine clears each mask first, then sends either a fixed polyline or a sampled
 * function through the line painter and marks some curves with discs.
 */
#include "graph/editors/YEnvelopeMenuPictures.h"

#include "gui/softdraw/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The clip edges are inclusive. Without the limit of 255 the cast to a byte would wrap a dense
// pixel back to a faint one.
void Add(YAlphaMask& mask, int32_t x, int32_t y, int32_t add) {
    const YRect& clip = mask.GetClip();
    if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
    uint8_t& byte = mask.ByteAt(x, y);
    byte = static_cast<uint8_t>(std::min(255, byte + add));
}

// Shares alpha among the four pixels around the position according to its fractions. At x = 10.5,
// a whole y and alpha 255, pixel 10 gets 128 and pixel 11 gets 127. The truncating casts expect
// positions that are not negative.
void Splat(YAlphaMask& mask, double x, double y, int32_t alpha) {
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const auto fx = static_cast<int32_t>(static_cast<uint8_t>((x - ix) * 255));
    const auto fy = static_cast<int32_t>(static_cast<uint8_t>((y - iy) * 255));
    const int32_t weights[4][3] = {{ix + 1, iy + 1, (fx + 1) * fy},
                                   {ix + 1, iy, (fx + 1) * (255 - fy)},
                                   {ix, iy + 1, (256 - fx) * fy},
                                   {ix, iy, (256 - fx) * (255 - fy)}};
    for (const auto& w : weights)
        if (w[2] >= 256) Add(mask, w[0], w[1], ((alpha + 1) * (w[2] / 256)) / 256);
}

} // namespace

void DrawSmoothLine(YAlphaMask& mask, YPointF start, YPointF& end, int32_t alpha) {
    const YRect& c = mask.GetClip();
    const softdraw::YRectD clip{static_cast<double>(c.left), static_cast<double>(c.top),
                                static_cast<double>(c.right), static_cast<double>(c.bottom)};
    // The clip orders the points by x; a line given from right to left paints nothing.
    const bool reversed = start.x > end.x + 1.2e-38;
    YPointF a = start, b = end;
    if (!clip.ClipLine(a, b)) return;
    if (reversed && std::fabs(b.x - a.x) > 0) std::swap(a, b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A line of zero length gets the direction (1, 0), so the loop below paints exactly one spot
    // instead of dividing by zero.
    const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
    // The walk is controlled by x unless the line is almost vertical, where x would hardly advance
    // and y has to decide the end.
    if (std::fabs(ux) >= 0.001) {
        if (a.x > b.x + 1.2e-38) return;
        for (double x = a.x, y = a.y; x <= b.x + 1.2e-38; x += ux, y += uy) Splat(mask, x, y, alpha);
        return;
    }
    double step = uy, y = a.y;
    // The loop below only counts upwards in y, so a rising line is walked from its other end. This
    // also writes to the caller's end point, which is why DrawCurveIcons passes copies.
    if (a.y > b.y) {
        y = b.y;
        b.y = a.y;
        step = std::fabs(step);
        end.y = start.y;
    }
    for (double x = a.x; y <= b.y + 1.2e-38; y += step, x += ux) Splat(mask, x, y, alpha);
}

void FillSmoothDisc(YAlphaMask& mask, YPoint centre, int32_t r, int32_t alpha) {
    const YRect& clip = mask.GetClip();
    const int32_t cx = centre.x, cy = centre.y;
    if (cx - r > clip.right || cx + r < clip.left || cy - r > clip.bottom || cy + r < clip.top) return;
    const int32_t first = std::max(-r, clip.top - cy), last = std::min(r, clip.bottom - cy);
    const int32_t full = ((alpha + 1) * 255) / 256;
    for (int32_t dy = first; dy <= last; ++dy) {
        // The half width is taken half a pixel nearer the centre than the row itself. For r = 2,
        // rows 0 and 1 reach 2 pixels to each side and row 2 reaches 1.
        const float d = static_cast<float>(std::abs(dy)) - 0.5f;
        const auto h = static_cast<int32_t>(std::sqrt(static_cast<float>(r * r) - d * d) + 0.5f);
        const int32_t from = std::max(-h, clip.left - cx), to = std::min(h, clip.right - cx);
        const bool edgeRow = (dy == first && dy < 0) || dy == last;
        for (int32_t dx = from; dx <= to; ++dx) {
            const bool edge = edgeRow || dx == from || dx == to;
            int32_t add = full;
            if (edge) {
                // Edge pixels fade with their distance from the centre. For r = 2 and alpha 255,
                // the pixel at offset (2, 1) is about 2.236 away, which gives a cover of 0.764 and
                // adds 195.
                const double cover = std::min(1.0, std::max(0.0, r - std::sqrt(double(dx * dx + dy * dy)) + 1));
                add = ((alpha + 1) * static_cast<int32_t>(std::lround(cover * 255))) / 256;
            }
            Add(mask, cx + dx, cy + dy, add);
        }
    }
}

void DrawCurveIcons(YAlphaMask (&icons)[13]) {
    using F = std::function<double(double)>;
    // ip is the reciprocal of p, so the third function runs from 0 at t = 0 to 1 at t = 1, staying
    // flat for long and rising steeply at the end.
    const double p = 14.879731724872837, ip = 0.06720551273974976;
    const F functions[13] = {
        [](double t) { return t * t; },
        [](double t) { return t * t * t * t; },
        [=](double t) { return 1 - std::pow(std::max(0.0, 1 - std::pow(t, p)), ip); },
        [](double t) {
            const double s = 1 - t <= 0 ? 1 : 1 - std::sqrt(1 - t);
            return 1.2 * s - 0.2 * s * s;
        },
        [](double t) {
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there. The two-part
            // function after this one joins in the same way.
            if (t < 0.5) {
                const double u = 2 * t;
                return 0.5 * (0.9 * u * u * u * u + 0.09999999999999998 * u);
            }
            const double u = 2 * t - 1;
            return 0.5 + 0.5 * (-0.9 * u * u * u * u + 3.6 * u * u * u - 5.4 * u * u + 3.7 * u);
        },
        [](double t) {
            if (t < 0.5)
                return 0.5 * (1 - std::pow(std::max(0.0, 1 - std::pow(2 * t, 6.578813478960581)), 0.15200309344505006));
            return 0.5 + 0.5 * (1 - std::pow(std::max(0.0, 1 - std::pow(2 * t - 1, 0.30102999566398114)),
                                             3.321928094887363));
        },
        [](double t) { return 3 * t * t * t - 4 * t * t + 2 * t; },
        [](double t) { return 3 * t * t * t - 4 * t * t + 2 * t; },
        nullptr,
        nullptr,
        [](double t) { return 3 * t - std::floor(3 * t); },
        [](double t) { return 1 - std::fabs(2 * (2.5 * t - std::floor(2.5 * t)) - 1); },
        [](double t) { return 0.5 * std::sin(15.707963267948966 * t - 1.5707963267948966) + 0.5; },
    };
    // Pixel coordinates with y growing downwards: 45 is the bottom line and 3 the top. These
    // polylines stand in for entries 8 and 9, whose functions are null and must not be called.
    const YPointF stairs[] = {{3, 45}, {13.5, 45}, {13.5, 31.14}, {24, 31.14}, {24, 17.28}, {34.5, 17.28}, {34.5, 3}, {45, 3}};
    const YPointF pulses[] = {{3, 45}, {3, 3}, {13.5, 3}, {13.5, 45}, {24, 45}, {24, 3}, {34.5, 3}, {34.5, 45}, {45, 45}, {45, 3}};
    for (int32_t i = 0; i < 13; ++i) {
        YAlphaMask& mask = icons[i];
        mask.SetSize({48, 48});
        mask.Fill(0);
        if (i == 8 || i == 9) {
            const YPointF* line = i == 8 ? stairs : pulses;
            const int32_t n = i == 8 ? 8 : 10;
            for (int32_t k = 1; k < n; ++k) {
                YPointF to = line[k];
                DrawSmoothLine(mask, line[k - 1], to, 255);
            }
            continue;
        }
        YPointF current{3, 45};
        for (int32_t j = 1; j <= 41; ++j) {
            // Maps t = j / 42 into the square from 3 to 45. For the first function, j = 21 gives t
            // = 0.5 and a value of 0.25, so the point is (24, 34.5).
            YPointF next{static_cast<double>(j + 3), 45 - 42 * functions[i](j / 42.0)};
            if (std::fabs(next.x - current.x) >= 1e-10 || std::fabs(next.y - current.y) >= 1e-10) {
                YPointF to = next;
                DrawSmoothLine(mask, current, to, 255);
            }
            current = next;
            if (j == 21 && (i <= 2 || i == 4 || i == 5))
                FillSmoothDisc(mask, {24, static_cast<int32_t>(next.y)}, 2, 255);
        }
        // This curve is so steep at its end that at j = 41 it has only reached about 0.08, near y
        // = 41.7. An extra stroke takes it to the top right corner.
        if (i == 2 && (std::fabs(current.x - 45) >= 1e-10 || std::fabs(current.y - 3) >= 1e-10)) {
            YPointF to{45, 3};
            DrawSmoothLine(mask, current, to, 255);
        }
        if (i == 3) FillSmoothDisc(mask, {45, 37}, 2, 255);
    }
}
