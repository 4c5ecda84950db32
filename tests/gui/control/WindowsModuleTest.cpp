// The GUI module: the window-system object lives while modules do, and a module's GUI starts once.

#include "ControlTestSupport.h"

#include "gui/control/YStyle.h"
#include "gui/control/YWindowsModule.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pw = platform::window;

namespace {
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}
void RecordBox(const YString& text) { Shown().push_back(Narrow(text)); }
} // namespace

TEST(WindowsModule, TheWindowSystemLivesWhileModulesDoAndTheGUIStartsOnce) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    ASSERT_EQ(GetWindows(), nullptr);
    auto first = std::make_unique<YWindowsModule>();
    YWindows* windows = GetWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->IsTickRunning());
    auto second = std::make_unique<YWindowsModule>();
    EXPECT_EQ(GetWindows(), windows);
    EXPECT_EQ(YWindowsModule::GetUsageCount(), 2);

    YStyle style;
    first->InitializeGUISubsystem(&style);
    YControl* root = first->GetRootControl();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(windows->GetBackEnd(), nullptr);
    EXPECT_EQ(first->GetStyle(), &style);
    YStyle other;
    first->InitializeGUISubsystem(&other);
    EXPECT_EQ(first->GetRootControl(), root);
    EXPECT_EQ(first->GetStyle(), &style);

    first.reset();
    EXPECT_EQ(GetWindows(), windows);
    second.reset();
    EXPECT_EQ(GetWindows(), nullptr);
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 0);
    auto third = std::make_unique<YWindowsModule>();
    EXPECT_NE(GetWindows(), nullptr);
    third.reset();
    pw::ResetForTesting();
}

TEST(WindowsModule, WithoutAStyleTheStartFailsWithItsMessageAndLeavesNothing) {
    pw::ResetForTesting();
    pw::UseManualClock(true, 100000);
    YWindowsModule module;
    GetWindows()->SetErrorMessageObserverForTesting(&RecordBox);
    Shown().clear();
    EXPECT_THROW(module.InitializeGUISubsystem(nullptr), YException);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Could not initialize the GUI subsystem.\n\nError: No style couldn't be created. Ensure you "
                          "have any fonts installed in your operating system. Consider reinstalling the software "
                          "and/or operating system.");
    EXPECT_EQ(module.GetRootControl(), nullptr);
    EXPECT_EQ(module.GetStyle(), nullptr);
}
