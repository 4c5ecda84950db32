#pragma once

#include "core/containers/YInlineArray.h"
#include "core/containers/YRemoval.h"
#include "core/YLockGuard.h"
#include "system/events/YEventLock.h"
#include "system/events/YEventQueue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Events are the framework's callback lists. Objects connect handlers (member functions bound to a
// target object) to an event; its owner fires it at once on the calling thread
// (YEvent::ExecuteImmediately) or queues a copy of the argument on a pending-event owner, which the
// GUI thread drains later (YPendingEventOwner::ExecutePendingEvents). That is how worker threads
// hand results to the GUI thread.
//
// Every list here changes only under the global event lock, and no handler runs under it: a
// handler may connect, disconnect and queue, on its own event as on any other.
//
// Disconnecting a target waits for the calls of its handlers already under way on other threads,
// so that once a target is disconnected no handler of it runs anywhere. A target whose handlers
// may run on another thread therefore disconnects at the start of its own destructor
// (DisconnectAllEvents), while its members still live; the base destructor does it once more,
// which then finds nothing to do.

class YEventBase;
class YEventTarget;
class YPendingEventOwner;
class YThread;

// The event code's arrays: inline-capacity arrays whose removal checks the index ("Index out of
// range.") and, when asked, shrinks the storage to fit the remaining items.
template <class T, int32_t K> class YEventArray : public YInlineArray<T, K> {
    using Base = YInlineArray<T, K>;

public:
    using Base::RemoveAt;
    // The removed element's choice has no effect on plain records; it is there for the shape every
    // framework array shares.
    void RemoveAt(int32_t index, YRemovedElement removed, YCapacityAfterRemoval capacity);
};

// A member function as the handler entries keep it: the function that calls it and the adjustment
// that turns the target's address into the address of the object the function belongs to.
using YEventFunction = int32_t (*)(void* object, void* argument);
struct YMemberFunction {
    YEventFunction function = nullptr;
    int32_t adjustment = 0;

    friend bool operator==(const YMemberFunction&, const YMemberFunction&) = default;
};

// The routine that makes a handler's call: (target, member function, pointer to the argument).
using YEventCaller = int32_t (*)(YEventTarget* target, const YMemberFunction& method, void* argument);

// One connection of an event, in connection order.
struct YEventHandler {
    YEventTarget* target = nullptr;
    YMemberFunction method;
    YEventCaller caller = nullptr;
};

using YEventHandlerArray = YEventArray<YEventHandler, 2>;
template <class Args> using YEventArgArray = YEventArray<Args, 1>;

// A handler call under way. While it runs it is listed, under the global event lock, with its
// target and its thread, so that disconnecting the target can wait for it.
class YCallUnderWay {
public:
    YCallUnderWay() = default;
    YCallUnderWay(const YCallUnderWay&) = delete;
    YCallUnderWay& operator=(const YCallUnderWay&) = delete;
    // Takes the call off the list.
    ~YCallUnderWay();

    // Under the lock: lists the call of a handler of the target.
    void Begin(YEventTarget* target);
    // Whether a call of a handler of the target is under way on a thread other than the calling one.
    static bool IsAnyOnOtherThread(const YEventTarget* target);

private:
    YEventTarget* m_target = nullptr;
    const void* m_thread = nullptr;
    YCallUnderWay* m_previous = nullptr;
    YCallUnderWay* m_next = nullptr;
    bool m_listed = false;
};

// The base of every object that handlers point to. It remembers the events that hold handlers
// pointing to it, each once, so that destroying either side disconnects them.
class YEventTarget {
public:
    YEventTarget() = default;
    YEventTarget(const YEventTarget&) = delete;
    YEventTarget& operator=(const YEventTarget&) = delete;
    // Removes this object's handlers from every event that still holds one.
    virtual ~YEventTarget();

    // Adds the event to the list unless it is there.
    void AddEventReference(YEventBase* event);
    // Removes the first occurrence of the event, shrinking the list.
    void RemoveEventReference(YEventBase* event);
    // Disconnects this object from every event on its list, then waits until no handler of it
    // runs on another thread (a call on the calling thread, such as the handler that disconnects
    // its own target, is not waited for).
    void DisconnectAllEvents();

