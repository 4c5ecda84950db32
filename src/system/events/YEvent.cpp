#include "system/events/YEvent.h"

#include "core/text/YString.h"
#include "system/threads/YSpinWait.h"

#include <algorithm>
#include <atomic>

namespace {

// The handler calls under way on every thread, guarded by the event lock, and their number (also
// changed only under the lock; read outside it by waits that have held the lock since).
YCallUnderWay* g_callsUnderWay = nullptr;
std::atomic<int32_t> g_callsUnderWayCount{0};

// Its address tells the threads apart.
thread_local char t_threadMark;

} // namespace

// --- YCallUnderWay --------------------------------------------------------------------------

YCallUnderWay::~YCallUnderWay() {
    if (!m_listed) return;
    YEventLockScope lock;
    (m_previous ? m_previous->m_next : g_callsUnderWay) = m_next;
    if (m_next) m_next->m_previous = m_previous;
    g_callsUnderWayCount.fetch_sub(1, std::memory_order_relaxed);
}

void YCallUnderWay::Begin(YEventTarget* target) {
    YEventLockScope lock;
    m_target = target;
    m_thread = &t_threadMark;
    m_previous = nullptr;
    m_next = g_callsUnderWay;
    if (m_next) m_next->m_previous = this;
    g_callsUnderWay = this;
    m_listed = true;
    g_callsUnderWayCount.fetch_add(1, std::memory_order_relaxed);
}

bool YCallUnderWay::IsAnyOnOtherThread(const YEventTarget* target) {
    YEventLockScope lock;
    for (const YCallUnderWay* call = g_callsUnderWay; call; call = call->m_next)
        if (call->m_target == target && call->m_thread != &t_threadMark) return true;
    return false;
}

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
        m_events.RemoveAt(static_cast<int32_t>(found - m_events.begin()), YRemovedElement::Destroy,
                          YCapacityAfterRemoval::Shrink);
}

void YEventTarget::DisconnectAllEvents() {
    {
        YEventLockScope lock;
        // Each call takes the event off this list: an event is listed exactly while it holds a
        // handler pointing here. Under the lock the calls do not wait; the wait comes once, below.
        while (!m_events.IsEmpty()) m_events[0]->DisconnectTarget(this);
    }
    YEventBase::WaitForCallsOf(this);
}

// --- YEventBase -----------------------------------------------------------------------------

int32_t YEventBase::CallMemberFunction(YEventTarget* target, const YMemberFunction& method, void* argument) {
    if (!method.function) return 0;
    return method.function(reinterpret_cast<char*>(target) + method.adjustment, argument);
}

void YEventBase::WaitForCallsOf(const YEventTarget* target) {
    if (!target || HoldsEventLock()) return;
    // The handlers are gone from the lists, so no new call of them can begin; the count was last
    // changed under the lock that the caller has held since, so 0 here means none is under way.
    if (g_callsUnderWayCount.load(std::memory_order_acquire) == 0) return;
    for (uint32_t round = 0; YCallUnderWay::IsAnyOnOtherThread(target); ++round) {
        // Most handlers end within a time slice; a long one is waited for in short sleeps.
        if (round < 64)
            platform::YieldThread();
        else
            SleepMilliseconds(1);
    }
}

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
            return entry.target == handler.target && entry.method.function == handler.method.function &&
                   (!handler.method.function || entry.method.adjustment == handler.method.adjustment);
        };
        if (std::any_of(handlers.begin(), handlers.end(), same)) return;
    }
    handlers.Add(handler);
    if (handler.target) handler.target->AddEventReference(this);
}

void YEventBase::QueueOn(YPendingEventOwner* owner) {
    YEventLockScope lock;
    if (m_entries > 0 && m_owner != owner) {
        // The waiting calls of an event all run on one owner: the earlier ones follow the latest,
        // so no owner is left holding entries the event no longer knows of.
        const int32_t moved = m_entries;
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
        YEventBase* event = m_events[0]; // the oldest
        if (event->m_owner == this) event->RemovePendingCall();
        RemoveAllEventReferences(event);
    }
}

void YPendingEventOwner::AppendEventReference(YEventBase* event) {
    YEventLockScope lock;
    m_events.Add(event);
    if (event->m_owner == this) ++event->m_entries;
}

void YPendingEventOwner::RemoveAllEventReferences(YEventBase* event) {
    YEventLockScope lock;
    const int32_t removed = m_events.RemoveIf([event](YEventBase* entry) { return entry == event; });
    if (event->m_owner == this) event->m_entries = std::max(event->m_entries - removed, 0);
}

void YPendingEventOwner::ExecutePendingEvents() {
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        YEventBase* event;
        {
            YEventLockScope lock;
            if (m_events.IsEmpty()) return;
            event = m_events.TakeFirst();
            if (event->m_owner == this) --event->m_entries;
        }
        event->ExecutePendingEvent();
    }
}

int32_t YPendingEventOwner::GetCount() const {
    YEventLockScope lock;
    return m_events.GetCount();
}
