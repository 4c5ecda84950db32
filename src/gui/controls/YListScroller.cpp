// The scroll range of lists and the maker that the scroll bar control replaces.

#include "gui/controls/YListScroller.h"

#include <algorithm>

namespace {
// A static inside the function is built on first use, so a maker can be set during static
// initialisation of another source file.
YListScrollerMaker& Maker() {
    static YListScrollerMaker maker;
    return maker;
}
} // namespace

int32_t YListScrollRange::Clamp(int32_t position) const {
    // The last position shows the last page; the first rule wins when the page exceeds the range.
    const int64_t last = static_cast<int64_t>(m_maximum) - m_page + 1;
    return static_cast<int32_t>(std::max<int64_t>(m_minimum, std::min<int64_t>(position, last)));
}

void YListScrollRange::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify) {
    const int32_t old = m_position;
    m_minimum = minimum;
    m_maximum = std::max(maximum, minimum);
    // The limits are inclusive, hence the + 1, and 64 bits keep a very wide range from
    // overflowing. For 0 to 99, a page of 200 is cut to 100, the position becomes 0 and the bar is
    // not shown.
    const int64_t span = static_cast<int64_t>(m_maximum) - m_minimum + 1;
    m_page = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(page, span)));
    m_position = Clamp(position);
    m_shown = span > m_page;
    // Only a changed position notifies; a new page or new limits alone do not.
    if (notify && old != m_position) NotifyChange();
}

void YListScrollRange::SetPosition(int32_t position, bool notify) {
    const int32_t clamped = Clamp(position);
    if (clamped == m_position) return;
    m_position = clamped;
    if (notify) NotifyChange();
}

void YListScrollRange::OnWheel(int32_t turn) {
    int32_t notches = turn / 120;
    // A turn too small for a whole notch still counts as one. With a page of 320 the step is 20,
    // so a turn of 120 moves from 100 to 80 and a turn of -30 moves to 120.
    if (notches == 0 && turn != 0) notches = turn > 0 ? 1 : -1;
    const int64_t step = std::max(m_page / 16, 1);
    const int64_t target = static_cast<int64_t>(m_position) - notches * step;
    SetPosition(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)), true);
}

void SetListScrollerMaker(YListScrollerMaker maker) { Maker() = std::move(maker); }
const YListScrollerMaker& GetListScrollerMaker() { return Maker(); }

std::unique_ptr<YListScroller> MakeListScroller(YControl& list) {
    // An unset maker, or one that returns null, falls through to the plain range, so the list gets
    // a scroller either way.
    if (const YListScrollerMaker& maker = Maker())
        if (auto scroller = maker(list)) return scroller;
    return std::make_unique<YListScrollRange>();
}
