#include "ControlFromDescription.h"
#include "HeadlessWindows.h"

#include "core/YException.h"
#include "gui/control/YStyleBase.h"

#include "platform/window/WindowCore.h"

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
        window->resizableX = window->resizableY = true;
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

// A window reads its file back once, as it is first shown: a window that keeps no state takes
// nothing from it, one whose place is given by code takes no place, and one that cannot be resized
// keeps its layout's size in that direction. Sizes are kept in design units (half, in this style).
TEST(WindowState, AWindowTakesItsStateBackOnItsFirstShowOnly) {
    DataFolder();
    const struct {
        const char* label;
        void (*set)(YControl&);
        bool place;
        bool child;
        YSize size;
    } cases[] = {
        {"resizable", [](YControl&) {}, true, true, {480, 320}},
        {"fixed height", [](YControl& w) { w.resizableY = false; }, true, true, {480, 50}},
        {"keeps nothing", [](YControl& w) { w.autoSaveState = false; }, false, false, {50, 50}},
        {"placed by code", [](YControl& w) { w.saveWindowPos = false; }, false, true, {480, 320}},
        {"own place only", [](YControl& w) { w.saveSubControlState = false; }, true, false, {480, 320}},
    };
    for (const auto& c : cases) {
        StateWindow saved("Reopened");
        saved.window->ShowModeless();
        saved.window->SetScreenPosition({70, 80});
        saved.window->SetSize({480, 320});
        saved.counter->value = 9;
        saved.window->HideWindow();

        StateWindow shown("Reopened");
        c.set(*shown.window);
        shown.window->SetSize({50, 50});
        EXPECT_EQ(shown.counter->value, 0) << c.label << ": nothing is read before the window shows";
        shown.window->ShowModeless();
        EXPECT_EQ(shown.window->GetScreenPosition() == (YPoint{70, 80}), c.place) << c.label;
        EXPECT_EQ(shown.counter->value, c.child ? 9 : 0) << c.label;
        EXPECT_EQ(shown.window->GetSize(), c.size) << c.label;

        // Hidden and shown again, the window stays as it was left.
        shown.counter->value = 3;
        shown.window->SetScreenPosition({1, 2});
        const bool keeps = shown.window->autoSaveState;
        shown.window->autoSaveState = false;
        shown.window->HideWindow();
        shown.window->autoSaveState = keeps;
        shown.window->ShowModeless();
        EXPECT_EQ(shown.counter->value, 3) << c.label;
        EXPECT_EQ(shown.window->GetScreenPosition(), (YPoint{1, 2})) << c.label;
        shown.window->autoSaveState = false;
    }
}

namespace {
using WindowStateOnScreen = HeadlessWindows;
} // namespace

// A place kept from a monitor that is gone puts the shown window on the work area that remains, at
// the kept size; a pop-up opened at the pointer stands there whatever its file holds.
TEST_F(WindowStateOnScreen, AKeptPlaceOffEveryScreenComesBackWithinReach) {
    DataFolder();
    namespace pw = platform::window;
    const pw::Rect work = pw::GetPrimaryWorkArea();
    const struct {
        YPoint kept;
        YPoint placed;
    } cases[] = {{{300, 200}, {300, 200}},
                 {{5000, -3000}, {work.right - 400, 0}},
                 {{-900, 4000}, {0, work.bottom - 300}}};
    for (const auto& c : cases) {
        {
            YControl kept(YControl::WindowTag{}, nullptr, YString("Faraway"));
            kept.resizableX = kept.resizableY = true;
            kept.SetScreenPosition(c.kept);
            kept.SetSize({400, 300});
            kept.SaveWindowStateFile();
        }
        YControl* window = MakeWindow("Faraway", {120, 90}, false);
        window->autoSaveState = true;
        window->resizableX = window->resizableY = true;
        window->ShowModeless();
        const pw::Rect rect = pw::GetWindowRect(BackEnd()->GetNativeHandle(window));
        EXPECT_EQ((YPoint{rect.left, rect.top}), c.placed) << c.kept.x << "," << c.kept.y;
        EXPECT_EQ(rect.right - rect.left, 400) << c.kept.x;
        EXPECT_EQ(rect.bottom - rect.top, 300) << c.kept.x;
        window->autoSaveState = false;
        window->HideWindow();
    }

    YControl* owner = MakeWindow("Owner", {400, 300});
    owner->MoveWindowOnScreen({100, 100});
    auto* field = new YControl(owner, YString("field"));
    field->SetRect({20, 30, 119, 49});
    YControl* popup = MakeWindow("Faraway", {50, 40}, false, owner);
    popup->autoSaveState = true;
    popup->PopupAtMouse(field, 1);
    popup->ShowModeless();
    const pw::Rect rect = pw::GetWindowRect(BackEnd()->GetNativeHandle(popup));
    EXPECT_EQ((YPoint{rect.left, rect.top}), field->ClientToScreen({0, 20}));
    popup->autoSaveState = false;
}

// A window saved maximised opens maximised, over the work area; one saved as it was opens so.
TEST_F(WindowStateOnScreen, AWindowKeptMaximisedOpensMaximised) {
    DataFolder();
    namespace pw = platform::window;
    for (const bool maximised : {true, false}) {
        YControl* saved = MakeWindow("Maximised", {300, 200});
        std::filesystem::remove(Narrow(saved->GetWindowStatePath()));
        saved->autoSaveState = true;
        saved->resizableX = saved->resizableY = true;
        saved->ShowWindow();
        if (maximised) BackEnd()->MaximizeWindow(saved);
        Pump();
        saved->HideWindow();
        YXMLItem state;
        state.LoadFromFile(saved->GetWindowStatePath());
        const YXMLAttributeNode* kept = state.FindAttribute(YHashedString(YString("maximized")));
        ASSERT_NE(kept, nullptr) << maximised;
        EXPECT_EQ(kept->GetValue().ToInt32(), maximised ? 1 : 0);

        YControl* shown = MakeWindow("Maximised", {300, 200}, false);
        shown->autoSaveState = true;
        shown->resizableX = shown->resizableY = true;
        shown->ShowModeless();
        EXPECT_EQ(BackEnd()->IsWindowMaximized(shown), maximised);
        const pw::Rect rect = pw::GetWindowRect(BackEnd()->GetNativeHandle(shown));
        const pw::Rect work = pw::GetPrimaryWorkArea();
        EXPECT_EQ(rect.right - rect.left == work.right - work.left, maximised) << rect.right - rect.left;
        shown->autoSaveState = saved->autoSaveState = false;
    }
}
