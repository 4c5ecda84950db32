#pragma once

#include "gui/control/YControl.h"
#include "gui/style/YStyledControls.h"

#include <cstdint>

class YGUITypeRegistry;

// The integer scroll bar: a range of values minimum..maximum (inclusive), a page of values that is
// visible at once and the position of the page's first value. Owners read the position and listen
// to the change notification (GetNotifyEvent(kOnChange)), which every change made by the user fires
// at once; setters fire it only when asked to. The window's style paints the bar and hands it the
// mouse; the bar places its thumb, applies clicks and drags, and handles the wheel and keys itself.
class YScrollBar : public YControl, public YStyledScrollBar {
public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 0;
    // Option bit: when the whole range fits into one page, hide the bar instead of disabling it.
    static constexpr uint8_t kHideWhenNotNeeded = 1;

    // Orientation kHorizontal makes a horizontal bar, any other value a vertical one. The page is
    // kept as given; the position is clamped to the range.
    YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t pageSize);

    int32_t GetPosition() const { return m_position; }
    int32_t GetPageSize() const { return m_pageSize; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    bool IsHorizontal() const { return GetControlType() == kHScrollBar; }
    bool IsDragging() const { return m_dragging != 0; }
    int32_t GetThumbStart() const { return m_thumbStart; }
    int32_t GetThumbEnd() const { return m_thumbEnd; }
    // One line step: a sixteenth of the page, at least 1.
    int32_t GetLineStep() const;
    // Whether the page does not cover the whole range.
    bool IsNeeded() const;
    void SetOrientation(int32_t orientation);
    uint8_t options = 0;

    // Page limited to the range and at least 1, position clamped; the bar shown or enabled exactly
    // when it is needed.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify);
    // Answers whether the position changed.
    bool SetPosition(int32_t position, bool notify);
    // Scrolls the least that brings first..last into view.
    void MakeVisible(int32_t first, int32_t last, bool notify);
    // Range 0..100, page 100, position 0; afterwards the bar is hidden or disabled.
    void Reset(bool notify);
    bool PageBack(bool notify);
    bool PageForward(bool notify);
    bool LineBack(bool notify);
    bool LineForward(bool notify);
    bool ScrollToStart(bool notify);
    bool ScrollToEnd(bool notify);

    // --- What the style asks of the bar ---
    void UpdateThumbExtent(int32_t arrowLength, int32_t minThumbLength, int32_t& start, int32_t& end) override;
    int32_t HandleMouse(int32_t arrowLength, YControlMessage& message) override;
    int32_t HitTestPart(int32_t arrowLength, YPoint point) override;

    // --- Control operations ---
    void LoadDescription(const YXMLItem& item) override;
    // The breadth of the style's bar (a plain style has none).
    void GetContentSize(int32_t& width, int32_t& height) override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    void OnParentStateChanged() override {}
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    // The position p brought into the range: at most the last page's start, at least the minimum.
    int32_t Clamp(int64_t p) const;
    bool MoveTo(int64_t position, bool notify);
    void ShowOrEnable(bool needed);
    int32_t TrackLength() const;
    int32_t Along(YPoint point) const { return IsHorizontal() ? point.x : point.y; }

    int32_t m_position = 0;
    int32_t m_pageSize = 10;
    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_thumbStart = 0;
    int32_t m_thumbEnd = 0;
    int32_t m_grabOffset = -1;
    int32_t m_dragging = 0;
};

// "scrollbar": a vertical bar of 0..100 with page 10.
void RegisterScrollBar(YGUITypeRegistry& registry);
