#pragma once

// The vertical scroll bar of the tree's rows: an integer range, a page and a position, kept in range
// as the list's scroll bar keeps them; the wheel scrolls it, and a moved position runs the change
// notification. It offers the framework scroll bar's operations under the same names, stands in a
// right side strip of its list and paints as the style's vertical scroll bar element; it is never
// hidden, only disabled while everything fits, so that changing the range never lays the window
// out again.

#include "gui/control/YControl.h"
#include "gui/style/YStyledControls.h"

#include <cstdint>

class YListScrollBar : public YControl, public YStyledScrollBar {
public:
    YListScrollBar(YControl* parent, const YString& name);

    // The page is held to 1 .. maximum - minimum + 1, the position to minimum .. maximum - page + 1;
    // notify runs the change notification when the position moved.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify);
    // Answers whether the position changed.
    bool SetPosition(int32_t position, bool notify);
    // Scrolls the least that brings the pixel range first..last into the page.
    void MakeVisible(int32_t first, int32_t last, bool notify);
    // The scroll position (the control's place in its parent is YControl::GetPosition).
    int32_t GetPosition() const { return m_position; }
    int32_t GetPageSize() const { return m_page; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    // A wheel turn: turn / 120 (its sign for smaller turns) times max(page / 16, 1) units up.
    void Wheel(int32_t turn);

    int32_t OnMessage(YControlMessage& message) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) override;

private:
    void Clamp();
    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_position = 0;
    int32_t m_page = 100;
};
