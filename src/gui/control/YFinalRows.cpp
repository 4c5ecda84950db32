// The rows of a control's paint that its window may show before the dispatch ends.

#include "gui/control/YFinalRows.h"

#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/control/YWindowPainter.h"

#include <algorithm>
#include <utility>

namespace {
using rectgeometry::Intersect;

// The parts within `within` of the shown controls of the window that its dispatch walks after
// `control`, its own children first: children before later siblings, a parent's later siblings
// after its subtree. Controls of other windows paint into those windows.
void CollectLater(const YControl& parent, const YControl& window, const YControl& control, const YRect& within,
                  bool& passed, std::vector<YRect>& later) {
    for (const YControl* child : parent.GetChildren()) {
        if (!child->IsVisible()) continue;
        const YControl* own = child->GetWindow() ? child->GetWindow() : child;
        if (own != &window) continue;
        if (passed) {
            const YRect part = Intersect(child->GetRectInWindow(), within);
            if (!part.IsEmpty()) later.push_back(part);
        }
        if (child == &control) passed = true;
        CollectLater(*child, window, control, within, passed, later);
    }
}

// The widest run of the columns from left to right that none of the rectangles covers, the
// leftmost of equals; right < left for none.
std::pair<int32_t, int32_t> WidestFreeColumns(int32_t left, int32_t right, std::vector<std::pair<int32_t, int32_t>> cuts) {
    std::sort(cuts.begin(), cuts.end());
    std::pair<int32_t, int32_t> best{left, left - 1};
    int64_t from = left;
    const auto consider = [&](int64_t to) {
        if (to - from > int64_t{best.second} - best.first)
            best = {static_cast<int32_t>(from), static_cast<int32_t>(to)};
    };
    for (const auto& [cutLeft, cutRight] : cuts) {
        if (cutLeft > from) consider(std::min<int64_t>(cutLeft - 1, right));
        from = std::max<int64_t>(from, int64_t{cutRight} + 1);
        if (from > right) return best;
    }
    consider(right);
    return best;
}

// At most so many of the later controls, the topmost, are tried for leaving their columns out.
constexpr size_t kMostLeftOut = 64;

// Of the control's part, the columns and last row that nothing later reaches, of the greatest area:
// the columns that the k topmost later controls leave, down to the first of the others there.
YRect FreeOfLater(const YRect& part, std::vector<YRect> later) {
    std::sort(later.begin(), later.end(), [](const YRect& a, const YRect& b) { return a.top < b.top; });
    YRect best{part.left, part.top, part.left - 1, part.top - 1};
    int64_t bestArea = 0;
    std::vector<std::pair<int32_t, int32_t>> cuts;
    for (size_t k = 0; k <= std::min(later.size(), kMostLeftOut); ++k) {
        if (k > 0) cuts.emplace_back(later[k - 1].left, later[k - 1].right);
        const auto [left, right] = WidestFreeColumns(part.left, part.right, cuts);
        if (right < left) break;
        int32_t bottom = part.bottom;
        for (size_t j = k; j < later.size(); ++j)
            if (later[j].left <= right && later[j].right >= left) bottom = std::min(bottom, later[j].top - 1);
        const int64_t area = (int64_t{right} - left + 1) * (int64_t{bottom} - part.top + 1);
        if (area > bestArea) {
            bestArea = area;
            best = {left, part.top, right, bottom};
        }
    }
    return best;
}
} // namespace

YFinalRows::YFinalRows(const YControl& control) {
    const YControl& window = control.GetWindow() ? *control.GetWindow() : control;
    const YWindowPainter* painter = control.GetWindowPainter();
    const YBandPainting* painting = painter ? painter->GetBandPainting() : nullptr;
    if (!painting || painting->control != &control || !painting->final || !*painting->final ||
        painting->rect.IsEmpty())
        return;
    std::vector<YRect> later;
    bool passed = &window == &control;
    CollectLater(window, window, control, painting->rect, passed, later);
    const YRect free = FreeOfLater(painting->rect, std::move(later));
    if (free.IsEmpty()) return;
    m_final = painting->final;
    m_originY = painting->origin.y;
    m_left = free.left;
    m_right = free.right;
    m_top = free.top;
    m_bottom = free.bottom;
    m_told = int64_t{free.top} - 1;
}

void YFinalRows::EndAbove(int32_t row) {
    if (!m_final) return;
    const std::lock_guard lock(m_mutex);
    m_bottom = std::min<int64_t>(m_bottom, int64_t{row} + m_originY - 1);
}

void YFinalRows::Tell(int32_t bottom) {
    if (!m_final) return;
    const std::lock_guard lock(m_mutex);
    TellLocked(int64_t{bottom} + m_originY);
}

void YFinalRows::BandDone(YRowSpan rows) {
    if (!m_final) return;
    const std::lock_guard lock(m_mutex);
    // The first band takes every row above the others.
    if (rows.top < -YRowSpan::kFar / 2) {
        m_firstDone = true;
        m_doneTo = rows.bottom;
    } else {
        m_bands.push_back(rows);
    }
    if (!m_firstDone) return;
    for (bool more = true; more;) {
        more = false;
        for (auto it = m_bands.begin(); it != m_bands.end(); ++it)
            if (it->top == m_doneTo + 1) {
                m_doneTo = it->bottom;
                m_bands.erase(it);
                more = true;
                break;
            }
    }
    TellLocked(m_doneTo + m_originY);
}

void YFinalRows::TellLocked(int64_t bottom) {
    const int64_t last = std::min(bottom, m_bottom);
    if (last <= m_told) return;
    const int64_t top = std::max<int64_t>(m_told + 1, m_top);
    (*m_final)({m_left, static_cast<int32_t>(top), m_right, static_cast<int32_t>(last)});
    m_told = last;
}
