/*
 * Exports preset folders to files and imports them again, first on bare item trees and then
 * through a manager that asks, reports and saves. Each test works in its own temporary folder, and
 * the manager tests answer and record the dialogs with a scripted presenter, so the order of its
 * requests is checked as well. Where the manager has a presets file, a good import ends up in that
 * file, and a failed import of one file is undone by reading the document back from it.
 */
#include "PresetTestSupport.h"

#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFolderFiles.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace presettest;

namespace {

TEST(PresetFolderFiles, ExportThenImportAddsOrReplaces) {
    TempFolder folder;
    YXMLItem document("Synthpresets");
    YXMLItem& bass = AddFolder(document, "Bass");
    bass.SetAttribute("SharedAttribute0", TextValue("on folder"));
    // Sub carries an info text and Warm has none, which gives the import's info text two cases:
    // "New\n" in front of "old" becomes "New\nold", while Warm gets "New" without the line break.
    AddPreset(bass, "Sub", "1").SetAttribute("info", TextValue("old"));
    AddPreset(AddFolder(bass, "Soft"), "Warm", "2");
    const YString file = folder.File("bass.ypresets");
    ExportPresetFolder(bass, file);
    EXPECT_EQ(static_cast<unsigned char>(ReadBytes(file)[0]), 0x78u); // a zlib stream

    // Add into the same folder doubles each preset and merges the sub-folder.
    EXPECT_EQ(ImportPresetFolder(bass, file, YPresetImportMode::Add, "New\n"), 2);
    // The count of 2 covers Sub and the nested Warm. The incoming Sub goes behind the existing
    // items, so the last item is the imported one, while the incoming Soft joins the folder of
    // that name.
    EXPECT_EQ(Listing(bass), "Sub,[Soft],Sub");
    EXPECT_EQ(Attribute(*bass.GetLastSubItem(), "info"), "New\nold");
    EXPECT_EQ(Listing(*bass.FindSubItem("Directory")), "Warm,Warm");
    EXPECT_EQ(Attribute(*bass.FindSubItem("Directory")->GetLastSubItem(), "info"), "New");

    // Replace keeps the folder's own name and attributes.
    YXMLItem other("d");
    YXMLItem& target = AddFolder(other, "Target");
    AddPreset(target, "Gone", "0");
    EXPECT_EQ(ImportPresetFolder(target, file, YPresetImportMode::Replace, YString()), 2);
    EXPECT_EQ(Listing(target), "Sub,[Soft]");
    EXPECT_EQ(Attribute(target, "Name"), "Target");
    // The exported folder had this attribute, but the target takes over only what lies inside that
    // folder.
    EXPECT_EQ(Attribute(target, "SharedAttribute0"), "<none>");

    // A plain XML text file imports too.
    WriteBytes(folder.File("plain.ypresets"), "<Directory Name=\"X\"><preset name=\"T\"/></Directory>");
    EXPECT_EQ(ImportPresetFolder(target, folder.File("plain.ypresets"), YPresetImportMode::Add, YString()),
              1);
}

TEST(PresetFolderFiles, ImportCommandsAskReportSaveAndRecover) {
    TempFolder folder;
    YPresetTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, "Synth", nullptr, folder.File("Synth.presets"));
    manager.LoadPresets();
    AddPreset(manager.GetDocument(), "Kept", "1");
    manager.SavePresets();

