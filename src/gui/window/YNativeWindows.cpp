// The native windows of the toolkit's top-level window controls and the back end's window
// operations: create, destroy, show, hide, move, size, maximize, minimize, restore, title, owner and
// parent, activation.

#include "core/YException.h"
#include "gui/window/YControlServices.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YGPUDrawer.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowText.h"
#include "gui/window/YWindows.h"

#include <algorithm>

namespace pw = platform::window;

namespace {

// Pop-up windows without frame or caption; a child has the child bit instead of the pop-up bit.
constexpr uint32_t kTopLevelStyle = 0x840B0000u;
constexpr uint32_t kChildStyle = 0x440B0000u;

pw::Handle NativeOf(YControl* window) {
    YWin32WindowData* data = FindWindowData(window);
    return data ? data->nativeWindow : 0;
}

} // namespace

YWin32WindowData::YWin32WindowData() {
    std::fill(std::begin(contactIds), std::end(contactIds), -1);
    std::fill(std::begin(contactControls), std::end(contactControls), nullptr);
}

int32_t YWin32WindowData::FindContactSlot(int64_t pointerId, bool assign) {
    for (int32_t i = 0; i < kContactCount; ++i)
        if (contactIds[i] == pointerId) return i;
    if (!assign) return -1;
    for (int32_t i = 0; i < kContactCount; ++i) {
        if (contactIds[i] == -1) {
            contactIds[i] = pointerId;
            return i;
        }
    }
    // Contacts whose ends were never reported fill the table; starting afresh beats refusing touch.
    std::fill(std::begin(contactIds), std::end(contactIds), -1);
    std::fill(std::begin(contactControls), std::end(contactControls), nullptr);
    contactIds[0] = pointerId;
    return 0;
}

int32_t YWin32WindowData::CountContacts() const {
    return static_cast<int32_t>(
        std::count_if(std::begin(contactIds), std::end(contactIds), [](int64_t id) { return id != -1; }));
}

YWin32WindowData* FindWindowData(YControl* window) {
    YControlServices* services = GetControlServices();
    if (!window || !services) return nullptr;
    return static_cast<YWin32WindowData*>(services->GetTaggedEntries(window).FindObject(YWin32WindowData::kTag));
}

namespace {
// Gives the window the OpenGL drawer of the window system's maker, with a rendering context; a
// failure leaves the whole program drawing in software.
void AttachGPUDrawer(YWindows& windows, YWin32WindowData& data, YControl* window) {
    try {
        data.gpuDrawer = windows.GetOpenGLDrawerMaker()();
        if (!data.gpuDrawer) return;
        if (!data.gpuDrawer->CreateContext(data.nativeWindow))
            throw YException(data.gpuDrawer->GetErrorText(), YErrorCode::General);
        data.gpuDrawer->AttachWindow(window);
    } catch (const YException& failure) {
        // The whole program draws in software from now on, and a later save of "GPU.xml" tells
        // the maker's other programs so.
        windows.GetSettings().enable = 0;
        GetGlobalSettings().enable = 0;
        YString text(
            "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. "
            "Please consider buying a modern graphics card. If this occurs commonly, use software "
            "settings to disable GPU acceleration permanently.\n\nInformation: ");
        text.Append(failure.GetMessage());
        windows.ShowErrorMessageBox(text);
    }
}
} // namespace

