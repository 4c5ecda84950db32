// The window procedure of the back end's window class: Win32-numbered messages become calls of the
// control base and of the back end's own handlers, one message at a time under the global GUI lock.

#include "core/YException.h"
#include "core/codecs/HostPath.h"
#include "core/containers/YPointerArray.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowInput.h"
#include "gui/window/YWindowText.h"
#include "gui/window/YWindows.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <optional>

namespace pw = platform::window;

namespace {

constexpr uint64_t kSizeRestored = 0;
constexpr uint64_t kSizeMaximized = 2;
constexpr int32_t kNoMaximum = 2147483647;

// Fits one side of the proposed rectangle between its limits; the lower limit wins when they cross.
void ClampSide(int32_t low, int32_t& high, int32_t minimum, int32_t maximum, bool sizeable) {
    const int64_t lower = static_cast<int64_t>(minimum) + 1;
    const int32_t limit = sizeable ? maximum : minimum;
    int64_t size = static_cast<int64_t>(high) - low;
    if (limit != kNoMaximum) size = std::min<int64_t>(size, static_cast<int64_t>(limit) + 1);
    size = std::max<int64_t>(size, lower);
    high = static_cast<int32_t>(low + size);
}

void MoveOntoWorkArea(YWindowContext& context) {
    YWindowRect area;
    YControl* topLevel = context.services->GetTopLevelWindow(context.window);
    if (topLevel)
        context.backEnd->GetWindowWorkArea(area, topLevel);
    else
        context.backEnd->GetWorkArea(area, nullptr);
    pw::ShowNativeWindow(context.native, pw::kShowNormal);
    pw::MoveNativeWindow(context.native, area.left, area.top, area.right - area.left + 1,
                         area.bottom - area.top + 1, true);
}

void OnKillFocus(YWindowContext& context) {
    YControl* gaining = nullptr;
    if (context.wParam && pw::IsWindow(context.wParam)) {
        auto* candidate =
            reinterpret_cast<YControl*>(static_cast<uintptr_t>(pw::GetUserData(context.wParam)));
        YWindows* windows = context.backEnd->GetWindowSystem();
        if (candidate && windows && windows->ContainsWindow(candidate)) gaining = candidate;
    }
    const YWindowControlState state = context.services->GetWindowState(context.window);
    // A pop-up that closes on focus loss ignores the focus it loses while its loop starts.
    if (state.open && state.closeOnFocusLoss &&
        static_cast<int64_t>(pw::GetTickCount()) < context.backEnd->GetMessageLoopStartTime() + 100)
        return;
    YControlMessage message;
    message.control = context.window;
    message.type = YControlMessage::kFocus;
    message.focus = 0;
    message.otherWindow = gaining;
    context.services->DispatchMessage(context.window, message);
}

void OnSizing(YWindowContext& context) {
    auto* rect = reinterpret_cast<pw::Rect*>(static_cast<uintptr_t>(context.lParam));
    if (!rect) return;
    const YWindowControlState state = context.services->GetWindowState(context.window);
    ClampSide(rect->left, rect->right, state.minWidth, state.maxWidth, state.horizontallySizeable);
    ClampSide(rect->top, rect->bottom, state.minHeight, state.maxHeight, state.verticallySizeable);
}

// Reads the dropped names; true when the control base took them.
bool OnDropFiles(YWindowContext& context) {
    const uint64_t drop = context.wParam;
    const uint32_t count = pw::CountDroppedFiles(drop);
    YStringArray paths;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!pw::GetDroppedFile(drop, i, name) || name.empty()) break;
        YString path = NormalizePath(FromHostPath(name));
        // Doubled backslashes inside the name become single ones; the two in front of a network
        // path are its prefix and stay.
        const bool network = path.GetLength() >= 2 && ((path.GetAt(0) == u'\\' && path.GetAt(1) == u'\\') ||
                                                       (path.GetAt(0) == u'/' && path.GetAt(1) == u'/'));
        if (network) {
            YString rest = path.Mid(2, path.GetLength() - 2);
            rest.Replace(YString("\\\\"), YString("\\"), true);
            path = path.Mid(0, 2);
            path.Append(rest);
        } else {
            path.Replace(YString("\\\\"), YString("\\"), true);
        }
        paths.Add(path);
    }
    pw::FinishDrop(drop);
    return context.services->DropFiles(context.window, paths);
}

