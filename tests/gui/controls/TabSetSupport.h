#pragma once

// Fixtures of the tab set and tree suites: a plain common style whose metrics a test sets (no frames,
// no pictures), a window to hold controls, and a counter of change notifications.

#include "StandardControlMakers.h"

#include "gui/control/HeadlessWindows.h"
#include "gui/control/YControl.h"
#include "gui/style/YStyle.h"
#include "support/WindowSystemTick.h"

#include <gtest/gtest.h>

#include <memory>

// The suites of several control families share this executable: these names stay in their own
// namespace.
namespace tabtreetest {

class YMetricStyle : public YStyle {
public:
    void SetMetric(int32_t index, int32_t value) { m_metrics[static_cast<size_t>(index)] = value; }
};

// Counts the change notifications of a control that have run; queued ones run at the window
// system's tick.
struct ChangeCounter {
    int32_t count = 0;
    explicit ChangeCounter(YControl& control) {
        control.GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { ++count; });
    }
    int32_t Run() {
        kwtest::RunWindowSystemTick();
        return count;
    }
};

// A plain window on the headless window system, whose tick runs as the GUI module starts it.
class StyledWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearStandardControlMakers();
        windows = StartHeadlessWindows();
        windows->StartTick();
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("w"));
        window->SetStyle(&style);
        window->SetSize({400, 300});
    }
    void TearDown() override {
        window.reset();
        windows.reset();
        platform::window::ResetForTesting();
        ClearStandardControlMakers();
    }
    YMetricStyle style;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
};

} // namespace tabtreetest
