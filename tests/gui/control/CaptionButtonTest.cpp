/*
 * These tests cover the buttons on a window's caption bar, from the record that describes a button
 * to the action a click ends in. A record is added to a window and then linked to the control that
 * stands for it; a click on that control finds the record through the link, stores the switched
 * state and runs the record's handlers. The later tests call the caption actions directly, on a
 * window or a child, and check maximize, minimize, close, help and collapse. Hooks for help,
 * documentation and tools are set through free functions, so they outlive a single window and have
 * to be cleared after each test.
 */
#include "HeadlessWindows.h"

#include "gui/control/YCaptionButton.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

namespace {
class CaptionButtons : public HeadlessWindows {
protected:
    // Some hooks capture a test's locals by reference, so they must be gone before another test
    // can trigger them. The modifiers are released for the same reason: a key left down would
    // change what a later click does.
    void TearDown() override {
        SetSwitchedStateReader(nullptr);
        SetCaptionToolRunner(nullptr);
        SetHelpButtonDocumentation(0, nullptr);
        SetHelpPresenter(nullptr);
        for (uint32_t key : {pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift}) pw::InjectKey(key, false, 0);
        HeadlessWindows::TearDown();
    }
    // Exactly these modifiers down, as the window's thread knows them once it has handled their
    // presses (what a click on the caption would see).
    void Hold(YControl* window, std::initializer_list<uint32_t> keys) {
        // The focus is set first so that the injected keys go to this window. All three modifiers
        // are then released before the wanted ones are pressed, which keeps keys from an earlier
        // call out of this one.
        pw::SetFocus(BackEnd()->GetNativeHandle(window));
        for (uint32_t key : {pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift}) pw::InjectKey(key, false, 0);
        for (uint32_t key : keys) pw::InjectKey(key, true, 0);
        Pump();
    }
};

// A window control that may refuse to close.
class RefusingWindow : public YControl {
public:
    using YControl::YControl;
    bool allow = false;
    bool CanClose() override { return allow; }
};
} // namespace

TEST_F(CaptionButtons, ARecordTakesItsDefaultsAndTheWindowsColourUnlessItHasItsOwn) {
    YControl* window = MakeWindow("w", {100, 50}, false);
    window->colorize = 0xFF112233;
    auto* plain = new YCaptionButton(YString("Plain"), YSharedText(), false);
    auto* own = new YCaptionButton(YString("Own"), YSharedText(), true);
    // The colour is set before the record is added: adding fills in the window's colorize value
    // for a record without a colour and leaves this one alone.
    own->SetColor(0xFF00FF00);
    EXPECT_EQ(plain->flags1, 0xD3); // visible, enabled, bits 4, 6, 7; not switchable
    EXPECT_EQ(own->flags1, 0xF3);   // the switchable bit 5 from the constructor
    EXPECT_EQ(plain->flags2, 1);
    EXPECT_EQ(plain->order, 0);
    EXPECT_EQ(plain->layoutRatioX, 0);
    EXPECT_EQ(plain->minClientWidth, 0);
    // The largest int32_t, so by default a record sets no upper limit on the width.
    EXPECT_EQ(plain->maxClientWidth, 2147483647);
    window->AddCaptionButton(plain);
    window->AddCaptionButton(own);
    ASSERT_EQ(window->GetCaptionButtonList().size(), 2u);
    EXPECT_EQ(plain->GetOwner(), window);
    EXPECT_EQ(plain->color, 0xFF112233u);
    EXPECT_EQ(own->color, 0xFF00FF00u);
}

