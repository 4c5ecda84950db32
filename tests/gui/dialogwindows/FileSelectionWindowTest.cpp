// The file selection window: OK with a chosen file, OK without one, Cancel and Escape.

#include "DialogTestSupport.h"

#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

YString Y(const fs::path& path) { return YString::FromCString(path.string().c_str()); }
constexpr uint32_t kEscape = 27;

class FileSelectionWindow : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-selwindow-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        std::ofstream(root / "sub" / "take.wav") << "x";
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

} // namespace

TEST_F(FileSelectionWindow, OkGivesTheChosenFileAndCancelKeepsThePath) {
    YString path = Y(root / "sub" / "take.wav");
    std::string name;
    Script({Inspect([&](YControl& window) { name = ::Narrow(window.GetName()); }), ClickOn("ok")});
    EXPECT_TRUE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), path));
    EXPECT_EQ(name, "File_Sample");
    EXPECT_EQ(::Narrow(path), (root / "sub" / "take.wav").string());
    EXPECT_EQ(windowTitle, "Load sample");

    YString kept = Y(root / "sub" / "take.wav");
    Script({ClickOn("cancel")});
    EXPECT_FALSE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), kept));
    Script({Key(kEscape)});
    EXPECT_FALSE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), kept));
    EXPECT_EQ(::Narrow(kept), (root / "sub" / "take.wav").string());
}

TEST_F(FileSelectionWindow, OkWithoutAFileTellsTheUserAndStaysOpen) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YFileSelectionWindow window(nullptr, "Sample", "Load", nullptr, Y(root), 0x3E);
    window.OnOk();
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(::Narrow(script.GetRequests()[0].message), "You have to select a file.");
    window.GetSelector()->ShowPath(Y(root / "sub" / "take.wav"));
    EXPECT_EQ(::Narrow(window.GetFileName()), "take.wav");
}
