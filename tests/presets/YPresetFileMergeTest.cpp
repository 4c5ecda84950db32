#include "PresetTestSupport.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YDateTime.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFileMerge.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

YDateTime Stamp(const char* text) { return YDateTime(YString::FromCString(text)); }

void SaveDocument(const YXMLItem& document, const YString& path) { document.SaveToFile(path, false); }

// The shipped file: "A" (changed), "New" and folder "Extra" with one preset.
void MakeShipped(YMemoryStream& stream) {
    YXMLItem shipped("Synthpresets");
    AddPreset(shipped, "A ", "shipped");
    AddPreset(shipped, "New", "n");
    AddPreset(AddFolder(shipped, "Extra"), "E", "e");
    shipped.SaveToStream(stream, false);
    stream.Seek(0, YStream::kFromStart);
}

std::string LogLines(const YString& log) { return Narrow(log); }

TEST(PresetFileMerge, MergesIntoTheUsersFileWithBackupAndLog) {
    TempFolder folder;
    const YString path = folder.File("Synth.presets");
    YXMLItem user("Synthpresets");
    AddPreset(user, "A", "mine");
    AddPreset(user, "Own", "o");
    SaveDocument(user, path);
    WriteBytes(folder.File("Synth.presetsbackup"), "old backup");
    const std::string before = ReadBytes(path);

    YMemoryStream shipped;
    MakeShipped(shipped);
    YString log;
    const YDateTime stamp = Stamp("2024-05-17 14:03:09");
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, stamp, log), 3);
    EXPECT_EQ(LogLines(log), "Merging.\nReturned count: 3\nSaving backup\nSaving new file " + Narrow(path) +
                                 "\nAdded presets : 3");
    EXPECT_EQ(ReadBytes(folder.File("Synth.presetsbackup")), before);

    YXMLItem merged;
    merged.LoadFromFile(path);
    EXPECT_EQ(Listing(merged), "A,Own,New,[Extra]");
    EXPECT_EQ(Attribute(*merged.GetFirstSubItem(), "value"), "shipped");
    YDateTime written;
    YFile::GetFileTimes(path, nullptr, &written, nullptr);
    EXPECT_EQ(written.ToMicroseconds(), stamp.ToMicroseconds());

    // The next installation of the same package changes nothing.
    shipped.Seek(0, YStream::kFromStart);
    YString second("earlier line");
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, stamp, second), 0);
    EXPECT_EQ(LogLines(second), "Omitting because unchanged.");
}

TEST(PresetFileMerge, FirstInstallationAndOlderNamedFile) {
    TempFolder folder;
    YMemoryStream shipped;
    MakeShipped(shipped);
    const std::string shippedBytes(reinterpret_cast<const char*>(shipped.GetData()),
                                   static_cast<size_t>(shipped.GetSize()));
    YString log;
    EXPECT_EQ(
        MergePresetFile(nullptr, folder.File("Synth.presets"), shipped, Stamp("2024-01-01 00:00:00"), log),
        kPresetFileWritten);
    EXPECT_EQ(LogLines(log).rfind("COMPARISON ERROR: ", 0), 0u);
    EXPECT_EQ(LogLines(log).find('\n'), std::string::npos);
    EXPECT_EQ(ReadBytes(folder.File("Synth.presets")), shippedBytes);

    // Only the older-named file exists: merged, saved under the new name, the old file stays.
    YXMLItem user("Synthpresets");
    AddPreset(user, "Own", "o");
    SaveDocument(user, folder.File("Bellpresets.xml"));
    shipped.Seek(0, YStream::kFromStart);
    YString log2;
    EXPECT_EQ(
        MergePresetFile(nullptr, folder.File("Bell.presets"), shipped, Stamp("2024-01-01 00:00:00"), log2),
        3);
    YXMLItem merged;
    merged.LoadFromFile(folder.File("Bell.presets"));
    EXPECT_EQ(Listing(merged), "Own,A,New,[Extra]");
    EXPECT_TRUE(YFile::Exists(folder.File("Bellpresets.xml")));
}

TEST(PresetFileMerge, UnreadableUserFileIsSetAsideAndTheShippedFileInstalled) {
    // Left in place, an unloadable file would be met and kept broken by every later merge.
    for (const char* broken : {"\x01\x02garbage that is no document", ""}) {
        TempFolder folder;
        const YString path = folder.File("Synth.presets");
        WriteBytes(path, broken);
        YScriptedDialogPresenter script;
        YDialogPresenterScope scope(script);
        YMemoryStream shipped;
        MakeShipped(shipped);
        const std::string shippedBytes(reinterpret_cast<const char*>(shipped.GetData()),
                                       static_cast<size_t>(shipped.GetSize()));
        YString log;
        EXPECT_EQ(MergePresetFile(nullptr, path, shipped, Stamp("2024-01-01 00:00:00"), log), kPresetFileWritten);
        EXPECT_NE(LogLines(log).find("Couldn't load existing presets. Rewriting."), std::string::npos)
            << LogLines(log);
        EXPECT_TRUE(script.GetRequests().empty());
        EXPECT_EQ(ReadBytes(folder.File("Synth.presets.unreadable")), broken);
        EXPECT_EQ(ReadBytes(path), shippedBytes);
    }
}

TEST(PresetFileMerge, StyleSettingsMergeInvertedAndFailuresLeaveTheFile) {
    TempFolder folder;
    const YString path = folder.File("StyleSettings_Dark.presets");
    YXMLItem user("x");
    YXMLItem& same = user.AppendSubItem("preset");
    same.SetAttribute("c", TextValue("1"));
    SaveDocument(user, path);
    YXMLItem shippedDoc("shipped");
    shippedDoc.AppendSubItem("preset").SetAttribute("c", TextValue("1"));
    YMemoryStream shipped;
    shippedDoc.SaveToStream(shipped, false);
    shipped.Seek(0, YStream::kFromStart);
    YString log;
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, Stamp("2024-01-01 00:00:00"), log), 1);
    EXPECT_NE(LogLines(log).find("Style settings -> inverted merging"), std::string::npos);
    YXMLItem merged;
    merged.LoadFromFile(path);
    EXPECT_EQ(merged.GetSubItemCount(), 2);

    // A preset with content but no name stops the merge; the file stays as it was.
    same.AppendSubItem("state");
    SaveDocument(user, path);
    const std::string before = ReadBytes(path);
    shipped.Seek(0, YStream::kFromStart);
    YString log2;
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, Stamp("2024-01-01 00:00:00"), log2),
              kPresetMergeFailed);
    EXPECT_NE(LogLines(log2).find("Cannot merge: Cannot merge presets without names."), std::string::npos);
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
