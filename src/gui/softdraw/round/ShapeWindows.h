#pragma once

// Alpha-blended rectangles and small circles painted sixteen pixels of a row at a time, each pixel
// with its own coverage byte, through the row kernels (blits/BlitRows.h): a circle's walk is kept
// per radius as windows of coverage bytes, a rectangle's rows are windows of full coverage. A lane
// of coverage 0 keeps its pixel, so a window that reaches past a shape or its clip rewrites those
// pixels unchanged. A pixel that a walk visits more than once gets one window per visit, in the
// walk's order, so every pixel receives the blends of PaintCircle, PaintFillCircle (under a clip
// that holds the whole disc) and the rectangle fill in the same order and with the same weights.

#include "core/values/YColor.h"
#include "core/values/YRect.h"

#include <cstdint>
#include <vector>

class YBitmap;

namespace softdraw {

struct YBlitRowSet;
struct KeptCircle;

// Sixteen coverage bytes from column dx of row dy about a circle's centre, with sixteen zero bytes
// on either side (padded[16 + i] is lane i) so that the window can be read shifted; `last` is its
// last lane of non-zero coverage.
struct CoverageWindow {
    int16_t dx, dy;
    int32_t last;
    alignas(16) uint8_t padded[48];
};

// A window's blend at one colour, lane for lane as CoverageWindow::padded lays them out: each pixel
// word is two 16-bit lanes, the blue and red bytes in `restLow` and `sourceLow`, the green and alpha
// bytes in `restHigh` and `sourceHigh`, and each byte becomes (byte x rest + source) >> 8. The
// weight a' = ((alpha + 1) x coverage) >> 8 gives rest 255 - a' and source colour x a', except that
// a' = 0 gives rest 256 and source 0 (the pixel as it is), a' = 255 rest 0 and source colour x 256
// (the colour itself), and the alpha byte always rest 256 and source 0 (the pixel's own): the sums
// stay within 16 bits and the blend needs no selection afterwards.
struct WordBlendTerms {
    uint32_t restLow, restHigh, sourceLow, sourceHigh;
};
inline WordBlendTerms TermsOfWeight(uint32_t colour, uint32_t weight) {
    const uint32_t blue = colour & 0xFF, green = colour >> 8 & 0xFF, red = colour >> 16 & 0xFF;
    constexpr uint32_t kKeep = 256;
    if (weight == 0) return {kKeep | kKeep << 16, kKeep | kKeep << 16, 0, 0};
    const uint32_t rest = weight >= 255 ? 0 : 255 - weight, scale = weight >= 255 ? 256 : weight;
    return {rest | rest << 16, rest | kKeep << 16, blue * scale | red * scale << 16, green * scale};
}

// A rectangle's blend at one colour: the terms of full coverage (WordBlendTerms) and of none, worked
// out once for every rectangle of the colour.
struct RectangleBlend {
    YColor colour;
    WordBlendTerms full;
    uint32_t keepRest;
};
inline RectangleBlend RectangleBlendOf(const YColor& colour) {
    const uint32_t word = colour.ToArgb();
    return {colour, TermsOfWeight(word, ((colour.alpha + 1u) * 255u) >> 8), TermsOfWeight(word, 0).restLow};
}

// A circle's windows laid out for vectors of `lanes` pixels about a centre `phase` columns past the
// start of a vector: piece n blends the vector `column` pixels past that start (a multiple of
// lanes, negative to the left) in row dy about the centre, through the terms of its lanes at
// terms[4 x lanes x n ...]: rest low, rest high, source low and source high, lanes words each
// (WordBlendTerms). Vectors whose lanes all have coverage 0 are left out; the pieces of a window
// follow each other from the left, the windows in the walk's order.
struct CircleVectors {
    struct Piece {
        int32_t dy, column;
    };
    struct alignas(64) TermBlock {
        uint32_t words[16];
    };
    std::vector<Piece> pieces;
    std::vector<TermBlock> terms;
    // The pieces' smallest and largest dy and column.
    int32_t top = 0, bottom = 0, left = 0, right = 0;