    // The events that point here; read it under the global event lock.
    const YEventArray<YEventBase*, 5>& GetEventReferences() const { return m_events; }

private:
    YEventArray<YEventBase*, 5> m_events;
};

// The operations every event offers, whatever its argument record.
class YEventBase : public YEventTarget {
public:
    // Runs the oldest queued call.
    virtual void ExecutePendingEvent() = 0;
    // Drops every queued call.
    virtual void RemovePendingCall() = 0;
    // Removes every handler that points to the target and waits as DisconnectAllEvents does.
    virtual void DisconnectTarget(YEventTarget* target) = 0;

    // The caller of every connection made from a member function: calls the function on the
    // target advanced by the adjustment. A null function is not called.
    static int32_t CallMemberFunction(YEventTarget* target, const YMemberFunction& method, void* argument);

protected:
    YEventBase() = default;
    ~YEventBase() override = default;

    // The number of handlers, read under the lock.
    template <class Array> static int32_t CountOf(const Array& handlers);
    // Reads the handler at index afresh (handlers may have changed the list) and, when wanted
    // answers true for it, lists its call as under way in the same hold of the lock, so that no
    // disconnection can come in between. False when the index lies beyond the list's current end.
    template <class Array, class Entry, class TargetOf, class Wanted>
    static bool ReadHandlerAt(const Array& handlers, int32_t index, Entry& entry, TargetOf targetOf,
                              Wanted wanted, YCallUnderWay& call, bool& begun);
    // Returns when no handler of the target is being called on another thread. A thread that holds
    // the global event lock does not wait (the call under way may need the lock to end); the event
    // code calls it only after releasing the lock.
    static void WaitForCallsOf(const YEventTarget* target);
    // Makes one handler's call. A YException is swallowed, anything else reported with the context;
    // true when the handler returned.
    static bool CallHandler(const YEventHandler& handler, void* argument, const char* context) noexcept;
    // Under the lock: appends a handler (unless unique is set and an equal one is there) and
    // registers the event with its target.
    void AddHandler(YEventHandlerArray& handlers, const YEventHandler& handler, bool unique);
    // Under the lock: removes the target's handlers and, when there were any, the reference.
    template <class Array, class TargetOf, class Release>
    void RemoveHandlersOf(Array& handlers, YEventTarget* target, TargetOf targetOf, Release release);
    // Under the lock: takes the event off its owner and off each handler's target.
    template <class Array, class TargetOf> void Unregister(Array& handlers, TargetOf targetOf);
    // Under the lock: queues the event once more on the owner.
    void QueueOn(YPendingEventOwner* owner);
    // Under the lock: takes every queued call of the event off its owner.
    void DequeueAll();

private:
    friend class YPendingEventOwner;
    friend class YEventTarget;

    // The owner to which the event's calls were last queued, and the number of entries the event
    // has there. The owner is looked at only while entries remain, so an owner that has drained
    // the event may go away first.
    YPendingEventOwner* m_owner = nullptr;
    int32_t m_entries = 0;
};

// The list of events with queued calls, one entry per call, in the order they were queued.
class YPendingEventOwner {
public:
    YPendingEventOwner() = default;
    YPendingEventOwner(const YPendingEventOwner&) = delete;
    YPendingEventOwner& operator=(const YPendingEventOwner&) = delete;
    // Calls still queued here are dropped, so no event is left pointing to a gone owner.
    ~YPendingEventOwner();

    // Runs the calls queued so far, oldest first, each without the lock; calls queued meanwhile
    // wait for the next drain. Taking an entry costs the same however many wait behind it.
    void ExecutePendingEvents();

    // The number of calls waiting.
    int32_t GetCount() const;

private:
    friend class YEventBase;

    // Appends an entry for one more queued call of the event (no duplicate test).
    void AppendEventReference(YEventBase* event);
    // Removes every entry of the event (the storage stays).
    void RemoveAllEventReferences(YEventBase* event);

    YEventQueue<YEventBase*, 32> m_events;
};

// The program-wide owner that the GUI thread drains; one of the framework's globals
// (YFrameworkGlobals.h), built before the entry function.
YPendingEventOwner& GetGlobalPendingEventOwner();

