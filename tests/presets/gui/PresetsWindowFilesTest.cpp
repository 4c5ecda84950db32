// The presets window's Export, Import all, Backup and Restore buttons with their real file and
// path selection windows, scripted; the results are read back from disk.

#include "gui/dialogwindows/DialogTestSupport.h"
#include "gui/dialogwindows/PathText.h"

#include "gui/control/YCaptionButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/controls/YButton.h"
#include "gui/controls/tree/YTreeItem.h"
#include "presets/PresetTestSupport.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetFolderFiles.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetBarButtons.h"
#include "presets/gui/YPresetFolderTree.h"
#include "support/WindowSystemTick.h"
#include "presets/gui/YPresetsWindow.h"
#include "support/TempFiles.h"
#include "system/files/YFile.h"
#include "system/events/YEvent.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

using presettest::AddFolder;
using presettest::Attribute;
using presettest::Listing;
using presettest::Wide;

// A preset with its name and no settings: the files' tests need none.
YXMLItem& AddEmptyPreset(YXMLItem& folder, const char* name) {
    // Appends to the folder and hands back the new item, so a caller can go on setting attributes,
    // as the import test does with "info". Presets carry a lower-case "name", while folders are
    // read and written with "Name".
    YXMLItem& preset = folder.AppendSubItem("preset");
    preset.SetAttribute("name", TextValue(Wide(name)));
    return preset;
}

// Counts presets at every depth by recursion. A folder adds only what lies inside it, and any
// other child counts as one, so the fixture's document gives Top + Soft + Glow = 3 and an empty
// folder gives 0.
int32_t CountPresets(const YXMLItem& folder) {
    int32_t count = 0;
    for (const YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext())
        count += IsFolderItem(*sub) ? CountPresets(*sub) : 1;
    return count;
}

// Reports success for each save and load without touching the item, so the manager has a target
// while preset contents play no part in the tests.
class NullTarget : public YPresetTarget {
public:
    bool SavePreset(YXMLItem&, int32_t, YControl*, bool, const YString&) override { return true; }
    bool LoadPreset(YXMLItem&, YControl*) override { return true; }
};

