/*
 * Brings a shipped presets file together with the one a user already has, so that an installation
 * does not cost the user their presets. The destination is first compared with the shipped
 * content, then loaded, or created from the shipped bytes when no older file exists. Both trees
 * are cleaned and merged in memory, and only a merge that changed something goes on to the backup
 * and the replacement of the file. The shipped stream is shared by these steps and moved by them,
 * so each step that reads it from the start rewinds it first.
 */
#include "presets/YPresetFileMerge.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/streams/YStream.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YBlockText.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetMerge.h"
#include "system/streams/YFileStream.h"
#include "system/files/YFile.h"
#include "system/files/YFileReplacement.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <utility>

namespace {

constexpr YString kCorruptQuestion(
    "<b>Preset file seems to be corrupt<b><p><p>{0}<p><p>Do you want to rewrite it? That will destroy any "
    "presets that you have created. <p>If you select <cred>No</cred>, the installation will abort. <p>If you "
    "select <cred>Ignore</cred>, the installation will continue without creating the file.</b><p><p>Error: {1}");

// Equal time stamps are enough, whatever the bytes are: a merged file differs from the shipped one
// but carries its time, and this is how the next run knows that the merge is done. With different
// times, equal size and equal bytes also count as unchanged. An exception from here does not end
// the merge, the caller logs it and goes on.
bool IsUnchanged(const YString& path, YStream& shipped, const YDateTime& shippedTime) {
    YDateTime fileTime;
    YFile::GetFileTimes(path, nullptr, &fileTime, nullptr);
    YFileStream file(path, YFileStream::kRead);
    if (fileTime.ToMicroseconds() == shippedTime.ToMicroseconds()) return true;
    if (file.GetSize() != shipped.GetSize()) return false;
    shipped.Seek(0, YStream::kFromStart);
    const bool equal = file.Compare(shipped) == 0;
    shipped.Seek(0, YStream::kFromStart);
    return equal;
}

// The file gets no shipped time here. A later run with the same content recognises it by its bytes
// instead.
void WriteShipped(YStream& shipped, const YString& path) {
    shipped.Seek(0, YStream::kFromStart);
    WriteStreamToFileSafely(shipped, path);
}

} // namespace

void AppendMergeLogLine(YString& log, const YString& line) {
    if (!log.IsEmpty()) log.Append(u'\n');
    log.Append(line);
}

