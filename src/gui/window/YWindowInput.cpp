// Mouse, touch and keyboard input: each message becomes one control message record, under the
// window-level input policy (input switches, activation on click, the input block after a hide,
// taps, double taps and the second finger as right click).

#include "gui/window/YWindowInput.h"

#include "core/YException.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <cmath>

namespace pw = platform::window;

namespace {

// Turns mouse, pointer and key messages into control message records, sends them through the
// control services and hands the answer back to the window procedure. Mouse input passes the modal
// and activation checks before it is dispatched to the window. Touch input keeps a slot for each
// finger in the window's record, so the control found at the press also receives that finger's
// moves and lift. Keys and characters share one dispatch routine, which falls back to the system's
// default handling. Touch and the back end's SetMousePosition are tied by the cursor-moves flag,
// which is off while a touch record is being sent.
constexpr int64_t kDoubleTapTime = 399;
// Has to stay below kDoubleTapTime, because the second-finger test is nested inside the double-tap
// time test.
constexpr int64_t kSecondFingerTime = 199;

// True when the message falls into the input block after a hide (and is swallowed); an expired
// block is cleared.
bool IsInputBlocked(YWin32WindowSystem* backEnd) {
    YWindows* windows = backEnd->GetWindowSystem();
    if (!windows || windows->inputBlockEnd == 0) return false;
    const int64_t now = pw::GetTickCount();
    // The start is included and the end is not: a block from 1000 to 1500 swallows ticks 1000 and
    // 1499, and tick 1500 clears it. An end of 0 means that no block is set.
    if (windows->inputBlockEnd > now && windows->inputBlockStart <= now) return true;
    windows->inputBlockEnd = 0;
    return false;
}

uint8_t StateFromMouseFlags(uint64_t wParam) {
    uint8_t state = 0;
    if (wParam & pw::kMouseLeft) state |= YControlMessage::kLeftButton;
    if (wParam & pw::kMouseRight) state |= YControlMessage::kRightButton;
    if (wParam & pw::kMouseShift) state |= YControlMessage::kShift;
    if (wParam & pw::kMouseControl) state |= YControlMessage::kControl;
    if (wParam & pw::kMouseMiddle) state |= YControlMessage::kMiddleButton;
    // The mouse message flags have no bit for Alt, so the key itself is asked.
    if (pw::IsKeyDown(pw::kKeyAlt)) state |= YControlMessage::kAlt;
    return state;
}

// The index is added to kLeftDown, kLeftUp and kLeftDoubleClick, so the codes of the three buttons
// must follow one another in this order. The first flag found wins, and no flag counts as the
// first button.
int32_t ButtonIndexOf(uint64_t wParam) {
    const uint32_t flags = pw::HighWord(wParam);
    if (flags & pw::kPointerFirstButton) return 0;
    if (flags & pw::kPointerSecondButton) return 1;
    if (flags & pw::kPointerThirdButton) return 2;
    return 0;
}

// Clears the back end's cursor-moves flag for one touch message and sets it again on every exit.
class CursorMoveBlock {
public:
    explicit CursorMoveBlock(YWin32WindowSystem* backEnd) : m_backEnd(backEnd) {
        backEnd->SetCursorMovesAllowed(false);
    }
    // Sets the flag to true instead of restoring an earlier value, so these blocks must not be
    // nested: the inner one would allow moves again too early.
    ~CursorMoveBlock() { m_backEnd->SetCursorMovesAllowed(true); }
    CursorMoveBlock(const CursorMoveBlock&) = delete;
    CursorMoveBlock& operator=(const CursorMoveBlock&) = delete;

private:
    YWin32WindowSystem* m_backEnd;
};

// Sends a touch record under its guard: a YException gives 0, anything else is reported.
template <class Send> int32_t GuardedTouch(const char* context, Send&& send) {
    try {
        return send();
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException(YString::FromCString(context));
    }
    // Both kinds of exception end here and go no further, so a caller's cleanup after the send
    // still runs.
    return 0;
}

// Sorts a finger's press into one of three cases by its time and distance from the last tap: a
// double tap, a second finger that makes a right click, or a plain press. WndProcTouch must have
// assigned the slot before.
int32_t TouchDown(YWin32WindowData& data, int32_t slot, YControl* window, YControlMessage& record,
                  int32_t button) {
    YControlServices& services = *GetControlServices();
    YControl* hit = services.FindDeepestChildAt(window, record.position, true);
    // Stored even when null: the later moves and the lift of this finger look here and are dropped
    // if nothing was hit.
    data.contactControls[slot] = hit;
    data.twoFingerTap = 0;
    if (!hit) return 0;
    const bool single = data.CountContacts() < 2;
    const int64_t now = pw::GetTickCount();
    const int32_t nearDistance = services.ScaleMetric(window, 16);
    const int32_t wideDistance = services.ScaleMetric(window, 150);
    const int64_t dt = std::llabs(now - data.lastTapTime);
    // Becomes true when the finger of the last tap is still down in another slot. That separates a
    // second finger (held) from a repeated tap (not held). Free slots hold -1 and are skipped, so
    // they cannot match an unset last id.
    bool held = false;
    // The contact of this press does not count: a pointer id may come back after its lift.
    for (int32_t i = 0; i < YWin32WindowData::kContactCount; ++i)
        held |= i != slot && data.contactIds[i] != -1 && data.contactIds[i] == data.lastTapId;
    if (dt <= kDoubleTapTime) {
        const double dx = record.position.x - data.lastTapPosition.x;
        const double dy = record.position.y - data.lastTapPosition.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        // The limit itself is excluded. With a scaled limit of 16, an offset of 6 and 8 gives a
        // distance of 10 and passes, while a distance of exactly 16 does not.
        if (nearDistance > distance && !held) {
            record.type = YControlMessage::kLeftDoubleClick + button;
            const int32_t answer = services.SendMessage(hit, record, single);
            // With the time at 0, dt for the next press is the whole tick count, far above the
            // limit, so a quick third tap counts as a new first tap and not as another double tap.
            data.lastTapTime = 0;
            // A control that does not take the double click gets an ordinary press instead, so
            // fast tapping still reaches it as separate presses.
            if (answer != 0) return answer;
            record.type = YControlMessage::kLeftDown + button;
            return services.SendMessage(hit, record, single);
        }
        // For example, a second finger 150 ms after the first and 100 units away, with the first
        // still down and a scaled limit of 150, gives a right click.
        if (dt <= kSecondFingerTime && wideDistance > distance && held) {
            // A second finger close to one still down: the first finger's press becomes a right click.
            record.position = data.lastTapPosition;
            record.type = YControlMessage::kLeftUp;
            // The left release goes out before the right press, so the two buttons are not
            // reported as down together.
            services.SendMessage(hit, record, false);
            // Silences the second finger: its moves and lift find no control. The first finger
            // keeps its control, and its lift is sent as kRightUp because of twoFingerTap.
            data.contactControls[slot] = nullptr;
            data.twoFingerTap = 1;
            record.type = YControlMessage::kRightDown;
            services.SendMessage(hit, record, false);
            data.lastTapTime = 0;
            return 1;
        }
    }
    // Only a plain press is remembered as the last tap, and it is noted before the send, so an
    // exception in a handler does not lose it. The time is that of the press, so double taps are
    // measured from press to press.
    data.lastTapId = data.contactIds[slot];
    data.lastTapPosition = record.position;
    data.lastTapTime = now;
    record.type = YControlMessage::kLeftDown + button;
    return services.SendMessage(hit, record, single);
}

} // namespace

