#include "gui/softdraw/round/ShapeWindows.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/round/ShapeWindowsBody.h"
#include "platform/InstructionLevel.h"

namespace softdraw {
namespace sse2 {

const YShapeWindowSet kShapeWindows{WindowRectangleOf<Vec128>, WindowCircleOf<Vec128>, WindowBlendsOf<Vec128>};

} // namespace sse2

const YShapeWindowSet& ShapeWindows() {
    static const YShapeWindowSet& chosen = GetCPUInstructionLevel() >= 9   ? avx512::kShapeWindows
                                           : GetCPUInstructionLevel() >= 8 ? avx2::kShapeWindows
                                                                           : sse2::kShapeWindows;
    return chosen;
}

YWindowBlender::YWindowBlender(YBitmap& target)
    : m_pixels(reinterpret_cast<uint32_t*>(target.GetPixels())), m_width(target.GetWidth()), m_set(ShapeWindows()) {}

void YWindowBlender::Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled) {
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    if (cx - r - 2 > clip.right || cx + r + 2 < clip.left || cy - r - 2 > clip.bottom || cy + r + 2 < clip.top) return;
    const std::vector<CoverageWindow>& windows = CircleWindows(radius, filled);
    m_set.circle(m_pixels, m_width, m_colour, clip, centre, windows.data(), windows.size());
}

namespace {
// Full coverage for a rectangle's windows.
alignas(16) constexpr uint8_t kFullCoverage[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                   255, 255, 255, 255, 255, 255, 255, 255};
} // namespace

void YWindowBatch::Begin(YBitmap& target, int64_t x, int64_t windows, int32_t top, int32_t bottom) {
    m_pixels = reinterpret_cast<uint32_t*>(target.GetPixels());
    m_width = target.GetWidth();
    m_x = x;
    m_windows = windows;
    m_top = top;
    m_bottom = bottom;
    m_count = 0;
    m_firstRow = INT64_MAX;
    m_lastRow = INT64_MIN;
    m_starts.assign(static_cast<size_t>((int64_t{bottom} - top + 1) * windows + 1), 0);
}

void YWindowBatch::Rectangle(const YRect& rect, const YRect& clip) {
    const int64_t left = std::max(rect.left, clip.left), right = std::min(rect.right, clip.right);
    const int64_t top = std::max(rect.top, clip.top), bottom = std::min(rect.bottom, clip.bottom);
    if (left > right || top > bottom || m_alpha == 0) return;
    const int64_t from = left & ~int64_t{15};
    WindowBlend* out = Room(static_cast<size_t>((bottom - top + 1) * ((right - from) / 16 + 1)));
    for (int64_t y = top; y <= bottom; ++y)
        for (int64_t at = from; at <= right; at += 16)
            Add(out, at, y, kFullCoverage, std::max<int64_t>(0, left - at), std::min<int64_t>(15, right - at));
    m_count = static_cast<size_t>(out - m_blends.data());
    Rows(top, bottom);
}

void YWindowBatch::Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled) {
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    if (cx - r - 2 > clip.right || cx + r + 2 < clip.left || cy - r - 2 > clip.bottom || cy + r + 2 < clip.top) return;
    const std::vector<CoverageWindow>& windows = CircleWindows(radius, filled);
    WindowBlend* out = Room(2 * windows.size());
    int64_t highest = INT64_MAX, lowest = INT64_MIN;
    for (const CoverageWindow& w : windows) {
        const int64_t y = cy + w.dy;
        if (y < clip.top || y > clip.bottom) continue;
        const int64_t x = cx + w.dx;
        const int64_t lo = std::max<int64_t>(0, clip.left - x), hi = std::min<int64_t>(w.last, clip.right - x);
        if (lo > hi) continue;
        highest = std::min(highest, y);
        lowest = std::max(lowest, y);
        // Window lane j is coverage lane j - k: the padded bytes from 16 - k.
        const int64_t at = (x + lo) & ~int64_t{15};
        const int64_t k = x - at;
        Add(out, at, y, w.padded + 16 - k, std::max<int64_t>(0, lo + k), std::min<int64_t>(15, hi + k));
        if (x + hi >= at + 16) Add(out, at + 16, y, w.padded + 32 - k, std::max<int64_t>(0, lo + k - 16), hi + k - 16);
    }
    m_count = static_cast<size_t>(out - m_blends.data());
    if (highest <= lowest) Rows(highest, lowest);
}

void YWindowBatch::Flush() {
    if (m_count == 0) return;
    // The blends sorted by window, each window's in the order they came.
    const auto first = static_cast<size_t>((m_firstRow - m_top) * m_windows);
    const auto last = static_cast<size_t>((m_lastRow - m_top + 1) * m_windows);
    for (size_t b = first; b < last; ++b) m_starts[b + 1] += m_starts[b];
    m_sorted.resize(m_count);
    m_cursor.assign(m_starts.begin() + static_cast<ptrdiff_t>(first), m_starts.begin() + static_cast<ptrdiff_t>(last));
    for (size_t i = 0; i < m_count; ++i) m_sorted[m_cursor[m_blends[i].key - first]++] = m_blends[i];
    m_set->blends(m_pixels, m_width, m_x, m_top, m_windows, m_sorted.data(), m_starts.data(), first, last);
    std::fill(m_starts.begin() + static_cast<ptrdiff_t>(first), m_starts.begin() + static_cast<ptrdiff_t>(last) + 1, 0);
    m_count = 0;
    m_firstRow = INT64_MAX;
    m_lastRow = INT64_MIN;
}

} // namespace softdraw
