/*
 * Picks the vector routines that suit the processor and paints circles from data kept between
 * calls on each thread. A circle that can reach the clip is looked up by radius, fill, colour and
 * vector width, and its entry is filled on a miss. It is then blended either window by window or,
 * if small and fitting the clip, through ready-made blend terms. Those terms depend on where the
 * centre falls within a vector, so each such phase is worked out when first met.
 */
#include "gui/softdraw/round/ShapeWindows.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/round/ShapeWindowsBody.h"
#include "platform/InstructionLevel.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace softdraw {
namespace sse2 {

const YShapeWindowSet kShapeWindows{Vec128::kPixels, WindowRectangleOf<Vec128>, WindowCircleOf<Vec128>,
                                     FittingCircleOf<Vec128>};

} // namespace sse2

// The choice is made on the first call and kept. The highest level is tested first, because a
// processor at level 9 also passes the test for 8.
const YShapeWindowSet& ShapeWindows() {
    static const YShapeWindowSet& chosen = GetCPUInstructionLevel() >= 9   ? avx512::kShapeWindows
                                           : GetCPUInstructionLevel() >= 8 ? avx2::kShapeWindows
                                                                           : sse2::kShapeWindows;
    return chosen;
}

// The pixel pointer and width are read once here, so the bitmap must keep its pixel storage for as
// long as the blender paints.
YWindowBlender::YWindowBlender(YBitmap& target)
    : m_pixels(reinterpret_cast<uint32_t*>(target.GetPixels())), m_width(target.GetWidth()), m_set(ShapeWindows()) {}

void MakeCircleVectors(const std::vector<CoverageWindow>& windows, const YColor& colour, int32_t lanes,
                       int32_t phase, CircleVectors& vectors) {
    vectors.pieces.clear();
    std::vector<uint32_t> words;
    // With alpha + 1, full coverage gives back the alpha itself: 127 gives (128 x 255) >> 8 = 127.
    const uint32_t word = colour.ToArgb(), alpha = colour.alpha + 1u;
    // Rounds down to a multiple of lanes for negative columns too, where plain division would
    // round towards zero: with 8 lanes, -2 becomes (-2 - 7) / 8 * 8 = -8.
    const auto below = [&](int64_t column) { return (column >= 0 ? column : column - (lanes - 1)) / lanes * lanes; };
    for (const CoverageWindow& w : windows) {
        const int64_t first = phase + int64_t{w.dx}, last = first + w.last;
        // With 8 lanes, phase 5, dx -7 and last 9, the window covers columns -2..7 and is cut into
        // the vectors at -8 and 0.
        for (int64_t column = below(first); column <= last; column += lanes) {
            const auto coverage = [&](int64_t lane) {
                const int64_t i = column + lane - first;
                return i >= 0 && i <= w.last ? uint32_t{w.padded[16 + i]} : 0u;
            };
            bool any = false;
            for (int64_t lane = 0; lane < lanes; ++lane) any = any || coverage(lane) != 0;
            if (!any) continue;
            vectors.pieces.push_back({w.dy, static_cast<int32_t>(column)});
            const size_t at = words.size();
            words.resize(at + 4 * static_cast<size_t>(lanes));
            for (int64_t lane = 0; lane < lanes; ++lane) {
                // Lanes outside the window have weight 0, whose terms keep the pixel, so a vector
                // can be stored whole.
                const WordBlendTerms t = TermsOfWeight(word, (alpha * coverage(lane)) >> 8);
                const auto i = at + static_cast<size_t>(lane);
                words[i] = t.restLow;
                words[i + static_cast<size_t>(lanes)] = t.restHigh;
                words[i + 2 * static_cast<size_t>(lanes)] = t.sourceLow;
                words[i + 3 * static_cast<size_t>(lanes)] = t.sourceHigh;
            }
        }
    }
    // Without pieces the bounds stay inverted; FittingCircleOf tests the count before it relies on
    // them.
    vectors.top = vectors.left = INT32_MAX;
    vectors.bottom = vectors.right = INT32_MIN;
    for (const CircleVectors::Piece& p : vectors.pieces) {
        vectors.top = std::min(vectors.top, p.dy);
        vectors.bottom = std::max(vectors.bottom, p.dy);
        vectors.left = std::min(vectors.left, p.column);
        vectors.right = std::max(vectors.right, p.column);
    }
    vectors.terms.assign((words.size() + 15) / 16, {});
    if (!words.empty()) std::memcpy(vectors.terms.data(), words.data(), words.size() * sizeof(uint32_t));
}

