#include "ControlTestSupport.h"

#include "core/text/YStringArray.h"
#include "gui/window/YControlServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A 100 x 100 window with a at (10, 10) and b at (50, 50), each 20 x 20.
class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ProbeControl>(&YControl::GetRoot(), "w", log);
        window->SetSize({100, 100});
        a = new ProbeControl(window.get(), "a", log);
        a->SetRect({10, 10, 29, 29});
        a->tabStop = true;
        b = new ProbeControl(window.get(), "b", log);
        b->SetRect({50, 50, 69, 69});
        b->tabStop = false;
    }
    void TearDown() override { SetHelpPresenter(nullptr); }
    int32_t Send(int32_t type, int32_t x, int32_t y, uint32_t key = 0) {
        YControlMessage message;
        message.type = type;
        message.position = {x, y};
        message.key = key;
        return YControl::DispatchMessage(window.get(), message);
    }

    std::vector<std::string> log;
    std::unique_ptr<ProbeControl> window;
    ProbeControl* a = nullptr;
    ProbeControl* b = nullptr;
};
} // namespace

TEST_F(Routing, AClickNeedsTheReleaseOverThePressedControl) {
    int clicks = 0;
    a->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++clicks; });
    Send(YControlMessage::kLeftDown, 15, 15);
    EXPECT_EQ(a->GetCaptureControl(), a);
    EXPECT_TRUE(a->HasFocus()); // a tab stop takes the focus when pressed
    Send(YControlMessage::kLeftUp, 16, 16);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(a->GetCaptureControl(), nullptr);
    // Pressed on a, released over b: the capture keeps the release at a, but it is no click.
    Send(YControlMessage::kLeftDown, 15, 15);
    log.clear();
    Send(YControlMessage::kLeftUp, 55, 55);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log.front(), "a 3");
}

TEST_F(Routing, UnhandledMessagesGoToTheHooksInOrderThenTheWindow) {
    window->AddMessageHook(b);
    window->AddMessageHook(a);
    log.clear();
    EXPECT_EQ(Send(YControlMessage::kLeftDoubleClick, 55, 55), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b 6", "w 6", "b hook 6", "a hook 6", "w hook 6"}));
    // A hook that takes the message ends the walk; a handled message never reaches them.
    log.clear();
    a->hookAnswer = 1;
    EXPECT_EQ(Send(YControlMessage::kMiddleDoubleClick, 55, 55), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b 8", "w 8", "b hook 8", "a hook 8"}));
    log.clear();
    b->answer = 1;
    EXPECT_EQ(Send(YControlMessage::kRightDoubleClick, 55, 55), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b 7"}));
}

TEST_F(Routing, FocusHoverAndCaptureLossNotifyTheControls) {
    a->SetFocus();
    log.clear();
    b->SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"a 17", "b 16"}));
    // Keys go to the focused control and bubble to the window.
    log.clear();
    Send(YControlMessage::kKeyDown, 0, 0, 'X');
    EXPECT_EQ(log, (std::vector<std::string>{"b 13", "w 13", "w hook 13"}));
    // Moving from a to b: a hears that the mouse left.
    Send(YControlMessage::kMove, 15, 15);
    log.clear();
    Send(YControlMessage::kMove, 55, 55);
    EXPECT_EQ(log.front(), "a 12");
    EXPECT_EQ(b->GetHoveredControl(), b);
    log.clear();
    YControl::OnCaptureLost(window.get());
    EXPECT_EQ(log, (std::vector<std::string>{"b 12"}));
    // Hiding the focused control moves the focus on.
    b->Show(false);
    EXPECT_FALSE(b->HasFocus());
    Send(YControlMessage::kMove, 55, 55);
    EXPECT_EQ(a->GetHoveredControl(), window.get());
}

TEST_F(Routing, F1ShowsTheHelpOfTheFocusedControlOrItsAncestor) {
    std::vector<std::string> shown;
    SetHelpPresenter([&](YControl& control, const YString& text) {
        shown.push_back(Narrow(control.GetName()) + ": " + Narrow(text));
    });
    window->SetHelpText(YString("Window help"));
    a->SetHelpText(YString("Button help"));
    a->SetFocus();
    Send(YControlMessage::kKeyDown, 0, 0, 112);
    b->SetFocus();
    Send(YControlMessage::kKeyDown, 0, 0, 112);
    EXPECT_EQ(shown, (std::vector<std::string>{"a: Button help", "b: Window help"}));
}

// A help-transparent container answers F1 for the controls without help inside it: its own text,
// then the texts of its visible children, reaching through the help-transparent ones, one a line;
// hidden children and those left out of their parents' help give none.
TEST_F(Routing, F1OnAHelpTransparentContainerGathersTheHelpOfItsChildren) {
    std::vector<std::string> shown;
    SetHelpPresenter([&](YControl& control, const YString& text) {
        shown.push_back(Narrow(control.GetName()) + ": " + Narrow(text));
    });
    window->SetHelpText(YString("Window help"));
    auto* box = new ProbeControl(window.get(), "box", log);
    box->helpTransparent = true;
    box->SetHelpText(YString("Box"));
    const auto child = [&](YControl* parent, const char* name, const char* help) {
        auto* control = new ProbeControl(parent, name, log);
        if (help) control->SetHelpText(YString::FromCString(help));
        return control;
    };
    auto* knob = child(box, "knob", nullptr);
    child(box, "first", "First");
    child(box, "hiddenOne", "Hidden")->Show(false);
    child(box, "repeat", "Repeat")->includeInParentHelp = false;
    auto* inner = child(box, "inner", nullptr);
    inner->helpTransparent = true;
    inner->useParentHelp = true;
    child(inner, "deep", "Deep");
    auto* closed = child(box, "closed", nullptr);
    child(closed, "behind", "Behind");
    auto* nameless = new ProbeControl(window.get(), "nameless", log);
    nameless->helpTransparent = true;
    child(nameless, "only", "Only");
    auto* lone = child(nameless, "lone", nullptr);

    for (ProbeControl* control : {knob, static_cast<ProbeControl*>(inner), static_cast<ProbeControl*>(closed), lone}) {
        control->SetFocus();
        Send(YControlMessage::kKeyDown, 0, 0, 112);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"knob: Box\nFirst\nDeep", "inner: Box\nFirst\nDeep",
                                               "closed: Box\nFirst\nDeep", "lone: Only"}));
    // Without help of its own or in its children, the container leaves F1 to its parent.
    nameless->FindChild(YString("only"))->SetHelpText(YString());
    shown.clear();
    Send(YControlMessage::kKeyDown, 0, 0, 112);
    EXPECT_EQ(shown, (std::vector<std::string>{"lone: Window help"}));
}

