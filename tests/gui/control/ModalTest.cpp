#include "ControlTestSupport.h"
#include "HeadlessWindows.h"

#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pw = platform::window;

namespace {
// Modal runs on the headless window layer: a window with one button; the test clicks the button
// through injected input while the run pumps messages.
class Modal : public ::testing::Test {
protected:
    void SetUp() override {
        windows = StartHeadlessWindows();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("dialog"));
        window->SetSize({100, 60});
        button = new YControl(window.get(), YString("button"));
        button->SetRect({10, 10, 39, 29});
        window->CreateWindow(YString("Dialog"), window->GetSize());
    }
    void TearDown() override {
        window.reset();
        windows.reset();
        pw::ResetForTesting();
    }
    // Queues a click on the button for the run to find.
    void QueueClick() {
        window->ShowWindow();
        windows->GetBackEnd()->ProcessMessages();
        const pw::Point screen =
            pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(window.get()), {15, 15});
        pw::InjectMouseMove(screen);
        pw::InjectMouseButton(0, true);
        pw::InjectMouseButton(0, false);
    }

    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
    YControl* button = nullptr;
};
} // namespace

TEST_F(Modal, TheFirstResultEndsTheRun) {
    button->GetClickEvent(YControl::kClick).Add([](YControl& sender) {
        sender.EndModal(YControl::kModalCancel);
        sender.EndModal(YControl::kModalOk);
    });
    QueueClick();
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalCancel);
    EXPECT_FALSE(window->IsOpen());
}

TEST_F(Modal, AButtonWithAModalValueEndsTheRunWithIt) {
    button->modalValue = YControl::kModalYes;
    QueueClick();
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalYes);
}

TEST_F(Modal, EscapeCancels) {
    window->ShowWindow();
    window->ActivateWindow(); // keys go to the active window
    windows->GetBackEnd()->ProcessMessages();
    pw::InjectKey(27, true, 0);
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalCancel);
}

TEST_F(Modal, ACloseRequestCancels) {
    button->GetClickEvent(YControl::kClick).Add([](YControl& sender) { sender.GetWindow()->RequestClose(); });
    QueueClick();
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalCancel);
}

TEST_F(Modal, ARunEndedWithoutResultGivesZero) {
    pw::PostQuitMessage(0);
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalNone);
}

TEST_F(Modal, AWindowDestroyedDuringItsRunEndsItCancelled) {
    button->GetClickEvent(YControl::kClick).Add([this](YControl&) { window.reset(); });
    QueueClick();
    YControl* raw = window.get();
    EXPECT_EQ(raw->ExecuteModal(), YControl::kModalCancel);
    EXPECT_FALSE(window);
}

TEST_F(Modal, OnlyAnOpenWindowClosesAndSaysSoOnce) {
    YControl tool(YControl::WindowTag{}, window.get(), YString("tool"));
    YControl never(YControl::WindowTag{}, window.get(), YString("never"));
    int toolClosed = 0;
    int neverClosed = 0;
    tool.GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { ++toolClosed; });
    never.GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { ++neverClosed; });
    window->ShowModeless();
    tool.ShowModeless();
    tool.RequestClose();
    EXPECT_EQ(toolClosed, 1);
    EXPECT_FALSE(tool.IsOpen());
    // Closing the owner closes what it owns that is still open; the rest hear nothing again.
    window->CloseWindow();
    EXPECT_EQ(toolClosed, 1);
    EXPECT_EQ(neverClosed, 0);
    EXPECT_FALSE(window->IsOpen());
}

// While a long operation flushes the messages of its window, that window stands as the modal one:
// a click meant for another window is dropped, one on its own controls is handled.
TEST_F(Modal, FlushingTheMessagesOfAWindowKeepsTheOtherWindowsOutOfReach) {
    YControl other(&YControl::GetRoot(), YString("other"));
    other.SetSize({100, 60});
    auto* otherButton = new YControl(&other, YString("button"));
    otherButton->SetRect({10, 10, 39, 29});
    other.SetScreenPosition({400, 300});
    other.CreateWindow(YString("Other"), other.GetSize());
    int clicks = 0, otherClicks = 0;
    button->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++clicks; });
    otherButton->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++otherClicks; });
    window->ShowModeless();
    other.ShowModeless();
    YWin32WindowSystem* backEnd = windows->GetBackEnd();
    backEnd->ProcessMessages();
    const auto clickAt = [&](YControl& target) {
        pw::InjectMouseMove(pw::ClientToScreen(backEnd->GetNativeHandle(&target), {15, 15}));
        pw::InjectMouseButton(0, true);
        pw::InjectMouseButton(0, false);
    };

    clickAt(other);
    window->FlushMessagesOfThisWindow();
    clickAt(*window);
    window->FlushMessagesOfThisWindow();
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(CurrentModalWindow(), nullptr);
    // Outside the flush the other window is reached again.
    clickAt(other);
    backEnd->ProcessMessages();
    EXPECT_EQ(otherClicks, 1);
}
