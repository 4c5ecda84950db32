#pragma once

// A private display for the window benchmarks: an Xvfb of its own (1920 x 1080, no TCP), the X11
// driver on it installed for the window layer, and the window system's back end. Also the floor
// every paint benchmark is measured against: a ready buffer put on a window with XShmPutImage.

#include "PrivateXvfb.h"
#include "gui/control/YControl.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace benchx11 {

class BenchDisplay {
public:
    BenchDisplay() {
        std::string name;
        m_pid = StartXvfb(name);
        if (name.empty()) return;
        driver = platform::x11::X11Driver::Open(name.c_str());
        if (!driver) return;
        platform::window::InstallDriver(driver);
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
    }
    // Windows made on the display must be gone before it: the owner resets them first.
    ~BenchDisplay() {
        windows.reset();
        platform::window::RemoveDriver();
        driver.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;

    bool Ready() const { return driver != nullptr; }
    uint64_t NativeIdOf(YControl& window) const {
        return platform::window::GetNativeId(windows->GetBackEnd()->GetNativeHandle(&window));
    }

    // The floor: a width x height buffer, ready in memory, put on `window` and waited for, once per
    // iteration. A changed pixel each time keeps anything from treating the frames as equal.
    void PutReadyFrames(benchmark::State& state, YControl* window, int32_t width, int32_t height) {
        if (!Ready() || !window || !driver->HasSharedMemory()) {
            state.SkipWithError("no display");
            return;
        }
        const uint64_t id = NativeIdOf(*window);
        std::vector<uint32_t> buffer(size_t(width) * size_t(height), 0xFF336699u);
        for (auto _ : state) {
            buffer[0] ^= 1;
            driver->PutPixelsShared(id, buffer.data(), width, height, width * 4);
            driver->Sync();
        }
    }

    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;

private:
    pid_t m_pid = -1;
};

} // namespace benchx11
