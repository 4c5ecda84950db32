/*
 * Packs the presets files below the user data folder into one library file and puts them back. The
 * backup's definition holds a path for each file; restoring walks these entries, checks the path,
 * reads the entry into memory and then writes the file or merges it into the one already there.
 * The two Run functions wrap this work in a busy cursor and dialogs and turn a YException into an
 * error box. A restore has to be followed by a reload of the manager, which would otherwise keep
 * the presets it read before.
 */
#include "presets/YPresetBackup.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/values/YBlockText.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetServices.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetMerge.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLIterator.h"

namespace {

class PresetsFileFilter : public YFileNameFilter {
public:
    bool Accepts(const YString& name) override { return EndsWithNoCase(name, ".presets"); }
    // The length test keeps the start given to Mid from going negative. A text that consists of
    // the suffix alone matches too.
    static bool EndsWithNoCase(const YString& text, const char* suffix) {
        const YString end = YString::FromCString(suffix);
        return text.GetLength() >= end.GetLength() &&
               text.Mid(text.GetLength() - end.GetLength(), INT32_MAX).CompareNoCase(end) == 0;
    }
};

YString UserDataFolder() { return YModule::GetSpecialFolder(YModule::kUserData); }

// A stored path may name only a ".presets" file below the data folder: no "..", no absolute or
// drive path, no backslash that the host would take for a name character.
bool IsSafeRestorePath(const YString& path, const YString& folder, YString& target) {
    if (path.IsEmpty() || path.GetAt(0) == u'/' || path.GetAt(0) == u'\\') return false;
    if (path.GetLength() >= 2 && path.GetAt(1) == u':') return false;
    if (path.Find(YString("\\")) >= 0) return false;
    YStringArray pieces;
    path.Split(YString("/"), pieces);
    for (const YString& piece : pieces) {
        if (piece.CompareNoCase(YString("..")) == 0 || piece.CompareNoCase(YString(".")) == 0) return false;
    }
    if (!PresetsFileFilter::EndsWithNoCase(path, ".presets")) return false;
    // The earlier tests return before this call, so target stays as it was when one of them
    // refuses the path.
    return YLargeResourceLibrary::ResolveInsideFolder(folder, path, target);
}

// "a/b/c" gives "a/b"; a path without a slash, or whose last slash is its first character, gives
// an empty string.
YString ParentFolder(const YString& path) {
    const int32_t slash = path.FindLastNoCase(YString("/"));
    return slash > 0 ? path.Mid(0, slash) : YString();
}

} // namespace

int32_t BackupAllPresets(const YString& backupPath, YString& names) {
    const YString folder = UserDataFolder();
    YStringArray files;
    PresetsFileFilter filter;
    YFile::GetFileList(false, true, folder, folder, true, files, &filter, nullptr);
    names = files.Join(YString(", "));
    YXMLItem definition("PresetBackup");
    for (const YString& path : files) definition.AppendSubItem("file").SetAttribute("path", TextValue(path));
    // Written beside the target and renamed over it, so an older backup survives a failed one.
    YString partial = backupPath;
    partial.Append(YString(".partial"));
    try {
        YFileStream target(partial, YFileStream::kWrite | YFileStream::kCreate);
        YPackFileOpener opener;
        YLargeResourceLibrary::Write(folder, definition, target, opener,
                                     YLargeResourceLibrary::kCompressFiles |
                                         YLargeResourceLibrary::kCompressDefinition);
        target.Flush();
        target.Close();
        // Renamed only after the stream was flushed and closed, so that the final name stands for
        // a finished file.
        YFile::Rename(partial, backupPath);
    } catch (const YException&) {
        // The stream is a local of the try block and is already destroyed here, so it no longer
        // holds the file. The test is needed because the exception may have come before the file
        // was made.
        if (YFile::Exists(partial)) YFile::Delete(partial);
        throw;
    }
    return files.GetCount();
}

