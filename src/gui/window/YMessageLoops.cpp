// The message loops of the GUI thread: the bounded pump, the modal loop of one window with its end
// request, the plain loop until the quit message, and the quit message itself.

#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace pw = platform::window;

namespace {
constexpr int32_t kPumpBudget = 1024;
constexpr int32_t kPaintAndTimerBudget = 11;

// The end request posted beside a result (the close request posts 0). The run usually sees the
// result before the request, which then stays queued: it must not end the window's next run.
constexpr uint64_t kEndWithResult = 1;

int32_t ModalResultOf(YControl* window) { return GetControlServices()->GetWindowState(window).modalResult; }
} // namespace

int32_t YWin32WindowSystem::ProcessMessages() {
    // No message is touched while styles are re-applied.
    if (GetMessagePumpCounter().load() == 0) return 0;
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    int32_t count = 0;
    int32_t paintAndTimer = 0;
    pw::Message message;
    while (count < kPumpBudget && pw::PeekMessage(message, 0, 0, true)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        ++count;
        if (message.message == pw::msg::kPaint || message.message == pw::msg::kTimer) {
            // Paints and ticks come back as long as they are due; the bound keeps a busy window from
            // holding the caller here.
            if (++paintAndTimer >= kPaintAndTimerBudget) break;
        }
    }
    return count;
}

int32_t YWin32WindowSystem::RunMessageLoop(YControl* window) {
    m_messageLoopStartTime = pw::GetTickCount();
    const auto endRequest = static_cast<int64_t>(reinterpret_cast<uintptr_t>(window));
    pw::Message message;
    while (pw::GetMessage(message)) {
        if (ModalResultOf(window) != 0) break;
        if (message.message == pw::msg::kUser && message.lParam == endRequest) {
            // Here the result is still 0: a request with a result belongs to an earlier run.
            if (message.wParam == kEndWithResult) continue;
            break;
        }
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        if (ModalResultOf(window) != 0) break;
    }
    return ModalResultOf(window);
}

void YWin32WindowSystem::WakeMessageLoop(YControl* window, int32_t result) {
    YControlServices* services = GetControlServices();
    if (!services || services->GetWindowState(window).modalResult != 0) return; // the first result wins
    services->SetModalResult(window, result);
    YWin32WindowData* data = FindWindowData(window);
    if (data && data->nativeWindow)
        pw::PostMessage(data->nativeWindow, pw::msg::kUser, kEndWithResult,
                        static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)));
}

void YWin32WindowSystem::RunModalLoop() {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    pw::Message message;
    while (pw::GetMessage(message)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
    }
}

void YWin32WindowSystem::PostQuit() { pw::PostQuitMessage(0); }
