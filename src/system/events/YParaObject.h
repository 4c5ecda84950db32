#pragma once

#include "system/events/YEvent.h"

#include <cstdint>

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

    // Passes a change on: computes and applies the value (always with force, otherwise unless the
    // state asks for a direct change, which then fires instead); fires the immediate change event
    // when immediate is set; when queued is set, queues one change notification on the global
    // owner unless one waits already.
    void NotifyChange(bool immediate, bool force, bool queued);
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
