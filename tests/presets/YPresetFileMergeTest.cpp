/*
 * Checks how a shipped preset file is merged into the one the user already has. Each test writes a
 * user file, passes the shipped document as a stream and compares three results: the returned
 * number, the log and the bytes left on disk. The number is a count of changes or one of two
 * constants, for a file written whole and for a failed merge. The common rule is that the user's
 * data stays recoverable: it is backed up, set aside or left untouched.
 */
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
    // The blank after A is deliberate: the entry must still be matched with the user's A.
    AddPreset(shipped, "A ", "shipped");
    AddPreset(shipped, "New", "n");
    AddPreset(AddFolder(shipped, "Extra"), "E", "e");
    shipped.SaveToStream(stream, false);
    // Saving leaves the position at the end, and the merge reads from the current position.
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
    // An older backup must not stop the merge; it is replaced by the bytes the file had just
    // before.
    WriteBytes(folder.File("Synth.presetsbackup"), "old backup");
    const std::string before = ReadBytes(path);

    YMemoryStream shipped;
    MakeShipped(shipped);
    YString log;
    const YDateTime stamp = Stamp("2024-05-17 14:03:09");
    // The three changes are the new value of A, the preset New and the folder Extra, which counts
    // once whatever it contains.
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, stamp, log), 3);
    EXPECT_EQ(LogLines(log), "Merging.\nReturned count: 3\nSaving backup\nSaving new file " + Narrow(path) +
                                 "\nAdded presets : 3");
    EXPECT_EQ(ReadBytes(folder.File("Synth.presetsbackup")), before);

    YXMLItem merged;
    merged.LoadFromFile(path);
    // A changed preset keeps its place, and additions go to the end. The user's own preset
    // survives.
    EXPECT_EQ(Listing(merged), "A,Own,New,[Extra]");
    EXPECT_EQ(Attribute(*merged.GetFirstSubItem(), "value"), "shipped");
    YDateTime written;
    YFile::GetFileTimes(path, nullptr, &written, nullptr);
    // The merged file carries the time of the shipped one, not the time of the merge.
    EXPECT_EQ(written.ToMicroseconds(), stamp.ToMicroseconds());

    // The next installation of the same package changes nothing.
    shipped.Seek(0, YStream::kFromStart);
    // The text already in the log has to vanish: the log is replaced, not extended.
    YString second("earlier line");
    EXPECT_EQ(MergePresetFile(nullptr, path, shipped, stamp, second), 0);
    EXPECT_EQ(LogLines(second), "Omitting because unchanged.");
}

TEST(PresetFileMerge, FirstInstallationAndOlderNamedFile) {
    TempFolder folder;
    YMemoryStream shipped;
    MakeShipped(shipped);
    // Copied before the merge, so that the written file can be compared byte for byte.
    const std::string shippedBytes(reinterpret_cast<const char*>(shipped.GetData()),
                                   static_cast<size_t>(shipped.GetSize()));
    YString log;
    EXPECT_EQ(
        MergePresetFile(nullptr, folder.File("Synth.presets"), shipped, Stamp("2024-01-01 00:00:00"), log),
        kPresetFileWritten);
    // With no file to compare with, the log holds just this one line, yet the installation
    // succeeds. A search with rfind from position 0 equal to 0 means that the text starts with the
    // given prefix.
    EXPECT_EQ(LogLines(log).rfind("COMPARISON ERROR: ", 0), 0u);
    EXPECT_EQ(LogLines(log).find('\n'), std::string::npos);
    EXPECT_EQ(ReadBytes(folder.File("Synth.presets")), shippedBytes);

    // Only the older-named file exists: merged, saved under the new name, the old file stays.
    YXMLItem user("Synthpresets");
    AddPreset(user, "Own", "o");
    // The older name is the base name followed by presets.xml, so Bellpresets.xml belongs to
    // Bell.presets.
    SaveDocument(user, folder.File("Bellpresets.xml"));
    shipped.Seek(0, YStream::kFromStart);
    YString log2;
    EXPECT_EQ(
        MergePresetFile(nullptr, folder.File("Bell.presets"), shipped, Stamp("2024-01-01 00:00:00"), log2),
        3);
    YXMLItem merged;
    merged.LoadFromFile(folder.File("Bell.presets"));
    // The count is again 3, but here A is an addition, since this user had no such preset.
    EXPECT_EQ(Listing(merged), "Own,A,New,[Extra]");
    EXPECT_TRUE(YFile::Exists(folder.File("Bellpresets.xml")));
}

