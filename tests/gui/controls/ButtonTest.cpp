// Buttons through the headless window system: clicks by mouse and Enter, the queued and immediate
// events, modal values, switches, radio groups, descriptions and window state.

#include "ControlsSupport.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YStringArray.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace controlstest;

namespace {
// Gives each test a shown 200 x 100 window and a log of the events its buttons fire. Pump lets the
// window handle input made by Click, while RunPending runs the event handlers queued by that;
// tests keep the two apart to tell what happens at once from what waits.
class Buttons : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Work queued before the window exists is run off here, so that a later RunPending in a
        // test runs what the test itself caused.
        RunPending();
        window = MakeWindow("w", {200, 100});
        window->ShowWindow();
        Pump();
    }
    // A button at the rectangle, its change and click events logged.
    YButton* AddButton(const char* name, YRect rect) {
        auto* button = new YButton(window, YString::FromCString(name), YSharedText(YString::FromCString(name), 24));
        button->SetRect(rect);
        // The handlers run after this function has returned, when the caller's characters may be
        // gone: the radio group test passes the c_str() of a string local to its loop. The string
        // copy keeps the tag alive.
        const std::string tag = name;
        button->GetNotifyEvent(YControl::kOnChange).Add([this, tag](YControl&) { log.push_back(tag + " change"); });
        button->GetClickEvent(YControl::kClick).Add([this, tag](YControl&) { log.push_back(tag + " click"); });
        return button;
    }
    YControl* window = nullptr;
    // One entry per handler run, in running order. A full click on a button from AddButton adds
    // two, its change and its click.
    std::vector<std::string> log;
};
} // namespace

TEST_F(Buttons, AClickQueuesTheChangeThenTheClickAndTheyRunFromTheQueue) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    Click(window, {20, 20});
    Pump();
    EXPECT_TRUE(log.empty()); // nothing runs inside the click
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"b change", "b click"}));
    // The click point is relative to the button: 20 in the window less the button's offset of 10
    // gives 10 on each axis.
    EXPECT_EQ(button->GetClickPoint().x, 10);
    EXPECT_EQ(button->GetClickPoint().y, 10);
}

TEST_F(Buttons, PressAndReleaseDecideWhetherItClicks) {
    AddButton("b", {10, 10, 59, 29});
    struct Case {
        const char* what;
        YPoint release;
        uint8_t modifiers;
        int clicks;
    } cases[] = {
        {"released inside", {30, 20}, 0, 1},
        {"released outside", {120, 80}, 0, 0},
        {"Ctrl and Alt held", {30, 20}, YControlMessage::kControl | YControlMessage::kAlt, 0},
        {"Ctrl, Alt and Shift held", {30, 20},
         YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift, 1},
    };
    for (const Case& c : cases) {
        log.clear();
        // Press and release carry the same modifiers. Ctrl with Alt suppresses the click, and
        // adding Shift brings it back.
        Send(window, YControlMessage::kLeftDown, {20, 20}, 0, c.modifiers);
        Send(window, YControlMessage::kLeftUp, c.release, 0, c.modifiers);
        RunPending();
        // Each click logs a change and a click, so one click means two entries and a suppressed
        // one means none.
        EXPECT_EQ(static_cast<int>(log.size()), 2 * c.clicks) << c.what;
    }
}

TEST_F(Buttons, ADoubleClickClicksTwice) {
    AddButton("b", {10, 10, 59, 29});
    Click(window, {20, 20});
    // The second click must count like the first: a button that ignored the double-click message
    // would log two entries, not four.
    Click(window, {21, 20}); // within the double-click time and distance of the manual clock
    Pump();
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"b change", "b click", "b change", "b click"}));
}

TEST_F(Buttons, TheHeldLookFollowsPressAndEnterAndEndsWithAStyleChange) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    EXPECT_FALSE(button->GetPaintState() & YControl::kPaintClicked);
    Send(window, YControlMessage::kLeftDown, {20, 20});
    EXPECT_TRUE(button->GetPaintState() & YControl::kPaintClicked);
    // Reapplying the style while the mouse button is down drops the press, so the release that
    // follows has nothing to complete.
    window->ReapplyStyle();
    EXPECT_FALSE(button->GetPaintState() & YControl::kPaintClicked);
    Send(window, YControlMessage::kLeftUp, {20, 20});
    RunPending();
    EXPECT_TRUE(log.empty()); // the release of a press the style change ended clicks nothing
}

