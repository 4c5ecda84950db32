// The control as the target of a preset manager: its state is kept in the preset's sub-item
// "state".

#include "gui/control/YControl.h"

#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {
const YHashedString& NameKey() {
    static const YHashedString key(YString("name"));
    return key;
}

YXMLItem& StateItem(YXMLItem& preset) {
    if (YXMLItem* state = preset.FindSubItem(YString("state"))) return *state;
    return preset.AppendSubItem(YString("state"));
}
} // namespace

bool YControl::CaptionNeedsContent() { return false; }

bool YControl::GetPresetCaption(YXMLItem& preset, YString& caption, YControl* /*parentWindow*/) {
    const YXMLAttributeNode* name = preset.FindAttribute(NameKey());
    if (!name) return false;
    caption = name->GetValue().ToText();
    if (caption.IsEmpty()) caption = YString("Unnamed preset");
    return true;
}

bool YControl::SavePreset(YXMLItem& preset, int32_t /*index*/, YControl* /*parentWindow*/, bool /*quiet*/,
                          const YString& name) {
    // Asking the user for a name is the preset manager's; a given name is stored.
    if (!name.IsEmpty()) {
        YVariant value;
        value.SetText(name);
        preset.SetAttribute(NameKey(), value);
    }
    YXMLItem& state = StateItem(preset);
    state.Clear();
    SaveWindowState(state);
    return true;
}

bool YControl::LoadPreset(YXMLItem& preset, YControl* /*parentWindow*/) {
    LoadWindowState(StateItem(preset));
    Relayout();
    return true;
}

void YControl::RandomizePreset() {}
