/*
 * Matches queued key calls against connected shortcuts and calls the handlers that fit. A call is
 * queued only if some shortcut matches at that moment, and matching is repeated when the call
 * runs, so shortcuts changed in between count as they then stand. Calls and shortcuts are plain
 * records that may own a data object through a flag, so each path that drops one must release its
 * slot exactly once.
 */
#include "system/events/YKeyEvent.h"

#include <algorithm>

namespace {

// Resetting the slot clears the owned flag too, so releasing the same slot again deletes nothing.
void ReleaseData(YEventDataSlot& slot) {
    if (slot.owned) delete slot.object;
    slot = {};
}

// Deletes the data a queued call owns when the call has been run, however it ends.
class OwnedDataRelease {
public:
    explicit OwnedDataRelease(YEventDataSlot slot) : m_slot(slot) {}
    ~OwnedDataRelease() { ReleaseData(m_slot); }
    OwnedDataRelease(const OwnedDataRelease&) = delete;
    OwnedDataRelease& operator=(const OwnedDataRelease&) = delete;

private:
    YEventDataSlot m_slot;
};

} // namespace

YKeyEvent::~YKeyEvent() {
    DisconnectAllEvents();
    // Unregister leaves the handler entries in place, so their data can still be released below.
    Unregister(m_handlers, [](const YKeyHandler& handler) { return handler.connection.target; });
    m_pending.ForEach([](YKeyCall& call) { ReleaseData(call.data); });
    for (YKeyHandler& handler : m_handlers) ReleaseData(handler.data);
}

void YKeyEvent::AddConnection(const YKeyHandler& handler) {
    YEventLockScope lock;
    m_handlers.Add(handler);
    if (handler.connection.target) handler.connection.target->AddEventReference(this);
}

bool YKeyEvent::Matches(const YKeyHandler& handler, const YKeyCall& call) {
    const uint8_t modifiers = call.modifiers & ~kIgnoredModifiers;
    if (handler.kind != call.kind || handler.keyCode != call.keyCode) return false;
    // With handler modifiers 1 and call modifiers 3, a subset shortcut matches (3 & 1 is 1), while
    // an exact one does not.
    return handler.subset ? (modifiers & handler.modifiers) == handler.modifiers
                          : modifiers == handler.modifiers;
}

// Takes over the call's data whatever the result: it passes to the queued copy or is deleted
// before returning, and the caller's slot ends up empty.
bool YKeyEvent::QueuePending(YPendingEventOwner* owner, YKeyCall& call) {
    bool queued = false;
    if (owner) {
        YEventLockScope lock;
        if (!m_handlers.IsEmpty()) {
            call.owner = owner;
            call.modifiers &= ~kIgnoredModifiers;
            const auto answers = [&](const YKeyHandler& handler) { return Matches(handler, call); };
            if (std::any_of(m_handlers.begin(), m_handlers.end(), answers)) {
                m_pending.Add(call);
                call.data.owned = false; // the queued copy owns it now
                QueueOn(owner);
                queued = true;
            }
        }
    }
    ReleaseData(call.data);
    return queued;
}

void YKeyEvent::ExecutePendingEvent() {
    YKeyCall call;
    {
        YEventLockScope lock;
        if (m_pending.IsEmpty()) return;
        call = m_pending.TakeFirst();
    }
    // Keeps its own copy of the slot, because the loop overwrites call.data for each handler.
    const OwnedDataRelease release(call.data);
    // The shortcuts are read by place, each afresh, as an event's handlers are.
    const int32_t count = CountOf(m_handlers);
    for (int32_t i = 0; i < count; ++i) {
        YKeyHandler handler;
        YCallUnderWay under;
        bool begun = false;
        if (!ReadHandlerAt(
                m_handlers, i, handler, [](const YKeyHandler& entry) { return entry.connection.target; },
                [&](const YKeyHandler& entry) { return Matches(entry, call); }, under, begun))
            break;
        // The place exists but its shortcut does not match; later ones still may.
        if (!begun) continue;
        // Each handler sees its own shortcut's data; the shortcut keeps it.
        call.data = handler.data;
        call.data.owned = false;
        CallHandler(handler.connection, &call, "YEvent::ExecutePendingEvent");
    }
}

void YKeyEvent::RemovePendingCall() {
    YEventLockScope lock;
    if (m_pending.IsEmpty()) return;
    DequeueAll();
    // Must precede Clear, which drops the records without deleting the objects they own.
    m_pending.ForEach([](YKeyCall& call) { ReleaseData(call.data); });
    m_pending.Clear();
}

void YKeyEvent::DisconnectTarget(YEventTarget* target) {
    RemoveHandlersOf(
        m_handlers, target, [](const YKeyHandler& handler) { return handler.connection.target; },
        [](YKeyHandler& handler) { ReleaseData(handler.data); });
}

int32_t YKeyEvent::GetHandlerCount() const {
    YEventLockScope lock;
    return m_handlers.GetCount();
}

int32_t YKeyEvent::GetPendingCount() const {
    YEventLockScope lock;
    return m_pending.GetCount();
}
