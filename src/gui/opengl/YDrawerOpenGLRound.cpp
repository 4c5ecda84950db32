// Rounded rectangles and circles: outlines as closed line loops over quarter-arc tables; small
// filled shapes from coverage masks rasterised once per radius, large ones as GL geometry.

#include "core/YLockGuard.h"
#include "gui/opengl/RectOrder.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// Draws rounded shapes by two routes. Outlines, and fills with a radius above 64, take the arc
// points from BuildQuarterArc, mirror them into four corners and send them to GL as vertex arrays.
// Fills up to radius 64 look up a mask by radius, render it on first use and pass it to
// AlphaMaskCopy with the colour. The arc tables and vertex buffers are shared by the methods, so a
// table must be used up before the next arc is built. Integer coordinates name pixel centres,
// which is why the large fills reach half a pixel further out.
constexpr double kPi = 3.14159265358979323846;

// Quarter arcs take one step per pixel of radius up to this many steps; a larger radius takes
// longer chords, which still stray less than half a pixel from the arc below a radius of ten
// million. The bound keeps the vertex counts (four quarters and a few ends) far inside int32.
constexpr int32_t kMaxArcSteps = 16384;

int32_t ArcSteps(int32_t radius) { return std::min(radius, kMaxArcSteps); }

// The coverage byte of a pixel at distance from a corner centre of radius rho.
uint8_t Coverage(int32_t rho, int32_t dx, int32_t dy, uint8_t alpha) {
    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Full out to a distance of rho, then down to zero one pixel further. With rho 5, dx 3 and dy
    // 5 the distance is about 5.83, c about 0.17 and the level 43.
    const float c = std::min(1.0f, std::max(0.0f, (static_cast<float>(rho) - distance) + 1.0f));
    const auto level = static_cast<int32_t>(std::nearbyint(255.0f * c));
    return static_cast<uint8_t>((level * (alpha + 1)) >> 8);
}

bool InClip(const YRect& clip, int32_t x, int32_t y) {
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

void Put(YAlphaMask& mask, int32_t x, int32_t y, uint8_t value) {
    if (InClip(mask.GetClip(), x, y)) mask.ByteAt(x, y) = value;
}

} // namespace

// Fills the tables with points strictly inside a quarter turn; the angles 0 and 90 degrees are
// left out. Form 0 gives offsets from the centre, any other form the distances in from the
// corner's two sides. Radius 10 with count 2 has angles of 30 and 60 degrees: form 0 gives a 5,
// 8.66 and b 8.66, 5, while form 1 gives a 1.34, 5 and b 5, 1.34.
void YDrawerOpenGL::BuildQuarterArc(double radius, int32_t count, int32_t form) {
    double* a = m_arcTableA.Grow(count);
    double* b = m_arcTableB.Grow(count);
    for (int32_t i = 0; i < count; ++i) {
        const double theta = (i + 1) * (kPi / 2) / (count + 1);
        const double s = radius * std::sin(theta);
        const double c = radius * std::cos(theta);
        a[i] = form == 0 ? s : radius - c;
        b[i] = form == 0 ? c : radius - s;
    }
}