namespace yevent {

template <class Method> struct MethodTraits;
template <class C, class R, class A> struct MethodTraits<R (C::*)(A)> {
    using Class = C;
    using Argument = A;
};
template <class C, class R, class A> struct MethodTraits<R (C::*)(A) noexcept> : MethodTraits<R (C::*)(A)> {};
template <class C, class R, class A> struct MethodTraits<R (C::*)(A) const> {
    using Class = const C;
    using Argument = A;
};
template <class C, class R, class A>
struct MethodTraits<R (C::*)(A) const noexcept> : MethodTraits<R (C::*)(A) const> {};

// The function through which handler entries call Method; its address identifies the method.
template <auto Method> int32_t InvokeMethod(void* object, void* argument) {
    using Traits = MethodTraits<decltype(Method)>;
    using Argument = std::remove_reference_t<typename Traits::Argument>;
    auto* self = static_cast<typename Traits::Class*>(object);
    auto& value = *static_cast<Argument*>(argument);
    if constexpr (std::is_void_v<decltype((self->*Method)(value))>) {
        (self->*Method)(value);
        return 0;
    } else {
        return static_cast<int32_t>((self->*Method)(value));
    }
}

// Method bound to object: the target is the object's event-target part, and the adjustment leads
// from there to the part that Method belongs to.
template <auto Method, class T> YMemberFunction BindMethod(T* object) {
    using Class = typename MethodTraits<decltype(Method)>::Class;
    static_assert(std::is_base_of_v<YEventTarget, T>, "handlers belong to event targets");
    static_assert(std::is_base_of_v<std::remove_const_t<Class>, T>, "the method must belong to the object");
    const auto* target = reinterpret_cast<const char*>(static_cast<const YEventTarget*>(object));
    const auto* callee = reinterpret_cast<const char*>(static_cast<const Class*>(object));
    return {&InvokeMethod<Method>, static_cast<int32_t>(callee - target)};
}

} // namespace yevent

// An event over its argument record. The record begins with the owner word: the pending-event
// owner in a queued copy, null in a record built for an immediate call. With CopyPerHandler each
// handler of an immediate call receives its own copy of the argument.
template <class Args, bool CopyPerHandler = false> class YEvent : public YEventBase {
    static_assert(std::is_trivially_copyable_v<Args> && std::is_standard_layout_v<Args>);
    static_assert(offsetof(Args, owner) == 0, "the owner word leads the argument record");

public:
    using Arguments = Args;

    YEvent() = default;
    ~YEvent() override;

    // Appends a handler that calls Method on object; no duplicate test.
    template <auto Method, class T> void Connect(T* object) {
        CheckHandler<Method, T>();
        AddHandler(m_handlers, {object, yevent::BindMethod<Method>(object), &CallMemberFunction}, false);
    }
    // The same with a ready member function; a null function keeps no adjustment.
    void Connect(YEventTarget* target, YMemberFunction method) {
        if (!method.function) method.adjustment = 0;
        ConnectOffsetMethod(target, method);
    }
    // The same, keeping the adjustment as given.
    void ConnectOffsetMethod(YEventTarget* target, YMemberFunction method) {
        AddHandler(m_handlers, {target, method, &CallMemberFunction}, false);
    }
    // Like Connect, but nothing happens when the same target and member function are connected.
    template <auto Method, class T> void ConnectIfAbsent(T* object) {
        CheckHandler<Method, T>();
        AddHandler(m_handlers, {object, yevent::BindMethod<Method>(object), &CallMemberFunction}, true);
    }
    void ConnectIfAbsent(YEventTarget* target, YMemberFunction method) {
        AddHandler(m_handlers, {target, method, &CallMemberFunction}, true);
    }
    // The older name, still used by the graph and generator editors.
    template <auto Method, class T> void ConnectUnique(T* object) { ConnectIfAbsent<Method>(object); }
    void ConnectUnique(YEventTarget* target, YMemberFunction method) { ConnectIfAbsent(target, method); }
    // Appends a ready-made handler entry.
    void AddConnection(const YEventHandler& handler) { AddHandler(m_handlers, handler, false); }

    // Calls every handler now, on this thread; true when at least one returned.
    bool ExecuteImmediately(Args& argument) { return CallHandlers(argument, "YEvent::ExecuteImmediately"); }
    bool ExecuteImmediately(Args&& argument) { return ExecuteImmediately(argument); }

    // Queues a copy of the argument on the owner; false, queueing nothing, when no handler listens.
    bool AddPendingEvent(YPendingEventOwner* owner, const Args& argument);

    // A handler that fires this event with another event's argument, in the same manner: a queued
    // call queues on the same owner, an immediate call fires at once. Connect it to the source
    // event with this event as target.
    bool ForwardToEvent(Args& argument);

    void ExecutePendingEvent() override;
    void RemovePendingCall() override;
    void DisconnectTarget(YEventTarget* target) override;

    int32_t GetHandlerCount() const;
    int32_t GetPendingCount() const;
    // The lists themselves; read them under the global event lock.
    const YEventHandlerArray& GetHandlers() const { return m_handlers; }
    const YEventQueue<Args, 1>& GetPendingArguments() const { return m_pending; }

private:
    template <auto Method, class T> static void CheckHandler() {
        using Argument = typename yevent::MethodTraits<decltype(Method)>::Argument;
        static_assert(std::is_lvalue_reference_v<Argument> &&
                          std::is_base_of_v<std::remove_cvref_t<Argument>, Args>,
                      "a handler takes the event's argument record by reference");
    }
    bool CallHandlers(Args& argument, const char* context);

    YEventHandlerArray m_handlers;
    YEventQueue<Args, 1> m_pending;
};