    // Both good files hold the same two presets, so 2 + 2 = 4 are added and none is skipped as a
    // duplicate. Soft Pads and Deep Bass arrive as Pad and Bass, and the second file merges into
    // the folders the first one made.
    YXMLItem exported("Directory");
    AddPreset(AddFolder(exported, "Soft Pads"), "P", "1");
    AddPreset(AddFolder(exported, "Deep Bass"), "B", "1");
    std::filesystem::create_directories(folder.Path() / "in" / "sub");
    ExportPresetFolder(exported, Wide((folder.Path() / "in" / "a.ypresets").string()));
    ExportPresetFolder(exported, Wide((folder.Path() / "in" / "sub" / "b.ypresets").string()));
    // An empty file costs one error box and no more: the other files, including the one in the
    // sub-folder, are still imported.
    WriteBytes(Wide((folder.Path() / "in" / "broken.ypresets").string()), "");

    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    EXPECT_EQ(
        RunPresetImportAll(manager, manager.GetDocument(), Wide((folder.Path() / "in").string()), nullptr),
        4);
    EXPECT_EQ(Listing(manager.GetDocument()), "Kept,[Pad],[Bass]");
    ASSERT_EQ(script.GetRequests().size(), 2u); // the empty file's error, then the count
    EXPECT_EQ(script.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_EQ(Narrow(script.GetRequests()[1].message), "4 new presets have been added.");
    YXMLItem saved;
    saved.LoadFromFile(folder.File("Synth.presets"));
    EXPECT_EQ(saved.GetSubItemCount(), 3);

    // Cancel changes nothing; a failing import reloads the document from the file.
    script.ClearRequests();
    script.Add(3);
    EXPECT_EQ(RunPresetImport(manager, manager.GetDocument(),
                              Wide((folder.Path() / "in" / "a.ypresets").string()), YString(), nullptr),
              0);
    // With Unsaved the document holds four items. The count of three after the failed import shows
    // that it was replaced by the saved Kept, Pad and Bass.
    AddPreset(manager.GetDocument(), "Unsaved", "1");
    EXPECT_EQ(
        RunPresetImport(manager, manager.GetDocument(), folder.File("missing.ypresets"), YString(), nullptr),
        0);
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
    EXPECT_EQ(manager.GetDocument().GetSubItemCount(), 3);
}

// A manager without a type or a path has no presets file: both imports keep what they read in its
// document and report the count, with no error box and no file written.
TEST(PresetFolderFiles, ImportsIntoAManagerWithoutAFileStayInItsDocument) {
    TempFolder folder;
    YXMLItem exported("Directory");
    AddPreset(AddFolder(exported, "Soft Pads"), "P", "1");
    std::filesystem::create_directories(folder.Path() / "in");
    const YString file = Wide((folder.Path() / "in" / "a.ypresets").string());
    ExportPresetFolder(exported, file);
    const struct {
        const char* name;
        std::function<int32_t(YPresetManager&)> run;
        int32_t answer; // -1: no question
        const char* report;
        const char* listing;
    } cases[] = {
        {"one file", [&](YPresetManager& m) { return RunPresetImport(m, m.GetDocument(), file, YString(), nullptr); },
         1, "1 new presets have been added.", "[Soft Pads]"},
        {"a folder",
         [&](YPresetManager& m) {
             // Importing a directory of files renames Soft Pads to Pad, whereas the single-file
             // case above keeps the folder name as it is.
             return RunPresetImportAll(m, m.GetDocument(), Wide((folder.Path() / "in").string()), nullptr);
         },
         -1, "1 new presets have been added.", "[Pad]"},
    };
    for (const auto& c : cases) {
        YPresetManager manager;
        ASSERT_FALSE(manager.HasType());
        YScriptedDialogPresenter script;
        YDialogPresenterScope scope(script);
        // Only the single-file import asks a question first, so only that case puts an answer in
        // the script.
        if (c.answer >= 0) script.Add(c.answer);
        EXPECT_EQ(c.run(manager), 1) << c.name;
        EXPECT_EQ(Listing(manager.GetDocument()), c.listing) << c.name;
        ASSERT_FALSE(script.GetRequests().empty()) << c.name;
        EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Information) << c.name;
        EXPECT_EQ(Narrow(script.GetRequests().back().message), c.report) << c.name;
        // The report is just the last request, so the earlier ones are searched for an error as
        // well.
        for (const auto& request : script.GetRequests()) EXPECT_NE(request.kind, YDialogKind::Error) << c.name;
    }
}

} // namespace
