// Routing of input through the control tree: mouse messages to the control under the pointer (or
// the capture), keys to the focused control, the window's message hooks for what nobody handled,
// focus, capture and hover, and the default handling of a control.

#include "gui/control/YControl.h"
#include "gui/control/YContextMenu.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/WindowBackEnd.h"
#include "gui/control/YStyleBase.h"
#include "gui/window/YControlServices.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace {
using keycodes::kKeyEscape;
using keycodes::kKeyF1;
using keycodes::kKeyTab;

// Relies on the numeric order of the message types: every type from kLeftDown to kMouseLeave
// counts as mouse input. RouteMouse compares ranges in the same way, so a new type must be placed
// with care.
bool IsMouseType(int32_t type) {
    return type >= YControlMessage::kLeftDown && type <= YControlMessage::kMouseLeave;
}

// Builds the leave message that a control gets when it loses the hover without a leave from the
// system addressed to it.
YControlMessage LeaveMessage(YControl* control, YWindowPoint position, uint8_t inputState) {
    YControlMessage message;
    message.type = YControlMessage::kMouseLeave;
    message.control = control;
    message.position = position;
    message.inputState = inputState;
    return message;
}
} // namespace

// Returns the topmost visible control under the point, given in the control's own coordinates, or
// null if none takes it. The control itself is never the result, so callers fall back to the
// window. A hidden child is skipped with its whole subtree, and with enabledOnly so is a disabled
// one.
YControl* YControl::FindDeepestChildAt(YControl* control, YPoint point, bool enabledOnly) {
    const auto& children = control->m_children;
    // The last child is drawn last, so it is the one on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        YControl* child = *it;
        if (!child->m_visible || (enabledOnly && !child->m_enabled)) continue;
        const YPoint offset = child->GetOffsetInParent();
        // Each level shifts the point into the child's coordinates: (50, 40) over a child at
        // offset (30, 10) becomes (20, 30).
        const YPoint local{point.x - offset.x, point.y - offset.y};
        if (!child->HitTest(local)) continue;
        YControl* deeper = FindDeepestChildAt(child, local, enabledOnly);
        if (deeper) return deeper;
        // A passive control (a text, a panel) leaves the point to what lies under it.
        if (!child->TakesMouseAt(local)) continue;
        return child;
    }
    return nullptr;
}

// Offers the message first to the style, then to the control and, when bubbling, to its window.
// The first nonzero answer ends the chain. If a handler destroys the control, the result is 1, so
// callers treat the message as handled and leave the control alone.
int32_t YControl::SendMessage(YControl* control, YControlMessage& message, bool bubble) {
    if (!control) return 0;
    const std::weak_ptr<char> alive = control->m_alive;
    if (const int32_t previewed = control->GetStyle().PreviewMessage(*control, message)) return previewed;
    if (alive.expired()) return 1;
    int32_t handled = control->OnMessage(message);
    if (alive.expired()) return 1;
    if (!handled && bubble && control->m_window && control->m_window != control)
        handled = control->m_window->OnMessage(message);
    return handled;
}