void YWin32WindowSystem::CreateNativeWindow(YControl* window, const YString& title, bool taskbar,
                                            YWindowPoint position, YWindowPoint size, bool embedded) {
    YControlServices* services = GetControlServices();
    if (!window || !services) return;
    // Dropped on every way out where no software buffer takes it.
    std::unique_ptr<YBackBufferAhead> ahead = TakeBufferAhead(window);
    auto* data = new YWin32WindowData;
    if (!services->GetTaggedEntries(window).Set(YWin32WindowData::kTag, data, true)) {
        // A full table leaves the window without a native window, like a refused creation.
        delete data;
        return;
    }
    data->embedded = embedded ? 1 : 0;
    data->scale = m_globalScale;
    const uint32_t exStyle = pw::kExStyleAcceptFiles | (taskbar ? 0 : pw::kExStyleToolWindow);
    const int32_t x = embedded ? 0 : position.x;
    const int32_t y = embedded ? 0 : position.y;
    const pw::Handle native = pw::CreateNativeWindow(exStyle, ToUTF8(m_className), ToUTF8(title),
                                                     kTopLevelStyle, x, y, size.x, size.y, 0);
    if (!native && m_windows)
        m_windows->ShowErrorMessageBox(
            YString("Sorry, your system is out of resources.\n\nInformation: Could not "
                    "create a window."));
    data->nativeWindow = native;
    pw::SetUserData(native, static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)));
    // An embedded window gets no DPI-change message of its own; its timer re-checks the scale.
    if (native && embedded && m_dpiAwareness == 2) pw::SetTimer(native, 0, 200, nullptr);
    if (native && m_windows && m_windows->GetSettings().enable != 0 && m_windows->GetOpenGLDrawerMaker())
        AttachGPUDrawer(*m_windows, *data, window);
    // A window that paints in software gets its back buffer while it is being shown.
    if (native && !(data->gpuDrawer && data->gpuDrawer->HasContext())) {
        const YWindowPoint client = services->GetClientSize(window);
        PrepareBackBuffer(*data, client.x, client.y, std::move(ahead));
    }
}

void YWin32WindowSystem::DestroyNativeWindow(YControl* window) {
    YWin32WindowData* data = FindWindowData(window);
    if (!data) return;
    if (data->gpuDrawer && data->gpuDrawer->HasContext()) data->gpuDrawer->ReleaseContext();
    // Messages sent while the window goes reach the default procedure.
    pw::SetUserData(data->nativeWindow, 0);
    if (data->nativeWindow) {
        YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
        pw::DestroyNativeWindow(data->nativeWindow);
    }
    GetControlServices()->GetTaggedEntries(window).Remove(YWin32WindowData::kTag);
}

void YWin32WindowSystem::SetOwnerWindow(YControl* window, YControl* owner, bool embed) {
    if (!embed) return;
    const pw::Handle native = NativeOf(window);
    if (!native) return;
    pw::SetParent(native, owner ? NativeOf(owner) : 0);
    pw::SetWindowStyle(native, kChildStyle);
    UpdateWindowScale(window, false);
}

void YWin32WindowSystem::SetParentHandle(YControl* window, NativeHandle parent) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data) return;
    // A refused re-parenting is ignored: the style and the parent handle change anyway.
    pw::SetParent(data->nativeWindow, parent);
    pw::SetWindowStyle(data->nativeWindow, parent ? kChildStyle : kTopLevelStyle);
    data->parentHandle = parent;
    UpdateWindowScale(window, false);
}

YWin32WindowSystem::NativeHandle YWin32WindowSystem::GetNativeHandle(YControl* window) {
    return NativeOf(window);
}

bool YWin32WindowSystem::IsNativeWindowVisible(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Handle native = NativeOf(window);
    return native && pw::IsWindowVisible(native);
}

void YWin32WindowSystem::SetWindowTitle(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Handle native = NativeOf(window);
    if (native) pw::SetWindowTitle(native, ToUTF8(GetControlServices()->GetCaption(window)));
}

void YWin32WindowSystem::SetWindowPosition(YControl* window, YWindowPoint position) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YControlServices* services = GetControlServices();
    if (!services) return;
    const pw::Handle native = NativeOf(window);
    if (native)
        pw::SetWindowPosition(native, position.x, position.y, 0, 0,
                              pw::kPlaceNoActivate | pw::kPlaceNoZOrder | pw::kPlaceNoSize);
    services->SetScreenPosition(window, position);
    UpdateWindowScale(window, false);
}

void YWin32WindowSystem::SetWindowRectangle(YControl* window, const YWindowRect& rect) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return;
    const int32_t width = rect.right - rect.left + 1;
    const int32_t height = rect.bottom - rect.top + 1;
    if (data->embedded)
        pw::SetWindowPosition(data->nativeWindow, 0, 0, width, height,
                              pw::kPlaceNoActivate | pw::kPlaceNoZOrder | pw::kPlaceNoMove);
    else
        pw::SetWindowPosition(data->nativeWindow, rect.left, rect.top, width, height,
                              pw::kPlaceNoActivate | pw::kPlaceNoZOrder);
    UpdateWindowScale(window, false);
}

