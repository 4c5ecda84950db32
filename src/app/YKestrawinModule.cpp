#include "app/YKestrawinModule.h"

#include "app/YApplicationLog.h"
#include "app/YCommandLine.h"
#include "app/YKestrawin.h"
#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/program/YProgramGUI.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YWindows.h"
#include "installer/InstallerText.h"
#include "platform/Environment.h"
#include "net/YNetworkSettings.h"
#include "system/files/HostPath.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr char kProductName[] = "YKestrawin";
constexpr char kLockFile[] = "YKestrawin.lock";

YKestrawinModule::DisplayOpener g_displayOpener = nullptr;

YString FromUtf8Text(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

} // namespace

YModule* CreateKestrawinModule(const YString& name) {
    auto* module = new YKestrawinModule();
    module->SetName(name);
    return module;
}

void YKestrawinModule::SetDisplayOpener(DisplayOpener opener) { g_displayOpener = opener; }

uint32_t YKestrawinModule::GetSilentLimitMs() {
    const std::string text = platform::GetEnvironmentValue("KW_SILENT_LIMIT_MS", std::string());
    if (text.empty()) return kSilentLimitMs;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    return value > 0 && value < kSilentLimitMs ? static_cast<uint32_t>(value) : kSilentLimitMs;
}

bool YKestrawinModule::AcquireInstanceLock() {
    const YString path = CombinePaths(GetDataPath_Global(YString()), kLockFile);
    return m_instanceLock.TryAcquire(ToHostPath(path)) == platform::InstanceLock::Result::Acquired;
}

int32_t YKestrawinModule::ReleaseInstanceMutex(int8_t code) {
    m_instanceLock.Release();
    return code;
}

int32_t YKestrawinModule::Run() {
    SetName(kProductName);
    const YString dataFolder = GetDataPath_User("Downloader", false);
    YStringArray& arguments = GetArguments();
    for (const YString& argument : arguments)
        if (IsSwitch(argument, "silent")) m_silent = true;

    // The lock comes before the log: a second instance must never replace the first one's log.
    if (!AcquireInstanceLock()) {
        // The notice is a box on the display, which only the window system can show.
        if (!m_silent && OpenWindowSystem())
            ShowInformation(GetRootControl(), "Another instance of YKestrawin is already running!", YString());
        return 1;
    }
    GetApplicationLog().Open(CombinePaths(dataFolder, "log.txt"));
    WriteLogLine(Cat("Argument count ", YString::FromInteger(arguments.GetCount())));
    for (int32_t i = 0; i < arguments.GetCount(); ++i)
        WriteLogLine(Cat("Argument ", YString::FromInteger(i), ": ", arguments[i]));

    try {
        const YRunOptions options = ParseCommandLine(arguments);
        if (options.help) {
            if (!options.silent) OpenWindowSystem();
            ShowInformation(GetRootControl(), YString::FromCString(kUsageText), YString());
            if (m_silent) WriteLogLine(YString::FromCString(kUsageText));
            return ReleaseInstanceMutex(3);
        }
        if (!options.silent && !OpenWindowSystem()) {
            std::fputs("kestrawin: no X display to show the window on (is DISPLAY set?); run with /silent to "
                       "install without one.\n",
                       stderr);
            WriteLogLine("No display for the window.");
            return 1;
        }
        return RunApplication(options);
    } catch (const YException& failure) {
        if (m_silent)
            WriteLogLine(failure.GetMessage());
        else
            ShowErrorMessage(GetRootControl(), failure.GetMessage(), YString());
        WriteLogLine("\nClosing the Kestrawin, error code: 5");
        GetApplicationLog().Close();
        return ReleaseInstanceMutex(5);
    }
}

// Questions and messages of a window run are real boxes on the display, in the module's style;
// silent runs keep the headless presenter, which logs and takes the safe answer.
bool YKestrawinModule::OpenWindowSystem() {
    if (m_windowSystemOpen) return true;
    if (!ConnectDisplay(g_displayOpener ? g_displayOpener() : nullptr)) return false;
    StartGUI();
    m_windowSystemOpen = true;
    return true;
}

void YKestrawinModule::StartGUI() {
    // The program always asks for GPU drawing, whatever "GPU.xml" says; a window whose OpenGL
    // context cannot be made still draws in software.
    GetGlobalSettings().enable = 1;
    if (YWindows* windows = GetWindows()) windows->GetSettings().enable = 1;
    InstallProgramGUI();
    // The module's own data folder (its style configuration) is the product's, whatever the
    // program file is called.
    SetDataFolderName(YString(kProductName));
    InitializeGUISubsystem(nullptr);
}

int32_t YKestrawinModule::RunApplication(const YRunOptions& options) {
    WriteLogLine("\nCreating the application object");
    YKestrawin::Setup setup;
    setup.dataFolder = GetDataPath_User("Downloader", false);
    const std::string host = ToHostPath(Cat("http://", YNetworkSettings::GetDefaultServerAddress()));
    setup.serverHost = FromUtf8Text(platform::GetEnvironmentValue("KW_SERVER", host));
    setup.withWindow = !options.silent;
    // Tests shorten the network time-out with the run's limit, so a hung server ends a run soon.
    const std::string timeout = platform::GetEnvironmentValue("KW_NET_TIMEOUT_MS", std::string());
    if (!timeout.empty() && std::atoi(timeout.c_str()) > 0) YNetworkSettings::SetTimeoutMs(std::atoi(timeout.c_str()));
    auto application = std::make_unique<YKestrawin>(options, setup);

    if (!options.silent) {
        if (!application->GetRunNormally()) {
            const YString setupPath = application->GetNewSetupPath();
            application->LaunchNewSetupForUpdate(setupPath);
            const int32_t result = ReleaseInstanceMutex(0);
            application.reset();
            return result;
        }
        application->RunMainWindow();
        application.reset();
        return ReleaseInstanceMutex(0);
    }
    if (application->GetSilentExitCode() > 0) {
        const int32_t code = static_cast<int8_t>(application->GetSilentExitCode() & 0xFF);
        ReleaseInstanceMutex(0);
        application.reset();
        return code;
    }
    return WaitForSilentRun(*application);
}

int32_t YKestrawinModule::WaitForSilentRun(YKestrawin& application) {
    const uint32_t limit = GetSilentLimitMs();
    for (uint32_t waited = 0;;) {
        const uint32_t step = limit - waited < kSilentPollMs ? limit - waited : kSilentPollMs;
        // A request stopped by a failure ends the worker too, but the run has not done its work:
        // it ends with 1, as a run that never finishes would.
        if (application.WaitForWorkerEnd(step)) return application.HasSilentRequestFailed() ? 1 : 0;
        waited += step;
        if (waited >= limit) {
            WriteLogLine(YFormatter("\nSilent run still busy after {0} ms, ending it.").AddInteger(limit).GetResult());
            return 1;
        }
    }
}