int32_t WndProcMouse(YWin32WindowSystem* backEnd, uint64_t wParam, int64_t lParam, YControl* window,
                     int32_t type, int32_t wheelDelta, bool useCurrentState, bool activate) {
    YControlServices* services = GetControlServices();
    try {
        // Even when input is refused, the cursor is updated so that its shape does not go stale.
        if (!backEnd->IsMouseInputEnabled() || !services->IsInModalScope(window)) {
            services->UpdateCursor(window);
            return 0;
        }
        // The halves are read as signed, since client coordinates turn negative left of or above
        // the window, as during a capture: 0xFFFB is -5.
        YWindowPoint position{pw::LowSigned(lParam), pw::HighSigned(lParam)};
        const YWindowControlState state = services->GetWindowState(window);
        YWindows* windows = backEnd->GetWindowSystem();
        const bool pluginKeys = windows && windows->GetSettings().enablePluginKeyboardInput;
        // An embedded window may take mouse input without being active, unless plugin keyboard
        // input is enabled; then it is activated like the others.
        if (!state.active && !(state.embedded && !pluginKeys)) {
            YControl* hit = services->FindDeepestChildAt(window, position, true);
            // A control with an open popup gets the message without the window being activated
            // first.
            if (!hit || !services->HasOpenPopup(hit)) {
                if (!activate && !state.activateOnHover) {
                    // Moves, releases and wheel turns over an inactive window are not delivered.
                    services->UpdateCursor(window);
                    return 0;
                }
                services->ActivateWindow(window);
            }
        }
        YControlMessage record;
        record.control = window;
        record.type = type;
        record.wheelDelta = wheelDelta;
        // Here the position and the buttons come from the services and replace those packed in
        // wParam and lParam.
        if (useCurrentState) {
            position = services->GetWindowMousePosition(window);
            record.inputState = services->GetInputState(window);
        } else {
            record.inputState = StateFromMouseFlags(wParam);
        }
        record.position = position;
        // Moves skip the block test altogether, so they get through and do not clear an expired
        // block either. Activation has already happened by this point, even for a message
        // swallowed here.
        if (type != YControlMessage::kMove && IsInputBlocked(backEnd)) return 1;
        return services->DispatchMessage(window, record);
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException(YString("WndProcMouse"));
    }
    return 0;
}

