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

void MakeCircleBlendTerms(const std::vector<CoverageWindow>& windows, const YColor& colour,
                          std::vector<CircleBlendTerms>& terms) {
    terms.resize(windows.size());
    const uint32_t word = colour.ToArgb(), alpha = colour.alpha + 1u;
    for (size_t n = 0; n < windows.size(); ++n)
        for (size_t i = 0; i < 48; ++i) {
            const WordBlendTerms t = TermsOfWeight(word, (alpha * windows[n].padded[i]) >> 8);
            terms[n].restLow[i] = t.restLow;
            terms[n].restHigh[i] = t.restHigh;
            terms[n].sourceLow[i] = t.sourceLow;
            terms[n].sourceHigh[i] = t.sourceHigh;
        }
}

const YWindowBlender::Kept& YWindowBlender::KeptCircle(int32_t radius, bool filled) {
    const uint32_t colour = m_colour.ToArgb();
    for (const Kept& kept : m_kept)
        if (kept.windows && kept.radius == radius && kept.filled == filled && kept.colour == colour) return kept;
    Kept& kept = m_kept[m_nextKept];
    m_nextKept = (m_nextKept + 1) % kKeptCircles;
    kept.windows = &CircleWindows(radius, filled);
    kept.radius = radius;
    kept.filled = filled;
    kept.colour = colour;
    MakeCircleBlendTerms(*kept.windows, m_colour, kept.terms);
    return kept;
}

void YWindowBlender::Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled) {
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    if (cx - r - 2 > clip.right || cx + r + 2 < clip.left || cy - r - 2 > clip.bottom || cy + r + 2 < clip.top) return;
    const Kept& kept = KeptCircle(radius, filled);
    m_set.circle(m_pixels, m_width, m_colour, clip, centre, radius, kept.windows->data(), kept.terms.data(),
                 kept.windows->size());
}

} // namespace softdraw