TEST_F(CaptionButtons, AClickStoresTheButtonsSwitchedStateAndRunsTheRecordsEvent) {
    YControl* window = MakeWindow("w", {100, 50}, false);
    bool mode = false;
    // The binding writes straight into the local, so mode has to outlive the click.
    auto* record = new YCaptionButton(YString("Mode"), YSharedText(), true, YBinding<bool>::To(mode));
    window->AddCaptionButton(record);
    auto* button = new YControl(window, YString("ModeButton"));
    ASSERT_TRUE(LinkCaptionButtonRecord(*button, *record));
    // The link sits in slot 11 and is reused by a second link.
    EXPECT_EQ(button->GetTaggedEntries().GetEntry(11).tag, kCaptionButtonRecordTag);
    ASSERT_TRUE(LinkCaptionButtonRecord(*button, *record));
    // The slot after the link is still free, which shows that linking twice did not add a second
    // entry.
    EXPECT_EQ(button->GetTaggedEntries().GetEntry(12).tag, YTaggedEntry::kFree);
    EXPECT_EQ(record->button, button);

    int clicks = 0;
    record->events[0].Add([&](YControl& sender) {
        EXPECT_EQ(&sender, button);
        ++clicks;
    });
    // The button is a plain control, so this hook supplies its switched state. As mode starts out
    // false, the true found after the click can only have come through here and the binding.
    SetSwitchedStateReader([](YControl&, bool& switched) {
        switched = true;
        return true;
    });
    // The control does not forward its click to the record by itself; this handler makes the
    // connection.
    button->GetClickEvent(YControl::kClick).Add([](YControl& sender) {
        YControl::OnCaptionButtonClick(sender);
    });
    // The messages below set only a type and no position, so the button is placed in the window's
    // top left corner, where they land.
    button->SetRect({0, 0, 9, 9});
    YControlMessage down;
    down.type = YControlMessage::kLeftDown;
    YControlMessage up;
    up.type = YControlMessage::kLeftUp;
    YControl::DispatchMessage(window, down);
    YControl::DispatchMessage(window, up);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(mode);
    // A plain control is no caption-bar button: nothing happens.
    YControl::OnCaptionButtonClick(*window);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CaptionButtons, ARecordHandlerThatDestroysTheWindowIsSafe) {
    YControl* window = MakeWindow("w", {100, 50});
    // The handler below deletes the window, so the fixture must give up its ownership first or the
    // window would be deleted twice.
    Release(window);
    auto* record = new YCaptionButton(YString("Bye"), YSharedText(), false);
    window->AddCaptionButton(record);
    auto* button = new YControl(window, YString("ByeButton"));
    button->SetRect({0, 0, 19, 19});
    LinkCaptionButtonRecord(*button, *record);
    int later = 0;
    // Deleting the window takes the button, its child and the sender of this event, with it while
    // the handlers are still being run. The handler added next must therefore not be reached.
    record->events[0].Add([](YControl& sender) { delete sender.GetWindow(); });
    record->events[0].Add([&](YControl&) { ++later; });
    button->GetClickEvent(YControl::kClick).Add([](YControl& sender) {
        YControl::OnCaptionButtonClick(sender);
    });
    window->ShowWindow();
    window->ActivateWindow();
    Pump();
    Click(window, {5, 5});
    Pump(); // the window goes inside its own click; the run of handlers stops there
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(windows->GetWindowList().empty());
}

TEST_F(CaptionButtons, MaximizeTogglesAResizableWindowAndMinimizeTakesTheOwnerChain) {
    YControl* owner = MakeWindow("owner", {200, 100});
    YControl* window = MakeWindow("w", {100, 50}, true, owner);
    owner->ShowWindow();
    window->ShowWindow();
    // Not resizable: nothing.
    window->OnCaptionAction(YControl::kCaptionMaximize);
    EXPECT_FALSE(window->IsWindowMaximized());
    // The same action did nothing a moment ago, so this one flag is enough to permit maximizing.
    window->resizableY = true;
    auto* child = new YControl(window, YString("child"));
    child->OnCaptionAction(YControl::kCaptionMaximize); // a child acts for its window
    EXPECT_TRUE(window->IsWindowMaximized());
    const pw::Rect work = pw::GetPrimaryWorkArea();
    const pw::Rect placed = pw::GetWindowRect(BackEnd()->GetNativeHandle(window));
    EXPECT_EQ(placed.left, work.left);
    EXPECT_EQ(placed.right, work.right);
    child->OnCaptionAction(YControl::kCaptionMaximize);
    EXPECT_FALSE(window->IsWindowMaximized());

    EXPECT_TRUE(window->CanMinimize());
    // CanMinimize looks beyond the window's own flag: here only the owner's changes, and the
    // answer for the window changes with it.
    owner->minimizeAllowed = false;
    EXPECT_FALSE(window->CanMinimize()); // the owner chain forbids it
    owner->minimizeAllowed = true;
    window->OnCaptionAction(YControl::kCaptionMinimize);
    EXPECT_TRUE(pw::IsWindowMinimized(BackEnd()->GetNativeHandle(window)));
    // Minimizing the owned window minimizes its owner as well.
    EXPECT_TRUE(pw::IsWindowMinimized(BackEnd()->GetNativeHandle(owner)));
    // Without a system window there is nothing to maximize.
    YControl* plain = MakeWindow("plain", {10, 10}, false);
    // With resizing allowed, the lack of a system window is the only reason left for the refusal.
    plain->resizableY = true;
    plain->MaximizeWindow();
    EXPECT_FALSE(plain->IsWindowMaximized());
}

