/*
 * Runs backup and restore of presets files against real files in the user data folder. The tests
 * share that folder, so each one clears it first, then saves small documents into it, and keeps
 * its backup in a separate temporary folder that the clearing does not touch. Checked are the
 * round trip, the refusal of entries that lead outside the data folder or are not presets files,
 * and the wait cursor around the message boxes.
 */
#include "PresetTestSupport.h"
#include "RecordingServices.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetManager.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

using namespace presettest;

namespace {

YString UserFolder() { return YModule::GetSpecialFolder(YModule::kUserData); }
YString UserPath(const std::string& relative) { return Wide(Narrow(UserFolder()) + "/" + relative); }

// An error while removing is ignored, as the folder may not exist yet; failing to create it throws
// and fails the test.
void ClearUserFolder() {
    std::error_code error;
    std::filesystem::remove_all(Narrow(UserFolder()), error);
    std::filesystem::create_directories(Narrow(UserFolder()));
}

// The parent folders are made first, so a relative path such as "Product/Drums.presets" works in a
// freshly cleared folder.
void SaveUserPresets(const std::string& relative, const std::string& presetName, const std::string& value) {
    std::filesystem::create_directories(std::filesystem::path(Narrow(UserPath(relative))).parent_path());
    YXMLItem document("x");
    AddPreset(document, presetName, value);
    document.SaveToFile(UserPath(relative), false);
}

TEST(PresetBackup, BackupRestoresIntoAFreshDataFolderAndMergesIntoExistingFiles) {
    ClearUserFolder();
    TempFolder folder;
    SaveUserPresets("Synth.presets", "A", "1");
    SaveUserPresets("Product/Drums.presets", "Kick", "1");
    WriteBytes(UserPath("notes.txt"), "not a preset file");
    const YString backup = folder.File("all.presetbackup");
    YString names;
    // Three files lie in the folder, but notes.txt is not a presets file, so 2 are backed up.
    EXPECT_EQ(BackupAllPresets(backup, names), 2);
    EXPECT_EQ(Narrow(names), "Product/Drums.presets, Synth.presets");

    YLargeResourceLibrary library;
    library.OpenFile(backup);
    EXPECT_EQ(Narrow(library.GetDefinition().GetName()), "PresetBackup");
    EXPECT_EQ(library.GetFlags() & 3, 3);
    library.GetDefinition().Clear();

    // A fresh data folder gets every file back.
    ClearUserFolder();
    YPresetRestoreReport report = RestoreAllPresets(backup);
    EXPECT_EQ(report.processed, 2);
    EXPECT_TRUE(report.errors.IsEmpty());
    EXPECT_TRUE(YFile::Exists(UserPath("Product/Drums.presets")));
    // Nothing was there to be replaced, so no folder for kept files may appear.
    EXPECT_FALSE(YFile::Exists(UserPath("PRESETBACKUP")));

    // Existing files: kept in PRESETBACKUP, merged; a file holding all presets already is not counted.
    SaveUserPresets("Synth.presets", "Own", "2");
    report = RestoreAllPresets(backup);
    // Both entries count as processed: Synth.presets, which gains "A", and Drums.presets, which
    // still holds its "Kick" from the first restore.
    EXPECT_EQ(report.processed, 2);
    YXMLItem merged;
    merged.LoadFromFile(UserPath("Synth.presets"));
    // The user's own preset stays in front and the restored one follows it.
    EXPECT_EQ(Listing(merged), "Own,A");
    EXPECT_TRUE(YFile::Exists(UserPath("PRESETBACKUP/Synth.presets")));
}

// Of the seven entries two are accepted: "Good.presets" under its own name and
// "Legacypresets.xml", which is restored as "Legacy.presets". The others climb out with "..", name
// an absolute path or a drive, or have another file type.
TEST(PresetBackup, RestoreWritesOnlyPresetsFilesInsideTheDataFolder) {
    ClearUserFolder();
    TempFolder folder;
    // A hand-made backup whose entries try to leave the data folder or write other files.
    const char* paths[] = {"../escape.presets",   "/tmp/abs.presets",  "C:/drive.presets", "run.sh",
                           "sub/../../x.presets", "Legacypresets.xml", "Good.presets"};
    YXMLItem document("x");
    AddPreset(document, "P", "1");
    std::filesystem::create_directories(folder.Path() / "src");
    document.SaveToFile(Wide((folder.Path() / "src" / "one").string()), false);
    YXMLItem definition("PresetBackup");
    for (const char* path : paths)
        definition.AppendSubItem("file").SetAttribute("path", TextValue(Wide(path)));
    // Every entry packs the same small document under its hostile path.
    class Opener : public YPackFileOpener {
    public:
        explicit Opener(std::filesystem::path base) : m_base(std::move(base)) {}
        // The requested path is ignored and the one real file opened each time, so the paths in
        // the definition need not exist on disk.
        std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem&) override {
            return std::make_unique<YFileStream>(Wide((m_base / "one").string()), YFileStream::kRead);
        }
        std::filesystem::path m_base;
    } opener(folder.Path() / "src");
    {
        // The inner block closes the written file before the restore opens it.
        YFileStream target(folder.File("evil.presetbackup"), YFileStream::kWrite | YFileStream::kCreate);
        try {
            // An exception here means that the backup could not be built; FAIL reports its message
            // and leaves the test, so it is not mistaken for a refusal by the restore.
            YLargeResourceLibrary::Write(Wide(folder.Path().string()), definition, target, opener, 3);
        } catch (const YException& e) {
            FAIL() << Narrow(e.GetMessage());
        }
    }
    YPresetRestoreReport report;
    try {
        report = RestoreAllPresets(folder.File("evil.presetbackup"));
    } catch (const YException& e) {
        FAIL() << Narrow(e.GetMessage());
    }
    EXPECT_EQ(report.processed, 2);
    EXPECT_EQ(Narrow(report.names), "Legacy.presets, Good.presets");
    // Refused entries do not stop the restore; they are named in quotes in the error text while
    // the good ones go through.
    const std::string errors = Narrow(report.errors);
    EXPECT_NE(errors.find("\"../escape.presets\""), std::string::npos);
    EXPECT_NE(errors.find("\"run.sh\""), std::string::npos);
    EXPECT_NE(errors.find("\"sub/../../x.presets\""), std::string::npos);
    // "../escape.presets" would land beside the user folder, so its parent is searched.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Narrow(UserFolder())).parent_path() /
                                         "escape.presets"));
    EXPECT_FALSE(YFile::Exists(UserPath("run.sh")));
}

} // namespace

