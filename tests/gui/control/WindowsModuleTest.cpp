// The GUI module: the window-system object lives while modules do, and a module's GUI starts once.

#include "ControlTestSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowsModule.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWindows.h"
#include "gui/settings/YGlobalSettings.h"
#include "platform/window/WindowCore.h"
#include "support/WindowSystemTick.h"
#include "system/events/YEvent.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace pw = platform::window;

namespace {
// Message texts caught by RecordBox. The list is static and outlives each test, so a test that
// counts entries has to clear it first.
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}
// A plain function, so its address can be given to the window system as the error message
// observer. Texts are narrowed to compare directly with string literals.
void RecordBox(const YString& text) { Shown().push_back(Narrow(text)); }

// The user data folder of this program's suites, set before anything resolves it (the module reads
// "GPU.xml" from it); the window-state suite removes it at the end.
std::filesystem::path UserDataFolder() {
    // The process id keeps two runs at the same time apart. The name has to match the one the
    // window-state suite builds, or its clean-up would miss this folder.
    return std::filesystem::temp_directory_path() / ("kw_control_state_" + std::to_string(::getpid()));
}
// The lambda runs while the program's static objects are initialised, before a test body can ask
// for the folder. The constant exists only for this side effect.
const bool kUserDataFolderSet = [] {
    std::filesystem::create_directories(UserDataFolder());
    setenv("KW_USER_DATA_DIR", UserDataFolder().c_str(), 1);
    return true;
}();
} // namespace

TEST(WindowsModule, TheWindowSystemLivesWhileModulesDoAndTheGUIStartsOnce) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    // The test counts modules from zero, so it can't start while a module from elsewhere is still
    // alive.
    ASSERT_EQ(GetWindows(), nullptr);
    auto first = std::make_unique<YWindowsModule>();
    YWindows* windows = GetWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->IsTickRunning());
    // A further module joins the window system that is already there: same pointer, and the count
    // goes from 1 to 2.
    auto second = std::make_unique<YWindowsModule>();
    EXPECT_EQ(GetWindows(), windows);
    EXPECT_EQ(YWindowsModule::GetUsageCount(), 2);

    YStyleBase style;
    first->InitializeGUISubsystem(&style);
    YControl* root = first->GetRootControl();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(windows->GetBackEnd(), nullptr);
    EXPECT_EQ(first->GetStyle(), &style);
    // Starting the same module again with another style changes nothing: the root control and the
    // style of the first start stay.
    YStyleBase other;
    first->InitializeGUISubsystem(&other);
    EXPECT_EQ(first->GetRootControl(), root);
    EXPECT_EQ(first->GetStyle(), &style);

    // The module that started the GUI goes first, yet the window system stays, because the second
    // module still counts. Only the last one takes it down, along with its use of the timer
    // window.
    first.reset();
    EXPECT_EQ(GetWindows(), windows);
    second.reset();
    EXPECT_EQ(GetWindows(), nullptr);
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 0);
    // A new window system reads the settings again.
    YWindowsModule::SetSettingsReader([](YGUISettings& settings) { settings.fps = 50; });
    // Settings are read while the first module is constructed, so the replaced reader had to be in
    // place before this line.
    auto third = std::make_unique<YWindowsModule>();
    ASSERT_NE(GetWindows(), nullptr);
    EXPECT_EQ(GetWindows()->GetSettings().fps, 50);
    EXPECT_TRUE(GetWindows()->IsTickRunning());
    third.reset();
    // A window system that fails while it is made leaves none behind and counts no module.
    YWindowsModule::SetSettingsReader([](YGUISettings&) { throw YException(YString("unreadable")); });
    // The reader's exception leaves through the constructor, so no module exists afterwards whose
    // destruction could lower the count. Construction itself has to undo what it began.
    EXPECT_THROW(YWindowsModule failing, YException);
    EXPECT_EQ(GetWindows(), nullptr);
    EXPECT_EQ(YWindowsModule::GetUsageCount(), 0);
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 0);
    // The reader is shared by the whole class and outlives the modules. Left throwing, it would
    // break the next test that makes a first module.
    YWindowsModule::SetSettingsReader(&YWindowsModule::ReadGlobalGUISettings);
    pw::ResetForTesting();
}

