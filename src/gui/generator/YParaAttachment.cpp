#include "gui/generator/YParaAttachment.h"

#include "core/containers/YTaggedEntryTable.h"
#include "gui/control/YControl.h"
#include "system/events/YParaObject.h"

namespace {

// Relays the attached object's change to the control's data refresh; kept (owned) by the control,
// so that it leaves the object's event when the control goes.
class YParaRefreshRelay : public YSlotObject, public YEventTarget {
public:
    explicit YParaRefreshRelay(YControl& window) : m_window(window) {}
    void OnParameterChange(YNotifyEventArgs& /*arguments*/) { m_window.Actualise(); }

private:
    YControl& m_window;
};

constexpr int32_t kRelayTag = MakeTag("PARR");

} // namespace

int32_t ParaObjectTag() { return MakeTag("PARA"); }

YParaObject* GetAttachedParaObject(YControl& window) {
    const YTaggedEntry* entry = window.GetTaggedEntries().Find(ParaObjectTag());
    return entry && entry->kind == YTaggedEntry::kValue ? static_cast<YParaObject*>(entry->pointer) : nullptr;
}

void AttachParaObjectToWindow(YParaObject& parameter, YControl& window) {
    YTaggedEntryTable<16>& entries = window.GetTaggedEntries();
    // The control's events find the object through its entry: one connection serves every attach.
    if (!entries.Find(ParaObjectTag())) {
        window.GetNotifyEvent(YControl::kOnChange).Add([](YControl& sender) {
            YParaObject* object = GetAttachedParaObject(sender);
            if (!object || !(object->GetAttachFlags() & YParaObject::kFollowChange)) return;
            YNotifyEventArgs arguments;
            arguments.sender = &sender;
            object->OnControlChange(arguments);
        });
        window.GetClickEvent(YControl::kClickEventCount - 1).Add([](YControl& sender) {
            YParaObject* object = GetAttachedParaObject(sender);
            if (!object || !(object->GetAttachFlags() & YParaObject::kFollowClick)) return;
            YEventArgs arguments;
            object->OnControlRequest(arguments);
        });
    }
    entries.StoreValue(ParaObjectTag(), &parameter);
    auto* relay = dynamic_cast<YParaRefreshRelay*>(entries.FindObject(kRelayTag));
    if (!relay) {
        relay = new YParaRefreshRelay(window);
        if (!entries.StoreObject(kRelayTag, relay, true)) relay = nullptr;
    }
    if (relay) parameter.GetChangeEvent().ConnectUnique<&YParaRefreshRelay::OnParameterChange>(relay);
}