// One paint request: the update region becomes the paint rectangle and is validated (as beginning a
// paint does), the window's device context is lent to the paint, and given back afterwards. A failed
// paint ends here: the window is painted again after its next invalidation.
void PaintRequest(YWin32WindowSystem& backEnd, YControl* window, pw::Handle native) {
    pw::Rect update;
    pw::GetUpdateRect(native, &update);
    pw::ValidateWindow(native);
    const uint64_t dc = platform::gdi::GetDC(native);
    try {
        backEnd.PaintWindow(window, {update.left, update.top, update.right, update.bottom}, dc);
    } catch (const YException&) {
    }
    if (dc) platform::gdi::ReleaseDC(native, dc);
}

int64_t DefaultOf(const YWindowContext& context) {
    return pw::DefaultWindowProcedure(context.native, context.message, context.wParam, context.lParam);
}

int32_t MouseMessage(YWindowContext& context, int32_t type, int32_t downType, bool activate, bool wheel) {
    const int32_t delta = wheel ? pw::HighSigned(static_cast<int64_t>(context.wParam)) : 0;
    int32_t result = WndProcMouse(context.backEnd, context.wParam, context.lParam, context.window, type,
                                  delta, wheel, activate);
    // A double click that no control takes arrives as a second button-down.
    if (result == 0 && downType >= 0)
        result = WndProcMouse(context.backEnd, context.wParam, context.lParam, context.window, downType, 0,
                              true, activate);
    return result;
}