YPresetRestoreReport RestoreAllPresets(const YString& backupPath) {
    const YString folder = UserDataFolder();
    YPresetRestoreReport report;
    YStringArray names;
    YLargeResourceLibrary library;
    library.OpenFile(backupPath);
    for (YXMLSubItemIterator it(library.GetDefinition(), "file"); it.Next();) {
        YXMLItem& entryItem = *it.GetCurrent();
        YString path = entryItem.GetRequiredAttribute("path").ToText();
        // An entry "Synthpresets.xml" becomes "Synth.presets": the match is at 5, the text from
        // there on is cut and the new ending added. This happens before the path check, so that
        // the check sees the name that will be written.
        const int32_t older = path.FindNoCase(YString("presets.xml"));
        if (older > 0) {
            path = path.Mid(0, older);
            path.Append(YString(".presets"));
        }
        YString target;
        if (!IsSafeRestorePath(path, folder, target)) {
            report.errors.Append(
                YFormatter("Refused to restore \"{0}\": only presets files inside the data folder "
                           "are restored.\n")
                    .AddText(path)
                    .GetResult());
            continue;
        }
        std::unique_ptr<YLargeResourceEntry> entry = library.OpenEntry(entryItem);
        YMemoryStream bytes;
        // Held in memory because the bytes may be read twice: parsed for the merge, then written
        // as they are when the merge is not possible.
        CopyStream(entry->GetStream(), bytes, INT64_MAX);
        entry.reset();
        bytes.Seek(0, YStream::kFromStart);
        const YString targetFolder = ParentFolder(target);
        if (!targetFolder.IsEmpty()) YFile::CreatePath(targetFolder);
        if (YFile::Exists(target)) {
            YXMLItem backup, existing;
            LoadPresetDocument(backup, bytes);
            // Both documents are loaded before anything is copied or saved, so an exception from
            // either leaves the target untouched.
            LoadPresetDocumentFromFile(existing, target);
            // The copy keeps the relative path: "A/B.presets" goes to "PRESETBACKUP/A/B.presets"
            // below the data folder.
            const YString safety = CombinePaths(CombinePaths(folder, "PRESETBACKUP"), path);
            YFile::CreatePath(ParentFolder(safety));
            YFile::CopyTree(target, safety);
            try {
                // The backup is merged into existing, which is then saved over the target; a
                // result of 0 leaves the file and the count alone.
                if (MergePresetTrees(existing, backup, 0, PresetMergeMode::ReplaceExisting, false, false) >
                    0) {
                    SaveXMLTextFile(existing, target, false);
                    ++report.processed;
                }
            } catch (const YException& e) {
                // The message text is what tells this case from other failures, so it must stay
                // the same as where it is thrown. The backup's bytes then replace the file whole,
                // after a rewind because parsing has read the stream.
                if (e.GetMessage().CompareNoCase(YString("Cannot merge presets without names.")) == 0) {
                    bytes.Seek(0, YStream::kFromStart);
                    WriteStreamToFileSafely(bytes, target);
                    ++report.processed;
                } else {
                    report.errors.Append(e.GetMessage());
                    report.errors.Append(u'\n');
                }
            }
        } else {
            WriteStreamToFileSafely(bytes, target);
            ++report.processed;
        }
        names.Add(path);
    }
    report.names = names.Join(YString(", "));
    return report;
}

void RunPresetBackup(const YString& backupPath, YControl* parentWindow) {
    try {
        YString names;
        YPresetBusyCursor busy(parentWindow);
        const int32_t count = BackupAllPresets(backupPath, names);
        // Ended by hand so that the busy state is over before the dialog waits for the user; on an
        // exception busy leaves its scope before the handler opens its box.
        busy.End();
        ShowMultiLineEditDialog(parentWindow, "Backup",
                                YFormatter("Backup has been successful, processed {0} preset files:\n\n{1}")
                                    .AddInteger(count)
                                    .AddText(names)
                                    .GetResult());
    } catch (const YException& e) {
        ShowErrorMessage(parentWindow, e.GetMessage(), YString());
    }
}

bool RunPresetRestore(YPresetManager& manager, const YString& backupPath, YControl* parentWindow) {
    if (!ShowQuestion(
            parentWindow,
            "Are you sure you want to replace all preset files for every Tovarine software with the "
            "contents of the backup?",
            true, YString()))
        return false;
    try {
        YPresetBusyCursor busy(parentWindow);
        const YPresetRestoreReport report = RestoreAllPresets(backupPath);
        busy.End();
        const YString text =
            report.errors.IsEmpty()
                ? YFormatter("Restore has been successful, processed {0} preset files:\n\n{1}")
                      .AddInteger(report.processed)
                      .AddText(report.names)
                      .GetResult()
                : YFormatter("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}")
                      .AddText(report.errors)
                      .AddInteger(report.processed)
                      .AddText(report.names)
                      .GetResult();
        ShowMultiLineEditDialog(parentWindow, "Restore from backup", text);
    } catch (const YException& e) {
        ShowErrorMessage(parentWindow, e.GetMessage(), YString());
    }
    // Outside the try block because a restore that failed part way may already have written files.
    manager.ReloadPresets();
    return true;
}
