/*
 * Moves preset folders between the presets document and files of their own, one file after a
 * question or a whole directory at once. An import loads the file into a separate tree and only
 * then changes the folder, by replacing its contents or through MergePresetTrees. The two Run
 * commands then report the count and save the manager's document. A YException that reaches their
 * outer handlers ends in Recover, which goes back to the presets file.
 */
#include "presets/YPresetFolderFiles.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YStringArray.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetMerge.h"
#include "system/streams/YFileStream.h"
#include "system/files/YFile.h"
#include "xml/YXMLItem.h"

#include <vector>

using namespace presetkeys;

namespace {

class PresetFolderFileFilter : public YFileNameFilter {
public:
    bool Accepts(const YString& name) override {
        // Only the part after the last dot counts: in "a.b.YPresets" the dot is at 3 and the text
        // from 4 on matches. A name without a dot gives -1 and is refused.
        const int32_t dot = name.FindLastNoCase(YString("."));
        return dot >= 0 && name.Mid(dot + 1, INT32_MAX).CompareNoCase(YString("ypresets")) == 0;
    }
};

void LoadFolderFile(YXMLItem& item, const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    item.LoadFromStream(file);
}

// Walks every level below the root with its own stack; the root itself is left out. Nothing is put
// between prefix and old text, so the prefix must bring its separator: "Live: " and "warm" give
// "Live: warm", while a preset without info gets "Live:" because the ends are trimmed.
void PrefixInfo(YXMLItem& root, const YString& prefix) {
    std::vector<YXMLItem*> stack;
    for (YXMLItem* sub = root.GetFirstSubItem(); sub; sub = sub->GetNext()) stack.push_back(sub);
    while (!stack.empty()) {
        YXMLItem* item = stack.back();
        stack.pop_back();
        if (IsPresetItem(*item)) {
            YString info = prefix;
            YString old;
            item->GetAttributeText(old, kInfo, YString());
            info.Append(old);
            info.TrimLeft();
            info.TrimRight();
            item->SetAttribute(kInfo, TextValue(info));
        }
        for (YXMLItem* sub = item->GetFirstSubItem(); sub; sub = sub->GetNext()) stack.push_back(sub);
    }
}

// The reload replaces the document's items, so a folder or preset reference held by the caller may
// no longer be valid afterwards and has to be looked up again. An open window is not rebuilt here.
void Recover(YPresetManager& manager, const YException& e, YControl* parentWindow) {
    ShowErrorMessage(parentWindow, e.GetMessage(), YString());
    manager.ReloadPresets();
}

} // namespace

void ExportPresetFolder(const YXMLItem& folder, const YString& path) { folder.SaveToFile(path, true); }

int32_t ImportPresetFolder(YXMLItem& folder, const YString& path, YPresetImportMode mode,
                           const YString& infoPrefix) {
    // The file is read completely into its own tree first; if that throws, the folder has not been
    // touched.
    YXMLItem imported;
    LoadFolderFile(imported, path);
    if (!infoPrefix.IsEmpty()) PrefixInfo(imported, infoPrefix);
    if (mode == YPresetImportMode::Replace) {
        folder.RemoveAllSubItems();
        folder.CopySubItems(imported, folder.GetParent());
        return folder.CountSubItems(kPreset);
    }
    // AddAll appends a preset even when its name is already there, while folders of equal name are
    // merged. The -1 leaves the exchange indexes alone.
    return MergePresetTrees(folder, imported, -1, PresetMergeMode::AddAll, false, false);
}

int32_t RunPresetImport(YPresetManager& manager, YXMLItem& folder, const YString& path,
                        const YString& infoPrefix, YControl* parentWindow, bool* cancelled) {
    if (cancelled) *cancelled = false;
    try {
        {
            // Read first, so that an unreadable file is reported before anything is asked.
            YXMLItem probe;
            LoadFolderFile(probe, path);
        }
        const int32_t answer = ShowQuestionWithButtons(parentWindow,
                                                       "Do you want to replace the contents of the selected "
                                                       "folder or add the imported presets next to existing "
                                                       "presets?",
                                                       "Add", "Replace", "Cancel", 2, YString());
        if (answer != 1 && answer != 2) {
            if (cancelled) *cancelled = true;
            return 0;
        }
        // The cast relies on the enum values being equal to the button numbers, Add 1 and Replace
        // 2.
        const auto mode = static_cast<YPresetImportMode>(answer);
        const int32_t count = ImportPresetFolder(folder, path, mode, infoPrefix);
        ShowInformation(parentWindow,
                        YFormatter(mode == YPresetImportMode::Replace
                                       ? YString("The contents have been replaced with {0} new presets.")
                                       : YString("{0} new presets have been added."))
                            .AddInteger(count)
                            .GetResult(),
                        YString());
        // A manager without a type or path has no file: the import lives in its document alone.
        if (manager.HasType()) manager.SavePresets();
        return count;
    } catch (const YException& e) {
        Recover(manager, e, parentWindow);
        return 0;
    }
}

int32_t RunPresetImportAll(YPresetManager& manager, YXMLItem& folder, const YString& directory,
                           YControl* parentWindow) {
    try {
        YStringArray files;
        PresetFolderFileFilter filter;
        YFile::GetFileList(false, true, YString(), directory, true, files, &filter, nullptr);
        int32_t total = 0;
        for (const YString& path : files) {
            try {
                YXMLItem imported;
                LoadFolderFile(imported, path);
                // Each call looks at the folder afresh, so files share category folders: "Drum
                // kits" from one file is stored as "Drums", and "Drum loops" from the next is
                // merged into it.
                total += MergePresetTrees(folder, imported, -1, PresetMergeMode::AddAll, true, false);
            } catch (const YException& e) {
                ShowErrorMessage(parentWindow, e.GetMessage(), YString());
            }
        }
        ShowInformation(parentWindow,
                        YFormatter("{0} new presets have been added.").AddInteger(total).GetResult(),
                        YString());
        if (manager.HasType()) manager.SavePresets();
        return total;
    } catch (const YException& e) {
        Recover(manager, e, parentWindow);
        return 0;
    }
}