TEST_F(Buttons, EnterClicksTheFocusedButtonOnItsReleaseAndTheRegisteredOneFromAnywhere) {
    YButton* a = AddButton("a", {10, 10, 59, 29});
    YButton* def = AddButton("def", {70, 10, 119, 29});
    a->SetFocus();
    // Key 13 is Enter. Pressing it gives the held look and queues nothing; the events are queued
    // by the release.
    Send(window, YControlMessage::kKeyDown, {}, 13);
    EXPECT_TRUE(a->GetPaintState() & YControl::kPaintClicked);
    RunPending();
    EXPECT_TRUE(log.empty());
    Send(window, YControlMessage::kKeyUp, {}, 13);
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"a change", "a click"}));

    // With the focus on a control that does not take Enter, the window's default button clicks.
    def->RegisterWithWindow();
    // Registering as the default also switches the button to font index 1, which sets it apart
    // from an ordinary one.
    EXPECT_EQ(def->GetFontIndex(), 1);
    auto* other = new YControl(window, YString("other"));
    other->SetFocus();
    // Without this the entries from the first half would still be in the log and the comparison
    // below would fail.
    log.clear();
    Send(window, YControlMessage::kKeyDown, {}, 13);
    Send(window, YControlMessage::kKeyUp, {}, 13);
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"def change", "def click"}));
}

TEST_F(Buttons, AWindowsCloseButtonIsItsDefaultForEnterAndALaterDefaultReplacesIt) {
    YControl* close = window->AddCloseButton(YSharedText());
    // Adding the close button is enough to make it the default; no registration call is needed.
    EXPECT_EQ(window->GetDefaultButton(), close);
    // A later default takes Enter over: the close button no longer hears it.
    YButton* def = AddButton("def", {70, 10, 119, 29});
    def->RegisterWithWindow();
    EXPECT_EQ(window->GetDefaultButton(), def);
    Send(window, YControlMessage::kKeyDown, {}, 13);
    Send(window, YControlMessage::kKeyUp, {}, 13);
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"def change", "def click"}));

    // Giving the role back to the close button shows its other effect: Enter ends the modeless
    // window with a modal result, and does so without RunPending.
    window->SetDefaultButton(close);
    window->ShowModeless();
    Send(window, YControlMessage::kKeyDown, {}, 13);
    Send(window, YControlMessage::kKeyUp, {}, 13);
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->GetModalResult(), YControl::kModalOk);
}

TEST_F(Buttons, ACaptionBarButtonHandsItsRecordTheStateItShows) {
    int32_t group = 0;
    bool shown = true;
    // The record writes to `shown` through its binding. Starting at true makes the first click's
    // false a visible change.
    auto* record = new YCaptionButton(YString("Mode"), YSharedText(), true, YBinding<bool>::To(shown));
    window->AddCaptionButton(record);
    YButton* button = AddButton("mode", {10, 10, 59, 29});
    // In a group the button shows as selected when the group variable equals its switched value.
    // With the group at 0 and the value at 1 it starts unselected.
    button->SetSwitchedValue(1);
    button->SetRadioGroup(&group);
    // The link must stand before the handler is called, since that call gets the button alone and
    // has to find the record from it.
    ASSERT_TRUE(LinkCaptionButtonRecord(*button, *record));
    // The handler is called directly, so no mouse click changes the group. It copies the state the
    // button shows into the record: group 0 gives false, and group 1 below gives true.
    YControl::OnCaptionButtonClick(*button);
    EXPECT_FALSE(shown);
    group = 1;
    YControl::OnCaptionButtonClick(*button);
    EXPECT_TRUE(shown);
}

