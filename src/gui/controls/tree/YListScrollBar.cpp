// The tree rows' scroll bar: range, page, position and the wheel.

#include "gui/controls/tree/YListScrollBar.h"

#include <algorithm>
#include <cstdlib>

YListScrollBar::YListScrollBar(YControl* parent, const YString& name) : YControl(parent, name) {
    SetControlType(kVScrollBar);
    layoutRatioX = 0;
    layoutRatioY = 100;
    minClientSize = {12, 24};
    Enable(false);
}

// The order matters: the page limit needs an ordered range, and the position limit needs the final
// page. With a range of 0..9, a page of 20 becomes 10 and the position can then only be 0.
void YListScrollBar::Clamp() {
    m_maximum = std::max(m_maximum, m_minimum);
    m_page = std::clamp(m_page, 1, m_maximum - m_minimum + 1);
    m_position = std::clamp(m_position, m_minimum, m_maximum - m_page + 1);
}

void YListScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify) {
    const int32_t old = m_position;
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = position;
    m_page = page;
    Clamp();
    Enable(m_maximum - m_minimum + 1 > m_page);
    Invalidate();
    // Compared after clamping, so a shrinking range that pushes the position back also notifies.
    if (notify && old != m_position) ExecuteOnChange();
}

bool YListScrollBar::SetPosition(int32_t position, bool notify) {
    const int32_t old = m_position;
    SetRange(m_minimum, m_maximum, position, m_page, notify);
    return old != m_position;
}

void YListScrollBar::MakeVisible(int32_t first, int32_t last, bool notify) {
    int32_t position = m_position;
    // The end is served first and the start last, so a span longer than the page shows its start.
    // With page 10 at position 0, the span 12..14 moves the position to 5.
    if (last > position + m_page - 1) position = last - m_page + 1;
    if (first < position) position = first;
    SetPosition(position, notify);
}

void YListScrollBar::Wheel(int32_t turn) {
    const int32_t steps = std::abs(turn) >= 120 ? turn / 120 : (turn > 0) - (turn < 0);
    // A positive turn lowers the position: with a page of 160, a turn of -240 moves it by 20
    // units.
    SetPosition(m_position - steps * std::max(m_page / 16, 1), true);
}

int32_t YListScrollBar::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kWheel) {
        Wheel(message.wheelDelta);
        return 1;
    }
    return YControl::OnMessage(message);
}

void YListScrollBar::GetContentSize(int32_t& width, int32_t& height) {
    width = minClientSize.width;
    height = minClientSize.height;
}

void YListScrollBar::UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) {
    const int32_t track = std::max(GetSize().height - 2 * arrowSize, 1);
    const int64_t range = static_cast<int64_t>(m_maximum) - m_minimum + 1;
    // With a track of 100, a range of 200, a page of 50 and position 75, the thumb is 25 long and
    // starts 37 pixels into the track. The products are 64-bit because track times page can exceed
    // 32 bits.
    int32_t length = static_cast<int32_t>(track * static_cast<int64_t>(m_page) / std::max<int64_t>(range, 1));
    // The minimum is itself limited to the track, as std::clamp needs ordered bounds.
    length = std::clamp(length, std::min(minLocatorSize, track), track);
    const int64_t room = range - m_page;
    const int32_t offset =
        room > 0 ? static_cast<int32_t>((track - length) * static_cast<int64_t>(m_position - m_minimum) / room) : 0;
    start = arrowSize + offset;
    end = start + length - 1;
}
