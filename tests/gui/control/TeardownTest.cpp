// Control teardown: a window deleted from inside a handler of the modal window it owns ends that
// run as cancelled and leaves no native window, buffer or timer behind.

#include "HeadlessWindows.h"
#include "PaintStyle.h"

#include "gui/window/YTimer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;

TEST(Teardown, AnOwnerDeletedInsideItsModalDialogsHandlerEndsTheRunAndLeavesNothingBehind) {
    auto windows = StartHeadlessWindows();
    // Declared ahead of the dialog, so it is destroyed after it; the dialog keeps a pointer to
    // this style until the end of the test.
    PaintStyle style;
    windows->StartTick();

    // Held by a bare pointer because the click handler deletes it; nothing below ExecuteModal may
    // use owner or panel.
    auto* owner = new YControl(&YControl::GetRoot(), YString("owner"));
    owner->SetStyle(&style);
    owner->SetControlType(YControl::kWindow);
    auto* panel = new YControl(owner, YString("panel"));
    panel->SetRect({4, 4, 40, 40});
    panel->SetControlType(YControl::kPanel);
    owner->CreateWindow(YString("Owner"), {120, 80});
    owner->ShowWindow();
    windows->GetBackEnd()->ProcessMessages();
    // Fetched while the owner lives, as the control can no longer be asked for its handle after
    // the run.
    const pw::Handle ownerNative = windows->GetBackEnd()->GetNativeHandle(owner);
    windows->QueueInvalidation(panel);

    // A local object, so the owner's deletion must detach it and not delete it; GetOwner answers
    // null afterwards.
    YControl dialog(YControl::WindowTag{}, owner, YString("dialog"));
    dialog.SetStyle(&style);
    dialog.SetSize({100, 60});
    auto* button = new YControl(&dialog, YString("button"));
    button->SetRect({10, 10, 39, 29});
    button->SetControlType(YControl::kButton);
    bool destroyed = false;
    owner->GetNotifyEvent(YControl::kOnDestroy).Add([&](YControl&) { destroyed = true; });
    button->GetClickEvent(YControl::kClick).Add([&](YControl&) { delete owner; });
    dialog.CreateWindow(YString("Dialog"), dialog.GetSize());
    dialog.ShowWindow();
    windows->GetBackEnd()->ProcessMessages();
    // Client point (15, 15) lies inside the button, which covers 10..39 by 10..29; the injected
    // mouse takes screen coordinates.
    const pw::Point screen = pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(&dialog), {15, 15});
    pw::InjectMouseMove(screen);
    // Press and release are injected before the modal run starts, so that the run itself delivers
    // the click.
    pw::InjectMouseButton(0, true);
    pw::InjectMouseButton(0, false);

    EXPECT_EQ(dialog.ExecuteModal(), YControl::kModalCancel);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(pw::IsWindow(ownerNative));
    EXPECT_EQ(windows->CountQueuedInvalidations(), 0u);
    EXPECT_EQ(dialog.GetOwner(), nullptr);
    // The one window left is the dialog's own.
    EXPECT_EQ(windows->GetWindowList().size(), 1u);

    // The dialog outlives the window system, which is reset below, so its native window has to go
    // first.
    dialog.DestroySystemWindow();
    windows->StopTick();
    EXPECT_TRUE(windows->GetWindowList().empty());
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 0);
    windows.reset();
    pw::ResetForTesting();
}
