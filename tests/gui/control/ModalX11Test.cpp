// Modal runs on a real X server: a private Xvfb with the X11 driver, input sent by xdotool.

#include "ControlTestSupport.h"
#include "HeadlessWindows.h"

#include "gui/window/YTimer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pw = platform::window;

namespace {

// Runs its steps one per tick inside the modal run, then cancels the run if it still lasts.
class StepTimer : public YTimer {
public:
    StepTimer(YControl& dialog, std::vector<std::function<void()>> steps) : m_dialog(dialog), m_steps(std::move(steps)) {}
    void OnTimer() override {
        if (m_index < m_steps.size()) {
            m_steps[m_index++]();
            return;
        }
        if (++m_idle > 100) {
            Stop();
            m_dialog.EndModal(YControl::kModalCancel);
        }
    }

private:
    YControl& m_dialog;
    std::vector<std::function<void()>> m_steps;
    size_t m_index = 0;
    int m_idle = 0;
};

class ModalOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        pw::ResetForTesting();
        ASSERT_TRUE(server.Start(640, 480)) << server.GetError();
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        windows = StartWindowSystem();
    }
    void TearDown() override {
        windows.reset();
        pw::RemoveDriver();
        pw::ResetForTesting();
        driver.reset();
    }
    uint64_t NativeId(YControl* window) { return pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(window)); }
    pw::Point ScreenCentre(YControl* control) {
        const YRect rect = control->GetRectInWindow();
        return pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(control->GetWindow()),
                                  {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
};

} // namespace

// The owner's focus-in can arrive after the dialog has been shown (the click that opened the dialog
// focused the owner first). The owner must not come up over the dialog: the dialog's button still
// takes the click that ends the run.
TEST_F(ModalOnX11, AnOwnerFocusedDuringTheRunStaysBehindItsDialog) {
    auto owner = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("owner"));
    owner->SetSize({400, 300});
    owner->CreateWindow(YString("Owner"), owner->GetSize());
    owner->ShowWindow();
    auto dialog = std::make_unique<YControl>(YControl::WindowTag{}, owner.get(), YString("dialog"));
    dialog->SetSize({120, 80});
    auto* button = new YControl(dialog.get(), YString("button"));
    button->SetRect({20, 20, 99, 59});
    button->modalValue = YControl::kModalOk;
    dialog->CreateWindow(YString("Dialog"), dialog->GetSize());

    std::string pointerWindow, dialogWindow;
    StepTimer timer(*dialog, {
        [&] { ASSERT_EQ(server.Run("xdotool windowfocus --sync " + std::to_string(NativeId(owner.get()))), 0); },
        [] {}, [] {}, [] {}, // the focus change reaches the owner's queue and is handled
        [&] {
            const pw::Point centre = ScreenCentre(button);
            dialogWindow = "WINDOW=" + std::to_string(NativeId(dialog.get())) + "\n";
            pointerWindow = server.Capture("xdotool mousemove --sync " + std::to_string(centre.x) + " " +
                                           std::to_string(centre.y) + " getmouselocation --shell");
            ASSERT_EQ(server.Run("xdotool click 1"), 0);
        },
    });
    timer.Start(50);
    EXPECT_EQ(dialog->ExecuteModal(), YControl::kModalOk);
    EXPECT_NE(pointerWindow.find(dialogWindow), std::string::npos) << pointerWindow;
    timer.Stop();
}

// The run ends by hiding its dialog: the keys and the front go back to the owner, on the server too,
// and stay there once the server's late reports of the dialog's focus have come in.
TEST_F(ModalOnX11, TheOwnerHasTheKeysAgainOnceTheRunHasEnded) {
    auto owner = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("owner"));
    owner->SetSize({400, 300});
    owner->CreateWindow(YString("Owner"), owner->GetSize());
    owner->ShowWindow();
    owner->ActivateWindow();
    auto dialog = std::make_unique<YControl>(YControl::WindowTag{}, owner.get(), YString("dialog"));
    dialog->SetSize({120, 80});
    dialog->CreateWindow(YString("Dialog"), dialog->GetSize());
    YWin32WindowSystem* backEnd = windows->GetBackEnd();
    StepTimer timer(*dialog, {[] {}, [] {}, [&] { dialog->EndModal(YControl::kModalOk); }});
    timer.Start(50);
    EXPECT_EQ(dialog->ExecuteModal(), YControl::kModalOk);
    timer.Stop();
    const auto ownerHasTheKeys = [&] {
        return pw::GetFocus() == backEnd->GetNativeHandle(owner.get()) &&
               backEnd->GetForegroundWindowObject() == owner.get() && owner->IsActive();
    };
    EXPECT_TRUE(ownerHasTheKeys());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) backEnd->ProcessMessages();
    EXPECT_TRUE(ownerHasTheKeys());
    EXPECT_EQ(server.Capture("xdotool getwindowfocus"), std::to_string(NativeId(owner.get())) + "\n");
}
