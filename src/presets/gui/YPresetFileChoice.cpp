/*
 * Runs one modal file selection that asks for a preset folder file and for a text to go with it. A
 * filter narrows the files offered, an edit is added to the dialog's custom container, and the
 * caller's strings are written only after the dialog ends with kModalOk.
 */
#include "presets/gui/YPresetFileChoice.h"

#include "core/containers/YFileTypeList.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "system/files/YFile.h"

namespace {

// The preset folder files, and folders to walk through.
class PresetFileFilter : public YFileNameFilter {
public:
    PresetFileFilter() { m_types.Add(YString("Preset files"), YString("ypresets")); }
    bool Accepts(const YString& name) override { return m_types.Accepts(name); }

private:
    YFileTypeList m_types;
};

} // namespace

bool ChoosePresetFolderFileToImport(YControl* window, const YString& rootPath, YString& path,
                                    YString& infoPrefix) {
    PresetFileFilter filter;
    YFileSelectionWindow selection(window, YString("ExportPresets"), YString("Import a preset directory"),
                                   &filter, rootPath, YFileSelector::kFullBrowser);
    YControl* custom = selection.GetCustomContainer();
    auto* info = new YEdit(custom, YString("Info"), YString(), false);
    info->SetMultiLine(true);
    info->SetCaption(YString("Add text to information"), 1);
    info->layoutRatioY = 100;
    info->minClientSize.height = 100;
    if (custom) custom->SetClientControl(info);
    // Until the dialog ends, path is input: a path passed in is shown, an empty one is skipped.
    if (!path.IsEmpty()) selection.GetSelector()->ShowPath(path);
    YForcedCursorGuard cursor(&selection);
    // Any other result leaves path and infoPrefix as the caller passed them.
    if (ExecuteDialog(selection) != YControl::kModalOk) return false;
    path = selection.GetFilePath();
    infoPrefix = info->GetText();
    return true;
}