namespace {

// Records how many wait cursors stood when each box came.
class BusyAtBoxes : public YDialogPresenter {
public:
    explicit BusyAtBoxes(RecordingServices& services) : m_services(services) {}
    YDialogAnswer Present(const YDialogRequest& request) override {
        busyAtBox.push_back(m_services.busy);
        // Questions get the answer 1, with which the restore goes ahead; other boxes get 0.
        return YDialogAnswer{request.kind == YDialogKind::Question ? 1 : 0, {}, {}};
    }
    std::vector<int> busyAtBox;

private:
    RecordingServices& m_services;
};

TEST(PresetBackup, BackupAndRestoreShowTheWaitCursorWhileTheyWorkAndNotWhileTheyReport) {
    ClearUserFolder();
    TempFolder folder;
    SaveUserPresets("Synth.presets", "A", "1");
    RecordingServices services;
    // The services are set for the whole program while this object is local to the test, so the
    // previous ones are put back at the end.
    YPresetControlServices* previous = SetPresetControlServices(&services);
    BusyAtBoxes boxes(services);
    YDialogPresenterScope scope(boxes);
    const YString backup = folder.File("all.presetbackup");
    RunPresetBackup(backup, nullptr);
    YPresetManager manager;
    RunPresetRestore(manager, backup, nullptr);                              // the question, then the report
    RunPresetRestore(manager, folder.File("missing.presetbackup"), nullptr); // the question, then the error
    // One wait cursor for the backup and one for each of the two restores, the failing one
    // included.
    EXPECT_EQ(services.busyBegun, 3);
    // Five boxes came: one report from the backup and two from each restore. A 1 in the list would
    // mean that a box appeared while the wait cursor still stood.
    EXPECT_EQ(boxes.busyAtBox, (std::vector<int>{0, 0, 0, 0, 0}));
    // The restore of the missing file must also end its cursor, although it stops with an error.
    EXPECT_EQ(services.busy, 0);
    SetPresetControlServices(previous);
}

} // namespace
