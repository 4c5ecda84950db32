#pragma once

#include "system/events/YEvent.h"

#include <cstdint>

// How NotifyChange passes a change on; flags that combine with |. Immediate fires the change event at
// once; Force applies the computed value even where the state asks for a direct change; Queued queues
// one change notification on the global owner.
enum class YChangeNotice : uint8_t { None = 0, Immediate = 1, Force = 2, Queued = 4 };

constexpr YChangeNotice operator|(YChangeNotice a, YChangeNotice b) {
    return static_cast<YChangeNotice>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(YChangeNotice notice, YChangeNotice flag) {
    return (static_cast<uint8_t>(notice) & static_cast<uint8_t>(flag)) != 0;
}

// A parameter object that follows the control it is attached to: the control's change and click
// events call it, and it tells its own listeners about the change, at once and queued for the
// GUI thread.
class YParaObject : public YEventTarget {
public:
    // State bits: with kStateDirect set and kStateComputed clear, a change is passed on as a
    // direct change instead of computing and applying the value.
    static constexpr uint8_t kStateComputed = 0x02;
    static constexpr uint8_t kStateDirect = 0x20;
    // Attach flags: which of the control's events the object follows.
    static constexpr uint8_t kFollowClick = 0x02;
    static constexpr uint8_t kFollowChange = 0x04;

    YParaObject() = default;
    ~YParaObject() override = default;

    // Passes a change on: computes and applies the value (always with Force, otherwise unless the
    // state asks for a direct change, which then fires instead); fires the immediate change event
    // with Immediate; with Queued, queues one change notification on the global owner unless one
    // waits already.
    void NotifyChange(YChangeNotice notice);
    // Handler of the control's change event.
    void OnControlChange(YNotifyEventArgs& args);
    // Handler of the control's click event: fires the request event with the click's fourth word.
    void OnControlRequest(YEventArgs& args);

    uint8_t GetState() const { return m_state; }
    void SetState(uint8_t state) { m_state = state; }
    uint8_t GetAttachFlags() const { return m_attachFlags; }
    void SetAttachFlags(uint8_t flags) { m_attachFlags = flags; }

    YNotifyEvent& GetQueuedChangeEvent() { return m_queuedChange; }
    YNotifyEvent& GetChangeEvent() { return m_change; }
    YNotifyEvent& GetDirectChangeEvent() { return m_directChange; }
    YControlEvent& GetRequestEvent() { return m_request; }

protected:
    virtual double ComputeValue() = 0;
    virtual void ApplyValue(double value) = 0;

private:
    uint8_t m_state = 0;
    uint8_t m_attachFlags = 0;
    YNotifyEvent m_queuedChange;
    YNotifyEvent m_change;
    YNotifyEvent m_directChange;
    YControlEvent m_request;
};