TEST_F(Buttons, AModalValueRunsTheHandlersAtOnceAndEndsTheWindow) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    button->modalValue = YControl::kModalCancel;
    bool closed = false;
    window->GetNotifyEvent(YControl::kOnClose).Add([&](YControl&) { closed = true; });
    // In a modeless window: the value becomes the modal result and the window closes.
    window->ShowModeless();
    // Send delivers the messages directly, with no Pump, so what is checked next happened inside
    // the release itself.
    Send(window, YControlMessage::kLeftDown, {20, 20});
    Send(window, YControlMessage::kLeftUp, {20, 20});
    // A modal value turns the usual order round: the click handlers run at once, before the window
    // closes, while the change stays queued until RunPending. A plain button logs the change
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"b click"}));
    EXPECT_TRUE(closed);
    EXPECT_EQ(window->GetModalResult(), YControl::kModalCancel);
    RunPending();
    EXPECT_EQ(log, (std::vector<std::string>{"b click", "b change"}));

}

TEST_F(Buttons, AModalValueEndsTheModalRunWithIt) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    button->modalValue = YControl::kModalCancel;
    // The click has to be waiting before the modal run starts, because ExecuteModal returns only
    // once something ends the window. It handles the click, and the modal value becomes its return
    // value.
    Click(window, {20, 20});
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"b click"}));
}

TEST_F(Buttons, AButtonWithoutAModalValueNeverClosesItsWindow) {
    AddButton("b", {10, 10, 59, 29});
    window->ShowModeless();
    Click(window, {20, 20});
    Pump();
    // Both the direct and the queued part of the click are run before the check, so neither may
    // close the window.
    RunPending();
    EXPECT_TRUE(window->IsOpen());
}

TEST_F(Buttons, ASwitchableButtonTogglesItsBoundSwitch) {
    bool outside = false;
    auto* button = new YButton(window, YString("s"), YSharedText(YString("S"), 24), YBinding<bool>::To(outside));
    button->SetRect({10, 10, 59, 29});
    // The switch starts false, so three clicks leave it true, which is the state saved below.
    for (bool expected : {true, false, true}) {
        Click(window, {20, 20});
        Pump();
        // The bound variable changes while the click is handled, without waiting for RunPending.
        EXPECT_EQ(outside, expected);
        EXPECT_EQ((button->GetPaintState() & YControl::kPaintClicked) != 0, expected);
    }
    YXMLItem state(YString("s"));
    button->SaveWindowState(state);
    EXPECT_EQ(state.GetRequiredAttribute(YHashedString("switched")).ToInt32(), 1);
    // Clearing the variable first proves that loading writes the saved 1 back through the binding.
    outside = false;
    button->LoadWindowState(state);
    EXPECT_TRUE(outside);
    // A plain button keeps no state.
    YXMLItem plain(YString("p"));
    AddButton("p", {70, 10, 99, 29})->SaveWindowState(plain);
    EXPECT_FALSE(plain.HasAttribute(YHashedString("switched")));
}

TEST_F(Buttons, ARadioGroupSelectsOneAndAnUnswitchableSelectionCanBeCleared) {
    // The variable shared by the group holds the switched value of the selected button, so 0
    // selects the first one from the start.
    int32_t group = 0;
    YButton* ring[3];
    for (int32_t i = 0; i < 3; ++i) {
        const std::string name = "r" + std::to_string(i);
        // Buttons are 30 wide and 40 apart. The third spans 90 to 119, so the clicks at x = 95 hit
        // it.
        ring[i] = AddButton(name.c_str(), {10 + 40 * i, 10, 39 + 40 * i, 29});
        ring[i]->flagsA |= YButton::kSwitchable;
        ring[i]->SetRadioGroup(&group);
        ring[i]->SetSwitchedValue(i);
    }
    // The ring is closed in a second loop because each button points to the next and the last to
    // the first, so all three must exist: 0 to 1, 1 to 2, 2 to 0.
    for (int32_t i = 0; i < 3; ++i) ring[i]->SetNextInRing(ring[(i + 1) % 3]);
    // One digit per button in ring order, so "001" means that the third alone looks pressed.
    auto shown = [&] {
        std::string s;
        for (YButton* b : ring) s += (b->GetPaintState() & YControl::kPaintClicked) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100");
    Click(window, {95, 20});
    Pump();
    EXPECT_EQ(group, 2);
    EXPECT_EQ(shown(), "001");
    // Clicking the selected one keeps it; its events still come.
    RunPending();
    log.clear();
    Click(window, {95, 20});
    Pump();
    RunPending();
    EXPECT_EQ(group, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"r2 change", "r2 click"}));
    // Unswitchable: the group value becomes the unswitched value, no button selected.
    ring[2]->flagsA |= YButton::kUnswitchable;
    Click(window, {95, 20});
    Pump();
    // No unswitched value was set in this test, so the group falls back to -1, which matches none
    // of the switched values 0 to 2.
    EXPECT_EQ(group, -1);
    EXPECT_EQ(shown(), "000");
    // SetSwitched ignores its argument in a group.
    ring[1]->SetSwitched(false);
    // Called with false, the button still selects itself: the group takes its switched value, 1.
    EXPECT_EQ(group, 1);
    // The state of a group member is whether the group shows it.
    YXMLItem state(YString("r1"));
    ring[1]->SaveWindowState(state);
    EXPECT_EQ(state.GetRequiredAttribute(YHashedString("switched")).ToInt32(), 1);
}

