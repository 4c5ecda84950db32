// The control as the target of a preset manager: its state is kept in the preset's sub-item
// "state".

#include "gui/control/YControl.h"

#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {
YXMLItem& StateItem(YXMLItem& preset) {
    if (YXMLItem* state = preset.FindSubItem(YString("state"))) return *state;
    return preset.AppendSubItem(YString("state"));
}
} // namespace

bool YControl::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                          const YString& name) {
    if (!YPresetTarget::SavePreset(preset, index, parentWindow, quiet, name)) return false;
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