// The argument records of the event instances. Each begins with the owner word.

// The started and finished events of a thread.
struct YThreadEventArgs {
    YPendingEventOwner* owner = nullptr;
    YThread* thread = nullptr;
};

// The general notification: the object that notifies and a value.
struct YNotifyEventArgs {
    YPendingEventOwner* owner = nullptr;
    void* sender = nullptr;
    intptr_t value = 0;
};

// The common argument record of control events.
struct YEventArgs {
    YPendingEventOwner* owner = nullptr;
    YEventTarget* sender = nullptr; // the control that raised the event
    intptr_t data[2] = {};

    YEventTarget* GetSender() const { return sender; }
};

// The control event with one word more.
struct YEventArgs40 {
    YPendingEventOwner* owner = nullptr;
    YEventTarget* sender = nullptr;
    intptr_t data[3] = {};

    YEventTarget* GetSender() const { return sender; }
};

// The editor dialogs' record.
struct YEventArgs152 {
    YPendingEventOwner* owner = nullptr;
    YEventTarget* sender = nullptr;
    unsigned char data[136] = {};
};

using YEvent16 = YEvent<YThreadEventArgs>;
using YNotifyEvent = YEvent<YNotifyEventArgs>;
using YEvent32 = YEvent<YEventArgs40>;
using YControlEvent = YEvent<YEventArgs>;
using YEvent32B = YEvent<YEventArgs>;
using YEvent152 = YEvent<YEventArgs152, true>;

static_assert(sizeof(YThreadEventArgs) == 16 && sizeof(YNotifyEventArgs) == 24 && sizeof(YEventArgs) == 32 &&
              sizeof(YEventArgs40) == 40 && sizeof(YEventArgs152) == 152);
static_assert(sizeof(YEventHandler) == 32);

// ---------------------------------------------------------------------------------------------

template <class T, int32_t K>
void YEventArray<T, K>::RemoveAt(int32_t index, YRemovedElement /*removed*/, YCapacityAfterRemoval capacity) {
    if (index < 0 || index >= this->GetCount()) ThrowIndexOutOfRange();
    Base::RemoveAt(index);
    if (capacity == YCapacityAfterRemoval::Shrink)
        this->Truncate(this->GetCount()); // fits the capacity to the count
}

