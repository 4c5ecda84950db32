// The preset bar on a window's caption bar, clicked through the window layer: each result is
// checked in the presets document and in the file.

#include "gui/controls/StandardControlsBSupport.h"
#include "gui/control/ModalScript.h"

#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "gui/control/YCaptionButton.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/style/YCaptionBar.h"
#include "platform/window/WindowMessages.h"
#include "presets/PresetTestSupport.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pw = platform::window;
using M = YControlMessage;

namespace {

// Drives a preset manager's caption-bar buttons with injected clicks and checks what reached the
// recording target, the manager's current preset and the saved file. The fixture writes a small
// presets file, points a manager at it and opens a window with the bar. A click is queued first
// and carried out afterwards, and a menu it opens is answered by a script that a probe control
// runs inside the menu. Held keys, the window opener and the secret switch outlive a test, so
// TearDown resets them.
std::string Text(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text.GetAt(i));
    return out;
}
using presettest::Attribute;
using presettest::Listing;
using presettest::Wide;

using ValueTarget = presettest::RecordingTarget;

using modalscript::kScriptKey;
using modalscript::ScriptProbe;

// Each test starts from a file with A and B at the root and C in the folder Pads, valued vA, vB
// and vC. The manager gets a target and a path but an empty type name.
class PresetBar : public ctlb::StandardControls {
protected:
    void SetUp() override {
        ctlb::StandardControls::SetUp();
        InstallPresetControls(false);
        SetPresetSecretFeatures(false);
        path = Wide((std::filesystem::path(folder.Path()) / "Bar.presets").string());
        YXMLItem document("Barpresets");
        for (const char* name : {"A", "B"}) {
            YXMLItem& preset = document.AppendSubItem("preset");
            preset.SetAttribute("name", TextValue(Wide(name)));
            preset.SetAttribute("value", TextValue(Wide(std::string("v") + name)));
        }
        // Pads comes after A and B, so C is the last preset in stepping order; the test that steps
        // back from A relies on that.
        YXMLItem& pads = document.AppendSubItem("Directory");
        pads.SetAttribute("Name", TextValue("Pads"));
        YXMLItem& c = pads.AppendSubItem("preset");
        c.SetAttribute("name", TextValue("C"));
        c.SetAttribute("value", TextValue("vC"));
        document.SaveToFile(path, false);
        manager = std::make_unique<YPresetManager>();
        manager->SetTarget(&target, YString(), nullptr, path);
    }
    void TearDown() override {
        SetPresetsWindowOpener({});
        SetPresetSecretFeatures(false);
        // Releases the modifiers even if a test ended early with one held down; a key left down
        // would change what later clicks do.
        for (uint32_t key : {pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift}) pw::InjectKey(key, false, 0);
        // The windows go while the manager still exists, so it can drop their buttons from its own
        // list.
        owned.clear();
        manager.reset();
        RemovePresetControls();
        ctlb::StandardControls::TearDown();
    }
    // A captioned window with the bar, opened.
    YControl* BarWindow(int32_t showName, bool menu = false, bool random = true, bool browse = true,
                        bool clipboard = true) {
        YControl* window = MakeStyledWindow("Editor", {520, 160});
        window->SetCaption(YString("Envelope"), 1);
        probe = new ScriptProbe(window, YString("probe"));
        probe->SetRect({0, 150, 9, 159});
        manager->CreatePresetBar(*window, showName, menu, random, browse);
        if (clipboard) manager->CreateClipboardButtons(*window);
        Open(window);
        // The script key is posted to the window and has to reach the probe, so the probe takes
        // the focus once the window is open.
        probe->SetFocus();
        return window;
    }
    // The record stays owned by the window's list. An unknown name gives null, which ClickButton
    // reports as a failure.
    YCaptionButton* Record(YControl* window, const char* name) {
        for (const auto& record : window->GetCaptionButtonList())
            if (Text(record->name) == name) return record.get();
        return nullptr;
    }
    // A click on the bar's button through the window layer; buttons run their click from the queue.
    void ClickButton(YControl* window, const char* name) {
        YCaptionButton* record = Record(window, name);
        ASSERT_NE(record, nullptr) << name;
        ASSERT_NE(record->button, nullptr) << name;
        const YRect r = record->button->GetRectInWindow();
        // Time moves only by hand here. Two clicks without a gap would count as a double click, so
        // a second passes before and after each one.
        pw::AdvanceManualClock(1000);
        Click(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        Pump();
        // A menu script waits for the run that the queued click starts.
        if (probe->script) PostScriptKey(window);
        // The queued click is carried out here. If it opens a menu, the menu's own loop finds the
        // script key posted just before; posting it after this call would leave the menu waiting
        // with nothing to end it.
        YControl::ExecutePendingChanges();
        pw::AdvanceManualClock(1000);
    }
    // The script runs inside the next menu that a clicked button opens.
    void Script(std::function<void(YControl* modal)> script) { probe->script = std::move(script); }
    // Only queues the key and returns; the script runs when a message loop picks the key up.
    void PostScriptKey(YControl* window) {
        pw::PostMessage(BackEnd()->GetNativeHandle(window), pw::msg::kKeyDown, kScriptKey, 1);
    }
    // The key is posted first because ShowPresetsMenu returns only when the menu has closed. The
    // result is the value of the chosen row.
    int32_t RunMenu(YControl* window, bool withEdit, std::function<void(YControl* modal)> script) {
        Script(std::move(script));
        PostScriptKey(window);
        return manager->ShowPresetsMenu(window, withEdit);
    }
    // Reads the file afresh, so a check does not depend on the manager's document in memory. Items
    // found in the result live only as long as the returned root.
    std::unique_ptr<YXMLItem> Stored() {
        auto stored = std::make_unique<YXMLItem>();
        stored->LoadFromFile(path);
        return stored;
    }
    std::string PresetsCaption() {
        YString text;
        manager->GetPresetsButton()->secondCaption.GetText(text);
        return Text(text);
    }

    YTempFolder folder{"kw-preset-bar"};
    YString path;
    ValueTarget target;
    // Held by pointer so that a test can destroy the manager while its window is still open.
    std::unique_ptr<YPresetManager> manager;
    ScriptProbe* probe = nullptr;
};

// One combination of flags and the bar it gives. The names are compared as a whole list, so a
// missing, extra or misplaced button fails.
struct BarCase {
    int32_t showName;
    bool secret, random, browse;
    std::vector<std::string> names; // in order, the group end last
};

TEST_F(PresetBar, ButtonsFollowTheFlagsWithTheirOrderKeysAndTheGroupEndOnTheLast) {
    // In these rows Create comes with showName 1 and Save once the secret features are on as well.
    // The last row has both on but random and browse off, and is left with Presets alone.
    const BarCase cases[] = {
        {0, false, true, true, {"Presets", "Previous", "Next", "Random"}},
        {1, false, true, true, {"Presets", "Previous", "Next", "Random", "Create"}},
        {1, true, true, true, {"Presets", "Previous", "Next", "Random", "Save", "Create"}},
        {1, true, false, false, {"Presets"}},
    };
    // The keys are fixed per button and not counted up: without Save, Create still has 161 and 160
    // stays unused.
    const std::pair<const char*, int> orders[] = {{"Presets", 156}, {"Previous", 157}, {"Next", 158},
                                                  {"Random", 159},  {"Save", 160},     {"Create", 161}};
    for (const BarCase& c : cases) {
        SetPresetSecretFeatures(c.secret);
        YControl* window = MakeStyledWindow("Editor", {400, 100});
        YCaptionButton* presets = manager->CreatePresetBar(*window, c.showName, false, c.random, c.browse);
        ASSERT_EQ(presets, manager->GetPresetsButton());
        std::vector<std::string> names;
        for (const auto& record : window->GetCaptionButtonList()) {
            names.push_back(Text(record->name));
            for (const auto& [name, order] : orders)
                if (names.back() == name) {
                    EXPECT_EQ(record->order, order) << name;
                }
            // Compares addresses, which works because the loop takes each record by reference; a
            // copy would never equal the element in the list.
            const bool last = &record == &window->GetCaptionButtonList().back();
            EXPECT_EQ((record->flags2 & YCaptionButton::kSpacerAfter) != 0, last) << names.back();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(manager->GetBarControls().size(), c.names.size());
        // Only with the show-name flag does the Presets button carry the name ("Presets" for none).
        EXPECT_EQ((presets->flags2 & YCaptionButton::kHasSecondCaption) != 0, c.showName > 0);
        // The window takes its buttons along; the manager forgets them.
        owned.pop_back();
        EXPECT_EQ(manager->GetPresetsButton(), nullptr);
        EXPECT_TRUE(manager->GetBarControls().empty());
    }
    YControl* window = MakeStyledWindow("Editor", {400, 100});
    manager->CreateClipboardButtons(*window);
    ASSERT_EQ(window->GetCaptionButtonList().size(), 2u);
    EXPECT_EQ(window->GetCaptionButtonList()[0]->order, 165);
    EXPECT_EQ(window->GetCaptionButtonList()[1]->flags2 & YCaptionButton::kSpacerAfter,
              YCaptionButton::kSpacerAfter);
    // The same button name has the key 159 inside the bar but 166 when it is created on its own.
    YCaptionButton* random = manager->CreateRandomButton(*window, true, true);
    EXPECT_EQ(random->order, 166);
    YString caption;
    random->iconCaption.GetText(caption);
    EXPECT_EQ(Text(caption), "Random");
}

// Steps run through the folders as one ring of A, B, C. With no current preset Next lands on A,
// Previous from A wraps to C in Pads, and Next from C wraps back to A. The caption shows the bare
// name C, while the current preset's second part is the path Pads~C.
TEST_F(PresetBar, NextAndPreviousLoadThroughTheButtonsAndShowTheNameOnThePresetsButton) {
    YControl* window = BarWindow(1);
    EXPECT_EQ(PresetsCaption(), "Presets");
    ClickButton(window, "Next");
    EXPECT_EQ(target.value, "vA");
    EXPECT_EQ(PresetsCaption(), "A");
    ClickButton(window, "Previous"); // from the first to the last, in the folder
    EXPECT_EQ(target.value, "vC");
    EXPECT_EQ(Text(manager->GetCurrentPreset().second), "Pads~C");
    EXPECT_EQ(PresetsCaption(), "C");
    // An open presets window is closed by a step.
    auto* presetsWindow = new YControl(YControl::WindowTag{}, nullptr, YString("PresetsWindow"));
    // The step destroys the window, so its end is observed through a token; calling into the
    // window through the raw pointer afterwards would touch freed memory.
    const std::weak_ptr<char> alive = presetsWindow->GetAliveToken();
    manager->SetPresetsWindow(presetsWindow);
    ClickButton(window, "Next");
    EXPECT_EQ(target.value, "vA");
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(manager->GetPresetsWindow(), nullptr);
}

// The second Next goes on from A to B, which shows that the current preset moves although showName
// 0 leaves the button without a name.
TEST_F(PresetBar, WithoutTheNameTheStepsChangeOnlyTheCurrentPreset) {
    YControl* window = BarWindow(0);
    ClickButton(window, "Next");
    ClickButton(window, "Next");
    EXPECT_EQ(target.value, "vB");
    EXPECT_EQ(Text(manager->GetCurrentPreset().first), "B");
    EXPECT_TRUE(manager->GetPresetsButton()->secondCaption.IsEmpty());
}

TEST_F(PresetBar, SaveReplacesTheCurrentPresetOnDiskAndCreateAppendsANamedOne) {
    SetPresetSecretFeatures(true);
    YControl* window = BarWindow(1);
    ClickButton(window, "Next");
    ClickButton(window, "Next"); // B
    target.value = "stored";
    ClickButton(window, "Save");
    {
        auto stored = Stored();
        YXMLItem& b = *stored->FindSubItemWithAttribute("preset", "name", TextValue("B"));
        // Save stores the settings compressed, so the value can be read only after ExpandPreset.
        ASSERT_NE(b.FindAttribute("compressed"), nullptr);
        YXMLItem content;
        ExpandPreset(b, content);
        EXPECT_EQ(Attribute(content, "value"), "stored");
    }
    target.value = "created";
    ClickButton(window, "Create");
    auto stored = Stored();
    // The root held A, B and Pads, so the new preset is the fourth item; C does not count because
    // it lies inside Pads.
    EXPECT_EQ(stored->GetSubItemCount(), 4);
    YXMLItem& created = *stored->GetLastSubItem();
    EXPECT_EQ(Text(created.GetName()), "preset");
    // Attribute gives this text for a missing attribute, so the check asks for some name without
    // fixing which.
    EXPECT_NE(Attribute(created, "name"), "<none>");
    YXMLItem content;
    ExpandPreset(created, content);
    EXPECT_EQ(Attribute(content, "value"), "created");
    EXPECT_EQ(Text(manager->GetCurrentPreset().first), "B"); // Create does not make it current
}

TEST_F(PresetBar, RandomAndCtrlClickOnPresetsLoadAnotherPresetButNeverOneOfTheRandomizer) {
    {
        // The Randomizer folder goes into the file before the bar is built and the first random
        // load happens.
        auto stored = Stored();
        YXMLItem& randomizer = stored->AppendSubItem("Directory");
        randomizer.SetAttribute("Name", TextValue("Randomizer"));
        YXMLItem& r = randomizer.AppendSubItem("preset");
        r.SetAttribute("name", TextValue("R"));
        r.SetAttribute("value", TextValue("vR"));
        stored->SaveToFile(path, false);
    }
    std::vector<std::string> opened;
    // The opener is shared by all managers and captures a local vector; TearDown replaces it
    // before another test can call it.
    SetPresetsWindowOpener([&](YPresetManager&, YControl*, bool) { opened.push_back("window"); });
    YControl* window = BarWindow(1);
    // A fixed seed makes the twelve rounds repeatable. Each round has to change the value, so the
    // preset loaded last is not picked again.
    GetRandomState().SetState(4242);
    for (int i = 0; i < 12; ++i) {
        const std::string before = target.value;
        ClickButton(window, "Random");
        EXPECT_NE(target.value, before);
        EXPECT_NE(target.value, "vR");
    }
    ClickButton(window, "Presets");
    EXPECT_EQ(opened.size(), 1u);
    // The Ctrl click is measured as a difference: one more load and no further window.
    const size_t loads = target.loads.size();
    pw::InjectKey(pw::kKeyControl, true, 0);
    ClickButton(window, "Presets");
    pw::InjectKey(pw::kKeyControl, false, 0);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(target.loads.size(), loads + 1);
}

TEST_F(PresetBar, CopyAndPasteMoveTheSettingsThroughTheClipboard) {
    YMemoryClipboard clipboard;
    // The call returns the clipboard used before, which has to be put back at the end because this
    // one is a local object.
    YClipboardText* previous = SetClipboardText(&clipboard);
    YControl* window = BarWindow(1);
    target.value = "copied";
    ClickButton(window, "Copy");
    EXPECT_EQ(Text(clipboard.GetText()).substr(0, 1), "$");
    target.value = "changed";
    ClickButton(window, "Paste");
    EXPECT_EQ(target.value, "copied");
    // Alt held: readable XML text whose root is named after the type ("" here: the file's path).
    pw::InjectKey(pw::kKeyAlt, true, 0);
    ClickButton(window, "Copy");
    pw::InjectKey(pw::kKeyAlt, false, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(Text(clipboard.GetText()).rfind("<?xml", 0), 0u);
    SetClipboardText(previous);
}

TEST_F(PresetBar, TheMenuListsTheRootsPresetsAndCarriesOutItsRows) {
    std::vector<std::string> opened;
    SetPresetsWindowOpener([&](YPresetManager& m, YControl*, bool) {
        EXPECT_EQ(&m, manager.get());
        opened.push_back("window");
    });
    YControl* window = BarWindow(1, true);
    std::vector<int64_t> values;
    Script([&](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        // A failed assertion here leaves only the script, not the whole test.
        ASSERT_NE(menu, nullptr);
        for (int32_t i = 0; i < menu->GetCount(); ++i) values.push_back(menu->GetMenuItem(i)->value);
        menu->Select(1, false);
        menu->ChooseSelected();
    });
    ClickButton(window, "Presets");
    // A and B have their indexes 0 and 1 as values. C is absent because it lies in Pads. 100000 is
    // the Add row and 100001 the row that opens the presets window.
    EXPECT_EQ(values, (std::vector<int64_t>{0, 1, 100000, 100001}));
    // The row loads B without making it current.
    EXPECT_EQ(target.value, "vB");
    EXPECT_TRUE(manager->GetCurrentPreset().first.IsEmpty());
    EXPECT_EQ(PresetsCaption(), "Presets");
    EXPECT_TRUE(opened.empty());

    // Add asks for the name with "Preset 1"; Cancel leaves the file as it was.
    YScriptedDialogPresenter dialogs;
    // No answer is queued for the presenter, and the prompt then ends as if cancelled.
    YDialogPresenterScope scope(dialogs);
    Script([](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        menu->Select(2, false);
        menu->ChooseSelected();
    });
    const std::string before = Listing(*Stored());
    ClickButton(window, "Presets");
    ASSERT_EQ(dialogs.GetRequests().size(), 1u);
    EXPECT_EQ(Text(dialogs.GetRequests()[0].text), "Preset 1");
    EXPECT_EQ(Listing(*Stored()), before);

    // Presets opens the presets window; a dismissed menu does nothing. The cancelled preset left
    // no row behind.
    Script([](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        ASSERT_EQ(menu->GetCount(), 4);
        EXPECT_EQ(menu->GetMenuItem(3)->value, 100001);
        menu->Select(3, false);
        menu->ChooseSelected();
    });
    ClickButton(window, "Presets");
    EXPECT_EQ(opened.size(), 1u);
    Script([](YControl* modal) { dynamic_cast<YPopupList*>(modal)->CancelChain(); });
    ClickButton(window, "Presets");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PresetBar, TheMenuShowsAtMostAHundredPresetsAndEditOnRequest) {
    {
        YXMLItem document("Barpresets");
        for (int i = 0; i < 150; ++i) {
            YXMLItem& preset = document.AppendSubItem("preset");
            // Preset 0 gets no name, to see that its row is still listed and can be chosen.
            if (i != 0) preset.SetAttribute("name", TextValue(YString::FromInteger(i)));
            preset.SetAttribute("value", TextValue(YString::FromInteger(i)));
        }
        document.SaveToFile(path, false);
    }
    YControl* window = BarWindow(1);
    int32_t count = 0;
    std::string first = "?";
    // The returned 0 is the value of the first row, which is the index of its preset.
    EXPECT_EQ(RunMenu(window, true,
                      [&](YControl* modal) {
                          auto* menu = dynamic_cast<YPopupList*>(modal);
                          count = menu->GetCount();
                          YString text;
                          menu->GetMenuItem(0)->GetCaption().GetText(text);
                          first = Text(text);
                          menu->Select(0, false);
                          menu->ChooseSelected();
                      }),
              0);
    // 100 of the 150 presets, then Add, Presets and the Edit row that withEdit asks for.
    EXPECT_EQ(count, 103);
    EXPECT_EQ(first, ""); // the unnamed preset's row is empty and still loads
    EXPECT_EQ(target.value, "0");
    EXPECT_EQ(RunMenu(window, true,
                      [](YControl* modal) {
                          auto* menu = dynamic_cast<YPopupList*>(modal);
                          // Edit is the last row, at index 102, and returns 255; the listed
                          // presets end at 99, so the two cannot be confused.
                          menu->Select(menu->GetCount() - 1, false);
                          menu->ChooseSelected();
                      }),
              255);
}

TEST_F(PresetBar, AManagerWithoutTypeDisablesItsBarAndAManagerGoneFirstLeavesTheButtonsSafe) {
    // This manager gets no SetTarget call, so it has neither target nor file. The fixture's
    // manager also has an empty type name, yet its bar works.
    YPresetManager untyped;
    YControl* window = MakeStyledWindow("Editor", {400, 100});
    untyped.CreatePresetBar(*window, 1, false, true, true);
    untyped.UpdatePresetBar(); // with the name shown, the bar follows the manager's type
    for (YCaptionButton* button : untyped.GetBarControls())
        EXPECT_EQ(button->flags1 & YCaptionButton::kEnabled, 0) << Text(button->name);
    EXPECT_FALSE(untyped.LoadAdjacentPreset(window, 1));

    YControl* other = BarWindow(1);
    manager.reset();
    ClickButton(other, "Next"); // the buttons outlive their manager and do nothing
    // The value the target started with, so the click loaded nothing.
    EXPECT_EQ(target.value, "initial");
}

} // namespace

namespace {

TEST_F(PresetBar, InWindowRunsTheClipboardIsTheSystemClipboard) {
    // SetUp installed the controls with false; the second call switches to the system clipboard
    // before the bar is built.
    InstallPresetControls(true);
    YControl* window = BarWindow(1);
    target.value = "system";
    ClickButton(window, "Copy");
    std::string held;
    // Reads through the platform layer, which shows that the text left the program's own clipboard
    // object.
    ASSERT_TRUE(pw::ReadClipboardText(held));
    EXPECT_EQ(held.substr(0, 1), "$");
    target.value = "changed";
    ClickButton(window, "Paste");
    EXPECT_EQ(target.value, "system");
    // An empty clipboard hands the target an empty item rather than failing.
    pw::SetClipboardText(std::string());
    EXPECT_TRUE(manager->ClipboardPaste(window));
    // An item without a value attribute reads as this text, so the target did receive the empty
    // item.
    EXPECT_EQ(target.value, "<none>");
}

} // namespace

namespace {

TEST_F(PresetBar, TheExchangesProgressIsAProgressWindowAndTheWaitCursorTheBusyCursor) {
    YControl* window = BarWindow(1);
    // The base fixture may have windows of its own, so only the difference is checked.
    const size_t before = windows->GetWindowList().size();
    std::unique_ptr<YPresetProgress> progress =
        OpenPresetProgress(window, YString("Performing online preset exchange"), 3);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(windows->GetWindowList().size(), before + 1);
    // Three steps were announced, so the fourth call goes one past the end.
    for (int i = 0; i < 4; ++i) progress->Advance(); // the fourth stays at the end
    progress.reset();
    EXPECT_EQ(windows->GetWindowList().size(), before);
    // The wait cursor of backup and restore is the window system's busy cursor.
    {
        YPresetBusyCursor busy(window);
        EXPECT_EQ(windows->GetForcedCursor(), 1);
        busy.End();
        EXPECT_EQ(windows->GetForcedCursor(), -1);
    }
    // The destructor runs after End has already released the cursor and must leave it at -1.
    EXPECT_EQ(windows->GetForcedCursor(), -1);
}

} // namespace