void YWin32WindowSystem::GetWindowRectangle(YWindowRect& rect, YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    rect = YWindowRect{};
    const pw::Handle native = NativeOf(window);
    if (!native) return;
    const pw::Rect r = pw::GetWindowRect(native);
    rect = {r.left, r.top, r.right - 1, r.bottom - 1};
}

void YWin32WindowSystem::MaximizeWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data || data->maximized) return;
    data->maximized = 1;
    GetWindowRectangle(data->restoreRect, window);
    YWindowRect area;
    YControl* topLevel = GetControlServices()->GetTopLevelWindow(window);
    if (topLevel)
        GetWindowWorkArea(area, topLevel);
    else
        GetWorkArea(area, nullptr);
    // Not the system's maximized state: a normal window moved onto the work area.
    pw::MoveNativeWindow(data->nativeWindow, area.left, area.top, area.right - area.left + 1,
                         area.bottom - area.top + 1, true);
}

void YWin32WindowSystem::RestoreWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data) return;
    if (IsWindowMinimized(window)) {
        pw::ShowNativeWindow(data->nativeWindow, pw::kShowRestore);
        data->maximized = 0;
        return;
    }
    if (!data->maximized) return;
    data->maximized = 0;
    const YWindowRect& r = data->restoreRect;
    if (r.right >= r.left && r.bottom >= r.top)
        pw::MoveNativeWindow(data->nativeWindow, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                             true);
}

void YWin32WindowSystem::MinimizeWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Handle native = NativeOf(window);
    if (native) pw::ShowNativeWindow(native, pw::kShowMinimize);
}

bool YWin32WindowSystem::IsWindowMaximized(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    return data && data->nativeWindow && data->maximized;
}

bool YWin32WindowSystem::IsWindowMinimized(YControl* window) {
    const pw::Handle native = NativeOf(window);
    return native && pw::IsWindowMinimized(native);
}

void YWin32WindowSystem::ShowNativeWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Handle native = NativeOf(window);
    if (!native) return;
    if (pw::CurrentThreadId() == m_guiThread)
        pw::ShowNativeWindow(native, pw::kShowNormal);
    else
        pw::PostMessage(native, pw::msg::kUser + 2, 0, 0);
}

void YWin32WindowSystem::HideNativeWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Handle native = NativeOf(window);
    if (!native) return;
    pw::ShowNativeWindow(native, pw::kShowHide);
    if (m_windows) {
        // Clicks meant for the window that just went must not land on the one below it.
        m_windows->inputBlockStart = pw::GetTickCount();
        m_windows->inputBlockEnd = m_windows->inputBlockStart + 100;
    }
}

void YWin32WindowSystem::ActivateNativeWindow(YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return;
    // Activation ends a drag in another window. A press in this very window keeps its capture: the
    // activation may come between a click's press and its release (the press brings the window
    // forward, or a late focus notification does), and the release must still count as the click.
    if (pw::GetCapture() != data->nativeWindow) pw::ReleaseCapture();
    const bool pluginKeys = m_windows && m_windows->GetSettings().enablePluginKeyboardInput;
    const bool takesKeys = pluginKeys || !GetControlServices()->GetWindowState(window).embedded;
    if (!takesKeys) {
        // Brought forward only: the keys follow by the display's report.
        pw::SetForegroundWindow(data->parentHandle ? data->parentHandle : data->nativeWindow);
        return;
    }
    // The keys are given in a second step, which sends the focus messages itself.
    const pw::FocusMove move;
    pw::SetForegroundWindow(data->parentHandle ? data->parentHandle : data->nativeWindow);
    pw::SetFocus(data->nativeWindow);
}

YControl* YWin32WindowSystem::GetForegroundWindowObject() {
    const pw::Handle foreground = pw::GetForegroundWindow();
    if (!foreground || pw::GetWindowProcedure(foreground) != &YWindowProc) return nullptr;
    return reinterpret_cast<YControl*>(static_cast<uintptr_t>(pw::GetUserData(foreground)));
}