// Fixture with a document of Top, Pads/Soft and Pads/Warm/Glow on disk. A test opens the window,
// selects a folder, queues one script per file window and one answer per question box, and only
// then clicks, because the windows run during the click helper.
class PresetsWindowFiles : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        // Each modal run takes the next script; message boxes go to the scripted presenter.
        SetDialogRunHook([this](YControl& window) {
            // The window is shown, activated and its pending messages handled first, so the
            // script's steps act on a window that is already up.
            window.ShowWindow();
            window.ActivateWindow();
            BackEnd()->ProcessMessages();
            // Recorded before the check for a script, so a window that opens unexpectedly is named
            // in the failure.
            names.push_back(::Narrow(window.GetName()));
            titles.push_back(::Narrow(window.GetCaption()));
            ASSERT_FALSE(scripts.empty()) << names.back();
            // The script is moved out and removed before its steps run, so a further modal window
            // opened by a step would take the next script and not this one again.
            std::vector<Step> steps = std::move(scripts.front());
            scripts.pop_front();
            for (const Step& step : steps) step(window);
        });
        SetDialogPresenter(&boxes);
        InstallPresetControls(false);
        path = Y(fs::path(work.Path()) / "test.presets");
        // The document is written to disk before the manager is given its path.
        YXMLItem document("Presets");
        AddEmptyPreset(document, "Top");
        YXMLItem& pads = AddFolder(document, "Pads");
        AddEmptyPreset(pads, "Soft");
        AddEmptyPreset(AddFolder(pads, "Warm"), "Glow");
        document.SaveToFile(path, false);
        manager.SetTarget(&target, YString(), nullptr, path);
    }
    void TearDown() override {
        // Members are destroyed only after TearDown has returned, so without this reset the window
        // would outlive the teardown of the base class.
        window.reset();
        // The switch is global and one test turns it on; resetting it here keeps it from carrying
        // over to the next test in the same process.
        SetPresetSecretFeatures(false);
        Dialogs::TearDown();
    }

    void OpenWindow() {
        window = std::make_unique<YPresetsWindow>(manager, &YControl::GetRoot());
        window->SetSize({760, 560});
        window->LayoutWindow();
        window->Actualise();
    }
    void SelectFolder(const char* name) {
        YTreeItem* found = nullptr;
        // The first match in walk order wins, as later items with the same name are skipped once
        // found is set.
        WalkTreeItems(window->GetRootNode(), [](YTreeItem*) { return true; }, [&](YTreeItem* item) {
            if (!found && ::Narrow(YPresetFolderNode::NameOf(item)) == name) found = item;
        });
        // A fatal assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_NE(found, nullptr) << name;
        window->GetTree()->SelectItem(found, false);
        window->Actualise();
    }
    // A button below the tree, clicked and its queued click run.
    void ClickTreeButton(const char* name) {
        // The cast gives null both for a missing child and for one that is not a button, so the
        // single check below covers both.
        auto* button = dynamic_cast<YButton*>(window->GetTree()->FindChild(Wide(name)));
        ASSERT_NE(button, nullptr) << name;
        button->Click({1, 1});
        // The click runs at one tick of the window system, the events it queues at the next.
        kwtest::RunWindowSystemTick();
        kwtest::RunWindowSystemTick();
    }
    void ClickCaptionButton(const char* name) {
        // Fires the button's callback directly instead of simulating a mouse click, so no ticks
        // are needed afterwards.
        for (const auto& record : window->GetCaptionButtonList()) {
            if (::Narrow(record->name) != name) continue;
            // The callbacks are copied out of the record, so the ones being fired stay alive even
            // if the handler changes the button list.
            const YControlCallbacks event = record->events[0];
            event.Fire(*window);
            return;
        }
        FAIL() << name;
    }
    // Shows the folder in the file selection and types the file name (saving) or picks the file.
    static Step ChooseIn(const fs::path& folder, const char* fileName) {
        // The folder is captured by value, but fileName only as a pointer, so it must stay valid
        // until the script runs; the tests pass string literals.
        return [folder, fileName](YControl& dialog) {
            auto* selection = dynamic_cast<YFileSelectionWindow*>(&dialog);
            ASSERT_NE(selection, nullptr);
            // When saving, the name is typed without an extension and the window's side supplies
            // it: "Pads" ends up as Pads.ypresets. When loading, the full file name is needed.
            if (selection->IsSaveMode()) {
                selection->ShowPath(Y(folder));
                selection->GetFileNameEdit()->SetText(Wide(fileName));
            } else {
                selection->ShowPath(Y(folder / fileName));
            }
        };
    }
    // Reads the file afresh on each call, so checks see what was saved and not what the window
    // holds in memory. The caller must keep the result alive while using pointers into it.
    std::unique_ptr<YXMLItem> OnDisk() {
        auto document = std::make_unique<YXMLItem>();
        LoadPresetDocumentFromFile(*document, path);
        return document;
    }
    // Gives an empty string when no box has been shown, since back() on an empty list is
    // undefined. Backup and restore put their heading in the message and the details in the text.
    std::string LastBoxText() const {
        return boxes.GetRequests().empty() ? std::string() : ::Narrow(boxes.GetRequests().back().text);
    }
    std::string LastBoxMessage() const {
        return boxes.GetRequests().empty() ? std::string() : ::Narrow(boxes.GetRequests().back().message);
    }

    YTempFolder work{"kw-presetfiles"};
    YString path;
    // Declared before the manager, which holds its address from SetUp on, so it is destroyed after
    // the manager.
    NullTarget target;
    YPresetManager manager;
    YScriptedDialogPresenter boxes;
    std::deque<std::vector<Step>> scripts;
    // Names and titles grow together by one entry per modal run and are not cleared, so later
    // checks read the last entry.
    std::vector<std::string> names;
    std::vector<std::string> titles;
    std::unique_ptr<YPresetsWindow> window;
};