TEST_F(Buttons, ADescriptionSetsTheButtonsAttributes) {
    Describe(window, "<w><l type=\"horizontal\">"
                     "<b type=\"button\" name=\"ok\" text=\"Go\" modalvalue=\"yes\" switchable=\"1\" switched=\"1\"/>"
                     "<b type=\"button\" name=\"odd\" modalvalue=\"maybe\" showbackground=\"0\"/>"
                     "<b type=\"button\" name=\"empty\" modalvalue=\"\" unswitchable=\"1\" switchedvalue=\"4\"/>"
                     "</l></w>");
    auto* ok = dynamic_cast<YButton*>(window->FindChild(YString("ok")));
    auto* odd = dynamic_cast<YButton*>(window->FindChild(YString("odd")));
    auto* empty = dynamic_cast<YButton*>(window->FindChild(YString("empty")));
    // The casts give null for a missing name as well as for a control that is not a button, and
    // the checks below dereference all three.
    ASSERT_TRUE(ok && odd && empty);
    EXPECT_EQ(ok->modalValue, YControl::kModalYes);
    EXPECT_TRUE(ok->IsSwitched());
    YString text;
    ok->GetCaptionHandle()->GetText(text);
    EXPECT_EQ(Narrow(text), "Go");
    EXPECT_EQ(ok->GetCaptionHandle()->Get()->alignment, 0); // centred both ways
    // An unknown modal value and the empty one below both end as none, so such a button doesn't
    // close its window.
    EXPECT_EQ(odd->modalValue, YControl::kModalNone);
    EXPECT_EQ(odd->GetControlType(), YControl::kNoBackground);
    EXPECT_EQ(empty->modalValue, YControl::kModalNone);
    EXPECT_TRUE(empty->flagsA & YButton::kUnswitchable);
    EXPECT_EQ(empty->GetSwitchedValue(), 4);
    EXPECT_EQ(ok->GetHitArea({0, 0}), YControl::kHitLink);
}

TEST_F(Buttons, StandardKindsAndTheDialogRowsAreRealButtons) {
    struct Case {
        int32_t kind;
        const char* text;
        int32_t modal;
    } cases[] = {{0, "Ok", 1}, {1, "Cancel", 2}, {2, "Close", 2}, {3, "Yes", 3}, {4, "No", 4}, {5, "Process", 0},
                 {9, "", 0}};
    for (const Case& c : cases) {
        // The button lives on the stack and is destroyed at the end of each round, while its
        // parent window lives on for the next.
        YButton button(YButton::KindTag{}, window, YString("k"), c.kind);
        YString text;
        button.GetCaptionHandle()->GetText(text);
        EXPECT_EQ(Narrow(text), c.text);
        EXPECT_EQ(button.modalValue, c.modal);
        EXPECT_GE(button.minClientSize.height, 24);
    }
    YControl* ok = nullptr;
    // The cancel button is the return value and the ok button comes back through the pointer
    // argument.
    YControl* cancel = window->AddDialogButtons(0, &ok, YSharedText(), YSharedText());
    ASSERT_NE(dynamic_cast<YButton*>(ok), nullptr);
    ASSERT_NE(dynamic_cast<YButton*>(cancel), nullptr);
    // No rectangle was set for the row's buttons, so they need a layout before the centre of one
    // is a usable click position.
    window->LayoutWindow();
    Click(window, CentreOf(ok));
    EXPECT_EQ(window->ExecuteModal(), YControl::kModalOk);
}

