/*
 * Turns a control's events into notifications for the object's own listeners. NotifyChange first
 * applies the value or fires the direct change, then fires the immediate event and last queues
 * one, so listeners run after the value is settled.
 */
#include "system/events/YParaObject.h"

void YParaObject::NotifyChange(YChangeNotice notice) {
    // State 0x20 is direct; 0x22 is not, because the computed bit wins, and neither is 0x00.
    const bool direct = (m_state & kStateDirect) && !(m_state & kStateComputed);
    if (HasFlag(notice, YChangeNotice::Force) || !direct)
        ApplyValue(ComputeValue());
    else
        m_directChange.ExecuteImmediately({nullptr, this, 0});
    if (HasFlag(notice, YChangeNotice::Immediate)) m_change.ExecuteImmediately({nullptr, this, 0});
    if (HasFlag(notice, YChangeNotice::Queued)) {
        // At most one notification waits at a time: the listener reads the newest value anyway.
        YEventLockScope lock;
        // With no handler connected nothing is queued.
        if (m_queuedChange.GetHandlerCount() > 0 && m_queuedChange.GetPendingCount() == 0)
            m_queuedChange.AddPendingEvent(&GetGlobalPendingEventOwner(), {nullptr, this, 0});
    }
}

void YParaObject::OnControlChange(YNotifyEventArgs& /*args*/) {
    NotifyChange(YChangeNotice::Immediate | YChangeNotice::Queued);
}

void YParaObject::OnControlRequest(YEventArgs& args) {
    YEventArgs request;
    request.sender = this;
    request.data[1] = args.data[1];
    m_request.ExecuteImmediately(request);
}
