#pragma once

#include "gui/control/YWindowsModule.h"
#include "platform/InstanceLock.h"

#include <cstdint>
#include <memory>

namespace platform::window {
class DisplayDriver;
}

class YKestrawin;
struct YRunOptions;

// The program's module: prepares the process, keeps a second instance out, reads the command line,
// builds the application object and runs it, with a window or silently. Its result is the exit
// code: 0 done, 1 another instance (or a silent run whose request failed or outlived its time
// limit, or no display for a window), 2 a silent install without a server, 3 "/help", 5 a failed
// start-up.
class YKestrawinModule : public YWindowsModule {
public:
    // A silent run waits this long for its worker before it gives up with code 1.
    static constexpr uint32_t kSilentLimitMs = 1800000;
    static constexpr uint32_t kSilentPollMs = 1000;

    YKestrawinModule() = default;
    int32_t Run() override;

    // Opens the display a window run shows itself on (null: none). The program installs the X11
    // driver's; a silent run never opens one.
    using DisplayOpener = std::shared_ptr<platform::window::DisplayDriver> (*)();
    static void SetDisplayOpener(DisplayOpener opener);

    // The GUI of a window run: every maker, presenter and setting its windows need, then the
    // module's back end, root control and style.
    void StartGUI();

    // The run's time limit; the environment's KW_SILENT_LIMIT_MS shortens it for tests.
    static uint32_t GetSilentLimitMs();

private:
    // Takes the single-instance lock in the all-users data folder; false when another instance
    // holds it or it cannot be taken.
    bool AcquireInstanceLock();
    // Gives the single-instance lock back and answers the run's exit code, sign-extended.
    int32_t ReleaseInstanceMutex(int8_t code);
    // A window run's display and GUI, opened once: its message boxes and its main window need
    // them. False when there is no display.
    bool OpenWindowSystem();
    int32_t RunApplication(const YRunOptions& options);
    int32_t WaitForSilentRun(YKestrawin& application);

    platform::InstanceLock m_instanceLock;
    bool m_silent = false;
    bool m_windowSystemOpen = false;
};

// The application's module factory, installed before the entry function runs.
YModule* CreateKestrawinModule(const YString& name);