TEST_F(CaptionButtons, CloseAsksTheWindowFirst) {
    // Built by hand because the window has to be of the refusing class; storing it in owned still
    // leaves its destruction to the fixture.
    owned.push_back(std::make_unique<RefusingWindow>(YControl::WindowTag{}, nullptr, YString("w")));
    auto* window = static_cast<RefusingWindow*>(owned.back().get());
    window->SetSize({50, 50});
    window->ShowModeless();
    // CanClose returns false here, so the action leaves the window open. Once allow is set, the
    // same action closes it and raises kOnClose once.
    window->OnCaptionAction(YControl::kCaptionClose);
    EXPECT_TRUE(window->IsOpen());
    window->allow = true;
    int closed = 0;
    window->GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { ++closed; });
    window->OnCaptionAction(YControl::kCaptionClose);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(CaptionButtons, HelpCollapseAndCaptionToolsFollowTheModifierKeys) {
    YControl* window = MakeWindow("w", {100, 50});
    auto* child = new YControl(window, YString("child"));
    child->SetHelpText(YString("Child help"));
    std::vector<std::string> log;
    SetHelpPresenter([&](YControl& control, const YString& text) {
        log.push_back("help " + Narrow(control.GetName()) + " " + Narrow(text));
    });
    // In mode 1 the help button opens the documentation, but only with Control, Alt and Shift all
    // down. Control and Shift alone still give the help text, as the second case shows.
    SetHelpButtonDocumentation(1, [&](YControl& w) { log.push_back("document " + Narrow(w.GetName())); });
    SetCaptionToolRunner([&](YControl& w, bool dump) {
        log.push_back((dump ? "dump " : "screenshot ") + Narrow(w.GetName()));
    });

    struct Case {
        std::initializer_list<uint32_t> keys;
        int32_t action; // -1: the right click on the caption
        const char* expected;
    };
    // The actions are sent to the child. Help names the child and its own text, while the
    // documentation and the tools receive the window, hence "w" in those results.
    const Case cases[] = {
        {{}, YControl::kCaptionHelp, "help child Child help"},
        {{pw::kKeyControl, pw::kKeyShift}, YControl::kCaptionHelp, "help child Child help"},
        {{pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift}, YControl::kCaptionHelp, "document w"},
        {{pw::kKeyControl, pw::kKeyShift}, -1, "screenshot w"},
        {{pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift}, -1, "dump w"},
        {{pw::kKeyControl}, -1, ""},
        {{}, YControl::kCaptionCollapse, ""}, // not collapsable
    };
    for (const Case& c : cases) {
        log.clear();
        Hold(window, c.keys);
        if (c.action < 0)
            child->OnCaptionRightClick();
        else
            child->OnCaptionAction(c.action);
        // Only the first entry is compared, and an empty log counts as an empty string, so the
        // cases that expect nothing need no branch of their own.
        EXPECT_EQ(log.empty() ? std::string() : log.front(), c.expected) << c.action;
    }
    // Set only after the table, whose last case needs a control that cannot collapse.
    child->collapsable = true;
    child->OnCaptionAction(YControl::kCaptionCollapse);
    EXPECT_TRUE(child->IsCollapsed());
    EXPECT_TRUE(child->GetCollapsedSetting().own);
    child->OnCaptionAction(YControl::kCaptionCollapse);
    EXPECT_FALSE(child->IsCollapsed());
    // With the documentation mode off the help button shows help whatever is held.
    SetHelpButtonDocumentation(0, [&](YControl&) { log.push_back("document"); });
    Hold(window, {pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift});
    log.clear();
    // All three modifiers are held, which gave "document w" in mode 1; in mode 0 the handler is
    // still installed but is not called.
    child->OnHelpButton();
    EXPECT_EQ(log, (std::vector<std::string>{"help child Child help"}));
}

TEST(CaptionTexts, TheCaptionTextFollowsTheCaptionUntilOneOfItsOwnIsSet) {
    YControl control(nullptr, YString("c"));
    control.SetCaption(YString("Title"));
    YSharedText text;
    control.GetCaptionText(text);
    YString shown;
    text.GetText(shown);
    EXPECT_EQ(Narrow(shown), "Title");

    YSharedText own("Other", 0);
    control.SetCaptionText(own);
    control.GetCaptionText(text);
    text.GetText(shown);
    EXPECT_EQ(Narrow(shown), "Other");
    // The three holders are own, the control, and text, which GetCaptionText pointed at the same
    // block.
    EXPECT_EQ(own.GetReferenceCount(), 3); // shared, not copied
    EXPECT_EQ(Narrow(control.GetCaption()), "Title");
}
