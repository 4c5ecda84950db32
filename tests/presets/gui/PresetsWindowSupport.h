#pragma once

// The presets window suites' fixture: the headless window system with the shipped style (DejaVu
// Sans read by path), a presets file of the test's own that a manager with an explicit path reads
// and writes, a target whose settings are one "value" attribute, and scripted dialog answers.

#include "gui/controls/StandardControlsBSupport.h"

#include "presets/PresetTestSupport.h"
#include "presets/YPresetDocument.h"
#include "support/TempFiles.h"
#include "support/WindowSystemTick.h"
#include "core/YException.h"
#include "gui/control/YStyleBase.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetFolderTree.h"
#include "presets/gui/YPresetListControl.h"
#include "presets/gui/YPresetsWindow.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace presetwin {

// The presets document's helpers of the suite below.
using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attribute;
using presettest::Listing;
using presettest::TempFolder;
using presettest::Wide;

class ValueTarget : public YPresetTarget {
public:
    bool SavePreset(YXMLItem& preset, int32_t index, YControl*, bool quiet, const YString& name) override {
        ++saves;
        lastIndex = index;
        proposed = Narrow(name);
        if (fail) throw YException("The settings could not be read.");
        if (refuse) return false;
        preset.SetAttribute("value", TextValue(Wide(value)));
        if (!quiet) preset.SetAttribute("name", TextValue(Wide(newName)));
        return true;
    }
    bool LoadPreset(YXMLItem& preset, YControl*) override {
        loaded.push_back(Attribute(preset, "name"));
        return true;
    }

    std::string value = "v";
    std::string newName = "Fresh";
    std::string proposed;
    std::vector<std::string> loaded;
    int32_t lastIndex = -1;
    int saves = 0;
    bool refuse = false;
    bool fail = false;
};

class PresetsWindowFixture : public ctlb::StandardControls {
protected:
    void SetUp() override {
        ::setenv("KW_USER_DATA_DIR", folder.Path().c_str(), 1);
        ctlb::StandardControls::SetUp();
        style = ctlb::MakeStyle(1);
        SetDefaultStyle(style.get());
        SetDialogPresenter(&script);
        path = folder.File("test.presets");
        // Clicks and the events they queue run at the window system's tick, as in the program.
        GetWindows()->StartTick();
    }
    // Two ticks: a click runs at the first, the events its handler queues at the second.
    void Tick() {
        kwtest::RunWindowSystemTick();
        kwtest::RunWindowSystemTick();
    }
    void TearDown() override {
        window.reset();
        SetDialogPresenter(nullptr);
        SetDefaultStyle(nullptr);
        SetPresetSecretFeatures(false);
        ctlb::StandardControls::TearDown();
    }

    // Writes the document as the presets file and points the manager at it.
    void UseDocument(const YXMLItem& document) {
        document.SaveToFile(path, false);
        manager.SetTarget(&target, YString(), nullptr, path);
    }
    YPresetsWindow& Open() {
        window.reset();
        window = std::make_unique<YPresetsWindow>(manager, &YControl::GetRoot());
        // Each test's window starts from its own document: what an earlier test's window kept as
        // it hid is not read back when this one shows.
        const std::string state = Narrow(window->GetWindowStatePath());
        if (state.rfind(std::filesystem::temp_directory_path().string(), 0) == 0) std::filesystem::remove(state);
        return *window;
    }
    // The window laid out at a size, so that the tree has rows of a height.
    void LayOut(YSize size = {700, 600}) {
        window->SetSize(size);
        window->LayoutWindow();
        window->GetTree()->Actualise();
        window->Actualise();
    }
    YXMLItem& Document() { return manager.GetDocument(); }
    // The presets file as it is on disk.
    std::unique_ptr<YXMLItem> OnDisk() {
        auto document = std::make_unique<YXMLItem>();
        LoadPresetDocumentFromFile(*document, path);
        return document;
    }
    YTreeItem* Folder(const std::string& name) {
        YTreeItem* found = nullptr;
        YTreeItem* root = window->GetRootNode();
        WalkTreeItems(root, [](YTreeItem*) { return true; }, [&](YTreeItem* item) {
            if (!found && Narrow(YPresetFolderNode::NameOf(item)) == name) found = item;
        });
        return found;
    }
    void SelectFolder(const std::string& name) {
        YTreeItem* item = name.empty() ? window->GetRootNode() : Folder(name);
        ASSERT_NE(item, nullptr) << name;
        window->GetTree()->SelectItem(item, false);
        window->Actualise();
    }
    void SelectRow(int32_t row) { window->GetList()->SetSelectedBinding(YBinding<int32_t>(row), false); }
    // The captions' names of the list's rows, joined by ",".
    std::string Rows() {
        std::string out;
        YPresetListControl* list = window->GetList();
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            if (i) out += ",";
            out += Attribute(*list->GetPreset(i), "name");
        }
        return out;
    }
    static YDialogAnswer Ok(const std::string& text, const std::string& info = std::string()) {
        return YDialogAnswer{1, Wide(text), Wide(info)};
    }

    TempFolder folder;
    YString path;
    ValueTarget target;
    YPresetManager manager;
    YScriptedDialogPresenter script;
    std::unique_ptr<YPresetsWindow> window;
};

} // namespace presetwin
