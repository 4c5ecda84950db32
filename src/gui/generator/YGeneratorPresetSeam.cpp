// Where the editor meets the preset manager's bar and presets window.

#include "gui/generator/YSignalGeneratorEditor.h"

#include "presets/YPresetManager.h"

// LEAD: wire here the manager's random button, preset bar (editor, 1, 0, 1, 1) and clipboard
// buttons into the editor's caption once the preset bar's makers are in the tree.
void AddGeneratorPresetBar(YSignalGeneratorEditor& /*editor*/, YPresetManager& /*manager*/) {}

// LEAD: open the presets window (or, with Ctrl held, load a random preset) once it is in the tree.
void OpenGeneratorPresets(YSignalGeneratorEditor& /*editor*/, YPresetManager& manager) {
    manager.LoadPresets();
}