template <class Array, class TargetOf, class Release>
void YEventBase::RemoveHandlersOf(Array& handlers, YEventTarget* target, TargetOf targetOf, Release release) {
    {
        YEventLockScope lock;
        int32_t removed = 0;
        for (int32_t i = 0; i < handlers.GetCount();) {
            if (targetOf(handlers[i]) != target) {
                ++i;
                continue;
            }
            release(handlers[i]);
            handlers.RemoveAt(i, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
            ++removed;
        }
        if (removed > 0 && target) target->RemoveEventReference(this);
    }
    WaitForCallsOf(target);
}

template <class Array, class TargetOf> void YEventBase::Unregister(Array& handlers, TargetOf targetOf) {
    if (m_entries == 0 && handlers.IsEmpty()) return;
    YEventLockScope lock;
    DequeueAll();
    for (const auto& handler : handlers)
        if (YEventTarget* target = targetOf(handler)) target->RemoveEventReference(this);
}

template <class Args, bool CopyPerHandler> YEvent<Args, CopyPerHandler>::~YEvent() {
    // As a target (of a forwarding handler) first, while the event is whole.
    DisconnectAllEvents();
    Unregister(m_handlers, [](const YEventHandler& handler) { return handler.target; });
}

template <class Args, bool CopyPerHandler>
bool YEvent<Args, CopyPerHandler>::AddPendingEvent(YPendingEventOwner* owner, const Args& argument) {
    if (!owner) return false;
    YEventLockScope lock;
    if (m_handlers.IsEmpty()) return false;
    Args queued = argument;
    queued.owner = owner;
    m_pending.Add(queued);
    QueueOn(owner);
    return true;
}

template <class Args, bool CopyPerHandler> bool YEvent<Args, CopyPerHandler>::ForwardToEvent(Args& argument) {
    if (argument.owner) return AddPendingEvent(argument.owner, argument);
    Args copy = argument;
    return ExecuteImmediately(copy);
}

template <class Args, bool CopyPerHandler> void YEvent<Args, CopyPerHandler>::ExecutePendingEvent() {
    Args argument;
    {
        YEventLockScope lock;
        if (m_pending.IsEmpty()) return;
        argument = m_pending.TakeFirst();
    }
    CallHandlers(argument, "YEvent::ExecutePendingEvent");
}

template <class Args, bool CopyPerHandler> void YEvent<Args, CopyPerHandler>::RemovePendingCall() {
    YEventLockScope lock;
    if (m_pending.IsEmpty()) return;
    DequeueAll();
    m_pending.Clear();
}

template <class Args, bool CopyPerHandler>
void YEvent<Args, CopyPerHandler>::DisconnectTarget(YEventTarget* target) {
    RemoveHandlersOf(
        m_handlers, target, [](const YEventHandler& handler) { return handler.target; },
        [](YEventHandler&) {});
}

template <class Args, bool CopyPerHandler> int32_t YEvent<Args, CopyPerHandler>::GetHandlerCount() const {
    YEventLockScope lock;
    return m_handlers.GetCount();
}

template <class Args, bool CopyPerHandler> int32_t YEvent<Args, CopyPerHandler>::GetPendingCount() const {
    YEventLockScope lock;
    return m_pending.GetCount();
}

template <class Array> int32_t YEventBase::CountOf(const Array& handlers) {
    YEventLockScope lock;
    return handlers.GetCount();
}

template <class Array, class Entry, class TargetOf, class Wanted>
bool YEventBase::ReadHandlerAt(const Array& handlers, int32_t index, Entry& entry, TargetOf targetOf,
                               Wanted wanted, YCallUnderWay& call, bool& begun) {
    YEventLockScope lock;
    begun = false;
    if (index >= handlers.GetCount()) return false;
    entry = handlers[index];
    if (!wanted(entry)) return true;
    call.Begin(targetOf(entry));
    begun = true;
    return true;
}

template <class Args, bool CopyPerHandler>
bool YEvent<Args, CopyPerHandler>::CallHandlers(Args& argument, const char* context) {
    // The handlers are read by place, each afresh, so a handler may connect and disconnect freely.
    // The call covers the places that were filled when it began, as far as the list still
    // reaches: a handler appended meanwhile waits for the next call, and when a handler
    // disconnects itself, the one that moves into its place is passed over this time.
    const int32_t count = CountOf(m_handlers);
    bool returned = false;
    for (int32_t i = 0; i < count; ++i) {
        YEventHandler handler;
        YCallUnderWay call;
        bool begun = false;
        if (!ReadHandlerAt(
                m_handlers, i, handler, [](const YEventHandler& entry) { return entry.target; },
                [](const YEventHandler&) { return true; }, call, begun))
            break;
        if constexpr (CopyPerHandler) {
            Args own = argument;
            returned |= CallHandler(handler, &own, context);
        } else {
            returned |= CallHandler(handler, &argument, context);
        }
    }
    return returned;
}