// Follows each finger from press to lift by its pointer id. A press looks for a control and stores
// it in the finger's slot; updates and the lift go to that stored control without a new search.
int32_t WndProcTouch(YWin32WindowSystem* backEnd, uint32_t message, uint64_t wParam, int64_t lParam,
                     YControl* window) {
    if (IsInputBlocked(backEnd)) return 0;
    const bool inContact = (pw::HighWord(wParam) & pw::kPointerInContact) != 0;
    // A lift is let through without the contact flag, as the finger has already left the surface;
    // hovering pointers are ignored.
    if (message != pw::msg::kPointerUp && !inContact) return 0;
    YWin32WindowData* data = FindWindowData(window);
    YControlServices* services = GetControlServices();
    if (!data || !services) return 0;
    const pw::Point client =
        pw::ScreenToClient(data->nativeWindow, {pw::LowSigned(lParam), pw::HighSigned(lParam)});
    const int64_t pointerId = pw::LowWord(wParam);
    const int32_t slot = data->FindContactSlot(pointerId, true);
    // Counted before a lift frees its slot, so the first of two fingers to lift is still treated
    // as one of several.
    const bool single = data->CountContacts() < 2;
    YControlMessage record;
    record.control = window;
    record.position = {client.x, client.y};
    record.inputState = services->GetInputState(window);
    record.finger = slot + 1;
    const int32_t button = ButtonIndexOf(wParam);
    // Must come before the CursorMoveBlock below, because the back end's SetMousePosition refuses
    // to move the pointer while the flag is off. Further fingers leave the pointer where it is.
    if (message == pw::msg::kPointerDown && single) services->SetMousePosition(window, record.position);
    CursorMoveBlock noMoves(backEnd);
    if (message == pw::msg::kPointerDown)
        return GuardedTouch("Touch down", [&] { return TouchDown(*data, slot, window, record, button); });
    if (message == pw::msg::kPointerUpdate) {
        // The finger may have slid off this control by now; it still receives the moves, much like
        // a mouse capture.
        YControl* control = data->contactControls[slot];
        if (!control) return 0;
        record.type = YControlMessage::kMove;
        return GuardedTouch("Touch move", [&] { return services->SendMessage(control, record, single); });
    }
    // Freed before the control is checked, so that a finger that hit nothing, or was the second of
    // a right click, does not keep its slot occupied.
    data->contactIds[slot] = -1;
    YControl* control = data->contactControls[slot];
    if (!control) return 0;
    // After a two-finger tap the control has seen a right press, so the lift must be the matching
    // right release, whatever the button index is.
    record.type = data->twoFingerTap ? YControlMessage::kRightUp : YControlMessage::kLeftUp + button;
    const int32_t answer =
        GuardedTouch("Touch up", [&] { return services->SendMessage(control, record, single); });
    data->contactControls[slot] = nullptr;
    return answer;
}

namespace {

// Fills in the parts common to keys and characters and dispatches the record. A nonzero answer is
// the result; 0 passes the original message on to the default procedure, whose result is returned.
int64_t DispatchKeyRecord(YWindowContext& context, const char* eventName, YControlMessage& record) {
    // With the keyboard disabled, not even the default procedure sees the key.
    if (!context.backEnd->IsKeyboardInputEnabled()) return 0;
    YControlServices& services = *context.services;
    try {
        record.control = context.window;
        record.position = services.GetWindowMousePosition(context.window);
        record.inputState = services.GetInputState(context.window);
        const int32_t answer = services.DispatchMessage(context.window, record);
        context.result = answer;
        if (answer != 0) return answer;
        // Keys that no control takes get the system's default handling.
        return pw::DefaultWindowProcedure(context.native, context.message, context.wParam, context.lParam);
    } catch (const YException&) {
    } catch (...) {
        YString report("Processing keyboard event ");
        report.Append(YString::FromCString(eventName));
        ReportUnexpectedException(report);
    }
    // Reached only after an exception. If the dispatch itself threw, this is the value the context
    // came in with.
    return context.result;
}

} // namespace

