#pragma once

// Alpha-blended rectangles and small circles painted sixteen pixels of a row at a time, each pixel
// with its own coverage byte, through the row kernels (blits/BlitRows.h): a circle's walk is kept
// per radius as windows of coverage bytes, a rectangle's rows are windows of full coverage. A lane
// of coverage 0 keeps its pixel, so a window that reaches past a shape or its clip rewrites those
// pixels unchanged. A pixel that a walk visits more than once gets one window per visit, in the
// walk's order, so every pixel receives the blends of PaintCircle, PaintFillCircle and the
// rectangle fill in the same order and with the same weights.

#include "core/values/YColor.h"
#include "core/values/YRect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

class YBitmap;

namespace softdraw {

struct YBlitRowSet;

// Sixteen coverage bytes from column dx of row dy about a circle's centre, with sixteen zero bytes
// on either side (padded[16 + i] is lane i) so that the window can be read shifted; `last` is its
// last lane of non-zero coverage.
struct CoverageWindow {
    int16_t dx, dy;
    int32_t last;
    alignas(16) uint8_t padded[48];
};

// The windows of the outline (filled false) or disc of radius 0..64 on this thread: every visit of
// its walk, the windows of later visits of a pixel after those of its earlier ones.
const std::vector<CoverageWindow>& CircleWindows(int32_t radius, bool filled);
constexpr int32_t kWindowCircleRadius = 64;

// The window routines of one instruction set: a rectangle (normalised) and a circle's windows, each
// cut to the clip (normalised, inside the bitmap), into the pixels of a bitmap `width` pixels wide.
struct WindowBlend;
struct YShapeWindowSet {
    void (*rectangle)(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& rect, const YRect& clip);
    void (*circle)(uint32_t* pixels, int64_t width, const YColor& colour, const YRect& clip, YPoint centre,
                   const CoverageWindow* windows, size_t count);
    // The blends of a strip sorted by window: window b (row top + b / windows, columns x + 16 *
    // (b % windows) onwards) takes blends[starts[b]] to blends[starts[b + 1] - 1] in turn, for b
    // from `first` to `last` - 1.
    void (*blends)(uint32_t* pixels, int64_t width, int64_t x, int64_t top, int64_t windows, const WindowBlend* blends,
                   const uint32_t* starts, size_t first, size_t last);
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

// One window's blend in a batch: lanes lo..hi of the 16 coverage bytes at `coverage` in the
// colour (ARGB); `key` is the window's place in its strip while the batch collects.
struct WindowBlend {
    const uint8_t* coverage;
    uint32_t colour;
    uint32_t key : 24, lo : 4, hi : 4;
};

// Rectangles and circles of a strip of columns collected as window blends, then painted window by
// window: each window's pixels are read once, take all their blends in registers in the order they
// were collected, and are written once; four windows' blends are worked out side by side. A pixel
// gets the blends painting each shape in turn gives it, without waiting for its last blend's store
// before the next. Whatever else paints the strip's pixels must come after a Flush.
class YWindowBatch {
public:
    explicit YWindowBatch(const YShapeWindowSet& set = ShapeWindows()) : m_set(&set) {}

    // A strip from column x (a multiple of 16, not negative) of `windows` windows (at most 16),
    // rows top..bottom of the bitmap's pixels; what was collected and not flushed is dropped.
    void Begin(YBitmap& target, int64_t x, int64_t windows, int32_t top, int32_t bottom);
    void SetColour(const YColor& colour) {
        m_colour = colour.ToArgb();
        m_alpha = colour.alpha;
    }
    // As YWindowBlender's, the clip inside the strip's rows and columns.
    void Rectangle(const YRect& rect, const YRect& clip);
    void Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled);
    // Paints what was collected.
    void Flush();

private:
    // Room for `more` blends.
    WindowBlend* Room(size_t more) {
        if (m_count + more > m_blends.size()) m_blends.resize(std::max(m_blends.size() * 2, m_count + more));
        return m_blends.data() + m_count;
    }
    void Add(WindowBlend*& out, int64_t at, int64_t y, const uint8_t* coverage, int64_t lo, int64_t hi) {
        const auto key = static_cast<uint32_t>((y - m_top) * m_windows + ((at - m_x) >> 4));
        ++m_starts[key + 1];
        *out++ = {coverage, m_colour, key, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)};
    }
    void Rows(int64_t top, int64_t bottom) {
        m_firstRow = std::min(m_firstRow, top);
        m_lastRow = std::max(m_lastRow, bottom);
    }

    const YShapeWindowSet* m_set;
    uint32_t* m_pixels = nullptr;
    int64_t m_width = 0, m_x = 0, m_windows = 1;
    int32_t m_top = 0, m_bottom = -1;
    uint32_t m_colour = 0, m_alpha = 0;
    int64_t m_firstRow = INT64_MAX, m_lastRow = INT64_MIN;
    size_t m_count = 0;
    // While collecting, m_starts[b + 1] counts window b's blends.
    std::vector<uint32_t> m_starts, m_cursor;
    std::vector<WindowBlend> m_blends, m_sorted;
};

class YWindowBlender {
public:
    explicit YWindowBlender(YBitmap& target);

    void SetColour(const YColor& colour) { m_colour = colour; }
    // The rectangle's pixels inside the clip (both normalised, the clip inside the bitmap), at the
    // colour's alpha.
    void Rectangle(const YRect& rect, const YRect& clip) { m_set.rectangle(m_pixels, m_width, m_colour, rect, clip); }
    // The outline or disc of a radius 0..kWindowCircleRadius (a disc from 1) cut to the clip.
    void Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled);

private:
    uint32_t* m_pixels;
    int64_t m_width;
    const YShapeWindowSet& m_set;
    YColor m_colour{};
};

} // namespace softdraw
