/*
 * Keeps events, the targets of their handlers and the owners of their waiting calls consistent
 * with one another. A target lists an event once however many handlers point to it, so its
 * destructor can disconnect them all. An owner lists an event once per waiting call, and the
 * event's m_entries counts those entries. The lists change under the event lock, which nested
 * calls take again, so it must be re-entrant.
 */
#include "system/YEvent.h"

#include "core/text/YString.h"

#include <algorithm>

// --- YEventTarget ---------------------------------------------------------------------------

YEventTarget::~YEventTarget() { DisconnectAllEvents(); }

void YEventTarget::AddEventReference(YEventBase* event) {
    YEventLockScope lock;
    if (std::find(m_events.begin(), m_events.end(), event) != m_events.end()) return;
    m_events.Add(event);
}

void YEventTarget::RemoveEventReference(YEventBase* event) {
    YEventLockScope lock;
    const auto found = std::find(m_events.begin(), m_events.end(), event);
    if (found != m_events.end())
        m_events.RemoveAt(static_cast<int32_t>(found - m_events.begin()), false, true);
}

void YEventTarget::DisconnectAllEvents() {
    YEventLockScope lock;
    // Each call takes the event off this list: an event is listed exactly while it holds a
    // handler pointing here.
    while (!m_events.IsEmpty()) m_events[0]->DisconnectTarget(this);
}

// --- YEventBase -----------------------------------------------------------------------------

int32_t YEventBase::CallMemberFunction(YEventTarget* target, const YMemberFunction& method, void* argument) {
    if (!method.function) return 0;
    // The adjustment is a byte offset that turns the target's address into the object address the
    // function expects: target 0x1000 with adjustment 16 calls it with 0x1010.
    return method.function(reinterpret_cast<char*>(target) + method.adjustment, argument);
}

// A handler's exception does not reach the caller: a YException just gives false, anything else is
// also reported with the context. A handler without a caller counts as success.
bool YEventBase::CallHandler(const YEventHandler& handler, void* argument, const char* context) noexcept {
    try {
        if (handler.caller) handler.caller(handler.target, handler.method, argument);
        return true;
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException(YString::FromLiteral(context));
    }
    return false;
}

void YEventBase::AddHandler(YEventHandlerArray& handlers, const YEventHandler& handler, bool unique) {
    YEventLockScope lock;
    if (unique) {
        const auto same = [&](const YEventHandler& entry) {
            // Without a function the adjustment means nothing, so two such handlers are equal when
            // their targets are.
            return entry.target == handler.target && entry.method.function == handler.method.function &&
                   (!handler.method.function || entry.method.adjustment == handler.method.adjustment);
        };
        if (std::any_of(handlers.begin(), handlers.end(), same)) return;
    }
    handlers.Add(handler);
    HandlersChanged();
    // The target must list this event, or its destructor would leave the handler pointing at a
    // dead object.
    if (handler.target) handler.target->AddEventReference(this);
}

void YEventBase::QueueOn(YPendingEventOwner* owner) {
    YEventLockScope lock;
    if (m_entries > 0 && m_owner != owner) {
        // The waiting calls of an event all run on one owner: the earlier ones follow the latest,
        // so no owner is left holding entries the event no longer knows of.
        const int32_t moved = m_entries;
        // Removal lowers m_entries only while m_owner still names the old owner, hence the saved
        // count and the later switch. With three calls waiting, the count falls to 0, the loop
        // brings it back to 3 and the final append makes it 4.
        m_owner->RemoveAllEventReferences(this);
        m_owner = owner;
        for (int32_t i = 0; i < moved; ++i) owner->AppendEventReference(this);
    }
    m_owner = owner;
    owner->AppendEventReference(this);
}

void YEventBase::DequeueAll() {
    YEventLockScope lock;
    if (m_entries > 0 && m_owner) m_owner->RemoveAllEventReferences(this);
}

// --- YPendingEventOwner ---------------------------------------------------------------------

YPendingEventOwner::~YPendingEventOwner() {
    YEventLockScope lock;
    while (!m_events.IsEmpty()) {
        YEventBase* event = m_events[0];
        if (event->m_owner == this) event->RemovePendingCall();
        RemoveAllEventReferences(event);
    }
}

void YPendingEventOwner::AppendEventReference(YEventBase* event) {
    YEventLockScope lock;
    m_events.Add(event);
    // Only the event's current owner keeps its count, so QueueOn sets m_owner before it appends.
    if (event->m_owner == this) ++event->m_entries;
}

void YPendingEventOwner::RemoveAllEventReferences(YEventBase* event) {
    YEventLockScope lock;
    int32_t kept = 0;
    // Compacts in place and keeps the order: removing A from A, B, A, C moves B and C to the
    // front, then cuts the two leftover slots.
    for (int32_t i = 0; i < m_events.GetCount(); ++i)
        if (m_events[i] != event) m_events[kept++] = m_events[i];
    const int32_t removed = m_events.GetCount() - kept;
    while (m_events.GetCount() > kept) m_events.RemoveAt(m_events.GetCount() - 1, false, false);
    if (event->m_owner == this) event->m_entries = std::max(event->m_entries - removed, 0);
}

void YPendingEventOwner::ExecutePendingEvents() {
    // The count is fixed up front, so calls queued by the handlers wait for the next round instead
    // of prolonging this one.
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        YEventBase* event;
        {
            YEventLockScope lock;
            if (m_events.IsEmpty()) return;
            event = m_events[0];
            m_events.RemoveAt(0, false, false);
            if (event->m_owner == this) --event->m_entries;
        }
        // Runs after the lock scope above has closed, so that scope does not block other threads
        // from queueing during the call.
        event->ExecutePendingEvent();
    }
}

int32_t YPendingEventOwner::GetCount() const {
    YEventLockScope lock;
    return m_events.GetCount();
}