// The event name serves only the error report; the record's type tells a press from a release.
int64_t WndProcKeyboard(YWindowContext& context, const char* eventName, int32_t type, uint32_t virtualKey) {
    YControlMessage record;
    record.type = type;
    record.key = virtualKey;
    return DispatchKeyRecord(context, eventName, record);
}

int64_t WndProcChar(YWindowContext& context, const char* eventName, char16_t character) {
    YControlMessage record;
    record.type = YControlMessage::kCharacter;
    record.character = character;
    return DispatchKeyRecord(context, eventName, record);
}

// ---- the back end's pointer and keyboard operations ----

void YWin32WindowSystem::SetInputEnabled(bool mouse, bool keyboard) {
    m_mouseInputEnabled = mouse ? 1 : 0;
    m_keyboardInputEnabled = keyboard ? 1 : 0;
}

void YWin32WindowSystem::SetMouseCapture(YControl* window, bool capture) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (capture) {
        if (data && data->nativeWindow) pw::SetCapture(data->nativeWindow);
    } else {
        // Releasing needs no window record, so it also works after the window's data is gone.
        pw::ReleaseCapture();
    }
}

void YWin32WindowSystem::GetCursorScreenPosition(YWindowPoint& point) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    const pw::Point p = pw::GetCursorPos();
    point = {p.x, p.y};
}

void YWin32WindowSystem::GetMousePosition(YWindowPoint& point, YControl* window) {
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    // Set first, so that a window without a native handle yields 0, 0 instead of the caller's old
    // values.
    point = {0, 0};
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return;
    const pw::Point p = pw::ScreenToClient(data->nativeWindow, pw::GetCursorPos());
    point = {p.x, p.y};
}

bool YWin32WindowSystem::SetMousePosition(YControl* window, YWindowPoint point) {
    // False is returned only when moves are blocked; a window without a native handle still gives
    // true.
    if (!m_cursorMovesAllowed) return false;
    YMessageLoopGuard guard(this, YMessageLoopGuard::kOperation);
    YWin32WindowData* data = FindWindowData(window);
    if (!data || !data->nativeWindow) return true;
    const pw::Point screen = pw::ClientToScreen(data->nativeWindow, {point.x, point.y});
    // Leaving early when the pointer is already there also keeps the loop below from discarding
    // the user's own moves.
    if (screen == pw::GetCursorPos()) return true;
    pw::SetCursorPos(screen);
    // The move is the program's own: the mouse messages it caused are dropped.
    pw::Message message;
    // Equal lower and upper message ids limit the removal to mouse moves; clicks and keys stay in
    // the queue.
    while (pw::PeekMessage(message, pw::msg::kMouseMove, pw::msg::kMouseMove, true)) {
    }
    return true;
}

void YWin32WindowSystem::TrackMouseLeave(YControl* window, bool track) {
    // There is nothing to cancel: the system's leave tracking ends by itself once the leave
    // message is sent, and has to be requested again after that.
    if (!track) return;
    YWin32WindowData* data = FindWindowData(window);
    if (data && data->nativeWindow) pw::TrackMouseLeave(data->nativeWindow);
}

void YWin32WindowSystem::GetInputState(uint8_t& state) {
    // Cleared first because the bits are only added below. Unlike StateFromMouseFlags, this reads
    // every button and key directly and needs no message.
    state = 0;
    if (pw::IsKeyDown(pw::kKeyLeftButton)) state |= YControlMessage::kLeftButton;
    if (pw::IsKeyDown(pw::kKeyMiddleButton)) state |= YControlMessage::kMiddleButton;
    if (pw::IsKeyDown(pw::kKeyRightButton)) state |= YControlMessage::kRightButton;
    if (pw::IsKeyDown(pw::kKeyControl)) state |= YControlMessage::kControl;
    if (pw::IsKeyDown(pw::kKeyAlt)) state |= YControlMessage::kAlt;
    if (pw::IsKeyDown(pw::kKeyShift)) state |= YControlMessage::kShift;
}
