// Collapsing of controls, the reset before documentation, and change notifications queued for
// later.

#include "gui/control/YControl.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {
// Change notifications and other calls waiting to run, each with the liveness token of its
// control; an empty call is the change notification.
struct PendingCall {
    YControl* control;
    std::weak_ptr<char> alive;
    std::function<void(YControl&)> call;
};
std::vector<PendingCall>& PendingChanges() {
    static std::vector<PendingCall> pending;
    return pending;
}

bool SameSetting(const YControl::CollapsedSetting& a, const YControl::CollapsedSetting& b) {
    return a.value == b.value && a.source == b.source && a.own == b.own;
}
} // namespace

void YControl::SetCollapsed(const CollapsedSetting& setting) {
    const std::weak_ptr<char> alive = m_alive;
    // An inherited setting does not override a control's own one.
    if (collapsable && !(m_collapsed.own && !setting.own)) {
        const bool changed = m_collapsed.value != setting.value;
        if (!SameSetting(m_collapsed, setting)) {
            m_collapsed = setting;
            if (!m_collapsed.own && !m_collapsed.source) m_collapsed.source = this;
        }
        if (changed) {
            InvalidateMinimalSizes();
            Relayout();
            OnCollapsedChanged();
            if (alive.expired()) return;
        }
    }
    // The controls below inherit the setting, from this control when it is its own.
    const CollapsedSetting inherited{setting.value, setting.own ? this : setting.source, false};
    for (YControl* child : std::vector<YControl*>(m_children)) child->SetCollapsed(inherited);
}

void YControl::OnCollapsedChanged() { PostChange(); }

void YControl::OnParentStateChanged() {
    if (m_collapsed.own) {
        m_collapsed.own = false;
        if (m_collapsed.value) {
            m_collapsed.value = false;
            InvalidateMinimalSizes();
        }
    }
    Enable(true);
    for (YControl* child : std::vector<YControl*>(m_children)) child->OnParentStateChanged();
}

void YControl::ResetForDocumentation() {
    const bool wasCollapsed = m_collapsed.value;
    m_collapsed = CollapsedSetting();
    if (wasCollapsed) {
        InvalidateMinimalSizes();
        Relayout();
    }
    Enable(true);
    for (YControl* child : std::vector<YControl*>(m_children)) child->ResetForDocumentation();
}

void YControl::PostChange() { PendingChanges().push_back({this, m_alive, nullptr}); }

void YControl::PostCall(std::function<void(YControl&)> call) {
    PendingChanges().push_back({this, m_alive, std::move(call)});
}

void YControl::PostEvent(YControlCallbacks& event) {
    if (event.IsEmpty()) return;
    YControlCallbacks* handlers = &event;
    PostCall([handlers](YControl& control) { handlers->Fire(control); });
}

int32_t YControl::ExecutePendingChanges() {
    // Notifications queued while these run wait for the next call.
    auto pending = std::move(PendingChanges());
    PendingChanges().clear();
    int32_t count = 0;
    for (PendingCall& entry : pending) {
        if (entry.alive.expired()) continue;
        if (entry.call)
            entry.call(*entry.control);
        else
            entry.control->ExecuteOnChange();
        ++count;
    }
    return count;
}