TEST_F(Buttons, DroppedFilesReachTheHandlersOnlyWhileTheButtonIsEnabled) {
    auto* drop = new YFileDropButton(window, YString("drop"));
    // Creating the drop button is enough to make its window accept dropped files.
    EXPECT_TRUE(window->acceptsDroppedFiles);
    int heard = 0;
    drop->AddFilesHandler([&](YControl&, const YStringArray& paths) { heard += paths.GetCount(); });
    YStringArray paths;
    // An empty list is refused although the button is enabled and has a handler.
    EXPECT_FALSE(drop->AcceptFiles(paths));
    paths.Add(YString("/tmp/a.wav"));
    EXPECT_TRUE(drop->AcceptFiles(paths));
    drop->Enable(false);
    EXPECT_FALSE(drop->AcceptFiles(paths));
    // Of the three calls just the second reached the handler, with one path. This is checked
    // before the failing handlers are added.
    EXPECT_EQ(heard, 1);
    drop->Enable(true);
    // A handler's failure answers false: a framework error quietly, any other one reported.
    static std::vector<std::string> reports;
    reports.clear();
    // The lambda captures nothing and can reach `reports` because that is static. As a static it
    // also outlives the test, hence the clear before use.
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(Narrow(report)); });
    bool failHard = false;
    drop->AddFilesHandler([&](YControl&, const YStringArray&) {
        if (failHard) throw std::runtime_error("broken");
        throw YException(YString("No."));
    });
    EXPECT_FALSE(drop->AcceptFiles(paths));
    EXPECT_TRUE(reports.empty());
    failHard = true;
    EXPECT_FALSE(drop->AcceptFiles(paths));
    // The observer is taken off again so that later tests don't report into this list.
    SetSystemExceptionObserverForTesting(nullptr);
    EXPECT_EQ(reports, std::vector<std::string>{"SYSTEM EXCEPTION! YControlAcceptFilesT::AcceptFiles"});
}

TEST_F(Buttons, CaptionsFollowTheActiveAndSwitchedStatesAndTheSecondOnlyWhenItFits) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    // Returns the text the button would show for a drawer and a room; a null drawer stands for
    // measuring.
    auto shownText = [&](YDrawer* drawer, YSize room) {
        YSharedText caption;
        button->GetCaption(caption, drawer, room);
        YString text;
        caption.GetText(text);
        return Narrow(text);
    };
    bool active = false;
    // The button reads `active` through the binding, so assigning the variable later changes the
    // caption without another call.
    button->SetActiveBinding(YBinding<bool>::To(active));
    button->SetSwitchedText(YSharedText(YString("On"), 24));
    EXPECT_EQ(shownText(nullptr, {}), "b");
    button->SetSwitched(true);
    EXPECT_EQ(shownText(nullptr, {}), "On");
    button->ClearSwitchedText();
    // The button is still switched here; with no switched text left it goes back to its own
    // caption.
    EXPECT_EQ(shownText(nullptr, {}), "b");
    button->SetActiveText(YSharedText(YString("Busy"), 24));
    active = true;
    EXPECT_EQ(shownText(nullptr, {}), "Busy");
    // The second caption: never without a drawer (measuring), and only while it fits the room.
    auto style = MakeShippedStyle("Charcoal", 1);
    window->SetStyle(style.get());
    button->flagsA |= YButton::kUseSecondCaption;
    button->SetSecondText(YSharedText(YString("Second"), 24));
    YBitmap target;
    target.SetSize({200, 100});
    YControlDrawerToYBitmap drawer(&target, button, button->GetPaintState(), dynamic_cast<YDrawerStyle*>(&button->GetStyle()),
                                   false, 0);
    // With the second caption enabled and ample room, the missing drawer alone keeps "Busy". The
    // next two checks pass a drawer and differ in width: 200 holds "Second", 5 does not.
    EXPECT_EQ(shownText(nullptr, {200, 100}), "Busy");
    EXPECT_EQ(shownText(&drawer, {200, 100}), "Second");
    EXPECT_EQ(shownText(&drawer, {5, 100}), "Busy");
    // The style is owned by this test and goes with it, while the window lives on, so the window
    // must let go of it first.
    window->SetStyle(nullptr);
}