// What controls and other threads queue for the GUI thread runs at the window system's tick, from
// the moment the first module exists: nothing else has to hand the tick the program's queue.
// A style handed over is prepared for the module and registered: the window system deletes it when
// the module lets go. UpdateStyle re-applies the module's style to the windows that use it.
TEST(WindowsModule, AHandedOverStyleIsPreparedRegisteredAndUpdated) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    // The counts live outside the style and are declared before the module, so they can still be
    // read after the style has been deleted.
    struct Counts {
        int32_t prepared = 0;
        int32_t controlsPrepared = 0;
        bool deleted = false;
        YModule* owner = nullptr;
    } counts;
    struct CountingStyle final : YStyleBase {
        explicit CountingStyle(Counts& c) : counts(c) {}
        // Reports the deletion through the outer counts, since the test can't ask a deleted style.
        ~CountingStyle() override { counts.deleted = true; }
        void Prepare(YModule* module) override {
            ++counts.prepared;
            counts.owner = module;
        }
        void PrepareControl(YControl&) override { ++counts.controlsPrepared; }
        Counts& counts;
    };
    {
        YWindowsModule module;
        // Passing a unique_ptr gives the style away. From here on the test only borrows the
        // pointer that GetStyle returns.
        module.InitializeGUISubsystem(std::make_unique<CountingStyle>(counts));
        YStyleBase* style = module.GetStyle();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(counts.prepared, 1);
        EXPECT_EQ(counts.owner, &module);
        EXPECT_EQ(style->GetReferenceCount(), 1);
        const std::vector<YSharedStyle*> listed = GetWindows()->GetStyleList();
        EXPECT_NE(std::find(listed.begin(), listed.end(), style), listed.end());

        {
            // The inner block destroys the window before CloseYWindows, so no window of this test
            // still uses the style when it is deleted.
            YControl window(YControl::WindowTag{}, nullptr, YString("styled"));
            window.SetStyle(style);
            window.CreateWindow(window.GetName(), {100, 50});
            // Setting the style and creating the window may already have prepared controls, so the
            // check is for growth from this point, not for a fixed number.
            const int32_t before = counts.controlsPrepared;
            module.UpdateStyle();
            EXPECT_GT(counts.controlsPrepared, before) << "the window read its style again";
        }
        // Checked while the module is still in scope, which shows that closing releases the style
        // and not the module's destructor.
        module.CloseYWindows();
        EXPECT_TRUE(counts.deleted);
    }
    // A module without a style updates nothing.
    YWindowsModule bare;
    bare.UpdateStyle();
    pw::ResetForTesting();
}

TEST(WindowsModule, FromTheFirstModuleOnTheTickRunsTheProgramsPendingEvents) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    struct Listener : YEventTarget {
        int32_t heard = 0;
        void On(YNotifyEventArgs&) { ++heard; }
        ~Listener() override { DisconnectAllEvents(); }
    } listener;
    YNotifyEvent event;
    event.Connect<&Listener::On>(&listener);
    {
        YWindowsModule module;
        // Queued from another thread, as a worker hands its result over.
        std::thread([&] { event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{}); }).join();
        // The worker has been joined, so the call is surely queued by now. A count of 0 shows that
        // queuing doesn't run the listener.
        EXPECT_EQ(listener.heard, 0);
        kwtest::RunWindowSystemTick();
        EXPECT_EQ(listener.heard, 1);
        // Two equal calls before one tick: the count goes from 1 to 3, so they are not merged and
        // a single tick runs both.
        event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{});
        event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{});
        kwtest::RunWindowSystemTick();
        EXPECT_EQ(listener.heard, 3);
    }
    // Without the window system nothing runs the queue.
    event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{});
    EXPECT_EQ(listener.heard, 3);
    // Takes back the call that no tick has run. It refers to a local event and must not wait in
    // the program's queue for a later test's tick.
    event.RemovePendingCall();
    pw::ResetForTesting();
}

