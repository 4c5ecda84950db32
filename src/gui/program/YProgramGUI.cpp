#include "gui/program/YProgramGUI.h"

#include "graph/editors/YEnvelopeEditor.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/style/windows/YStyleConfiguration.h"
#include "gui/values/controls/YValueControls.h"
#include "presets/YPresetDocument.h"
#include "presets/gui/YPresetBarButtons.h"

void InstallProgramGUI() {
    InstallTexturedStyleMakers();
    // Descriptions and dialog rows get the real controls, typed values and value controls before
    // any window is built.
    RegisterStandardControls();
    RegisterValueControls();
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    RegisterFileList(registry);
    RegisterDirectoryTree(registry);
    RegisterFileSelector(registry);
    RegisterEnvelopeControls();
    RegisterSignalGeneratorEditor(registry);
    RegisterStyleWindows(registry);
    InstallStyleWindows();
    InstallWindowDialogPresenter();
    InstallPresetControls(true);
    // The window system read "GPU.xml" when it was made; the presets keep the switch for themselves.
    SetPresetSecretFeatures(GetGlobalSettings().secretFeatures != 0);
}