// The target is the capture holder if there is one, otherwise the deepest enabled control under
// the pointer, otherwise the window. Hover is settled first, then press, capture and focus, then
// the message itself, and last the click events.
int32_t YControl::RouteMouse(YControl* window, YControlMessage& message) {
    const int32_t type = message.type;
    const YPoint point{message.position.x, message.position.y};
    YControl* target = window->m_capture;
    if (!target) {
        target = FindDeepestChildAt(window, point, true);
        if (!target) target = window;
    }
    if (type == YControlMessage::kMouseLeave) {
        YControl* hovered = window->m_hovered;
        // The hover is cleared before the message goes out, so handlers already see the window
        // without a hovered control.
        window->m_hovered = nullptr;
        if (!hovered) return 0;
        message.control = hovered;
        return SendMessage(hovered, message, false);
    }
    // Hover follows the pointer while nothing holds the capture.
    if (!window->m_capture && window->m_hovered != target) {
        YControl* previous = window->m_hovered;
        window->m_hovered = target;
        if (previous) {
            YControlMessage leave = LeaveMessage(previous, message.position, message.inputState);
            SendMessage(previous, leave, false);
        }
    }
    const std::weak_ptr<char> targetAlive = target->m_alive;
    // This test is enough because only mouse types reach this method and the button-down types
    // come first among them.
    const bool down = type <= YControlMessage::kMiddleDown;
    const bool up = type >= YControlMessage::kLeftUp && type <= YControlMessage::kMiddleUp;
    if (down) {
        window->m_pressed = target;
        // The capture sends later moves and the release to this control even when the pointer
        // leaves it. The click check below depends on that.
        target->SetCapture(true);
        if (target->tabStop) target->SetFocus();
        if (targetAlive.expired()) return 1;
    }
    message.control = target;
    int32_t handled = SendMessage(target, message, true);
    if (targetAlive.expired()) return 1;
    if (up) {
        const bool wasPressed = window->m_pressed == target;
        // The press and the capture are dropped before the click event fires, so a handler that
        // opens a window or runs a modal loop does not start with them held.
        window->m_pressed = nullptr;
        target->SetCapture(false);
        // A click counts only when the button is released over the control it went down on.
        if (wasPressed && !target->ownClickHandling && target->HitTest(target->WindowToControl(message.position))) {
            // The release type picks the slot: kLeftUp gives 0 and the next type 1. Double clicks
            // use the slots from kDoubleClick on.
            YControlCallbacks& event = target->m_clickEvents[type - YControlMessage::kLeftUp];
            if (!event.IsEmpty()) handled = 1;
            event.Fire(*target);
            if (targetAlive.expired()) return 1;
            // A left click on a control with a nonzero modalValue ends the modal run with that
            // value, after its click handlers have run.
            if (type == YControlMessage::kLeftUp && target->modalValue != 0) {
                target->EndModal(target->modalValue);
                handled = 1;
            }
        }
    } else if (type >= YControlMessage::kLeftDoubleClick && type <= YControlMessage::kMiddleDoubleClick) {
        YControlCallbacks& event =
            target->m_clickEvents[kDoubleClick + type - YControlMessage::kLeftDoubleClick];
        if (!event.IsEmpty()) {
            handled = 1;
            event.Fire(*target);
        }
    }
    return handled;
}

// The entry point for a window's input. Drag and drop sees each message first, then mouse types go
// through RouteMouse, keys go to the focused control or the window, and the rest go to the control
// they name, without bubbling. What is still unhandled reaches the hooks.
int32_t YControl::DispatchMessage(YControl* window, YControlMessage& message) {
    if (!window) return 0;
    if (const int32_t dragged = RouteDragDrop(window, message)) return dragged;
    const std::weak_ptr<char> alive = window->m_alive;
    int32_t handled = 0;
    if (IsMouseType(message.type)) {
        handled = RouteMouse(window, message);
    } else if (message.type >= YControlMessage::kKeyDown && message.type <= YControlMessage::kCharacter) {
        YControl* target = window->m_focused ? window->m_focused : window;
        message.control = target;
        // The key event runs before the normal route, and a nonzero answer keeps the key from the
        // control. Handlers get only the input state bits in 0x70.
        if (message.type == YControlMessage::kKeyDown &&
            target->m_keyEvent.Fire(*target, static_cast<int32_t>(message.key), message.inputState & 0x70))
            handled = 1;
        if (!handled) handled = SendMessage(target, message, true);
    } else {
        YControl* target = message.control ? message.control : window;
        message.control = target;
        handled = SendMessage(target, message, false);
    }
    if (handled || alive.expired()) return handled;
    // What no control took goes to the window's hooks in registration order, then to the window.
    for (YControl* hook : std::vector<YControl*>(window->m_messageHooks)) {
        if (alive.expired()) return 1;
        if (hook->OnWindowMessageHook(message)) return 1;
    }
    if (alive.expired()) return 1;
    return window->OnWindowMessageHook(message);
}

int32_t YControl::OnWindowMessageHook(YControlMessage& /*message*/) { return 0; }