// After a save of "GPU.xml" the tick runs at once at the saved rate: 100 per second, every 10 ms
// instead of every 25.
TEST(WindowsModule, ASavedFrameRateRestartsTheTick) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    struct Listener : YEventTarget {
        int32_t heard = 0;
        void On(YNotifyEventArgs&) { ++heard; }
        ~Listener() override { DisconnectAllEvents(); }
    } listener;
    YNotifyEvent event;
    event.Connect<&Listener::On>(&listener);
    // Moves the manual clock on, then takes out and dispatches timer messages alone until none is
    // left. The tick therefore comes only if its timer is due, unlike a tick run directly.
    const auto tickAfter = [](uint32_t milliseconds) {
        pw::AdvanceManualClock(milliseconds);
        pw::Message message;
        while (pw::PeekMessage(message, pw::msg::kTimer, pw::msg::kTimer, true)) pw::DispatchMessage(message);
    };
    {
        YWindowsModule module;
        // Changes the settings in memory only; no file is written here. RestartTickAtSavedRate
        // copies the rate into the running window system.
        GetGlobalSettings().fps = 100;
        YWindowsModule::RestartTickAtSavedRate();
        EXPECT_EQ(GetWindows()->GetSettings().fps, 100);
        event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{});
        // At 100 per second the tick is due after 1000 / 100 = 10 ms. With the former 25 ms it
        // would not be due even after both steps, 20 ms in total.
        tickAfter(10);
        EXPECT_EQ(listener.heard, 1);
        event.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{});
        tickAfter(10);
        EXPECT_EQ(listener.heard, 2);
    }
    // The expectations above don't stop the test, so a call could still be queued here if a tick
    // failed to come.
    event.RemovePendingCall();
    // The rate of 100 sits in global settings that outlive the module, and later tests would
    // otherwise start with it.
    ResetGlobalSettingsForTesting();
    pw::ResetForTesting();
}

TEST(WindowsModule, TheFirstModuleReadsGPUxmlIntoTheWindowSystem) {
    const std::string path = Narrow(GetGPUSettingsPath());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // It stops the test before it could write over a settings file outside the suite's folder.
    ASSERT_EQ(path.rfind(UserDataFolder().string(), 0), 0u) << path;
    {
        // The block closes the stream, so the whole text is in the file before the module reads
        // it.
        std::ofstream file(path);
        file << R"(<GPU Enable="0" FPS="25" HDPI="0" Doc="1"/>)";
    }
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    {
        YWindowsModule module;
        ASSERT_NE(GetWindows(), nullptr);
        // The reference points into the window system and is good only while this block's module
        // lives.
        const YGUISettings& settings = GetWindows()->GetSettings();
        EXPECT_EQ(settings.fps, 25);
        EXPECT_EQ(settings.enable, 0);
        EXPECT_FALSE(settings.hdpi);
        EXPECT_EQ(settings.doc, 1);
    }
    // Both the file and the settings read from it have to go, or later modules would start at 25
    // frames per second.
    std::filesystem::remove(path);
    ResetGlobalSettingsForTesting();
    pw::ResetForTesting();
}

TEST(WindowsModule, WithoutAStyleTheStartFailsWithItsMessageAndLeavesNothing) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    YWindowsModule module;
    GetWindows()->SetErrorMessageObserverForTesting(&RecordBox);
    Shown().clear();
    EXPECT_THROW(module.InitializeGUISubsystem(nullptr), YException);
    // Stops the test here unless exactly one message came, because the next check reads the first
    // entry.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0],
              "Could not initialize the GUI subsystem.\n\nError: No style couldn't be created. Ensure you "
              "have any fonts installed in your operating system. Consider reinstalling the software "
              "and/or operating system.");
    EXPECT_EQ(module.GetRootControl(), nullptr);
    EXPECT_EQ(module.GetStyle(), nullptr);
}

