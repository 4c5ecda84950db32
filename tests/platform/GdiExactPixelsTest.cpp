// Exact pixels of the software device contexts' opaque shapes and of their alpha blend at every
// kind of intermediate alpha. The shapes are checked against their geometric definition in exact
// integer arithmetic (a pixel belongs to the shape when its centre does; the pen is the band of
// its width just inside the edge), the blend against source-over in real numbers rounded to the
// nearest integer per term.

#include "platform/gdi/Gdi.h"

#include "GdiCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gdi = platform::gdi;

namespace {

// Whether the centre of pixel (x, y) lies in the ellipse inscribed in [l, r) x [t, b): with
// doubled coordinates, ((2x + 1 - l - r) / (r - l))^2 + ((2y + 1 - t - b) / (b - t))^2 <= 1.
bool InEllipse(int64_t x, int64_t y, int64_t l, int64_t t, int64_t r, int64_t b) {
    if (r <= l || b <= t || x < l || x >= r || y < t || y >= b) return false;
    const int64_t w = r - l, h = b - t, dx = 2 * x + 1 - l - r, dy = 2 * y + 1 - t - b;
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

bool InBox(int64_t x, int64_t y, int64_t l, int64_t t, int64_t r, int64_t b) { return x >= l && x < r && y >= t && y < b; }

constexpr uint32_t kPen = 0x0000FF, kBrush = 0x00FF00, kBackground = 0x40123456;

char Kind(uint32_t pixel) {
    const uint32_t rgb = pixel & 0xFFFFFF;
    return rgb == kPen ? '#' : rgb == kBrush ? 'o' : rgb == (kBackground & 0xFFFFFF) ? '.' : '?';
}

} // namespace

TEST(GdiExactPixels, RectanglesAndEllipsesAreTheirGeometryWithThePenInside) {
    struct Case {
        bool ellipse;
        int32_t l, t, r, b, pen;
    } const cases[] = {
        {false, 2, 3, 17, 12, 1}, {false, 1, 1, 9, 4, 3}, {false, 4, 4, 6, 5, 2},  {false, -3, -2, 8, 25, 2},
        {true, 0, 0, 19, 13, 1},  {true, 3, 2, 16, 17, 2}, {true, 1, 1, 4, 12, 1}, {true, -5, 4, 12, 30, 3},
        {true, 0, 0, 2, 2, 1},    {true, 2, 2, 20, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ellipse ? "ellipse " : "rectangle ") + std::to_string(c.l) + "," + std::to_string(c.t) +
                     "," + std::to_string(c.r) + "," + std::to_string(c.b) + " pen " + std::to_string(c.pen));
        Canvas canvas(22, 20, kBackground);
        const gdi::Handle pen = gdi::CreatePen(gdi::kPenSolid, c.pen, gdi::MakeColorRef(0, 0, 255));
        const gdi::Handle brush = gdi::CreateSolidBrush(gdi::MakeColorRef(0, 255, 0));
        const gdi::Handle oldPen = gdi::SelectObject(canvas.dc, pen);
        const gdi::Handle oldBrush = gdi::SelectObject(canvas.dc, brush);
        ASSERT_TRUE(c.ellipse ? gdi::Ellipse(canvas.dc, c.l, c.t, c.r, c.b) : gdi::Rectangle(canvas.dc, c.l, c.t, c.r, c.b));
        int wrong = 0;
        for (int32_t y = 0; y < canvas.h; ++y)
            for (int32_t x = 0; x < canvas.w; ++x) {
                const auto inside = [&](int32_t inset) {
                    const int64_t l = c.l + inset, t = c.t + inset, r = c.r - inset, b = c.b - inset;
                    return c.ellipse ? InEllipse(x, y, l, t, r, b) : InBox(x, y, l, t, r, b) && r > l && b > t;
                };
                const char expected = !inside(0) ? '.' : inside(c.pen) ? 'o' : '#';
                const char got = Kind(canvas.At(x, y));
                if (got != expected && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << expected;
                if ((canvas.At(x, y) >> 24) != (kBackground >> 24) && ++wrong <= 5) ADD_FAILURE() << "alpha changed at " << x << "," << y;
            }
        gdi::SelectObject(canvas.dc, oldPen);
        gdi::SelectObject(canvas.dc, oldBrush);
        gdi::DeleteObject(pen);
        gdi::DeleteObject(brush);
    }
}

TEST(GdiExactPixels, RoundedRectanglesAreSymmetricAndLieBetweenTheirEllipseAndTheirBox) {
    for (const auto& [w, h, cw, ch] : std::vector<std::array<int32_t, 4>>{{15, 11, 6, 4}, {16, 12, 7, 9}, {9, 20, 30, 30}, {12, 12, 1, 8}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " corners " + std::to_string(cw) + "x" + std::to_string(ch));
        Canvas canvas(w, h, kBackground);
        const gdi::Handle pen = gdi::CreatePen(gdi::kPenSolid, 1, gdi::MakeColorRef(0, 0, 255));
        const gdi::Handle brush = gdi::CreateSolidBrush(gdi::MakeColorRef(0, 255, 0));
        const gdi::Handle oldPen = gdi::SelectObject(canvas.dc, pen);
        const gdi::Handle oldBrush = gdi::SelectObject(canvas.dc, brush);
        ASSERT_TRUE(gdi::RoundRect(canvas.dc, 0, 0, w, h, cw, ch));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const char k = Kind(canvas.At(x, y));
                ASSERT_EQ(k, Kind(canvas.At(w - 1 - x, y))) << x << "," << y;
                ASSERT_EQ(k, Kind(canvas.At(x, h - 1 - y))) << x << "," << y;
                // The ellipse of the whole box is inside the shape; the edges' middles are pen.
                if (InEllipse(x, y, 0, 0, w, h)) {
                    ASSERT_NE(k, '.') << x << "," << y;
                }
                if ((x == w / 2 && (y == 0 || y == h - 1)) || (y == h / 2 && (x == 0 || x == w - 1))) {
                    ASSERT_EQ(k, '#') << x << "," << y;
                }
                // Corners with rounding wider than one pixel are cut.
                if ((x == 0 || x == w - 1) && (y == 0 || y == h - 1) && std::min(cw, w) >= 4 && std::min(ch, h) >= 4) {
                    ASSERT_EQ(k, '.') << x << "," << y;
                }
            }
        gdi::SelectObject(canvas.dc, oldPen);
        gdi::SelectObject(canvas.dc, oldBrush);
        gdi::DeleteObject(pen);
        gdi::DeleteObject(brush);
    }
}

