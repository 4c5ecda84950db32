// Where the editor meets the preset manager's bar and presets window.

#include "gui/generator/YSignalGeneratorEditor.h"

#include "presets/YPresetManager.h"

// "Random" settings made from the stored presets, the preset bar with the preset's name, browse and
// random buttons, then Copy and Paste. Without the presets' GUI installed the manager makes nothing.
void AddGeneratorPresetBar(YSignalGeneratorEditor& editor, YPresetManager& manager) {
    manager.CreateRandomButton(editor, true, true);
    if (!manager.CreatePresetBar(editor, 1, false, true, true)) return;
    manager.CreateClipboardButtons(editor);
}

// The presets window over the editor, or with Ctrl held a random preset.
void OpenGeneratorPresets(YSignalGeneratorEditor& editor, YPresetManager& manager) {
    manager.LoadPresets();
    manager.OnPresetsClick(&editor);
}