namespace {
// The configurations the styles were made from, by their "Style" and "MainColor" attributes.
std::vector<std::string>& Made() {
    static std::vector<std::string> made;
    return made;
}
// A missing attribute gives "-", so the recorded text shows a value that never arrived instead of
// leaving a gap.
std::string AttributeOf(const YXMLItem& item, const char* name) {
    const auto* node = item.FindAttribute(YHashedString(YString::FromCString(name)));
    return node ? Narrow(node->GetValue().ToText()) : std::string("-");
}
// Records the configuration as it arrives, after file and override have been chosen, which makes
// that choice visible to the test.
YStyleBase* MakeStyle(YWindowsModule&, YXMLItem& configuration) {
    Made().push_back(AttributeOf(configuration, "Style") + " " + AttributeOf(configuration, "MainColor"));
    return new YStyleBase;
}
YVariant Text(const char* text) {
    YVariant value;
    value.SetText(YString::FromCString(text));
    return value;
}
// Writes a "Style" and no "MainColor", so a colour in a recorded entry can only have come from the
// override.
void WriteConfiguration(const YString& path, const char* style) {
    YXMLItem item(YString("StyleConfiguration"));
    item.SetAttribute(YHashedString(YString("Style")), Text(style));
    SaveXMLTextFile(item, path, false);
}
} // namespace

TEST(WindowsModule, TheStyleComesFromTheModulesConfigurationTheCommonOneOrTheOverride) {
    // The same data folder as the other suites of this program: it is resolved once per process.
    const auto folder =
        std::filesystem::temp_directory_path() / ("kw_control_state_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("KW_USER_DATA_DIR", folder.c_str(), 1);
    pw::ResetForTesting();
    YWindowsModule::SetStyleMaker(&MakeStyle);
    YXMLItem override(YString("StyleConfiguration"));
    override.SetAttribute(YHashedString(YString("MainColor")), Text("FF8000"));
    struct Case {
        const char* name;
        bool own, common, perModule, withOverride;
        int32_t source;
        std::string made;
    };
    // The override counts only when the module wants its own configuration and has no file of its
    // own. "common stands in" reads the common file, source 0, and adds the colour: "Common
    // FF8000". "common only" skips the existing own file and ignores the override: "Common -".
    // Source 1 is the own file, -1 is no file at all.
    const std::vector<Case> cases = {
        {"own file", true, true, true, true, 1, "Own -"},
        {"common stands in", false, true, true, true, 0, "Common FF8000"},
        {"common only", true, true, false, true, 0, "Common -"},
        {"none", false, false, true, false, -1, "- -"},
        {"override alone", false, false, true, true, -1, "- FF8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new module, since a module's GUI starts only once.
        YWindowsModule module;
        module.SetDataFolderName(YString("YKestrawin"));
        const YString own = module.GetStyleConfigurationPath(true);
        const YString common = module.GetStyleConfigurationPath(false);
        // Both files are removed first, so a case sees just the ones it writes, even after an
        // earlier run stopped halfway.
        std::filesystem::remove(Narrow(own));
        std::filesystem::remove(Narrow(common));
        if (c.own) WriteConfiguration(own, "Own");
        if (c.common) WriteConfiguration(common, "Common");
        module.perModuleStyleConfiguration = c.perModule;
        Made().clear();
        module.InitializeGUISubsystem(nullptr, c.withOverride ? &override : nullptr);
        EXPECT_NE(module.GetStyle(), nullptr);
        EXPECT_EQ(module.GetStyleConfigurationSource(), c.source);
        // Comparing the whole list also proves that one start makes exactly one style.
        EXPECT_EQ(Made(), (std::vector<std::string>{c.made}));
        std::filesystem::remove(Narrow(own));
        std::filesystem::remove(Narrow(common));
    }
    // The maker is set for the class, not for one module, so it has to be taken out again for the
    // tests that follow.
    YWindowsModule::SetStyleMaker(nullptr);
    pw::ResetForTesting();
}
