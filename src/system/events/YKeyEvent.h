#pragma once

#include "system/events/YEvent.h"

#include <cstdint>

// The base of objects that a keyboard shortcut may carry and own.
class YEventData {
public:
    virtual ~YEventData() = default;
};

// Data attached to a shortcut or a key call: an object, owned or borrowed.
struct YEventDataSlot {
    static constexpr int32_t kObject = 2;

    int32_t kind = 0;
    YEventData* object = nullptr;
    bool owned = false;
};

// One keyboard shortcut: the key, the kind of key call and the modifier keys it answers, the data
// attached to it and the handler it calls.
struct YKeyHandler {
    int32_t keyCode = 0;
    uint8_t modifiers = 0;
    bool subset = false; // set: the call's modifiers need only include the handler's
    uint8_t kind = 0;    // 1: key pressed
    YEventDataSlot data;
    YEventHandler connection;
};

// One key call: the control's key press as the handlers receive it.
struct YKeyCall {
    YPendingEventOwner* owner = nullptr;
    YEventTarget* sender = nullptr; // the control
    intptr_t reserved = 0;
    int32_t keyCode = 0;
    uint8_t modifiers = 0;
    uint64_t messageData = 0;
    uint8_t kind = 0;
    YEventDataSlot data;
};

static_assert(sizeof(YKeyHandler) == 64 && sizeof(YKeyCall) == 72);

// The shortcuts of one control. A key press that some shortcut answers is queued on the owner
// and runs on its next drain, where every shortcut that matches it is called.
class YKeyEvent final : public YEventBase {
public:
    // The modifier bits below this one never take part in matching.
    static constexpr uint8_t kIgnoredModifiers = 0x07;

    YKeyEvent() = default;
    ~YKeyEvent() override;

    // Adds a shortcut that calls Method on object; data owned by the slot goes to the shortcut.
    template <auto Method, class T>
    void Connect(T* object, int32_t keyCode, uint8_t modifiers, bool subset, uint8_t kind,
                 YEventDataSlot data = {}) {
        using Argument = typename yevent::MethodTraits<decltype(Method)>::Argument;
        static_assert(std::is_lvalue_reference_v<Argument> &&
                      std::is_same_v<std::remove_cvref_t<Argument>, YKeyCall>);
        AddConnection({keyCode,
                       modifiers,
                       subset,
                       kind,
                       data,
                       {object, yevent::BindMethod<Method>(object), &CallMemberFunction}});
    }
    // Adds a ready-made shortcut entry; the event takes over the data it owns.
    void AddConnection(const YKeyHandler& handler);

    // Queues the call when a shortcut answers it: the call's owner word and modifiers are set as
    // queued, and the data object it owns moves into the queued copy (or, when nothing answers,
    // is deleted). True when the call was queued.
    bool QueuePending(YPendingEventOwner* owner, YKeyCall& call);

    void ExecutePendingEvent() override;
    void RemovePendingCall() override;
    void DisconnectTarget(YEventTarget* target) override;

    int32_t GetHandlerCount() const;
    int32_t GetPendingCount() const;

    static bool Matches(const YKeyHandler& handler, const YKeyCall& call);

private:
    YEventArray<YKeyHandler, 2> m_handlers;
    YEventQueue<YKeyCall, 1> m_pending;
};
