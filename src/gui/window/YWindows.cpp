/*
 * Holds the process-wide pointers to the window registry and the control services, and keeps the
 * registry's list of windows. Both pointers start null and are merely stored, not owned, so code
 * that fetches them tests for null first. The GUI lock, paint lock and pump counter are built on
 * first use and shared by every caller.
 */
#include "gui/window/YWindows.h"

#include "core/codecs/YUTF8.h"
#include "core/values/YBuffer.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <cstdio>

namespace {
YWindows* g_windows = nullptr;
YControlServices* g_controlServices = nullptr;
} // namespace

void SetWindowsInstance(YWindows* windows) { g_windows = windows; }

void YWindows::SetBackEnd() {
    // The active back end stays: its window class names the native windows that exist.
    if (m_backEnd) return;
    auto backEnd = std::make_unique<YWin32WindowSystem>();
    backEnd->Initialize(this);
    // Stored only once Initialize has returned: if it throws, m_backEnd stays empty and a later
    // call can try again.
    m_backEnd = std::move(backEnd);
}

void YWindows::AddWindow(YControl* window) {
    if (!ContainsWindow(window)) m_windows.push_back(window);
}

void YWindows::RemoveWindow(YControl* window) { std::erase(m_windows, window); }

bool YWindows::ContainsWindow(YControl* window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

void YWindows::UpdateStyle(YStyleBase* style) {
    --GetMessagePumpCounter();
    // A failing window ends the pass; the windows after it keep their state.
    RunGuarded(YString("YWindows::UpdateStyle"), [&] {
        YControlServices* services = GetControlServices();
        // Indexing with the size read anew each turn tolerates a window added by ApplyStyle, where
        // a push_back could invalidate iterators.
        for (size_t i = 0; services && i < m_windows.size(); ++i) services->ApplyStyle(m_windows[i], style);
    });
    ++GetMessagePumpCounter();
}

void YWindows::ShowErrorMessageBox(const YString& text) {
    if (m_errorObserver) {
        m_errorObserver(text);
        return;
    }
    // The %s below reads up to a zero byte, so this call passes true, unlike the counted copy in
    // ToUTF8.
    YBuffer utf8 = EncodeUTF8(text, true);
    const char* bytes = reinterpret_cast<const char*>(utf8.GetData());
    bool shown = false;
    {
        // Cleared however the box ends.
        struct OpenFlag {
            YWindows& windows;
            explicit OpenFlag(YWindows& w) : windows(w) { windows.SetPlainMessageBoxOpen(true); }
            ~OpenFlag() { windows.SetPlainMessageBoxOpen(false); }
        } open(*this);
        shown = platform::window::ShowMessageBox("Error", bytes);
    }
    // No message box exists without a display; the text goes to the error output instead.
    if (!shown) std::fprintf(stderr, "%s\n", bytes);
}

YWindows* GetWindows() { return g_windows; }

YCriticalSection& GetGlobalGUILock() {
    static YCriticalSection lock;
    return lock;
}

YCriticalSection& GetGlobalPaintLock() {
    static YCriticalSection lock;
    return lock;
}

std::atomic<int32_t>& GetMessagePumpCounter() {
    static std::atomic<int32_t> counter{1};
    return counter;
}

// Whole milliseconds, rounded down: 60 frames give 16, zero or a negative rate counts as 1 and
// gives 1000, and rates above 1000 give 0.
int32_t TickIntervalOfFrameRate(int32_t framesPerSecond) { return 1000 / std::max(framesPerSecond, 1); }

bool ConnectDisplay(std::shared_ptr<platform::window::DisplayDriver> driver) {
    if (!driver) return false;
    platform::window::InstallDriver(std::move(driver));
    return true;
}

void SetControlServices(YControlServices* services) { g_controlServices = services; }
YControlServices* GetControlServices() { return g_controlServices; }