// The default handling, reached directly or when SendMessage bubbles to the window. It covers F1
// and Ctrl+H for help, Tab, Escape, the context menu, and a repaint when the focus changes.
int32_t YControl::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kKeyDown) {
        if (message.key == kKeyF1 ||
            (message.key == 'H' && (message.inputState & YControlMessage::kControl))) {
            YControl* about = message.control ? message.control : this;
            const YHelpPresenter& presenter = GetHelpPresenter();
            if (!presenter) return 0;
            presenter(*about, about->GetContextHelpText());
            return 1;
        }
        // Tab moves the keyboard focus to the next tab stop of the window, Shift+Tab to the one
        // before; with Ctrl or Alt, or with no other tab stop to go to, the key is not taken here.
        if (message.key == kKeyTab && !(message.inputState & (YControlMessage::kControl | YControlMessage::kAlt)) &&
            m_window) {
            YControl* from = message.control ? message.control : this;
            YControl* next = NextTabStop(m_window, from, (message.inputState & YControlMessage::kShift) != 0);
            if (!next || next == from) return 0;
            next->SetFocus();
            return 1;
        }
        // Only a top-level window in a modal run takes Escape, so from a focused child the key
        // arrives here by bubbling.
        if (message.key == kKeyEscape && closeOnEscape && IsTopLevel() && m_modalRunning) {
            EndModal(kModalCancel);
            return 1;
        }
    }
    if (message.type == YControlMessage::kRightUp && OpenContextMenu(message.control ? *message.control : *this))
        return 1;
    if (message.type == kMessageFocusGained || message.type == kMessageFocusLost) Invalidate();
    return 0;
}

void YControl::SetFocus() {
    YControl* window = m_window;
    if (!window) return;
    YControl* previous = window->m_focused;
    if (previous == this) return;
    // The new focus is stored before the old control is told, so a handler that asks for the focus
    // sees the final state.
    window->m_focused = this;
    if (previous) {
        YControlMessage lost;
        lost.type = kMessageFocusLost;
        lost.control = previous;
        SendMessage(previous, lost, false);
    }
    if (window->m_focused != this) return; // a handler moved the focus elsewhere
    YControlMessage gained;
    gained.type = kMessageFocusGained;
    gained.control = this;
    SendMessage(this, gained, false);
}

void YControl::SetCapture(bool capture) {
    YControl* window = m_window;
    if (!window) return;
    if (capture) {
        window->m_capture = this;
    } else if (window->m_capture == this) {
        // Only the holder can release the capture. A release from any other control returns
        // without a call to the back end.
        window->m_capture = nullptr;
    } else {
        return;
    }
    if (window->m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->SetMouseCapture(window, capture);
}

// Clears the capture, the press and the hover, tells the control that was hovered, then works out
// the hover again from the pointer's position. With the press gone, a later release fires no
// click.
void YControl::OnCaptureLost(YControl* window) {
    if (!window) return;
    YControl* hovered = window->m_hovered;
    window->m_capture = nullptr;
    window->m_pressed = nullptr;
    window->m_hovered = nullptr;
    YWindowPoint position;
    uint8_t inputState = 0;
    if (YControlServices* services = GetControlServices()) {
        position = services->GetWindowMousePosition(window);
        inputState = services->GetInputState(window);
    }
    const std::weak_ptr<char> alive = window->m_alive;
    if (hovered) {
        YControlMessage leave = LeaveMessage(hovered, position, inputState);
        SendMessage(hovered, leave, false);
    }
    // The leave handler may have destroyed the window, so the token is checked before the window
    // is searched.
    if (alive.expired()) return;
    YControl* now = FindDeepestChildAt(window, {position.x, position.y}, true);
    window->m_hovered = now ? now : window;
}

void YControl::OnMouseLeave(YControl* window) {
    if (!window) return;
    if (window->m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->TrackMouseLeave(window, false);
    YControl* hovered = window->m_hovered;
    window->m_hovered = nullptr;
    if (!hovered) return;
    YControlMessage leave = LeaveMessage(hovered, {}, 0);
    if (GetControlServices()) {
        leave.position = GetControlServices()->GetWindowMousePosition(window);
        leave.inputState = GetControlServices()->GetInputState(window);
    }
    SendMessage(hovered, leave, false);
}

// Searches depth first in child order, testing each child before its own children. A match must
// have a size above zero and be shown in the tree. Children that fail are still searched, and the
// starting control itself is not tested.
YControl* YControl::FindKeyboardEntryControl(YControl* control) {
    for (YControl* child : control->m_children) {
        if (child->keyboardEntry && child->m_size.width > 0 && child->m_size.height > 0 &&
            child->IsShownInTree())
            return child;
        if (YControl* found = FindKeyboardEntryControl(child)) return found;
    }
    return nullptr;
}