TEST_F(Routing, TabMovesTheFocusAlongTheTabStopsAndWraps) {
    // Tree order: a, b (no tab stop), c inside b, d hidden, e disabled.
    auto* c = new ProbeControl(b, "c", log);
    c->tabStop = true;
    auto* d = new ProbeControl(window.get(), "d", log);
    d->tabStop = true;
    d->Show(false);
    auto* e = new ProbeControl(window.get(), "e", log);
    e->tabStop = true;
    e->Enable(false);
    const uint8_t shift = YControlMessage::kShift;
    const struct {
        uint8_t modifiers;
        ProbeControl* focusAfter;
    } steps[] = {{0, c}, {0, a}, {shift, c}, {shift, a}, {0, c}};
    a->SetFocus();
    for (const auto& step : steps) {
        YControlMessage message;
        message.type = YControlMessage::kKeyDown;
        message.key = 9;
        message.inputState = step.modifiers;
        EXPECT_EQ(YControl::DispatchMessage(window.get(), message), 1);
        EXPECT_EQ(window->GetFocusedControl(), step.focusAfter);
    }
    // With Ctrl the key stays the focused control's.
    YControlMessage ctrlTab;
    ctrlTab.type = YControlMessage::kKeyDown;
    ctrlTab.key = 9;
    ctrlTab.inputState = YControlMessage::kControl;
    EXPECT_EQ(YControl::DispatchMessage(window.get(), ctrlTab), 0);
    EXPECT_EQ(window->GetFocusedControl(), c);
}

TEST_F(Routing, HidingOrDisablingAContainerTakesTheFocusFromTheControlInside) {
    // b holds the focused c; d, the next tab stop, takes the focus when c can no longer have it.
    auto* c = new ProbeControl(b, "c", log);
    c->tabStop = true;
    auto* d = new ProbeControl(window.get(), "d", log);
    d->tabStop = true;
    for (const bool hide : {true, false}) {
        c->SetFocus();
        if (hide)
            b->Show(false);
        else
            b->Enable(false);
        EXPECT_EQ(window->GetFocusedControl(), d) << (hide ? "hidden" : "disabled");
        b->Show(true);
        b->Enable(true);
    }
    // Keys no longer reach the hidden control.
    c->SetFocus();
    b->Show(false);
    log.clear();
    Send(YControlMessage::kKeyDown, 0, 0, 'X');
    EXPECT_EQ(log.front(), "d 13");
}

TEST_F(Routing, AControlMayDestroyItselfFromItsOwnHandlers) {
    int after = 0;
    a->GetClickEvent(YControl::kClick).Add([](YControl& sender) { delete &sender; });
    a->GetClickEvent(YControl::kClick).Add([&](YControl&) { ++after; });
    Send(YControlMessage::kMove, 15, 15);
    Send(YControlMessage::kLeftDown, 15, 15);
    Send(YControlMessage::kLeftUp, 15, 15);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(window->GetChildren().size(), 1u);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    EXPECT_EQ(window->GetHoveredControl(), nullptr);
    EXPECT_EQ(window->GetCaptureControl(), nullptr);
    Send(YControlMessage::kMove, 15, 15); // nothing left points at it
    EXPECT_EQ(window->GetHoveredControl(), window.get());
}

namespace {
// A drop target that keeps the paths it is given.
class DropTarget : public YControl {
public:
    using YControl::YControl;
    std::vector<std::string> taken;
    bool AcceptFiles(const YStringArray& paths) override {
        for (int32_t i = 0; i < paths.GetCount(); ++i) taken.push_back(Narrow(paths[i]));
        return true;
    }
};
} // namespace

TEST(DroppedFiles, GoToTheTargetUnderThePointerOrItsAncestors) {
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
    window->SetSize({50, 50});
    auto* target = new DropTarget(window.get(), YString("target"));
    target->SetRect({0, 0, 19, 19});
    auto* inner = new YControl(target, YString("inner")); // the base hands drops to its parent
    inner->SetRect({0, 0, 9, 9});
    YStringArray paths;
    paths.Add(YString("/tmp/a file; rm -rf x.wav"));
    YControlServices* services = GetControlServices();
    ASSERT_TRUE(services);
    // Without a system window the pointer counts as (0, 0): over inner.
    EXPECT_TRUE(services->DropFiles(window.get(), paths));
    EXPECT_EQ(target->taken, (std::vector<std::string>{"/tmp/a file; rm -rf x.wav"}));
    target->Enable(false);
    EXPECT_FALSE(services->DropFiles(window.get(), paths));
}
