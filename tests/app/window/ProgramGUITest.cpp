// The window run's GUI start-up of the program's own module, in-process on the headless window
// layer: every maker, presenter, hook and setting that the libraries leave to the program is filled
// by it, whatever an earlier test in the process left installed.

#include "app/YKestrawinModule.h"
#include "core/text/YString.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YContextMenu.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListScroller.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/drawing/fonts/YFontList.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/controls/YTracker.h"
#include "gui/values/controls/YValueEntry.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetServices.h"
#include "presets/gui/YPresetBarButtons.h"
#include "presets/gui/YPresetsWindow.h"
#include "support/HostFolderSandbox.h"
#include "system/files/HostPath.h"
#include "system/module/YModule.h"
#include "core/text/YPathText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Every seam back to empty, so that only the start-up under test can fill it.
void ClearSeams() {
    // These setters change state of the whole process, not of one module. Makers held as plain
    // pointers are emptied with nullptr and callables with an empty object, which is why the test
    // later compares some with nullptr and converts others to bool.
    YWindowsModule::SetStyleMaker(nullptr);
    YWindowsModule::SetBuiltInStyleMaker(nullptr);
    SetButtonMaker({});
    SetLabelMaker({});
    SetSwitchedStateReader({});
    SetContextMenuPresenter({});
    SetEditMenuPresenter({});
    SetTabSetMenuPresenter({});
    SetListScrollerMaker({});
    SetEditScrollBarMaker({});
    SetRepeaterButtonMaker(nullptr);
    YEnvelopeGraphMenu::GetStepEditor() = nullptr;
    SetStyleSettingsWindowMaker(nullptr);
    // The getter returns a reference, so an empty presenter cannot be told by a null check. The
    // test looks for the window presenter's type instead.
    SetDialogPresenter(nullptr);
    SetValueEntryMaker({});
    SetHelpPresenter({});
    SetHelpButtonDocumentation(0, {});
    SetCaptionToolRunner({});
    SetSubWindowDocumenter({});
    RemovePresetControls();
    SetPresetsWindowOpener({});
    // Running up to Count clears a newly added command as well. The table in the test names its
    // commands one by one, so a new command needs a row there too.
    for (int32_t c = 0; c < static_cast<int32_t>(YPresetsWindowCommand::Count); ++c)
        SetPresetsWindowCommand(static_cast<YPresetsWindowCommand>(c), {});
    // Starts from false, so a true value after the start-up can only have come from the settings
    // file.
    SetPresetSecretFeatures(false);
}

} // namespace