void YDrawerOpenGL::RenderRoundRectangleMask(YAlphaMask& mask, const YRect& rect, int32_t radius, uint8_t alpha) {
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The halves are of R - L and B - T, one less than the pixel counts. A 16 pixel mask, 0 to 15,
    // asked for radius 8 thus gets rho 7, with corner centres at 7 and 8.
    const int32_t rho = std::min({(B - T) / 2, (R - L) / 2, radius});
    const auto full = static_cast<uint8_t>(((alpha + 1) * 255) >> 8);
    // The centre bands stop one column short of R - rho, because the right-hand loop of row starts
    // there with dx 0.
    for (int32_t y = T; y <= T + rho - 1; ++y)
        for (int32_t x = L + rho; x <= R - rho - 1; ++x) Put(mask, x, y, full);
    for (int32_t y = B - rho; y <= B; ++y)
        for (int32_t x = L + rho; x <= R - rho - 1; ++x) Put(mask, x, y, full);
    for (int32_t y = T + rho; y <= B - rho - 1; ++y)
        for (int32_t x = L; x <= R; ++x) Put(mask, x, y, full);
    if (rho <= 0) return;
    const int32_t xl = L + rho, xr = R - rho, yt = T + rho, yb = B - rho;
    auto row = [&](int32_t centreY, int32_t dy) {
        const int32_t y = centreY + dy;
        // Measures the row at its edge nearer the centre, so that pixels the arc partly covers are
        // included. For rho 7 and dy -7 the root is about 2.6, and adding 0.99 makes n 3.
        const float under = static_cast<float>(rho * rho) - (std::abs(dy) - 0.5f) * (std::abs(dy) - 0.5f);
        const auto n = static_cast<int32_t>(std::sqrt(std::max(under, 0.0f)) + 0.99f);
        const bool outermost = std::abs(dy) == rho;
        for (int32_t dx = -n; dx <= -1; ++dx)
            Put(mask, xl + dx, y, (outermost || dx == -n) ? Coverage(rho, dx, dy, alpha) : full);
        for (int32_t dx = 0; dx <= n; ++dx)
            Put(mask, xr + dx, y, (outermost || dx == n) ? Coverage(rho, dx, dy, alpha) : full);
    };
    // The full-width middle band starts at yt and ends just above yb, so the upper corners stop at
    // dy -1 and the lower ones begin at dy 0.
    for (int32_t dy = -rho; dy <= -1; ++dy) row(yt, dy);
    for (int32_t dy = 0; dy <= rho; ++dy) row(yb, dy);
}

// Writes through ByteAt without a test of its own, so rows and columns are cut to the clip
// beforehand. A pixel at a clipped end goes through Coverage too, which gives the full value to a
// pixel inside the radius.
void YDrawerOpenGL::RenderCircleMask(YAlphaMask& mask, YPoint centre, int32_t r, uint8_t alpha) {
    const YRect& clip = mask.GetClip();
    const int32_t cx = centre.x, cy = centre.y;
    if (cx + r < clip.left || cx - r > clip.right || cy + r < clip.top || cy - r > clip.bottom) return;
    const auto full = static_cast<uint8_t>(((alpha + 1) * 255) >> 8);
    const int32_t s = std::max(-r, clip.top - cy);
    const int32_t e = std::min(r, clip.bottom - cy);
    auto span = [&](int32_t dy, bool whole) {
        const double d = std::abs(dy) - 0.5;
        const auto under = static_cast<float>(static_cast<double>(r) * r - d * d);
        const auto n = static_cast<int32_t>(std::sqrt(std::max(under, 0.0f)) + 0.5f);
        const int32_t from = std::max(-n, clip.left - cx);
        const int32_t to = std::min(n, clip.right - cx);
        for (int32_t dx = from; dx <= to; ++dx) {
            const bool edge = whole || dx == from || dx == to;
            mask.ByteAt(cx + dx, cy + dy) = edge ? Coverage(r, dx, dy, alpha) : full;
        }
    };
    if (s < 0) span(s, true);
    span(e, true);
    for (int32_t dy = (s < 0 ? s + 1 : s); dy <= e - 1; ++dy) span(dy, false);
}

// Walks the outline clockwise from the top left: two ends per straight side with the arc points
// between them, 4 * steps + 8 vertices, and GL_LINE_LOOP joins the last to the first. The caller's
// rect is reordered in place, and a radius too large for it is cut to half the shorter side.
void YDrawerOpenGL::RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::RoundRectangle", [&] {
        OrderRectangle(rect);
        const int32_t r = std::min({radius, (rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2});
        if (r < 1) {
            Rectangle(rect, color, mode);
            return;
        }
        Prelude(color, mode);
        glLineWidth(1.0f);
        const int32_t steps = ArcSteps(r);
        BuildQuarterArc(r, steps, 1);
        const double* A = m_arcTableA.GetItems();
        const double* Bt = m_arcTableB.GetItems();
        YGLVertex* v = m_vertices.Grow(4 * steps + 8);
        const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
        int32_t k = 0;
        auto put = [&](double x, double y) { v[k++] = {static_cast<float>(x), static_cast<float>(y)}; };
        put(L + r, T);
        put(R - r, T);
        for (int32_t i = 0; i < steps; ++i) put(R - Bt[i], T + A[i]);
        put(R, T + r);
        put(R, B - r);
        for (int32_t i = 0; i < steps; ++i) put(R - A[i], B - Bt[i]);
        put(R - r, B);
        put(L + r, B);
        for (int32_t i = 0; i < steps; ++i) put(L + Bt[i], B - A[i]);
        put(L, B - r);
        put(L, T + r);
        for (int32_t i = 0; i < steps; ++i) put(L + A[i], T + Bt[i]);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_LINE_LOOP, 0, k);
    });
}

