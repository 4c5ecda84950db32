#pragma once

#include "gui/control/YControl.h"

#include <cstdint>

class YCornerLayout;
class YScrollBar;

// Shows one inner container (named "ScrollerContainer") larger than itself and scrolls it with a
// horizontal and a vertical scroll bar. Owners put their controls into the inner container; every
// layout pass gives it at least its minimal size, sets the bars from the visible part and moves it
// by their positions. The wheel scrolls it.
class YScrollerContainer : public YControl {
public:
    // Axes.
    static constexpr uint8_t kScrollHorizontal = 1;
    static constexpr uint8_t kScrollVertical = 2;
    // Options.
    static constexpr uint8_t kScrollingOn = 1;
    // Measure the inner container's height again once its width is known (wrapped text).
    static constexpr uint8_t kMeasureHeightForWidth = 2;
    // The wheel scrolls without a modifier key.
    static constexpr uint8_t kWheelWithoutModifier = 4;

    YScrollerContainer(YControl* parent, const YString& name, uint8_t axes, int32_t controlType);

    YControl* GetInnerContainer() const { return m_inner; }
    YScrollBar* GetHorizontalBar() const { return m_horizontalBar; }
    YScrollBar* GetVerticalBar() const { return m_verticalBar; }
    YCornerLayout* GetCornerLayout() const { return m_corner; }
    uint8_t axes;
    uint8_t options = kScrollingOn;

    void LoadDescription(const YXMLItem& item) override;
    // Nothing along an axis that scrolls; the inner container's minimal size along the others.
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Actualise() override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t OnWindowMessageHook(YControlMessage& message) override;
    // The bars' change handler: lays out again and paints at once.
    void OnScroll();

protected:
    // The height the inner container needs at a width; its minimal height unless a subclass knows
    // better.
    virtual int32_t MeasureHeightForWidth(int32_t width);

private:
    class InnerLayout;
    bool Scrolls(uint8_t axis) const { return (options & kScrollingOn) && (axes & axis); }
    void ApplyBarVisibility();
    void ArrangeInner(const YRect& area);
    int32_t ScrollByWheel(YControlMessage& message);

    YScrollBar* m_verticalBar = nullptr;
    YScrollBar* m_horizontalBar = nullptr;
    YControl* m_inner = nullptr;
    YCornerLayout* m_corner = nullptr;
    InnerLayout* m_innerLayout = nullptr;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};