int32_t MergePresetFile(YControl* parent, const YString& destinationPath, YStream& shipped,
                        const YDateTime& shippedTime, YString& log) {
    try {
        if (IsUnchanged(destinationPath, shipped, shippedTime)) {
            log = YString("Omitting because unchanged.");
            return 0;
        }
    } catch (const YException& e) {
        YString line("COMPARISON ERROR: ");
        line.Append(e.GetMessage());
        AppendMergeLogLine(log, line);
    }

    YXMLItem existing;
    try {
        // The older name is only read from. The merged result is saved at the destination path,
        // and the older file stays where it is.
        const YString olderPath = [&] {
            YString p = GetPathWithoutExtension(destinationPath);
            p.Append(YString("presets.xml"));
            return p;
        }();
        if (YFile::Exists(destinationPath)) {
            LoadPresetDocumentFromFile(existing, destinationPath);
        } else if (YFile::Exists(olderPath)) {
            LoadPresetDocumentFromFile(existing, olderPath);
        } else {
            WriteShipped(shipped, destinationPath);
            return kPresetFileWritten;
        }
    } catch (const YException& e) {
        // The user's presets are only ever given up on the user's word: a closed question (and every
        // silent run, which cannot ask) leaves the file as it is.
        const YString question =
            YFormatter(kCorruptQuestion).AddText(destinationPath).AddText(e.GetMessage()).GetResult();
        // The answer is 1 for Yes and 0 for No; every other value, a closed question among them,
        // falls to the default case and leaves the file alone. If it was the older-named file that
        // could not be read, nothing exists at the destination to keep aside.
        switch (ShowQuestionYesNoIgnore(parent, question, true, YString())) {
        case 1:
            AppendMergeLogLine(log, "Couldn't load existing presets. Rewriting.");
            // The user agreed to lose the file's presets; its bytes are kept aside all the same.
            if (YFile::Exists(destinationPath)) KeepFileAside(destinationPath);
            WriteShipped(shipped, destinationPath);
            return kPresetFileWritten;
        case 0: {
            YString message("Couldn't load existing presets. Terminating. ");
            message.Append(e.GetMessage());
            // Thrown from inside the handler, so it leaves the function and reaches the caller of
            // the merge.
            throw YException(message);
        }
        default: AppendMergeLogLine(log, "Couldn't load existing presets. Ignoring."); return 0;
        }
    }

    // The comparison may have thrown halfway and left the stream at any position, so it is rewound
    // again before loading.
    shipped.Seek(0, YStream::kFromStart);
    YXMLItem shippedDocument;
    LoadPresetDocument(shippedDocument, shipped);

    // Together with the break that AppendMergeLogLine adds, this leaves an empty line before the
    // merge section of a log that already holds text.
    if (!log.IsEmpty()) log.Append(u'\n');
    AppendMergeLogLine(log, "Merging.");
    YXMLItem* destination = &existing;
    YXMLItem* source = &shippedDocument;
    int32_t count = 0;
    try {
        PresetMergeMode mode = PresetMergeMode::ReplaceExisting;
        bool contentKeys = false;
        // Only the file name is searched, so a folder with this text in its name does not turn the
        // merge round. After the swap the shipped tree receives the user's presets, and the tree
        // to save is the one that destination points to, not always the existing one.
        if (ExtractFileName(destinationPath).FindNoCase(YString("StyleSettings_")) >= 0) {
            AppendMergeLogLine(log, "Style settings -> inverted merging");
            std::swap(destination, source);
            mode = PresetMergeMode::AddAll;
            contentKeys = true;
        }
        // Both trees are cleaned before the merge, so that names are compared in the same form on
        // both sides.
        CleanPresetNames(*destination);
        CleanPresetNames(*source);
        count = MergePresetTrees(*destination, *source, 0, mode, false, contentKeys);
    } catch (const YException& e) {
        YString line("Cannot merge: ");
        line.Append(e.GetMessage());
        AppendMergeLogLine(log, line);
        // Nothing has been written up to this point, so a failed merge costs only the trees in
        // memory.
        return kPresetMergeFailed;
    }
    YString returned("Returned count: ");
    returned.Append(YString::FromInteger(count));
    AppendMergeLogLine(log, returned);
    // Without a change the file keeps its bytes and its time, and the cleaned names are dropped
    // with the trees.
    if (count <= 0) return 0;

    AppendMergeLogLine(log, "Saving backup");
    // The backup is a copy: the user's file stays in place until the merged one replaces it whole.
    RunGuarded("Rename current preset as backup", [&] {
        YString backup = destinationPath;
        backup.Append(YString("backup"));
        YMemoryStream current;
        {
            YFileStream file(destinationPath, YFileStream::kRead);
            CopyStream(file, current, INT64_MAX);
        }
        YFile::ReplaceContents(backup, current.GetData(), current.GetSize());
    });
    YString saving("Saving new file ");
    saving.Append(destinationPath);
    AppendMergeLogLine(log, saving);
    // A root without a name is one of the signs by which LoadPresetDocument recognises an
    // unreadable file, so the saved root gets one.
    if (destination->GetName().IsEmpty()) destination->SetName("XML");
    // The merged file takes the user's file's place with the shipped time already on it: a run
    // killed in between must never find the merged content under an old time and merge again.
    YMemoryStream merged;
    if (IsYBXDisabled())
        destination->WriteXML(merged, false, false);
    else
        destination->SaveToStream(merged, false);
    YFileReplacement replacement(destinationPath);
    replacement.Write(merged.GetData(), merged.GetSize());
    const bool timed = replacement.SetLastWriteTime(shippedTime);
    replacement.Commit();
    // Second attempt, for when the time could not be set before the commit. Without the shipped
    // time the next run would see a different file and merge once more.
    if (!timed) YFile::SetFileTimes(destinationPath, nullptr, &shippedTime, nullptr);
    YString added("Added presets : ");
    added.Append(YString::FromInteger(count));
    AppendMergeLogLine(log, added);
    return count;
}