void YDrawerOpenGL::FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::FillRoundRectangle", [&] {
        OrderRectangle(rect);
        const int32_t w = rect.right - rect.left + 1;
        const int32_t h = rect.bottom - rect.top + 1;
        // Keeps 2 * r below the shorter side, so the middle rectangle has at least one row. A 10
        // by 10 square allows r up to 4, which leaves two middle rows.
        const int32_t r = std::min(radius, (std::min(w, h) - 1) / 2);
        if (r < 1) {
            FillRectangle(rect, color, mode);
            return;
        }
        const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
        if (r <= 64) {
            YAlphaMask& mask = m_cornerMasks[r - 1];
            // A size of zero marks a mask not yet rendered. It is rendered at alpha 255 and holds
            // no colour, so one mask per radius serves later calls with other colours.
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0) {
                mask.SetSize(YSize{2 * r, 2 * r});
                mask.Fill(0);
                RenderRoundRectangleMask(mask, YRect{0, 0, 2 * r - 1, 2 * r - 1}, r, 255);
            }
            // The four quarters and three rectangles meet without sharing a pixel; with a
            // translucent colour an overlap would be blended twice.
            AlphaMaskCopy(YRect{L, T, L + r - 1, T + r - 1}, mask, YPoint{0, 0}, color, mode);
            AlphaMaskCopy(YRect{L, B - r + 1, L + r - 1, B}, mask, YPoint{0, r}, color, mode);
            AlphaMaskCopy(YRect{R - r + 1, T, R, T + r - 1}, mask, YPoint{r, 0}, color, mode);
            AlphaMaskCopy(YRect{R - r + 1, B - r + 1, R, B}, mask, YPoint{r, r}, color, mode);
            YRect top{L + r, T, R - r, T + r - 1};
            YRect bottom{L + r, B - r + 1, R - r, B};
            YRect middle{L, T + r, R, B - r};
            FillRectangle(top, color, mode);
            FillRectangle(bottom, color, mode);
            FillRectangle(middle, color, mode);
            return;
        }
        Prelude(color, mode);
        const int32_t steps = ArcSteps(r);
        BuildQuarterArc(r, steps, 1);
        const double* A = m_arcTableA.GetItems();
        const double* Bt = m_arcTableB.GetItems();
        const double l = L - 0.5, t = T - 0.5, rr = R + 0.5, b = B + 0.5;
        YGLVertex* v = m_vertices.Grow(4 * steps + 4);
        int32_t k = 0;
        auto put = [&](double x, double y) { v[k++] = {static_cast<float>(x), static_cast<float>(y)}; };
        // Each pair holds a top and a bottom point at the same x, moving from left to right, so
        // the strip covers the shape in upright slices.
        put(l, t + r);
        put(l, b - r);
        for (int32_t i = 0; i < steps; ++i) {
            put(l + A[i], t + Bt[i]);
            put(l + A[i], b - Bt[i]);
        }
        for (int32_t i = 0; i < steps; ++i) {
            put(rr - Bt[i], t + A[i]);
            put(rr - Bt[i], b - A[i]);
        }
        put(rr, t + r);
        put(rr, b - r);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, k);
    });
}

