// Drag and drop inside the program (a text dragged from one control to another) and files dropped
// on a window by other programs.

#include "gui/control/YControl.h"

#include "core/text/YStringArray.h"
#include "gui/control/KeyCodes.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace {
using keycodes::kKeyEscape;

// The drag that runs: one at a time for the whole program.
struct DragSession {
    bool active = false;
    YControl* source = nullptr;
    std::weak_ptr<char> sourceAlive;
    YString text;
};

DragSession& Session() {
    static DragSession session;
    return session;
}

YControl* LiveSource() {
    const DragSession& session = Session();
    return session.sourceAlive.expired() ? nullptr : session.source;
}

// The point in the control's own coordinates.
YPoint ToControl(YControl* control, YPoint windowPoint) {
    return control->WindowToControl({windowPoint.x, windowPoint.y});
}

YControl* TargetAt(YControl* window, YPoint point) {
    YControl* target = YControl::FindDeepestChildAt(window, point, true);
    return target ? target : window;
}

void ShowDragCursor(YControl* window, bool accepted) {
    if (!window->HasSystemWindow() || !GetWindows()) return;
    if (YWin32WindowSystem* backEnd = GetWindows()->GetBackEnd())
        backEnd->SetMouseCursor(window, nullptr,
                                accepted ? YControl::kCursorDragAccepted : YControl::kCursorDragRefused);
}

// A dropped name is handed on only as an absolute path: a relative name, an address or a name
// that starts like a command option is never something a handler should pass on to a command
// line, and a name with a zero character would name another file to the system.
bool IsAbsolutePath(const YString& name) {
    if (name.GetLength() < 2 || name.GetAt(0) != u'/') return false;
    for (int32_t i = 0; i < name.GetLength(); ++i)
        if (name.GetAt(i) == 0) return false;
    return true;
}
} // namespace

void YControl::StartDragDrop(const YString& text) {
    DragSession& session = Session();
    session.active = true;
    session.source = this;
    session.sourceAlive = m_alive;
    session.text = text;
    // The drag follows the pointer into other controls and windows.
    if (m_window && m_window->m_capture) m_window->m_capture->SetCapture(false);
    if (m_window) m_window->m_pressed = nullptr;
}

bool YControl::IsDragging() { return Session().active; }
YControl* YControl::GetDragSource() { return Session().active ? LiveSource() : nullptr; }
const YString& YControl::GetDragText() { return Session().text; }

bool YControl::DragOver(YControl* window, YPoint point) {
    if (!window || !Session().active) return false;
    YControl* target = TargetAt(window, point);
    window->m_hovered = target;
    const bool accepted = target->OnDragOver(LiveSource(), Session().text, ToControl(target, point));
    ShowDragCursor(window, accepted);
    return accepted;
}

bool YControl::FinishDragDrop(YControl* window, YPoint point, bool cancelled) {
    DragSession& session = Session();
    if (!session.active) return false;
    // The session ends first, so that a handler may start another drag.
    YControl* source = LiveSource();
    const std::weak_ptr<char> sourceAlive = session.sourceAlive;
    const YString text = session.text;
    session = DragSession();
    bool dropped = false;
    if (window && !cancelled) {
        const std::weak_ptr<char> windowAlive = window->m_alive;
        YControl* target = TargetAt(window, point);
        dropped = target->OnDrop(source, text, ToControl(target, point));
        if (windowAlive.expired()) window = nullptr;
    }
    if (source && !sourceAlive.expired()) source->OnDragFinished(dropped);
    if (window) {
        window->m_hovered = nullptr;
        if (window->m_capture) window->m_capture->SetCapture(false);
    }
    return dropped;
}

int32_t YControl::RouteDragDrop(YControl* window, YControlMessage& message) {
    if (!window || !Session().active) return 0;
    const YPoint point{message.position.x, message.position.y};
    switch (message.type) {
    case YControlMessage::kMove: DragOver(window, point); return 1;
    case YControlMessage::kLeftUp: FinishDragDrop(window, point, false); return 1;
    case YControlMessage::kKeyDown:
        if (message.key != kKeyEscape) return 0;
        FinishDragDrop(window, point, true);
        return 1;
    default: return 0;
    }
}

bool YControl::DropFiles(YControl* window, const YStringArray& paths) {
    if (!window) return false;
    // While a window runs modally only it and the windows it owns take drops.
    if (YControl* modal = CurrentModalWindow()) {
        bool inScope = false;
        for (YControl* w = window; w && !inScope; w = w->GetOwner()) inScope = w == modal;
        if (!inScope) return false;
    }
    YStringArray accepted;
    for (int32_t i = 0; i < paths.GetCount(); ++i)
        if (IsAbsolutePath(paths[i])) accepted.Add(paths[i]);
    if (accepted.GetCount() == 0) return false;
    YWindowPoint position;
    if (window->HasSystemWindow() && GetWindows())
        if (YWin32WindowSystem* backEnd = GetWindows()->GetBackEnd())
            backEnd->GetMousePosition(position, window);
    YControl* target = TargetAt(window, {position.x, position.y});
    return target->AcceptFiles(accepted);
}
