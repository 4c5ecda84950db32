#include "ControlFromDescription.h"

#include "core/YException.h"
#include "gui/control/YStyleBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {
class DoubleScaleStyle : public YStyleBase {
public:
    double GetScaleFactor() override { return 2.0; }
};

// A child that keeps a number as its state.
class Counter : public YControl {
public:
    using YControl::YControl;
    int32_t value = 0;
    bool SaveWindowState(YXMLItem& item) override {
        YVariant number;
        number.SetText(YString::FromInteger(value));
        item.SetAttribute(YHashedString(YString("value")), number);
        return true;
    }
    void LoadWindowState(const YXMLItem& item) override {
        if (auto* node = item.FindAttribute(YHashedString(YString("value"))))
            value = node->GetValue().ToInt32();
    }
    void ResetState() override { value = -1; }
};

// The user data folder is resolved once per process: one folder for the whole suite.
std::filesystem::path DataFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("kw_control_state_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        setenv("KW_USER_DATA_DIR", path.c_str(), 1);
        return path;
    }();
    return folder;
}

// Removes the suite's data folder when the suite ends.
class DataFolderCleanUp : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("kw_control_state_" + std::to_string(::getpid())),
                                    ignored);
    }
};
const auto* const kCleanUp = ::testing::AddGlobalTestEnvironment(new DataFolderCleanUp);

struct StateWindow {
    DoubleScaleStyle style;
    std::unique_ptr<YControl> window;
    Counter* counter;
    explicit StateWindow(const char* name) {
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString::FromCString(name));
        window->SetStyle(&style);
        counter = new Counter(window.get(), YString("counter"));
        counter->enableSaveState = true;
    }
};
} // namespace

TEST(WindowState, RoundTripsThroughTheWindowsFileInDesignUnits) {
    const std::filesystem::path folder = DataFolder();
    StateWindow saved("Mixer");
    saved.window->SetScreenPosition({40, 30});
    saved.window->SetSize({301, 200});
    saved.counter->value = 7;
    try {
        saved.window->SaveWindowStateFile();
    } catch (const YException& e) {
        FAIL() << Narrow(e.GetMessage());
    }
    const std::string path = Narrow(saved.window->GetWindowStatePath());
    ASSERT_GE(path.size(), 22u);
    EXPECT_EQ(path.substr(path.size() - 22), "/Window_Mixer.winstate");
    EXPECT_TRUE(std::filesystem::exists(path));
    StateWindow loaded("Mixer");
    int stateChanges = 0;
    loaded.window->GetNotifyEvent(YControl::kOnStateChange).Add([&](YControl&) { ++stateChanges; });
    ASSERT_TRUE(loaded.window->LoadWindowStateFile());
    EXPECT_EQ(loaded.window->GetScreenPosition(), (YPoint{40, 30}));
    // 301 / 2 is kept as 151 design units: the size comes back as 302.
    EXPECT_EQ(loaded.window->GetSize(), (YSize{302, 200}));
    EXPECT_EQ(loaded.counter->value, 7);
    EXPECT_EQ(stateChanges, 1);
    (void)folder;
}

TEST(WindowState, ADamagedFileLeavesTheDefaultsAndIsReplacedOnTheNextSave) {
    DataFolder();
    StateWindow window("Broken");
    const std::string path = Narrow(window.window->GetWindowStatePath());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string("\x00\xff\x13garbage", 10);
    window.window->SetSize({50, 50});
    EXPECT_FALSE(window.window->LoadWindowStateFile());
    EXPECT_EQ(window.window->GetSize(), (YSize{50, 50}));
    window.window->SaveWindowStateFile();
    StateWindow again("Broken");
    EXPECT_TRUE(again.window->LoadWindowStateFile());
    EXPECT_EQ(again.window->GetSize(), (YSize{50, 50}));
    // The child's state came from the new file, not from a reset.
    EXPECT_EQ(again.counter->value, 0);
}

// Saving answers whether anything was written: a window always writes its place; a plain child only
// when it keeps something of its own or one of its own children wrote.
TEST(WindowState, SavingAnswersWhetherAnythingWasWritten) {
    StateWindow state("Answers");
    YXMLItem item(YString("WindowState"));
    EXPECT_TRUE(state.window->SaveWindowState(item));

    auto* plain = new YControl(state.window.get(), YString("plain"));
    YXMLItem nothing(YString("plain"));
    EXPECT_FALSE(plain->SaveWindowState(nothing));
    EXPECT_EQ(nothing.GetAttributes().GetCount(), 0);
    plain->collapsable = true;
    plain->enableSaveState = true;
    EXPECT_TRUE(plain->SaveWindowState(nothing)) << "a collapsable control writes its collapsed state";

    auto* group = new YControl(state.window.get(), YString("group"));
    group->saveSubControlState = true;
    auto* counter = new Counter(group, YString("inner"));
    counter->enableSaveState = true;
    YXMLItem groupState(YString("group"));
    EXPECT_TRUE(group->SaveWindowState(groupState)) << "a child that wrote makes its parent's answer";
}