namespace {
// Vertex k of the circle polygon with 4(steps + 1) corners, clockwise from the top: axis points
// exact, the others from the quarter-arc tables of the radius.
YPointF CircleVertex(int32_t k, int32_t steps, double radius, const double* A, const double* B, double cx,
                     double cy) {
    // With 5 steps a quarter has 6 vertices, so k 8 is quarter 1 and j 2, which reads table entry
    // 1. The tables must be of form 0 and built for the same radius.
    const int32_t quarter = k / (steps + 1);
    const int32_t j = k % (steps + 1);
    if (j == 0) {
        switch (quarter) {
        case 0: return {cx, cy - radius};
        case 1: return {cx + radius, cy};
        case 2: return {cx, cy + radius};
        default: return {cx - radius, cy};
        }
    }
    const double a = A[j - 1];
    const double b = B[j - 1];
    switch (quarter) {
    case 0: return {cx + a, cy - b};
    case 1: return {cx + b, cy + a};
    case 2: return {cx - a, cy + b};
    default: return {cx - b, cy - a};
    }
}
} // namespace

void YDrawerOpenGL::Circle(YPoint centre, int32_t r, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::Circle", [&] {
        if (r < 1) {
            SetPixel(centre, color);
            return;
        }
        Prelude(color, mode);
        glLineWidth(1.0f);
        const int32_t steps = ArcSteps(r);
        BuildQuarterArc(r, steps, 0);
        const int32_t count = 4 * steps + 4;
        YGLVertex* v = m_vertices.Grow(count);
        for (int32_t k = 0; k < count; ++k) {
            const YPointF p =
                CircleVertex(k, steps, r, m_arcTableA.GetItems(), m_arcTableB.GetItems(), centre.x, centre.y);
            v[k] = {static_cast<float>(p.x), static_cast<float>(p.y)};
        }
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_LINE_LOOP, 0, count);
    });
}

void YDrawerOpenGL::FillCircle(YPoint centre, int32_t r, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerOpenGL::FillCircle", [&] {
        if (r < 1) {
            SetPixel(centre, color);
            return;
        }
        if (r <= 64) {
            YAlphaMask& mask = m_discMasks[r - 1];
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0) {
                mask.SetSize(YSize{2 * r + 1, 2 * r + 1});
                mask.Fill(0);
                RenderCircleMask(mask, YPoint{r, r}, r, 255);
            }
            AlphaMaskCopy(YRect{centre.x - r, centre.y - r, centre.x + r, centre.y + r}, mask, YPoint{0, 0}, color,
                          mode);
            return;
        }
        Prelude(color, mode);
        // The solid polygon ends half a pixel inside r and the ring fades to nothing half a pixel
        // outside, so the edge is at half strength on r.
        const double inner = r - 0.5;
        const double outer = r + 0.5;
        const int32_t steps = ArcSteps(r);
        BuildQuarterArc(inner, steps, 0);
        const int32_t count = 4 * steps + 4;
        YGLVertex* v = m_vertices.Grow(2 * count + 2);
        uint32_t* colors = m_colors.Grow(2 * count + 2);
        double* A = m_arcTableA.GetItems();
        double* B = m_arcTableB.GetItems();
        for (int32_t k = 0; k < count; ++k) {
            const YPointF p = CircleVertex(k, steps, inner, A, B, centre.x, centre.y);
            v[2 * k] = {static_cast<float>(p.x), static_cast<float>(p.y)};
        }
        // The inner vertices are already stored, so the tables can be scaled in place to the outer
        // radius without computing the sines again.
        for (int32_t i = 0; i < steps; ++i) {
            A[i] *= outer / inner;
            B[i] *= outer / inner;
        }
        for (int32_t k = 0; k < count; ++k) {
            const YPointF p = CircleVertex(k, steps, outer, A, B, centre.x, centre.y);
            v[2 * k + 1] = {static_cast<float>(p.x), static_cast<float>(p.y)};
            colors[2 * k] = PackGLColor(color, color.alpha);
            colors[2 * k + 1] = PackGLColor(color, 0);
        }
        // Repeating the first pair closes the ring.
        v[2 * count] = v[0];
        v[2 * count + 1] = v[1];
        colors[2 * count] = colors[0];
        colors[2 * count + 1] = colors[1];
        // The doubled stride skips the outer vertices, so the polygon sees just the inner ones. It
        // is drawn before the colour array is enabled, since it takes the current colour.
        glVertexPointer(2, GL_FLOAT, 2 * sizeof(YGLVertex), v);
        glDrawArrays(GL_POLYGON, 0, count);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * count + 2);
        glDisableClientState(GL_COLOR_ARRAY);
    });
}
