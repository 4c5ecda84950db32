#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class YControl;

// The vertical scroll range through which a list scrolls its rows: position, page and limits in
// pixels, with a change handler that the list connects to its repaint. The list reaches its scroll
// bar only through this, so that the scroll bar control can be put in without the list knowing it.
class YListScroller {
public:
    virtual ~YListScroller() = default;

    virtual int32_t GetPosition() const = 0;
    virtual int32_t GetPage() const = 0;
    virtual int32_t GetMinimum() const = 0;
    virtual int32_t GetMaximum() const = 0;
    // Page limited to maximum - minimum + 1 and at least 1; position clamped to
    // [minimum, maximum - page + 1]; shown only when the range exceeds a page.
    virtual void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify) = 0;
    // Moves to the position (clamped); the change handler runs when it changed and notify is set.
    virtual void SetPosition(int32_t position, bool notify) = 0;
    // A wheel turn: turn / 120 notches (at least one), each max(page / 16, 1) pixels up for a
    // positive turn; clamped; notifies on change.
    virtual void OnWheel(int32_t turn) = 0;
    virtual bool IsShown() const = 0;
    // Disabled rather than hidden (the list box does so when it has no model).
    virtual void Enable(bool enabled) = 0;
    // The control that shows the range, or null for a range without one.
    virtual YControl* GetControl() const { return nullptr; }

    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

protected:
    void NotifyChange() const {
        if (m_onChange) m_onChange();
    }

private:
    std::function<void()> m_onChange;
};

// The range alone, without a control: the list scrolls by wheel and keys. The scroll bar control
// takes its place through SetListScrollerMaker.
class YListScrollRange final : public YListScroller {
public:
    int32_t GetPosition() const override { return m_position; }
    int32_t GetPage() const override { return m_page; }
    int32_t GetMinimum() const override { return m_minimum; }
    int32_t GetMaximum() const override { return m_maximum; }
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify) override;
    void SetPosition(int32_t position, bool notify) override;
    void OnWheel(int32_t turn) override;
    bool IsShown() const override { return m_shown; }
    void Enable(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    int32_t Clamp(int32_t position) const;

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_position = 0;
    int32_t m_page = 10;
    bool m_shown = false;
    bool m_enabled = true;
};

// What makes the scroller of a new list (the list control is its parent); without a maker the
// list gets a YListScrollRange.
using YListScrollerMaker = std::function<std::unique_ptr<YListScroller>(YControl& list)>;
void SetListScrollerMaker(YListScrollerMaker maker);
const YListScrollerMaker& GetListScrollerMaker();
std::unique_ptr<YListScroller> MakeListScroller(YControl& list);