TEST_F(PresetsWindowFiles, ExportWritesTheSelectedFolderAndImportAllMergesEveryFileBelowADirectory) {
    SetPresetSecretFeatures(true);
    OpenWindow();
    SelectFolder("Pads");
    scripts.push_back({ChooseIn(fs::path(work.Path()), "Pads"), ClickOn("ok")});
    ClickTreeButton("export");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "File_ExportPresets");
    EXPECT_EQ(titles[0], "Export a preset directory");
    const fs::path exported = fs::path(work.Path()) / "Pads.ypresets";
    ASSERT_TRUE(fs::exists(exported));
    YXMLItem file;
    file.LoadFromFile(Y(exported));
    EXPECT_EQ(Attribute(file, "Name"), "Pads");
    // Listing shows one level with folders in brackets, so Glow inside Warm does not appear.
    EXPECT_EQ(Listing(file), "Soft,[Warm]");
    EXPECT_EQ(Listing(*OnDisk()), "Top,[Pads]"); // the document itself is unchanged

    // A cancelled export writes nothing.
    scripts.push_back({ChooseIn(fs::path(work.Path()), "Other"), ClickOn("cancel")});
    ClickTreeButton("export");
    EXPECT_FALSE(fs::exists(fs::path(work.Path()) / "Other.ypresets"));

    // Import all: both files below the directory (one in a sub-folder) go into the selected folder.
    const fs::path incoming = fs::path(work.Path()) / "incoming";
    fs::create_directories(incoming / "more");
    fs::copy_file(exported, incoming / "a.ypresets");
    YXMLItem second("Presets");
    AddEmptyPreset(AddFolder(second, "Leads"), "Saw");
    // The first file brings Soft and Warm/Glow, this one Leads/Saw: 2 + 1 = 3 presets to import.
    ExportPresetFolder(second, Y(incoming / "more" / "b.ypresets"));
    SelectFolder("Warm");
    scripts.push_back({[&](YControl& dialog) {
                           auto* selector = dynamic_cast<YPathSelector*>(&dialog);
                           ASSERT_NE(selector, nullptr);
                           selector->GetTree()->SelectPath(Y(incoming), false);
                       },
                       ClickOn("ok")});
    // Emptied so that the message checked below can only come from this import.
    boxes.ClearRequests();
    ClickTreeButton("importall");
    EXPECT_EQ(names.back(), "Directory_ImportAllFiles");
    EXPECT_EQ(titles.back(), "Import all files from a directory");
    EXPECT_EQ(LastBoxMessage(), "3 new presets have been added.");
    std::unique_ptr<YXMLItem> disk = OnDisk();
    // The first folder of the document is Pads and the first folder in Pads is Warm.
    const YXMLItem* warm = disk->FindSubItem(Wide("Directory"))->FindSubItem(Wide("Directory"));
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(Attribute(*warm, "Name"), "Warm");
    // Only the first ten characters are compared, which leaves the order of the imported folders
    // open.
    EXPECT_EQ(Listing(*warm).substr(0, 10), "Glow,Soft,");
    // Glow was there already and three were imported, giving 4; Top and Soft outside Warm make 6
    // for the whole document.
    EXPECT_EQ(CountPresets(*warm), 4);
    EXPECT_EQ(CountPresets(*disk), 6);
}

