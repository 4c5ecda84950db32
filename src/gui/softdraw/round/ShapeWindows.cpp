#include "gui/softdraw/round/ShapeWindows.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/round/ShapeWindowsBody.h"
#include "platform/InstructionLevel.h"

namespace softdraw {
namespace sse2 {

const YShapeWindowSet kShapeWindows{WindowRectangleOf<Vec128>, WindowCircleOf<Vec128>};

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
    Kept& kept = m_kept[filled];
    if (!kept.windows || radius != kept.radius) kept = {&CircleWindows(radius, filled), radius};
    m_set.circle(m_pixels, m_width, m_colour, clip, centre, radius, kept.windows->data(), kept.windows->size());
}

} // namespace softdraw
