#pragma once

// A fixture for control tests that need native windows: the window system on the headless window
// layer, with a manual clock and scripted input. Windows made through MakeWindow are destroyed
// before the window system.

#include "ControlTestSupport.h"

#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "gui/control/YStyleBase.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The window system on the window layer as it stands: control services installed, the back end
// set, messages pumped by the caller.
inline std::unique_ptr<YWindows> StartWindowSystem() {
    InstallControlServices();
    auto windows = std::make_unique<YWindows>();
    windows->SetBackEnd();
    GetMessagePumpCounter() = 1;
    return windows;
}

// The window system on a fresh headless window layer with a manual clock.
inline std::unique_ptr<YWindows> StartHeadlessWindows() {
    platform::window::ResetForTesting();
    platform::window::UseManualClock(true, 100000);
    return StartWindowSystem();
}

class HeadlessWindows : public ::testing::Test {
protected:
    void SetUp() override { windows = StartHeadlessWindows(); }
    void TearDown() override {
        owned.clear();
        styles.clear();
        windows.reset();
        platform::window::ResetForTesting();
    }

    YWin32WindowSystem* BackEnd() const { return windows->GetBackEnd(); }
    void Pump() { BackEnd()->ProcessMessages(); }

    // A top-level window control of the size, owned by the fixture; with native set it has its
    // native window (not shown). It keeps no state file, so that no test's window takes its place
    // from another test's window of the same name.
    YControl* MakeWindow(const char* name, YSize size, bool native = true, YControl* owner = nullptr) {
        owned.push_back(std::make_unique<YControl>(YControl::WindowTag{}, owner, YString::FromCString(name)));
        YControl* window = owned.back().get();
        window->autoSaveState = false;
        window->SetSize(size);
        if (native) window->CreateWindow(window->GetName(), size);
        return window;
    }
    // A style owned by the fixture: it outlives the windows, whose teardown releases its resources.
    template <class Style>
    Style& MakeStyle() {
        styles.push_back(std::make_unique<Style>());
        return static_cast<Style&>(*styles.back());
    }
    // Gives up the fixture's ownership of a window that a test destroys itself.
    void Release(YControl* window) {
        for (auto& w : owned)
            if (w.get() == window) (void)w.release();
    }
    // The pointer moved to a point of the window's client area.
    void MoveTo(YControl* window, YPoint client) {
        platform::window::InjectMouseMove(
            platform::window::ClientToScreen(BackEnd()->GetNativeHandle(window), {client.x, client.y}));
    }
    void Click(YControl* window, YPoint client, int32_t button = 0) {
        MoveTo(window, client);
        platform::window::InjectMouseButton(button, true);
        platform::window::InjectMouseButton(button, false);
    }

    std::unique_ptr<YWindows> windows;
    std::vector<std::unique_ptr<YStyleBase>> styles;
    std::vector<std::unique_ptr<YControl>> owned;
};