TEST(ProgramGUI, TheWindowRunsStartUpFillsEverySeamAndPassesTheSecretFeatures) {
    // The sandbox comes first, as the fonts folder and the settings path are both looked up after
    // it.
    kwtest::SandboxRoot("appwindow");
    // The style needs a font: the sandbox's fonts folder gets one, and the process's font list,
    // which an earlier test may have read empty, is read again.
    const std::filesystem::path fonts = std::getenv("KW_FONTS_DIR");
    // Without skip_existing the copy would throw if the font were already there, for example from
    // another test using the same folder.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::skip_existing);
    YFontList::GetSystem().Rescan();
    platform::window::ResetForTesting();
    platform::window::UseManualClock(true, 100000);
    const std::filesystem::path settings = ToHostPath(GetGPUSettingsPath());
    // An ofstream creates the file but not its folders, so they have to exist before the write.
    std::filesystem::create_directories(settings.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // StartGUI reads it. Enable is 0 on purpose: the table expects 1, which shows that the
    // start-up overrules the file, while SecretFeatures has to be taken from it.
    std::ofstream(settings) << "<GPU SecretFeatures=\"1\" Enable=\"0\"/>";
    ClearSeams();
    {
        // The block ends the module's life before the seams are emptied and the window layer is
        // reset.
        YKestrawinModule module;
        module.StartGUI();

        struct Seam {
            const char* name;
            bool filled;
        };
        const auto presetsCommand = [](YPresetsWindowCommand command) {
            return static_cast<bool>(GetPresetsWindowCommand(command));
        };
        // The whole table is evaluated right after StartGUI, before any maker is used, so a seam
        // that is filled only on first use would show as empty. The last two rows belong together:
        // the windows' own settings and the global ones must both end at 1.
        const Seam seams[] = {
            {"style maker", YWindowsModule::GetStyleMaker() != nullptr},
            {"built-in style maker", YWindowsModule::GetBuiltInStyleMaker() != nullptr},
            {"control services", GetControlServices() != nullptr},
            {"button maker", static_cast<bool>(GetButtonMaker())},
            {"label maker", static_cast<bool>(GetLabelMaker())},
            {"caption button state reader", static_cast<bool>(GetSwitchedStateReader())},
            {"context menu presenter", static_cast<bool>(GetContextMenuPresenter())},
            {"edit menu presenter", static_cast<bool>(GetEditMenuPresenter())},
            {"tab set menu presenter", static_cast<bool>(GetTabSetMenuPresenter())},
            {"list scroller maker", static_cast<bool>(GetListScrollerMaker())},
            {"edit scroll bar maker", static_cast<bool>(GetEditScrollBarMaker())},
            {"repeater button maker", GetRepeaterButtonMaker() != nullptr},
            {"envelope step editor", static_cast<bool>(YEnvelopeGraphMenu::GetStepEditor())},
            {"style settings window maker", GetStyleSettingsWindowMaker() != nullptr},
            {"window dialog presenter", dynamic_cast<YWindowDialogPresenter*>(&GetDialogPresenter()) != nullptr},
            {"value entry maker", static_cast<bool>(GetValueEntryMaker())},
            {"help presenter", static_cast<bool>(GetHelpPresenter())},
            {"help button documentation", static_cast<bool>(GetHelpButtonDocumentation())},
            {"caption tool runner", static_cast<bool>(GetCaptionToolRunner())},
            {"sub-window documenter", static_cast<bool>(GetSubWindowDocumenter())},
            {"preset control services", GetPresetControlServices() != nullptr},
            {"presets window opener", static_cast<bool>(GetPresetsWindowOpener())},
            {"presets export", presetsCommand(YPresetsWindowCommand::Export)},
            {"presets import", presetsCommand(YPresetsWindowCommand::Import)},
            {"presets import all", presetsCommand(YPresetsWindowCommand::ImportAll)},
            {"presets authors", presetsCommand(YPresetsWindowCommand::Authors)},
            {"presets backup", presetsCommand(YPresetsWindowCommand::Backup)},
            {"presets restore", presetsCommand(YPresetsWindowCommand::Restore)},
            {"secret features from GPU.xml", GetPresetSecretFeatures()},
            {"GPU drawing over GPU.xml's switch", GetWindows() && GetWindows()->GetSettings().enable == 1},
            {"the global switch set for GPU drawing too", GetGlobalSettings().enable == 1},
        };
        // EXPECT lets the loop go on, so one run names each seam left empty.
        for (const Seam& seam : seams) EXPECT_TRUE(seam.filled) << seam.name;

        // The makers make the real things: a push button, the textured style of the module.
        YControl* window = module.GetRootControl();
        // The root control is the parent of the button made next, so the test cannot go on without
        // it.
        ASSERT_NE(window, nullptr);
        // A filled maker could still return some other control. The casts check the type that was
        // really made.
        EXPECT_NE(dynamic_cast<YButton*>(MakeButton(window, YString("Probe"), YSharedText())), nullptr);
        EXPECT_NE(dynamic_cast<YTexturedStyle*>(module.GetStyle()), nullptr);
        // Looks the types up by the names used for them in the registry. A type that was not
        // registered gives a null pointer.
        YGUITypeRegistry& registry = EnsureTypeRegistry();
        for (const char* type : {"button", "edit", "knob", "filelistbox", "directorytree", "fileselector",
                                 "grapheditor", "signalgeneratoreditor", "coloreditor", "colorselectbutton"})
            EXPECT_NE(registry.FindElement(YString::FromCString(type)), nullptr) << type;
    }
    // Leaves no hook of this start-up behind for later tests in the same process.
    ClearSeams();
    platform::window::ResetForTesting();
}

// The program's module keeps its style configuration in the product's own folder of the maker's
// user data, whatever the program file is called.
TEST(ProgramGUI, TheWindowRunReadsTheStyleConfigurationOfTheProductsFolder) {
    kwtest::SandboxRoot("appstyle");
    const std::filesystem::path fonts = std::getenv("KW_FONTS_DIR");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::skip_existing);
    // Reads the fonts again after the copy, because a list read earlier in the process would not
    // contain the new file.
    YFontList::GetSystem().Rescan();
    platform::window::ResetForTesting();
    platform::window::UseManualClock(true, 100000);
    // The folder is given by a fixed name, while this test runs in an executable of its own. A
    // module that derived the folder from its program file would look elsewhere and miss the
    // configuration.
    const std::filesystem::path own =
        ToHostPath(CombinePaths(YModule::GetDataPath_User(YString("YKestrawin"), false), "StyleSettingsV13.cfg"));
    // Written before StartGUI, since the source of the configuration is checked straight after it.
    std::ofstream(own) << "<StyleConfiguration Style=\"Charcoal\"/>";
    ClearSeams();
    {
        YKestrawinModule module;
        module.StartGUI();
        // The check is on where the configuration came from, not on the style's look. A built-in
        // fallback could produce a style too, but would not report this source.
        EXPECT_EQ(module.GetStyleConfigurationSource(), 1) << "the file in the product's folder was read";
    }
    // Removed once the module is gone, so that no later start finds this stored style.
    std::filesystem::remove(own);
    ClearSeams();
    platform::window::ResetForTesting();
}
