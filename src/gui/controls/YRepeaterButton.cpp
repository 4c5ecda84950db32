// The repeater button: a press clicks, holding it clicks again on a shortening period.

#include "gui/controls/YRepeaterButton.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/ControlFactory.h"
#include "gui/window/YControlServices.h"

#include <algorithm>

namespace {
YControl* MakeRepeaterButton(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YRepeaterButton(p, YString(), MakeLaidOutCaption(YString(), 24));
    });
}
} // namespace

int32_t NextRepeatInterval(int32_t interval, int32_t minimum) {
    return std::max(static_cast<int32_t>(interval * 0.9), minimum);
}

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& name, const YSharedText& caption)
    : YButton(parent, name, caption) {}

// The timer member goes with the button: it stops and lets go of the shared timer window, so no
// tick reaches the freed button.
YRepeaterButton::~YRepeaterButton() { m_timer.Stop(); }

void YRepeaterButton::OnStyleChanged() {
    YButton::OnStyleChanged();
    StopRepeating();
}

void YRepeaterButton::StartRepeating() {
    m_interval = initialDelay;
    m_timer.Start(static_cast<uint32_t>(m_interval));
}

void YRepeaterButton::StopRepeating() { m_timer.Stop(); }

bool YRepeaterButton::OnPress(YPoint point) {
    const std::weak_ptr<char> alive = GetAliveToken();
    Click(point);
    if (alive.expired()) return false;
    StartRepeating();
    return true;
}

void YRepeaterButton::OnRelease(YPoint /*point*/) { StopRepeating(); }

void YRepeaterButton::OnKeyPress(YPoint point) {
    const std::weak_ptr<char> alive = GetAliveToken();
    Click(point);
    if (alive.expired()) return;
    StartRepeating();
}

void YRepeaterButton::OnKeyRelease(YPoint /*point*/) { StopRepeating(); }

void YRepeaterButton::OnTimer() {
    // A button hidden or disabled while held never gets its release: it stops here instead of
    // clicking on unseen.
    if (!IsShownInTree() || !IsEnabledInTree()) {
        StopRepeating();
        flagsA &= static_cast<uint8_t>(~(kMouseDown | kEnterDown));
        Invalidate();
        return;
    }
    YPoint point;
    YControl* window = GetWindow();
    if (window && window->HasSystemWindow())
        if (YControlServices* services = GetControlServices()) {
            const YWindowPoint inWindow = services->GetWindowMousePosition(window);
            point = WindowToControl(inWindow);
        }
    const std::weak_ptr<char> alive = GetAliveToken();
    Click(point);
    // A handler of a button with a modal value may have destroyed it.
    if (alive.expired()) return;
    m_interval = NextRepeatInterval(m_interval, minimumInterval);
    m_timer.Start(static_cast<uint32_t>(m_interval));
}

void RegisterRepeaterButton(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("repeaterbutton"), &MakeRepeaterButton);
}