    const uint32_t* Terms() const { return terms.empty() ? nullptr : terms.front().words; }
};

void MakeCircleVectors(const std::vector<CoverageWindow>& windows, const YColor& colour, int32_t lanes,
                       int32_t phase, CircleVectors& vectors);

// Whether no window of the circle of radius r about column cx that meets the clip has a lane of
// coverage outside it or past the right side of a bitmap `width` pixels wide: each side of the clip
// lies beyond the circle's reach or on a window's edge (the strips of a shape batch are cut there).
inline bool CircleWindowsFit(const YRect& clip, int64_t width, int64_t cx, int64_t r) {
    const int64_t left = cx - r - 2, right = cx + r + 2;
    const bool leftFits = clip.left <= left || (clip.left & 15) == 0;
    const bool rightFits = (clip.right >= right && (right | 15) < width) || ((int64_t{clip.right} + 1) & 15) == 0;
    return leftFits && rightFits && int64_t{clip.right} < width;
}

// The windows of the outline (filled false) or disc of radius 0..64 on this thread: every visit of
// its walk, the windows of later visits of a pixel after those of its earlier ones.
const std::vector<CoverageWindow>& CircleWindows(int32_t radius, bool filled);
constexpr int32_t kWindowCircleRadius = 64;

// The window routines of one instruction set: a rectangle (normalised) and the windows of a circle
// of the radius they were made for, each cut to the clip (normalised, inside the bitmap), into the
// pixels of a bitmap `width` pixels wide. Where its windows fit the clip (CircleWindowsFit), a
// circle given its vectors (made for `lanes` and the centre's column) is painted through them.
struct YShapeWindowSet {
    int32_t lanes;
    void (*rectangle)(uint32_t* pixels, int64_t width, const RectangleBlend& blend, const YRect& rect, const YRect& clip);
    void (*circle)(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& clip, YPoint centre,
                   int32_t radius, const CoverageWindow* windows, size_t count, const CircleVectors* vectors);
    // The circle through its vectors alone, where its windows fit the clip.
    void (*fittingCircle)(uint32_t* pixels, int64_t width, const YRect& clip, YPoint centre,
                          const CircleVectors& vectors);
};
namespace sse2 {
extern const YShapeWindowSet kShapeWindows;
}
namespace avx2 {
// Only for a processor at instruction level 8 or above.
extern const YShapeWindowSet kShapeWindows;
} // namespace avx2
namespace avx512 {
// Only for a processor at instruction level 9 or above.
extern const YShapeWindowSet kShapeWindows;
} // namespace avx512

// The set for this processor.
const YShapeWindowSet& ShapeWindows();

class YWindowBlender {
public:
    explicit YWindowBlender(YBitmap& target);

    void SetColour(const YColor& colour) { m_colour = colour; }
    // The rectangle's pixels inside the clip (both normalised, the clip inside the bitmap), at the
    // colour's alpha.
    void Rectangle(const YRect& rect, const YRect& clip) {
        if (m_rectangle.colour.ToArgb() != m_colour.ToArgb()) m_rectangle = RectangleBlendOf(m_colour);
        m_set.rectangle(m_pixels, m_width, m_rectangle, rect, clip);
    }
    // The outline or disc of a radius 0..kWindowCircleRadius (a disc from 1) cut to the clip.
    void Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled);

private:
    uint32_t* m_pixels;
    int64_t m_width;
    const YShapeWindowSet& m_set;
    YColor m_colour{};
    RectangleBlend m_rectangle = RectangleBlendOf(YColor{});
    // The kept circles this blender painted last (its thread's); a batch's handles take turns
    // between two.
    KeptCircle* m_recent[2] = {nullptr, nullptr};

    KeptCircle& Kept(int32_t radius, bool filled);
};

} // namespace softdraw