TEST_F(PresetsWindowFiles, ImportAsksAddOrReplaceAndACancelledAnswerLeavesTheWindowAsItWas) {
    YXMLItem shipped("Directory");
    // This name must not reach the target folder; the last check of the test confirms that Warm
    // keeps its own.
    shipped.SetAttribute("Name", TextValue(Wide("Ignored")));
    AddEmptyPreset(shipped, "Saw").SetAttribute("info", TextValue(Wide("old")));
    const fs::path file = fs::path(work.Path()) / "in.ypresets";
    ExportPresetFolder(shipped, Y(file));
    OpenWindow();
    SelectFolder("Warm");
    auto typeInfo = [](const char* text) {
        return [text](YControl& dialog) {
            auto* info = dynamic_cast<YEdit*>(dialog.FindChild(Wide("Info")));
            ASSERT_NE(info, nullptr);
            info->SetText(Wide(text));
        };
    };

    // Cancel on the question: nothing changes, and the folder stays selected.
    scripts.push_back({ChooseIn(fs::path(work.Path()), "in.ypresets"), typeInfo("New "), ClickOn("ok")});
    // Answers the question box that follows the file window: 3 cancels, 1 adds.
    boxes.Add(3);
    ClickTreeButton("import");
    EXPECT_EQ(names.back(), "File_ExportPresets");
    EXPECT_EQ(titles.back(), "Import a preset directory");
    EXPECT_EQ(LastBoxMessage(), "Do you want to replace the contents of the selected folder or add the imported "
                                "presets next to existing presets?");
    EXPECT_EQ(::Narrow(YPresetFolderNode::NameOf(window->GetTree()->GetCurrentItem())), "Warm");
    EXPECT_EQ(Listing(*OnDisk()->FindSubItem(Wide("Directory"))->FindSubItem(Wide("Directory"))), "Glow");

    // Add: the typed text runs straight into the old information.
    scripts.push_back({ChooseIn(fs::path(work.Path()), "in.ypresets"), typeInfo("New "), ClickOn("ok")});
    // Warm is not selected again, so this import relies on the cancelled one having kept the
    // selection.
    boxes.Add(1);
    ClickTreeButton("import");
    EXPECT_EQ(LastBoxMessage(), "1 new presets have been added.");
    std::unique_ptr<YXMLItem> disk = OnDisk();
    const YXMLItem* warm = disk->FindSubItem(Wide("Directory"))->FindSubItem(Wide("Directory"));
    EXPECT_EQ(Listing(*warm), "Glow,Saw");
    // The imported preset is appended after Glow, so it is the last item. "New " and "old" join
    // without a separator, and the space comes from the typed text.
    EXPECT_EQ(Attribute(*warm->GetLastSubItem(), "info"), "New old");
    EXPECT_EQ(Attribute(*warm, "Name"), "Warm");
}

TEST_F(PresetsWindowFiles, BackupThenRestoreBringsBackTheMakersPresetFiles) {
    const fs::path data = ::Narrow(YModule::GetSpecialFolder(YModule::kUserData));
    fs::create_directories(data / "Product");
    YXMLItem synth("Presets");
    AddEmptyPreset(synth, "Bass");
    synth.SaveToFile(Y(data / "Product" / "Synth.presets"), false);
    OpenWindow();

    scripts.push_back({ChooseIn(fs::path(work.Path()), "all"), ClickOn("ok")});
    ClickCaptionButton("Backup");
    EXPECT_EQ(names.back(), "File_BackupPresets");
    EXPECT_EQ(titles.back(), "Backup presets for all Tovarine software");
    EXPECT_EQ(LastBoxMessage(), "Backup");
    // The report gives the path relative to the user data folder. The count of 1 holds only while
    // no other preset file is found there.
    EXPECT_EQ(LastBoxText(), "Backup has been successful, processed 1 preset files:\n\nProduct/Synth.presets");
    ASSERT_TRUE(fs::exists(fs::path(work.Path()) / "all.presetbackup"));

    // Declining the question restores nothing.
    fs::remove(data / "Product" / "Synth.presets");
    scripts.push_back({ChooseIn(fs::path(work.Path()), "all.presetbackup"), ClickOn("ok")});
    boxes.Add(2);
    ClickCaptionButton("Restore");
    EXPECT_EQ(titles.back(), "Restore presets from backup for all Tovarine software");
    // The file was removed beforehand, so it could exist here only if the declined restore had
    // written it.
    EXPECT_FALSE(fs::exists(data / "Product" / "Synth.presets"));

    // The earlier script was used up by the declined run, so the same choice is queued again, this
    // time with the accepting answer.
    scripts.push_back({ChooseIn(fs::path(work.Path()), "all.presetbackup"), ClickOn("ok")});
    boxes.Add(1);
    ClickCaptionButton("Restore");
    EXPECT_EQ(LastBoxMessage(), "Restore from backup");
    EXPECT_EQ(LastBoxText(), "Restore has been successful, processed 1 preset files:\n\nProduct/Synth.presets");
    YXMLItem restored;
    LoadPresetDocumentFromFile(restored, Y(data / "Product" / "Synth.presets"));
    EXPECT_EQ(Listing(restored), "Bass");
}

} // namespace