// A window that saves as it is hidden leaves the state a new window reads back, after the runs it
// keeps: every run, or with the accepted-only setting a run that ended with no result or with Ok.
TEST(WindowState, AWindowSavingOnHidingKeepsTheRunsItIsMeantTo) {
    DataFolder();
    const struct {
        bool autoSave;
        bool acceptedOnly;
        int32_t result;
        bool saved;
    } cases[] = {{false, false, YControl::kModalOk, false},   {true, false, YControl::kModalCancel, true},
                 {true, true, YControl::kModalNone, true},    {true, true, YControl::kModalOk, true},
                 {true, true, YControl::kModalCancel, false}, {true, true, YControl::kModalNo, false}};
    for (const auto& c : cases) {
        const std::string label =
            std::to_string(c.autoSave) + std::to_string(c.acceptedOnly) + " " + std::to_string(c.result);
        StateWindow window("Hiding");
        const std::filesystem::path path = Narrow(window.window->GetWindowStatePath());
        std::filesystem::remove(path);
        window.window->autoSaveState = c.autoSave;
        window.window->autoSaveAcceptedOnly = c.acceptedOnly;
        window.window->ShowModeless();
        window.window->SetScreenPosition({12, 34});
        window.counter->value = 5;
        window.window->EndModal(c.result);
        EXPECT_FALSE(window.window->IsShownInTree()) << label;
        ASSERT_EQ(std::filesystem::exists(path), c.saved) << label;
        if (!c.saved) continue;
        StateWindow loaded("Hiding");
        ASSERT_TRUE(loaded.window->LoadWindowStateFile()) << label;
        EXPECT_EQ(loaded.window->GetScreenPosition(), (YPoint{12, 34})) << label;
        EXPECT_EQ(loaded.counter->value, 5) << label;
    }
}

// Only the hiding of a shown window saves; a window that goes while shown saves nothing, while the
// windows it owns are closed, not destroyed, and keep their state.
TEST(WindowState, SavingOnHidingLeavesOutHiddenAndDestroyedWindows) {
    DataFolder();
    auto owner = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("OwnerGoes"));
    auto owned = std::make_unique<YControl>(YControl::WindowTag{}, owner.get(), YString("OwnedStays"));
    const std::filesystem::path ownerPath = Narrow(owner->GetWindowStatePath());
    const std::filesystem::path ownedPath = Narrow(owned->GetWindowStatePath());
    std::filesystem::remove(ownerPath);
    std::filesystem::remove(ownedPath);
    for (YControl* window : {owner.get(), owned.get()}) window->autoSaveState = true;

    owned->HideWindow();
    EXPECT_FALSE(std::filesystem::exists(ownedPath)) << "a window never shown has nothing to keep";

    owner->ShowModeless();
    owned->ShowModeless();
    owned->SetScreenPosition({21, 43});
    owner.reset();
    EXPECT_FALSE(std::filesystem::exists(ownerPath));
    EXPECT_FALSE(owned->IsShownInTree());
    ASSERT_TRUE(std::filesystem::exists(ownedPath));
    YControl reread(YControl::WindowTag{}, nullptr, YString("OwnedStays"));
    ASSERT_TRUE(reread.LoadWindowStateFile());
    EXPECT_EQ(reread.GetScreenPosition(), (YPoint{21, 43}));
}

// The description's window settings decide what a window closed by the user leaves behind.
TEST(WindowState, ADescribedWindowSavesOnClosingAsItsSettingsSay) {
    DataFolder();
    const struct {
        const char* settings;
        bool saved;
        bool sized;
    } cases[] = {{"", true, true},
                 {R"(autosavestate="0")", false, false},
                 {R"(autosavestate="1" savewindowsize="0")", true, false},
                 {R"(autosavestate="1" savewindowsize="1")", true, true}};
    for (const auto& c : cases) {
        const std::string xml =
            std::string(R"(<w type="container" name="Described" sizex="120" sizey="90" )") + c.settings +
            "/>";
        std::unique_ptr<YControl> window = ControlFromDescription(xml);
        ASSERT_NE(window, nullptr) << c.settings;
        const std::filesystem::path path = Narrow(window->GetWindowStatePath());
        std::filesystem::remove(path);
        window->ShowModeless();
        window->SetScreenPosition({5, 6});
        window->Close();
        ASSERT_EQ(std::filesystem::exists(path), c.saved) << c.settings;
        if (!c.saved) continue;
        YXMLItem state;
        state.LoadFromFile(window->GetWindowStatePath());
        EXPECT_TRUE(state.HasAttribute(YHashedString(YString("WindowPos")))) << c.settings;
        EXPECT_EQ(state.HasAttribute(YHashedString(YString("WindowSize"))), c.sized) << c.settings;
    }
}

// A window keeps its children's states unless it clears the flag for them: then its file holds its
// own place alone, and loading it leaves the children as they are rather than resetting them.
TEST(WindowState, AWindowKeepsItsChildrenUnlessItsSubControlFlagIsCleared) {
    DataFolder();
    for (const bool withChildren : {true, false}) {
        StateWindow saved("Children");
        if (!withChildren) saved.window->saveSubControlState = false;
        saved.window->SetScreenPosition({8, 9});
        saved.counter->value = 4;
        saved.window->SaveWindowStateFile();
        YXMLItem state;
        state.LoadFromFile(saved.window->GetWindowStatePath());
        EXPECT_EQ(state.FindSubItem(YString("counter")) != nullptr, withChildren) << withChildren;

        StateWindow loaded("Children");
        if (!withChildren) loaded.window->saveSubControlState = false;
        loaded.counter->value = 2;
        ASSERT_TRUE(loaded.window->LoadWindowStateFile());
        EXPECT_EQ(loaded.window->GetScreenPosition(), (YPoint{8, 9})) << withChildren;
        EXPECT_EQ(loaded.counter->value, withChildren ? 4 : 2) << withChildren;
    }
}
