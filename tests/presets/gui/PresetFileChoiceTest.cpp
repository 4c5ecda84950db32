// The Import's file choice in the real file selection window, scripted.

#include "gui/dialogwindows/DialogTestSupport.h"
#include "gui/dialogwindows/PathText.h"

#include "gui/controls/YEdit.h"
#include "presets/gui/YPresetFileChoice.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// The host folders are resolved once per process: with every suite run in one process, the
// sandbox comes before the first suite reads a folder, so no window keeps its state in the real
// home.
class PresetsSandbox : public ::testing::Environment {
public:
    void SetUp() override { kwtest::SandboxRoot("presetsgui"); }
};
const auto* const kPresetsSandbox = ::testing::AddGlobalTestEnvironment(new PresetsSandbox);

class PresetFileChoice : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("presetsgui");
        root = fs::temp_directory_path() / ("kw-presetchoice-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        std::ofstream(root / "Pads.ypresets") << "x";
        std::ofstream(root / "notes.txt") << "x";
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

TEST_F(PresetFileChoice, ImportGivesTheChosenFileAndTheTextForTheInformation) {
    std::string name;
    Script({Inspect([&](YControl& window) {
                name = ::Narrow(window.GetName());
                auto* info = dynamic_cast<YEdit*>(FindDialogControl(window, YString("Info")));
                ASSERT_NE(info, nullptr);
                EXPECT_TRUE(info->IsMultiLine());
                info->SetText(YString("Author: Ann\n"));
            }),
            ClickOn("ok")});
    YString path = Y(root / "Pads.ypresets");
    YString prefix;
    ASSERT_TRUE(ChoosePresetFolderFileToImport(nullptr, Y(root), path, prefix));
    EXPECT_EQ(name, "File_ExportPresets");
    EXPECT_EQ(windowTitle, "Import a preset directory");
    EXPECT_EQ(::Narrow(path), (root / "Pads.ypresets").string());
    EXPECT_EQ(::Narrow(prefix), "Author: Ann\n");

    Script({ClickOn("cancel")});
    YString kept;
    EXPECT_FALSE(ChoosePresetFolderFileToImport(nullptr, Y(root), kept, prefix));
    EXPECT_TRUE(kept.IsEmpty());
}

} // namespace