// The message table. Messages that end in the default procedure give its result; the others give
// the result the handlers stored.
int64_t HandleMessage(YWindowContext& context) {
    YControlServices& services = *context.services;
    YWin32WindowSystem& backEnd = *context.backEnd;
    YControl* window = context.window;
    switch (context.message) {
    case pw::msg::kCreate: return 0;
    case pw::msg::kDestroy: context.result = 1; return 1;
    case pw::msg::kMove:
        services.SetScreenPosition(window, {pw::LowSigned(context.lParam), pw::HighSigned(context.lParam)});
        backEnd.UpdateWindowScale(window, false);
        return DefaultOf(context);
    case pw::msg::kSize:
        if (context.wParam == kSizeRestored)
            services.OnWindowResized(
                window, static_cast<int32_t>(pw::LowWord(static_cast<uint64_t>(context.lParam))),
                static_cast<int32_t>(pw::HighWord(static_cast<uint64_t>(context.lParam))));
        else if (context.wParam == kSizeMaximized)
            MoveOntoWorkArea(context);
        backEnd.UpdateWindowScale(window, false);
        return DefaultOf(context);
    case pw::msg::kSetFocus:
        services.ActivateWindow(window);
        if (services.IsInModalScope(window)) {
            YControlMessage message;
            message.control = window;
            message.type = YControlMessage::kFocus;
            message.focus = 1;
            services.DispatchMessage(window, message);
        }
        return 0;
    case pw::msg::kKillFocus: OnKillFocus(context); return 0;
    case pw::msg::kPaint:
        if (pw::GetUpdateRect(context.native, nullptr)) {
            YLockGuard paint(&backEnd.GetPaintLock());
            PaintRequest(backEnd, window, context.native);
            // Whether the window takes dropped files follows its flag, refreshed with every paint.
            pw::AcceptDroppedFiles(context.native, services.GetWindowState(window).acceptsFiles);
        }
        return 0;
    case pw::msg::kClose:
        // The native window is never destroyed here: the control base decides what closing means.
        if (services.GetWindowState(window).open)
            pw::PostMessage(context.native, pw::msg::kUser, 0,
                            static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)));
        else
            services.RequestClose(window);
        return 0;
    case pw::msg::kEraseBackground:
    case pw::msg::kSetCursor:
    case pw::msg::kHitTest: context.result = 1; return 1;
    case pw::msg::kShowWindow:
    case pw::msg::kHelp: return 0;
    case pw::msg::kKeyDown:
    case pw::msg::kSysKeyDown:
        return WndProcKeyboard(context, "KeyDown", YControlMessage::kKeyDown,
                               static_cast<uint32_t>(context.wParam));
    case pw::msg::kKeyUp:
    case pw::msg::kSysKeyUp:
        return WndProcKeyboard(context, "KeyUp", YControlMessage::kKeyUp,
                               static_cast<uint32_t>(context.wParam));
    case pw::msg::kChar: return WndProcChar(context, "Char", static_cast<char16_t>(context.wParam & 0xFFFF));
    case pw::msg::kTimer:
        // The 200 ms timer of an embedded window; no window of the layer is ever in a move or size
        // loop, so the scale is always re-checked.
        backEnd.UpdateWindowScale(window, false);
        return 0;
    case pw::msg::kMouseMove:
        return context.result = MouseMessage(context, YControlMessage::kMove, -1, false, false);
    case pw::msg::kLeftButtonDown:
        return context.result = MouseMessage(context, YControlMessage::kLeftDown, -1, true, false);
    case pw::msg::kLeftButtonUp:
        return context.result = MouseMessage(context, YControlMessage::kLeftUp, -1, false, false);
    case pw::msg::kLeftButtonDoubleClick:
        return context.result = MouseMessage(context, YControlMessage::kLeftDoubleClick,
                                             YControlMessage::kLeftDown, true, false);
    case pw::msg::kRightButtonDown:
        return context.result = MouseMessage(context, YControlMessage::kRightDown, -1, true, false);
    case pw::msg::kRightButtonUp:
        return context.result = MouseMessage(context, YControlMessage::kRightUp, -1, false, false);
    case pw::msg::kRightButtonDoubleClick:
        return context.result = MouseMessage(context, YControlMessage::kRightDoubleClick,
                                             YControlMessage::kRightDown, true, false);
    case pw::msg::kMiddleButtonDown:
        return context.result = MouseMessage(context, YControlMessage::kMiddleDown, -1, true, false);
    case pw::msg::kMiddleButtonUp:
        return context.result = MouseMessage(context, YControlMessage::kMiddleUp, -1, false, false);
    case pw::msg::kMiddleButtonDoubleClick:
        return context.result = MouseMessage(context, YControlMessage::kMiddleDoubleClick,
                                             YControlMessage::kMiddleDown, true, false);
    case pw::msg::kMouseWheel:
        return context.result = MouseMessage(context, YControlMessage::kWheel, -1, false, true);
    case pw::msg::kSizing: OnSizing(context); return 0;
    case pw::msg::kCaptureChanged: services.OnCaptureLost(window); return 0;
    case pw::msg::kDropFiles:
        if (OnDropFiles(context)) return 0;
        return DefaultOf(context);
    case pw::msg::kPointerUpdate:
    case pw::msg::kPointerDown:
    case pw::msg::kPointerUp:
        // Never passed on: the system makes no mouse messages out of touch input.
        WndProcTouch(context.backEnd, context.message, context.wParam, context.lParam, window);
        return 0;
    case pw::msg::kMouseLeave:
        if (backEnd.IsMouseInputEnabled()) services.OnMouseLeave(window);
        return 0;
    case pw::msg::kDpiChanged: backEnd.UpdateWindowScale(window, false); return 0;
    case pw::msg::kUser + 2: pw::ShowNativeWindow(context.native, pw::kShowNormal); return 0;
    case pw::msg::kUser + 3: pw::ShowNativeWindow(context.native, pw::kShowHide); return 0;
    default: return DefaultOf(context);
    }
}

} // namespace

int64_t YWindowProc(pw::Handle native, uint32_t message, uint64_t wParam, int64_t lParam) {
    auto* window = reinterpret_cast<YControl*>(static_cast<uintptr_t>(pw::GetUserData(native)));
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    YControlServices* services = GetControlServices();
    if (!window || !backEnd || !services || (windows->exclusiveWindow && windows->exclusiveWindow != window))
        return pw::DefaultWindowProcedure(native, message, wParam, lParam);

    YWindowContext context{native, message, wParam, lParam, window, backEnd, services, 0};
    std::optional<YLockGuard> lock;
    std::optional<YMessageLoopGuard> guard;
    try {
        lock.emplace(&GetGlobalGUILock());
        guard.emplace(backEnd, YMessageLoopGuard::kCheck);
    } catch (const YException&) {
        // Refused (another thread's window operation is in progress): default handling; a paint
        // request is kept for later.
        guard.reset();
        lock.reset();
        if (message == pw::msg::kPaint) pw::InvalidateRect(native, nullptr);
        return pw::DefaultWindowProcedure(native, message, wParam, lParam);
    }
    try {
        return HandleMessage(context);
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException(YString("YWindowProc (messages)"));
    }
    return context.result;
}