TEST(PresetFileMerge, UnreadableUserFileIsAskedAboutAndNeverLostSilently) {
    const struct {
        // Button 1 is Yes, 2 is No and 3 is Ignore. Closing the question acts like Ignore, so a
        // run without anyone to answer never overwrites the file.
        int32_t button; // 0: the question closed (also a silent run)
        int32_t result;
        const char* logLine;
    } cases[] = {{0, 0, "Couldn't load existing presets. Ignoring."},
                 {3, 0, "Couldn't load existing presets. Ignoring."},
                 {1, kPresetFileWritten, "Couldn't load existing presets. Rewriting."}};
    for (const auto& c : cases) {
        // A fresh folder for each case keeps a file set aside in one from showing up in another.
        TempFolder folder;
        const YString path = folder.File("Synth.presets");
        const std::string broken = "\x01\x02garbage that is no document";
        WriteBytes(path, broken);
        YScriptedDialogPresenter script;
        YDialogPresenterScope scope(script);
        script.Add(c.button);
        YMemoryStream shipped;
        MakeShipped(shipped);
        const std::string shippedBytes(reinterpret_cast<const char*>(shipped.GetData()),
                                       static_cast<size_t>(shipped.GetSize()));
        YString log;
        EXPECT_EQ(MergePresetFile(nullptr, path, shipped, Stamp("2024-01-01 00:00:00"), log), c.result);
        EXPECT_NE(LogLines(log).find(c.logLine), std::string::npos) << LogLines(log);
        ASSERT_EQ(script.GetRequests().size(), 1u);
        const YDialogRequest& asked = script.GetRequests()[0];
        EXPECT_EQ(asked.kind, YDialogKind::QuestionYesNoIgnore);
        EXPECT_EQ(Narrow(asked.caption), "Question");
        // Only the beginning is compared, because the text of the load error follows it.
        EXPECT_EQ(Narrow(asked.message).rfind("<b>Preset file seems to be corrupt<b><p><p>" + Narrow(path) +
                                                  "<p><p>Do you want to rewrite it? That will destroy any presets "
                                                  "that you have created. <p>If you select <cred>No</cred>, the "
                                                  "installation will abort. <p>If you select <cred>Ignore</cred>, "
                                                  "the installation will continue without creating the "
                                                  "file.</b><p><p>Error: ",
                                              0),
                  0u)
            << Narrow(asked.message);
        if (c.result == 0) {
            EXPECT_EQ(ReadBytes(path), broken);
        } else {
            // Even after Yes the unreadable file is kept, under a name with an added ending,
            // before the shipped bytes take its place.
            EXPECT_EQ(ReadBytes(folder.File("Synth.presets.unreadable")), broken);
            EXPECT_EQ(ReadBytes(path), shippedBytes);
        }
    }
    // No stops the installation and leaves the file.
    TempFolder folder;
    WriteBytes(folder.File("S.presets"), "garbage");
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    script.Add(2);
    YMemoryStream shipped;
    MakeShipped(shipped);
    YString log;
    try {
        MergePresetFile(nullptr, folder.File("S.presets"), shipped, Stamp("2024-01-01 00:00:00"), log);
        // Reached only if nothing was thrown. No has to leave through an exception, since a return
        // value would let the installation go on.
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()).rfind("Couldn't load existing presets. Terminating. ", 0), 0u);
    }
    EXPECT_EQ(ReadBytes(folder.File("S.presets")), "garbage");
}

TEST(PresetFileMerge, StyleSettingsMergeInvertedAndFailuresLeaveTheFile) {
    TempFolder folder;
    // The inverted merging is expected for a file with this name.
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
    // The two presets are alike but have no names, and they are not taken for the same one: both
    // end up in the file, which gives the count of 1 above.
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
    // The failure must come before anything is written.
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
