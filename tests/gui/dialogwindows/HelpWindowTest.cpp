// The help and text windows: their buttons, Escape and the answers.

#include "DialogTestSupport.h"
#include "KeyCodes.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/windows/YHelpWindows.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {
// Runs the help and text windows modally and checks what they return. Input is queued with Script
// before the function is called, because the call hands back its answer only once a scripted step
// has ended the window. Values that belong to the open window are copied out by an Inspect step
// placed ahead of the closing one, while windowTitle is read after the call returns.
class HelpWindows : public Dialogs {};
} // namespace

TEST_F(HelpWindows, TheHelpWindowAnswersWhetherTheBrowserWasAskedFor) {
    std::vector<std::string> row;
    uint8_t captionButtons = 0;
    Script({Inspect([&](YControl& window) {
                for (YControl* c : window.GetLayouts().front()->GetChildren()) row.push_back(::Narrow(c->GetName()));
                captionButtons = window.captionButtons;
            }),
            ClickOn("Generate")});
    EXPECT_TRUE(ShowHelpWindow(nullptr, YSharedText("Some help", 24), "Help", true));
    EXPECT_EQ(row, (std::vector<std::string>{"Generate", "Close"}));
    EXPECT_EQ(captionButtons, 23);
    EXPECT_EQ(windowTitle, "Help");
    Script({ClickOn("Close")});
    EXPECT_FALSE(ShowHelpWindow(nullptr, YSharedText("Some help", 24), "Help", false));
    // Escape gives the same false as Close, and the empty caption makes the title fall back to
    // "Information".
    Script({Key(kEscape)});
    EXPECT_FALSE(ShowHelpWindow(nullptr, YSharedText("Some help", 24), YString(), false));
    EXPECT_EQ(windowTitle, "Information");
}

TEST_F(HelpWindows, TheTextWindowIsTrueOnlyForItsFirstButton) {
    Script({ClickOn("Close")});
    EXPECT_TRUE(ShowTextWindow(nullptr, YSharedText("error 1\nerror 2", 24), "Some errors occured", false,
                               YSharedText(), YSharedText()));
    Script({Key(kEscape)});
    EXPECT_FALSE(ShowTextWindow(nullptr, YSharedText("error", 24), "Some errors occured", false, YSharedText(),
                                YSharedText()));
    // With the flag true the window offers Ok and Cancel instead of Close, and Cancel gives the
    // same false as Escape.
    Script({ClickOn("Cancel")});
    EXPECT_FALSE(ShowTextWindow(nullptr, YSharedText("error", 24), "c", true, YSharedText(), YSharedText()));
    Script({ClickOn("Ok")});
    EXPECT_TRUE(ShowTextWindow(nullptr, YSharedText("error", 24), "c", true, YSharedText(), YSharedText()));
}

TEST_F(HelpWindows, F1ShowsTheContextHelpInTheHelpWindow) {
    YControl* window = MakeStyledWindow("main", {200, 100});
    window->SetHelpText(YString("<name>Main</name> window help."));
    Open(window);
    std::string shown;
    Script({Inspect([&](YControl& help) { shown = ::Narrow(help.GetName()); }), Key(kEscape)});
    // Press and release are only injected here; Pump processes them, so the script that ends the
    // help window must already be queued.
    pw::InjectKey(112, true, 0);
    pw::InjectKey(112, false, 0);
    Pump();
    EXPECT_EQ(shown, "help");
    EXPECT_EQ(windowTitle, "Help");
}