TEST(GdiExactPixels, AlphaBlendRoundsEachTermToTheNearestLevel) {
    // Source-over: with a constant alpha a, each channel becomes s a / 255 + d (255 - a) / 255;
    // with the source's own (premultiplied) alpha A it becomes s a / 255 + d (255 - A a / 255) / 255.
    // Each product is rounded to the nearest integer, the sum limited to 255.
    const auto nearest = [](double v) { return static_cast<uint32_t>(std::floor(v + 0.5)); };
    const uint8_t levels[] = {0, 1, 2, 63, 64, 127, 128, 129, 191, 200, 254, 255};
    for (const bool perPixel : {false, true}) {
        for (const uint8_t constant : {uint8_t{1}, uint8_t{77}, uint8_t{128}, uint8_t{200}, uint8_t{254}, uint8_t{255}}) {
            std::vector<uint32_t> sources, dests;
            for (uint8_t a : levels)
                for (uint8_t s : levels) sources.push_back(uint32_t{a} << 24 | uint32_t{s} << 16 | uint32_t(255 - s) << 8 | s / 2u);
            for (uint8_t d : levels) dests.push_back(uint32_t{d} << 24 | uint32_t(255 - d) << 16 | uint32_t{d} << 8 | d);
            const int32_t n = static_cast<int32_t>(sources.size());
            Canvas source(n, 1, 0);
            source.pixels = sources;
            for (size_t di = 0; di < dests.size(); ++di) {
                Canvas dest(n, 1, dests[di]);
                gdi::BlendFunction blend;
                blend.constantAlpha = constant;
                blend.format = perPixel ? gdi::kSourceAlpha : 0;
                ASSERT_TRUE(gdi::AlphaBlend(dest.dc, 0, 0, n, 1, source.dc, 0, 0, n, 1, blend));
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t src = sources[size_t(i)], dst = dests[di];
                    const double sourceAlpha = perPixel ? nearest((src >> 24) * double(constant) / 255.0) : constant;
                    uint32_t expected = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
                        const uint32_t value = nearest(s * double(constant) / 255.0) + nearest(d * (255.0 - sourceAlpha) / 255.0);
                        expected |= std::min<uint32_t>(value, 255) << shift;
                    }
                    ASSERT_EQ(dest.At(i, 0), expected) << std::hex << "source " << src << " dest " << dst << " constant "
                                                       << std::dec << int(constant) << (perPixel ? " per pixel" : "");
                }
            }
        }
    }
}