// The caption a button paints is the one it shows: its switched, active or second caption where
// that is shown, painted alike to a button whose own caption it is.
TEST_F(Buttons, TheContentPaintsTheCaptionShown) {
    auto style = MakeShippedStyle("Charcoal", 1);
    window->SetStyle(style.get());
    // Painted in the given state, so that a switched button's colours are not told apart.
    auto paint = [](YButton* button, uint8_t state) {
        YBitmap target;
        target.SetSize({60, 30});
        YControlDrawerToYBitmap drawer(&target, button, state,
                                       dynamic_cast<YDrawerStyle*>(&button->GetStyle()), false, 0);
        button->PaintContent(drawer);
        const YColor* pixels = target.GetPixels();
        // The pixels are copied out because the bitmap ends with this call.
        return std::vector<YColor>(pixels, pixels + 60 * 30);
    };
    auto same = [](const std::vector<YColor>& a, const std::vector<YColor>& b) {
        return std::memcmp(a.data(), b.data(), a.size() * sizeof(YColor)) == 0;
    };
    YButton* button = AddButton("b", {0, 0, 59, 29});
    // A button that keeps its own caption, painted in the same states.
    YButton* reference = AddButton("b", {0, 60, 59, 89});
    // Taken before the other captions are set, so the check below shows that having them changes
    // nothing until one is due.
    const std::vector<YColor> own = paint(button, button->GetPaintState());
    bool active = false;
    button->SetActiveBinding(YBinding<bool>::To(active));
    button->SetSwitchedText(YSharedText(YString("On"), 24));
    button->SetActiveText(YSharedText(YString("Busy"), 24));
    button->SetSecondText(YSharedText(YString("Go"), 24));
    EXPECT_TRUE(same(paint(button, button->GetPaintState()), own));
    struct Case {
        const char* shown;
        bool switched;
        bool active;
        bool second;
    };
    // The cases add one condition at a time and so show the order: active beats switched, and the
    // second caption beats both. "Go" must come last, because the flag it sets is not cleared
    // again.
    for (const Case& c : {Case{"On", true, false, false}, Case{"Busy", true, true, false}, Case{"Go", true, true, true}}) {
        SCOPED_TRACE(c.shown);
        button->SetSwitched(c.switched);
        active = c.active;
        if (c.second) button->flagsA |= YButton::kUseSecondCaption;
        YButton* plain = AddButton(c.shown, {0, 30, 59, 59});
        // All the buttons are painted in this one state, so a difference in pixels comes from the
        // caption and not from the switched colours.
        const uint8_t state = button->GetPaintState();
        const std::vector<YColor> expected = paint(plain, state);
        // Guards the next check: if the captions left no visible mark, any two pictures would be
        // equal and the match would prove nothing.
        EXPECT_FALSE(same(expected, paint(reference, state)));
        EXPECT_TRUE(same(paint(button, state), expected));
        delete plain;
    }
    delete reference;
    // Deleting the button ends its binding to the local `active` before that variable goes.
    delete button;
    window->SetStyle(nullptr);
}

TEST_F(Buttons, AParentStateResetFiresTheResetEventAndValuesTheValueEvent) {
    YButton* button = AddButton("b", {10, 10, 59, 29});
    int resets = 0;
    std::vector<int64_t> values;
    button->GetResetEvent().Add([&](YControl&) { ++resets; });
    button->AddValueHandler([&](YControl&, int64_t value) { values.push_back(value); });
    button->Enable(false);
    // The notice goes to the window and reaches the button as its child: the reset event fires at
    // once, without RunPending, and the disabled button is enabled again.
    window->OnParentStateChanged();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(button->IsEnabled());
    // The value is passed on to the handlers during the call, so nothing needs to be run from the
    // queue.
    button->OnValueNotification(42);
    EXPECT_EQ(values, (std::vector<int64_t>{42}));
}
