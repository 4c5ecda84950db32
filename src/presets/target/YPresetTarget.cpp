/*
 * Default behaviour for a target without settings of its own: caption and saving work on just the
 * preset's "name" and "info" texts, loading reports failure and randomizing does nothing.
 */
#include "presets/target/YPresetTarget.h"

#include "gui/dialogs/YMessageBoxes.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {
YHashedString NameKey() { return YHashedString(YString("name")); }
YHashedString InfoKey() { return YHashedString(YString("info")); }

YVariant TextValue(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}
} // namespace

bool YPresetTarget::CaptionNeedsContent() { return false; }

bool YPresetTarget::GetPresetCaption(YXMLItem& preset, YString& caption, YControl*) {
    const YXMLAttributeNode* name = preset.FindAttribute(NameKey());
    if (!name) return false;
    caption = name->GetValue().ToText();
    // An empty name still counts as a caption; only a missing attribute returns false.
    if (caption.IsEmpty()) caption = YString("Unnamed preset");
    return true;
}

bool YPresetTarget::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                               const YString& name) {
    // A quiet save leaves the preset untouched, so the name passed in is not stored here.
    if (quiet) return true;
    YString proposal = name;
    if (proposal.IsEmpty()) {
        proposal = YString("Preset ");
        // The index counts from zero, so 0 proposes "Preset 1"; widening first keeps the largest
        // index from overflowing.
        proposal.Append(YString::FromInteger(static_cast<int64_t>(index) + 1));
    }
    YString info;
    preset.GetAttributeText(info, InfoKey(), YString());
    // Asks again while the name is empty; attributes are set only afterwards, so declining changes
    // nothing.
    do {
        if (!ShowEditDialogWithInfo(parentWindow, "Enter the name of the new preset", proposal, "Information",
                                    info, true))
            return false;
    } while (proposal.IsEmpty());
    preset.SetAttribute(NameKey(), TextValue(proposal));
    preset.SetAttribute(InfoKey(), TextValue(info));
    return true;
}

bool YPresetTarget::LoadPreset(YXMLItem&, YControl*) { return false; }

void YPresetTarget::RandomizePreset() {}
