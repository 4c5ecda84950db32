#pragma once

#include "gui/controls/YButton.h"
#include "gui/window/YTimer.h"

#include <cstdint>

class YGUITypeRegistry;

// A button that clicks at once when pressed and then keeps clicking while it is held, each interval
// 0.9 times the one before, down to the minimum. Its own timer drives the repetition.
class YRepeaterButton : public YButton {
public:
    YRepeaterButton(YControl* parent, const YString& name, const YSharedText& caption);
    ~YRepeaterButton() override;

    void OnStyleChanged() override;
    bool OnPress(YPoint point) override;
    void OnRelease(YPoint point) override;
    void OnKeyPress(YPoint point) override;
    void OnKeyRelease(YPoint point) override;

    // The timer's tick: one more click, and the next interval.
    void OnTimer();

    bool IsRepeating() const { return m_timer.IsRunning(); }
    int32_t GetCurrentInterval() const { return m_interval; }
    int32_t minimumInterval = 40;
    int32_t initialDelay = 500;

private:
    class RepeatTimer final : public YTimer {
    public:
        explicit RepeatTimer(YRepeaterButton& button) : m_button(button) {}
        void OnTimer() override { m_button.OnTimer(); }

    private:
        YRepeaterButton& m_button;
    };

    void StartRepeating();
    void StopRepeating();

    RepeatTimer m_timer{*this};
    int32_t m_interval = 0;
};

// The interval after the given one: its integer part of 0.9 times, never below the minimum.
int32_t NextRepeatInterval(int32_t interval, int32_t minimum);

void RegisterRepeaterButton(YGUITypeRegistry& registry);