// A circle's vectors at one colour for the phases of the centre's column met so far, kept per
// thread across paints; the least recently made gives way.
struct KeptCircle {
    // Borrowed from CircleWindows, not owned; null marks a slot not filled yet.
    const std::vector<CoverageWindow>* windows = nullptr;
    int32_t radius = 0, lanes = 0;
    bool filled = false;
    uint32_t colour = 0;
    std::vector<CircleVectors> phases;
    // Non-zero where the same index of phases holds vectors for the current key.
    std::vector<uint8_t> made;
};

namespace {

constexpr size_t kKeptCircles = 8;
// Larger circles keep only their windows: the vectors of every phase of a large one would fill the
// caches for little gain beside its many full vectors.
constexpr int64_t kVectorCircleRadius = 16;

bool KeptMatches(const KeptCircle& k, int32_t radius, bool filled, uint32_t colour, int32_t lanes) {
    return k.windows && k.radius == radius && k.filled == filled && k.colour == colour && k.lanes == lanes;
}

// Tries the slot of the last call, then all of them, and on a miss overwrites the slot at next. A
// hit does not move next, so slots are replaced in the order they were filled.
KeptCircle& KeptCircleOf(int32_t radius, bool filled, const YColor& colour, int32_t lanes) {
    thread_local KeptCircle kept[kKeptCircles];
    thread_local size_t next = 0, last = 0;
    const uint32_t word = colour.ToArgb();
    const auto matches = [&](const KeptCircle& k) { return KeptMatches(k, radius, filled, word, lanes); };
    if (matches(kept[last])) return kept[last];
    for (size_t i = 0; i < kKeptCircles; ++i)
        if (matches(kept[i])) return kept[last = i];
    KeptCircle& k = kept[last = next];
    next = (next + 1) % kKeptCircles;
    k.windows = &CircleWindows(radius, filled);
    k.radius = radius;
    k.filled = filled;
    k.colour = word;
    k.lanes = lanes;
    k.phases.resize(static_cast<size_t>(lanes));
    // The resize may leave vectors of the slot's former circle in place; clearing these flags has
    // them rebuilt before use.
    k.made.assign(static_cast<size_t>(lanes), 0);
    return k;
}

} // namespace

// The remembered pointers lead to slots that may since have been refilled for another circle, so
// the whole key is compared again before one is returned.
KeptCircle& YWindowBlender::Kept(int32_t radius, bool filled) {
    const uint32_t colour = m_colour.ToArgb();
    for (KeptCircle* k : m_recent)
        if (k && KeptMatches(*k, radius, filled, colour, m_set.lanes)) return *k;
    KeptCircle& k = KeptCircleOf(radius, filled, m_colour, m_set.lanes);
    m_recent[1] = m_recent[0];
    m_recent[0] = &k;
    return k;
}

void YWindowBlender::Circle(const YRect& clip, YPoint centre, int32_t radius, bool filled) {
    // Widened to 64 bits so that adding the radius and margin to a centre near the int32_t limits
    // cannot overflow.
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    // Done before the lookup, so a circle out of reach never displaces a kept one.
    if (cx - r - 2 > clip.right || cx + r + 2 < clip.left || cy - r - 2 > clip.bottom || cy + r + 2 < clip.top) return;
    KeptCircle& kept = Kept(radius, filled);
    if (r > kVectorCircleRadius || !CircleWindowsFit(clip, m_width, cx, r)) {
        m_set.circle(m_pixels, m_width, m_colour, clip, centre, radius, kept.windows->data(), kept.windows->size(),
                     nullptr);
        return;
    }
    // The mask needs a power of two and also serves negative centres: with 8 lanes, cx = 21 gives
    // phase 5 from base 16, and cx = -3 gives phase 5 from base -8. FittingCircleOf derives its
    // base the same way, so the two must agree.
    const auto phase = static_cast<size_t>(cx & (m_set.lanes - 1));
    if (!kept.made[phase]) {
        MakeCircleVectors(*kept.windows, m_colour, m_set.lanes, static_cast<int32_t>(phase), kept.phases[phase]);
        kept.made[phase] = 1;
    }
    m_set.fittingCircle(m_pixels, m_width, clip, centre, kept.phases[phase]);
}

} // namespace softdraw
