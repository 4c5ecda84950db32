#pragma once

// The edit's inner parts: the stand-in scroll bar, the layout that finds the text area and the
// caret's timer.

#include "gui/control/YControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/style/YStyledControls.h"
#include "gui/window/YTimer.h"

#include <memory>

class YEdit;

// A bar of the scroll-bar element that keeps its range and position and scrolls by the wheel; the
// edit's bars until the scroll bar family provides its own.
class YEditStandInBar final : public YControl, public YStyledScrollBar {
public:
    YEditStandInBar(YControl* parent, const YString& name, bool horizontal);
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page);
    // Clamped to the range; a change repaints and fires the change notification.
    bool SetPosition(int32_t position);
    int32_t GetPosition() const { return m_position; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    int32_t GetPage() const { return m_page; }
    int32_t OnMessage(YControlMessage& message) override;
    void UpdateThumbExtent(int32_t arrowSize, int32_t minLocatorSize, int32_t& start, int32_t& end) override;

private:
    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_position = 0;
    int32_t m_page = 10;
};

// The edit's last layout: it places nothing and takes what the layouts before it left as the text
// area.
class YEditTextArea final : public YLayout {
public:
    explicit YEditTextArea(YEdit* edit);
    void AddMinimalSize(YSize& /*need*/) override {}
    void Arrange(YRect& area) override;

private:
    YEdit* m_edit;
};

// Blinks the caret while the edit has the focus.
class YEditCaretTimer final : public YTimer {
public:
    YEditCaretTimer(YEdit* edit, std::weak_ptr<char> alive) : m_edit(edit), m_alive(std::move(alive)) {}
    void OnTimer() override;

private:
    YEdit* m_edit;
    std::weak_ptr<char> m_alive;
};
