// The small presets menu of a bar built with it: the presets at the root of the document, then Add,
// Presets and on request Edit; and the look-ups by position among the root's presets.

#include "core/YException.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"

using namespace presetkeys;

namespace {

constexpr int32_t kMenuLimit = 100;
// Preset rows carry their position, which stays below kMenuLimit (0 to 99), so these values cannot
// collide with one. RunPresetsMenu builds its fixed rows from the same numbers as literals; change
// both together.
constexpr int64_t kAddRow = 100000;
constexpr int64_t kPresetsRow = 100001;
constexpr int64_t kEditRow = 100002;

} // namespace

// Adds one caption for each root preset and skips other items, so with an initially empty list a
// caption's index is the position that GetRootPreset expects.
void CollectMenuCaptions(YPresetManager& manager, YControl* parentWindow, std::vector<YString>& captions,
                         int32_t limit) {
    YPresetTarget* target = manager.GetTarget();
    for (YXMLItem* sub = manager.GetDocument().GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (static_cast<int32_t>(captions.size()) >= limit) break;
        if (sub->GetName().CompareNoCase(YString(kPreset)) != 0) continue;
        YString caption;
        if (target) {
            // Expanding costs work per row, so it is done only when the target reads the content
            // and the preset is stored compressed.
            if (target->CaptionNeedsContent() && sub->FindAttribute(kCompressed)) {
                YXMLItem expanded;
                ExpandPreset(*sub, expanded);
                target->GetPresetCaption(expanded, caption, parentWindow);
            } else {
                target->GetPresetCaption(*sub, caption, parentWindow);
            }
        }
        // Without a target the caption is empty but still added, since leaving it out would shift
        // the positions after it.
        captions.push_back(caption);
    }
}

YXMLItem& GetRootPreset(YPresetManager& manager, int32_t position) {
    int32_t steps = 0;
    for (YXMLItem* sub = manager.GetDocument().GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(YString(kPreset)) != 0) continue;
        // Only presets advance the count: with a folder, preset A and preset B at the root,
        // position 1 answers B.
        if (steps++ == position) return *sub;
    }
    throw YException("Preset hasn't been found.");
}

void GetRootPresetContent(YPresetManager& manager, int32_t position, YXMLItem& out) {
    YXMLItem& preset = GetRootPreset(manager, position);
    if (preset.FindAttribute(kCompressed)) {
        ExpandPreset(preset, out);
        CopySharedAttributes(preset, out);
    } else {
        out.Assign(preset);
    }
}

// Applying or adding a preset is finished here and answers 0, as does a dismissed menu; 1 leaves
// opening the presets window to the caller, and 255 the editor.
int32_t YPresetManager::ShowPresetsMenu(YControl* parentWindow, bool withEdit) {
    if (!HasType()) return 0;
    LoadPresets();
    std::vector<YString> captions;
    CollectMenuCaptions(*this, parentWindow, captions, kMenuLimit);
    YPresetControlServices* services = GetPresetControlServices();
    if (!services) return 0;
    const int64_t chosen = services->RunPresetsMenu(*this, parentWindow, captions, withEdit);
    if (chosen < 0) return 0;
    if (chosen < kAddRow) {
        ApplyPreset(GetRootPreset(*this, static_cast<int32_t>(chosen)), parentWindow);
        return 0;
    }
    if (chosen == kAddRow) {
        AddPreset(parentWindow, YString());
        return 0;
    }
    if (chosen == kPresetsRow) return 1;
    if (chosen == kEditRow) return 255;
    return 0;
}
