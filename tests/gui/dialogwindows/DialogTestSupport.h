#pragma once

// The dialog suites' fixture: the headless window system with the shipped style (its fonts DejaVu
// Sans read by path) as every window's style, and scripted input for the dialogs' modal runs. A
// script is a list of steps run against the dialog window once it is built and shown, before its
// run starts: the run then finds the queued input.

#include "gui/style/YCaptionBar.h"
#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "platform/window/WindowMessages.h"
#include "support/HostFolderSandbox.h"

#include <functional>
#include <string>
#include <vector>

namespace dlgtest {

namespace pw = platform::window;

class Dialogs : public ctlb::StandardControls {
protected:
    void SetUp() override {
        // The host folders are redirected before anything reads them: window states, favourites
        // and screenshots never reach the real home.
        kwtest::SandboxRoot("dialogwindows");
        ctlb::StandardControls::SetUp();
        style = ctlb::MakeStyle(1);
        SetDefaultStyle(style.get());
        InstallWindowDialogPresenter();
        SetDialogRunHook([this](YControl& window) { RunScript(window); });
        // Buttons queue their clicks for the window system's tick, as in the program; it runs on
        // the hand-moved clock, which the scripted steps advance.
        GetWindows()->StartTick();
    }
    void TearDown() override {
        SetDialogRunHook({});
        SetDialogPresenter(nullptr);
        SetDefaultStyle(nullptr);
        ctlb::StandardControls::TearDown();
    }

    using Step = std::function<void(YControl& window)>;
    // The steps for the next dialog run.
    void Script(std::vector<Step> steps) { m_steps = std::move(steps); }

    // The dialog's own control of the name: the caption bar has buttons of the same names ("Close",
    // "Help") that must not stand in for the dialog's.
    static YControl* FindDialogControl(YControl& parent, const YString& name) {
        for (YControl* child : parent.GetChildren()) {
            if (dynamic_cast<YCaptionPanel*>(child)) continue;
            if (child->GetName().CompareNoCase(name) == 0) return child;
            if (YControl* found = FindDialogControl(*child, name)) return found;
        }
        return nullptr;
    }

    // A click that leaves the dialog open, handled with its queued click before the next step, so
    // that later input comes after it (a click that ends the dialog must not be settled: the run
    // has not begun while the steps are given).
    static Step ClickOnAndSettle(std::string name) {
        return [name](YControl& window) {
            ClickOn(name)(window);
            GetWindows()->GetBackEnd()->ProcessMessages();
            GetWindows()->OnTimer();
        };
    }

    static Step ClickOn(std::string name) {
        return [name](YControl& window) {
            YControl* control = FindDialogControl(window, YString::FromCString(name.c_str()));
            ASSERT_NE(control, nullptr) << name;
            const YRect r = control->GetRectInWindow();
            const YWin32WindowSystem* backEnd = GetWindows()->GetBackEnd();
            const pw::Point screen = pw::ClientToScreen(const_cast<YWin32WindowSystem*>(backEnd)->GetNativeHandle(&window),
                                                        {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            // Far apart in time from the last click, so that two clicks never make a double click.
            pw::AdvanceManualClock(1000);
            pw::InjectMouseMove(screen);
            pw::InjectMouseButton(0, true);
            pw::InjectMouseButton(0, false);
            // The click runs at the window system's next tick: let it come due.
            pw::AdvanceManualClock(1000);
        };
    }
    static Step Key(uint32_t key) {
        return [key](YControl&) {
            pw::InjectKey(key, true, 0);
            pw::InjectKey(key, false, 0);
            pw::AdvanceManualClock(1000);
        };
    }
    // The system's close command (Alt+F4, the window manager's close).
    static Step CloseCommand() {
        return [](YControl& window) {
            pw::PostMessage(GetWindows()->GetBackEnd()->GetNativeHandle(&window), pw::msg::kClose, 0, 0);
        };
    }
    static Step Inspect(std::function<void(YControl& window)> check) { return check; }

    // The last scripted dialog window's focused control name when the script ran.
    std::string focusedName;
    std::string windowTitle;

private:
    void RunScript(YControl& window) {
        window.ShowWindow();
        window.ActivateWindow();
        BackEnd()->ProcessMessages();
        YControl* focused = window.GetFocusedControl();
        focusedName = focused ? ::Narrow(focused->GetName()) : std::string();
        windowTitle = ::Narrow(window.GetCaption());
        std::vector<Step> steps = std::move(m_steps);
        m_steps.clear();
        for (const Step& step : steps) step(window);
    }

    std::vector<Step> m_steps;
};

} // namespace dlgtest
