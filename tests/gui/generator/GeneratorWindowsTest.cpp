// The editor's sub-windows: how its buttons open, hide and rebuild them, the relay of their edits
// to the generator with one notification per edit, their presets, and clean closing.

#include "GeneratorEditorSupport.h"

#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YGraphEditor.h"
#include "core/values/YRandomState.h"
#include "gui/values/controls/YEnableButton.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/generator/YOscillatorAdvancedSettings.h"
#include "gui/generator/YOscillatorHarmonicGenerator.h"
#include "gui/generator/YStepSequence.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YValueControl.h"
#include "gui/generator/YStepGraph.h"
#include "gui/settings/YGlobalSettings.h"
#include "xml/YXMLItem.h"

#include "audio/shapes/YBuiltInShapes.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/names/YNameTables.h"
#include "gui/drawing/text/YText.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YDetectionModeValue.h"
#include "gui/generator/YParaAttachment.h"
#include "system/events/YParaObject.h"
#include "presets/gui/YPresetBarButtons.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

using generatortest::GeneratorEditors;
using generatortest::MessageAt;

namespace {

// Null stands for two cases, no child of that name and a child that is no knob, because the cast
// passes a null pointer through. The step sequencer's grid test relies on this to show that a knob
// is absent.
YKnob* KnobIn(YControl* window, const char* name) {
    return dynamic_cast<YKnob*>(window->FindChild(YString::FromCString(name)));
}

// Finds the compact step rotators in the same way as KnobIn finds knobs, with null for a missing
// child or one of another type.
YValueButton* RotatorIn(YControl* window, const char* name) {
    return dynamic_cast<YValueButton*>(window->FindChild(YString::FromCString(name)));
}

// Collects the indexes an indexed event reports, in order of arrival. One comparison of the list
// then checks which entries changed, how often and in what order.
struct IndexedListener : YEventTarget {
    std::vector<intptr_t> indexes;
    // The second data slot carries the index, counted from 0: the harmonic named "5" arrives as 4.
    void On(YEventArgs& args) { indexes.push_back(args.data[1]); }
};

// Searches the window's own caption records by name, ignoring case. The result is the record,
// still owned by the window's list, and not the control on the bar; that control is the record's
// button member, which may be null and is checked by the tests before use.
YCaptionButton* CaptionButton(YControl& window, const char* name) {
    for (const auto& record : window.GetCaptionButtonList())
        if (record->name.CompareNoCase(YString::FromCString(name)) == 0) return record.get();
    return nullptr;
}

// The step sequencer's window shown and laid out, with its graph editor laid out too.
YGraphEditor& ShowStepSequence(YStepSequence& window) {
    // For sequencers a test builds on its own stack; those opened by the editor's button are
    // already shown.
    window.CreateWindow(window.GetCaption(), {0, 0}, false);
    window.ShowWindow();
    window.LayoutWindow();
    YGraphEditor& graph = *window.GetGraphEditor();
    // The tests compute their mouse points from the plot rectangle, so the graph's own layout has
    // to be settled before the reference is handed out.
    graph.UpdateLayout();
    return graph;
}

} // namespace

// Each window the editor opens carries the bar of its own presets: the bar's arrows load them in
// turn into the generator.
TEST_F(GeneratorEditors, EachSubWindowsPresetBarStepsThroughItsOwnPresets) {
    // Installed before the editor is made, so that every window built from here on gets its preset
    // bar; taken out again at the end of the test.
    InstallPresetControls(false);
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    // One window with a setting its presets have to carry. The open function returns the control
    // that owns the caption bar, and the setting points into the live generator, so it can be read
    // again after each click. Only the first case replaces the default pair 0.5 and -0.5, by 13
    // and 1.
    struct Case {
        const char* type;
        std::function<YControl*()> open;
        double* setting;
        double up = 0.5, down = -0.5;
    };
    const Case cases[] = {
        {"YSignalGenerator", [&] { e.SetCaptionType(2); return &e; }, &g.editedSettings.value, 13.0, 1.0},
        {"YOscillator_AdvancedSettings", [&] { e.OnAdvancedClick(); return e.GetAdvancedWindow(); },
         &g.editedSettings.Skew},
        {"YOscillator_HarmonicGenerator", [&] { e.OnGeneratorClick(); return e.GetHarmonicsWindow(); },
         &g.editedHarmonics.settings.Slope},
        {"YStepSequence", [&] { e.OnStepEditClick(); return e.GetStepWindow(); }, &g.editedSettings.StepValues[0]},
    };
    for (const Case& c : cases) {
        YControl* window = c.open();
        ASSERT_NE(window, nullptr) << c.type;
        // The first case returns the editor itself, which is a child, so layout and clicks go
        // through the top window it stands in.
        window->GetWindow()->LayoutWindow();
        for (const char* name : {"Random", "Presets", "Previous", "Next", "Copy", "Paste"}) {
            YCaptionButton* button = CaptionButton(*window, name);
            ASSERT_NE(button, nullptr) << c.type << " " << name;
            // A record can exist without a control on the bar. The clicks below need the control's
            // rectangle, so each of the six buttons is checked here.
            EXPECT_NE(button->button, nullptr) << c.type << " " << name << " is not on the caption bar";
        }
        auto* steps = dynamic_cast<YStepSequence*>(window);
        auto* kept = dynamic_cast<YGeneratorWindow*>(window);
        // The preset manager lies in a different place for each kind: the step sequencer has its
        // own, the advanced and harmonics windows have theirs through YGeneratorWindow, and the
        // editor, which is neither, uses the generator's.
        YPresetManager& presets = steps ? steps->GetPresetManager()
                                  : kept ? kept->GetPresetManager()
                                         : g.GetPresetManager();
        EXPECT_TRUE(presets.GetTypeName().CompareNoCase(YString::FromCString(c.type)) == 0) << c.type;
        // Presets left in the file by an earlier run would join the round and spoil the expected
        // order. Removing a file that does not exist is no error, and the reload makes the manager
        // forget what it had read before.
        std::filesystem::remove(Narrow(presets.GetPresetsFilePath(false)));
        presets.ReloadPresets();
        *c.setting = c.up;
        // A preset takes the setting as it stands, so the value is written before each creation.
        // Afterwards the setting becomes 0, which is neither preset's value in any case, so the
        // values seen below can only come from loading.
        presets.CreatePreset(window, YString("Up"), false, true);
        *c.setting = c.down;
        presets.CreatePreset(window, YString("Down"), false, true);
        *c.setting = 0.0;
        std::vector<double> seen;
        // Two presets and three presses: the third has to wrap round to the first, which gives up,
        // down, up.
        for (int32_t i = 0; i < 3; ++i) {
            // The rectangle is read anew for every press, so a layout changed by the preset just
            // loaded does no harm.
            const YRect r = CaptionButton(*window, "Next")->button->GetRectInWindow();
            Click(window->GetWindow(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            Pump();
            // The button only queues its click; the setting can be read once the ticks have run
            // the handler.
            Tick();
            seen.push_back(*c.setting);
        }
        EXPECT_EQ(seen, (std::vector<double>{c.up, c.down, c.up})) << c.type;
    }
    RemovePresetControls();
}

namespace {

// A host's parameter object that counts what reaches it.
class CountingParameter : public YParaObject {
public:
    // Each counter stands for one route from the control: computed for a change, requests for a
    // click. The test reads them as call counts and not as values.
    int32_t computed = 0, requests = 0;
    void OnRequest(YEventArgs&) { ++requests; }

protected:
    // Called when the object follows a change of its control. The result is the same 0.0 every
    // time, since only the number of calls matters.
    double ComputeValue() override {
        ++computed;
        return 0.0;
    }
    void ApplyValue(double) override {}
};

// Counts the refreshes an attached object asks of its control. The override does not call the base
// class, so a refresh leaves no trace but the count.
class RefreshedControl : public YControl {
public:
    using YControl::YControl;
    int32_t refreshes = 0;
    void Actualise() override { ++refreshes; }
};

} // namespace

TEST_F(GeneratorEditors, AParameterObjectFollowsTheControlItIsAttachedTo) {
    YControl* owner = MakeStyledWindow("host", {200, 100});
    auto* control = new RefreshedControl(owner, YString("knob"));
    CountingParameter first, second;
    // The first object follows both changes and clicks, while the second keeps its default flags
    // until later in the test, which shows that the flags decide what is followed and not the
    // attachment.
    first.SetAttachFlags(YParaObject::kFollowChange | YParaObject::kFollowClick);
    first.GetRequestEvent().Connect<&CountingParameter::OnRequest>(&first);
    AttachParaObjectToWindow(first, *control);
    EXPECT_EQ(control->GetTaggedEntries().GetEntry(2).tag, ParaObjectTag());
    EXPECT_EQ(control->GetTaggedEntries().GetEntry(2).pointer, &first);
    // The entry is marked as not owned: both objects live on the test's stack, so the control must
    // not delete them when it goes.
    EXPECT_EQ(control->GetTaggedEntries().GetEntry(2).owned, 0);

    control->ExecuteOnChange();
    // The change makes a full round, from control to object and back as a refresh. Exactly one of
    // each shows that the refresh does not start another round.
    EXPECT_EQ(first.computed, 1) << "the control's change reaches the object";
    EXPECT_EQ(control->refreshes, 1) << "the object's change refreshes the control";
    // Of the control's click events, the last one is the one an attached object takes as a
    // request.
    control->GetClickEvent(YControl::kClickEventCount - 1).Fire(*control);
    EXPECT_EQ(first.requests, 1);

    // Attaching another object takes the same entry; the control's events now reach only it, once.
    AttachParaObjectToWindow(second, *control);
    EXPECT_EQ(control->GetTaggedEntries().GetEntry(2).pointer, &second);
    control->ExecuteOnChange();
    EXPECT_EQ(first.computed, 1);
    EXPECT_EQ(second.computed, 0) << "the second object follows no change: its flags ask for none";
    // The flags are changed after the attachment and count from the next change on, so they are
    // looked up when the event comes and not fixed when the object is attached.
    second.SetAttachFlags(YParaObject::kFollowChange);
    control->ExecuteOnChange();
    EXPECT_EQ(second.computed, 1);
    delete control;
    // The control took its relay with it: the object's change reaches nobody.
    second.NotifyChange(YChangeNotice::Immediate);
}

TEST(DetectionModeValue, NamesThirdsOfItsTravelAndFallsBackToPitch) {
    // The value works on the caller's variable and brings it into 0 to 2 on construction: 5
    // becomes 2, and -3 below becomes 0.
    int32_t mode = 5;
    YDetectionModeValue value(mode);
    EXPECT_EQ(mode, 2);
    int32_t negative = -3;
    YDetectionModeValue clamped(negative);
    EXPECT_EQ(negative, 0);
    // Each third includes its lower end: 0.33 is still Quick, while exactly 1/3 starts the second
    // name and 2/3 the third. The far end 1.0 stays with the last name and does not run on to a
    // fourth.
    const std::pair<double, const char*> positions[] = {
        {0.0, "Quick"}, {0.33, "Quick"}, {1.0 / 3.0, "Accurate by detection"}, {0.66, "Accurate by detection"},
        {2.0 / 3.0, "Accurate by pitch"}, {1.0, "Accurate by pitch"}};
    for (const auto& [position, name] : positions) {
        YString text;
        value.FormatPosition(text, position);
        EXPECT_TRUE(text.CompareNoCase(YString::FromCString(name)) == 0) << position;
    }
    // Names are matched without regard to case.
    EXPECT_TRUE(value.SetFromDisplayText(YString("quick")));
    EXPECT_EQ(mode, 0);
    // An unknown name is accepted and selects mode 2. The mode was 0 just before, so the 2 comes
    // from this call. Only empty text is refused, as the next check shows.
    EXPECT_TRUE(value.SetFromDisplayText(YString("no such mode")));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(value.SetFromDisplayText(YString()));
    EXPECT_EQ(value.GetDefaultIndex(), 2);
}

// Each step type button shows its step: the area under the shape filled, the rest clear.
TEST_F(GeneratorEditors, StepTypeButtonsShowThePictureOfTheirStep) {
    YSignalGeneratorEditor& e = OpenEditor();
    // Built directly on the stack and never shown: the pictures and the buttons' captions exist
    // from construction on.
    YStepSequence window(e);
    std::set<std::vector<uint32_t>> pictures;
    for (int32_t type = 0; type < YStepSequence::kStepTypes; ++type) {
        const YBitmap* picture = window.GetStepPicture(type);
        ASSERT_NE(picture, nullptr) << type;
        ASSERT_EQ(picture->GetWidth(), 32);
        ASSERT_EQ(picture->GetHeight(), 32);
        const float* shape = GetStepShape(type);
        // Turns a column into the picture row of the shape's line, taking every 32nd sample of the
        // shape. The value 1 lies in row 0, 0.5 at 15.5 and 0 in row 31. The clamp lets the edge
        // columns ask for a neighbour outside the picture and get their own sample.
        const auto lineRow = [&](int32_t x) { return 31 - 31 * static_cast<double>(shape[32 * std::clamp(x, 0, 31)]); };
        std::vector<uint32_t> pixels;
        for (int32_t x = 0; x < 32; ++x) {
            // A line at row 30 or higher leaves filled area beneath it, so the bottom pixel must
            // show something. Where the shape is almost zero there may be nothing to see, and the
            // column is passed over.
            if (lineRow(x) <= 30) {
                EXPECT_GT(picture->PixelAt(x, 31).alpha, 0) << type << " " << x;
            }
            // Above the line through this column and its neighbours the picture is clear.
            const double clearAbove = std::min({lineRow(x - 1), lineRow(x), lineRow(x + 1)}) - 2;
            // For neighbouring lines at rows 10, 12 and 15 the limit is 8, so rows 0 to 7 must be
            // clear; the two rows between leave room for softened edges. A line near the top gives
            // a limit of zero or less and nothing is checked.
            for (int32_t y = 0; y < clearAbove; ++y) {
                EXPECT_EQ(picture->PixelAt(x, y).alpha, 0) << type << " " << x << " " << y;
            }
            for (int32_t y = 0; y < 32; ++y) pixels.push_back(picture->PixelAt(x, y).ToArgb());
        }
        // The set drops equal pictures, so its size is the number of types that can be told apart
        // by their pixels.
        pictures.insert(pixels);
        auto* button = dynamic_cast<YButton*>(
            window.FindChild(YString::FromCString(("Type" + std::to_string(type)).c_str())));
        ASSERT_NE(button, nullptr) << type;
        const YText* caption = button->GetCaptionHandle()->Get();
        ASSERT_NE(caption, nullptr) << type;
        // Pointers are compared: the caption must show the very bitmap the window holds for that
        // type.
        EXPECT_EQ(caption->icon, picture) << type;
    }
    // Types whose shapes fall on the same pixels share one entry in the set, so a bound is asked
    // for and not one picture for every type.
    EXPECT_GT(pictures.size(), 30u) << "the steps' pictures should tell most of them apart";
}

// A change of the generator elsewhere (another window, a host) repaints the open step sequencer.
TEST_F(GeneratorEditors, TheStepSequencerRepaintsWhenTheGeneratorSaysSo) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnStepEditClick();
    YControl* window = e.GetStepWindow();
    ASSERT_NE(window, nullptr);
    // The window is laid out and painted first, so that its dirty rectangle is empty. Without this
    // start, the rectangle found after the event would prove nothing.
    window->LayoutWindow();
    Pump();
    Tick();
    ASSERT_TRUE(window->GetDirtyRect().IsEmpty()) << "the window is not painted yet";
    EXPECT_GT(window->GetHelpText().Find(YString("negligible unless you modulate")), 0);
    YNotifyEventArgs args;
    // Fired at once and not queued, and no tick follows before the check, so nothing can paint the
    // rectangle away in between.
    e.GetGenerator().GetRepaintEvent(2).ExecuteImmediately(args);
    EXPECT_FALSE(window->GetDirtyRect().IsEmpty()) << "the window was not invalidated";
}

TEST_F(GeneratorEditors, AdvancedAndGeneratorWindowsAreKeptBetweenOpenings) {
    YSignalGeneratorEditor& e = OpenEditor();
    // A panel and the button inside it share the name, so the search is made twice: the first
    // finds the panel, the second the button within it.
    YControl* button = Find(Find(&e, "Advanced"), "Advanced");
    ClickOn(button);
    YGeneratorWindow* advanced = e.GetAdvancedWindow();
    ASSERT_NE(advanced, nullptr);
    EXPECT_TRUE(advanced->GetName().CompareNoCase(YString("SignalGenerator_AdvancedSettings")) == 0);
    EXPECT_TRUE(advanced->IsShownInTree());
    e.OnAdvancedClick();
    // The second press only hides the window. The pointer stays the same and the object stays
    // alive, and the third press shows it again.
    EXPECT_EQ(e.GetAdvancedWindow(), advanced);
    EXPECT_FALSE(advanced->IsShownInTree());
    e.OnAdvancedClick();
    EXPECT_EQ(e.GetAdvancedWindow(), advanced);
    EXPECT_TRUE(advanced->IsShownInTree());

    e.OnGeneratorClick();
    YGeneratorWindow* harmonics = e.GetHarmonicsWindow();
    ASSERT_NE(harmonics, nullptr);
    // One press hides the window and one shows it; the same object must come through both.
    e.OnGeneratorClick();
    e.OnGeneratorClick();
    EXPECT_EQ(e.GetHarmonicsWindow(), harmonics);
}

// The window's own title and caption bar: the harmonics generator and the step sequencer carry a
// normal caption (2), the advanced settings window the large one a window gets by default (3).
TEST_F(GeneratorEditors, EachSubWindowHasItsTitleAndCaptionSize) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnAdvancedClick();
    e.OnGeneratorClick();
    e.OnStepEditClick();
    struct Case {
        YControl* window;
        const char* title;
        int32_t captionType;
    };
    for (const Case& c : {Case{e.GetAdvancedWindow(), "Advanced settings", 3},
                          Case{e.GetHarmonicsWindow(), "Harmonics generator", 2},
                          Case{e.GetStepWindow(), "Step sequencer", 2}}) {
        ASSERT_NE(c.window, nullptr) << c.title;
        EXPECT_EQ(Narrow(c.window->GetCaption()), c.title);
        EXPECT_EQ(c.window->GetCaptionType(), c.captionType) << c.title;
    }
}

TEST_F(GeneratorEditors, TheStepSequencerIsBuiltAnewAtEachOpening) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnStepEditClick();
    YControl* first = e.GetStepWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShownInTree());
    e.OnStepEditClick();
    // The second press does away with the window altogether, unlike the advanced one, which is
    // only hidden.
    EXPECT_EQ(e.GetStepWindow(), nullptr);
    e.OnStepEditClick();
    // Checked only for being there: a new window may get the address of the old one, so a
    // comparison with the first pointer would say nothing.
    EXPECT_NE(e.GetStepWindow(), nullptr);
}

// Only the editor's own knobs keep their labels' letter case; the knobs of the windows it opens
// follow the style's upper-case setting like any other control.
TEST_F(GeneratorEditors, OnlyTheEditorsKnobsKeepTheirLettersCase) {
    YSignalGeneratorEditor& e = OpenEditor();
    for (YKnob* knob : {e.shapeKnob, e.customKnob, e.stepKnob, e.smoothKnob}) {
        ASSERT_NE(knob, nullptr);
        EXPECT_FALSE(knob->enableUpperCase) << Narrow(knob->GetName());
    }
    // All windows are opened before the table is built, because the table stores their pointers at
    // that moment.
    e.OnAdvancedClick();
    ClickOn(e.harmonicsButton);
    e.OnGeneratorClick();
    e.OnStepEditClick();
    const std::pair<YControl*, std::vector<const char*>> windows[] = {
        {e.GetAdvancedWindow(), {"Depth", "Phase", "Skew", "FullSkew", "Halve", "Offset", "Scale"}},
        {e.GetHarmonicsWindow(),
         {"Harmonicity", "Slope", "Fullness", "FundamentalMinimum", "Sharpen", "Noise", "Clean", "Compress",
          "Harmonize", "SampleRatio", "SampleAveraging"}},
        {e.GetStepWindow(), {"Count", "Quantization"}},
    };
    for (const auto& [window, knobs] : windows) {
        ASSERT_NE(window, nullptr);
        for (const char* name : knobs) {
            YKnob* knob = KnobIn(window, name);
            // This catches a renamed knob as well as a control that is no longer a knob, since
            // KnobIn gives null for both.
            ASSERT_NE(knob, nullptr) << name;
            EXPECT_TRUE(knob->enableUpperCase) << name;
        }
    }
}

TEST_F(GeneratorEditors, AnAdvancedKnobEditReachesTheModelWithOneNotification) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnAdvancedClick();
    YControl* window = e.GetAdvancedWindow();
    int32_t changes = 0;
    // Added after the window is open, so that nothing sent during the opening is counted.
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    YKnob* skew = KnobIn(window, "Skew");
    ASSERT_NE(skew, nullptr);
    // Forty units in a single call are one edit and may give only one notification.
    skew->StepByUnits(40, false);
    EXPECT_EQ(changes, 1);
    EXPECT_GT(e.GetGenerator().editedSettings.Skew, 0.0);
    // The edit must reach the settings the generator runs on as well as the edited copy; equal
    // values in both show that it was passed on.
    EXPECT_EQ(e.GetGenerator().activeSettings.Skew, e.GetGenerator().editedSettings.Skew);
    YXMLItem preset(YString("preset"));
    // The skew is no longer zero, so the written settings must hold the "Operations" item.
    e.GetGenerator().SerializeShapeSettings(YArchive{1, &preset});
    EXPECT_TRUE(preset.HasSubItemRecursive(YString("Operations")));
}

TEST_F(GeneratorEditors, AdvancedWindowClampsSettingsAndFollowsTheSample) {
    YSignalGeneratorEditor& e = OpenEditor();
    // Beyond the range on purpose: building the window brings the generator's own setting back to
    // 10, before any knob is touched.
    e.GetGenerator().editedSettings.PostScale = 12;
    YOscillatorAdvancedSettings window(e.GetGenerator(), &e);
    EXPECT_EQ(e.GetGenerator().editedSettings.PostScale, 10.0);
    EXPECT_EQ(window.FindChild(YString("Position")), nullptr);
    // No sample is loaded, so the controls that work on one must be disabled.
    for (YControl* control : window.GetSampleControls()) EXPECT_FALSE(control->IsEnabled());

    IndexedListener amplitude, phase;
    e.GetGenerator().GetIndexedEvent(YSignalGenerator::kHarmonicChanged).Connect<&IndexedListener::On>(&amplitude);
    e.GetGenerator().GetIndexedEvent(YSignalGenerator::kHarmonicPhaseChanged).Connect<&IndexedListener::On>(&phase);
    // The rotators are named from 1 and the events count from 0, so "5" reports 4. Amplitude and
    // phase have separate events, and each list must hold exactly one entry, so neither edit sets
    // off the other's event.
    RotatorIn(&window, "5")->StepByUnits(10, false);
    RotatorIn(&window, "5phase")->StepByUnits(10, false);
    EXPECT_EQ(amplitude.indexes, std::vector<intptr_t>{4});
    EXPECT_EQ(phase.indexes, std::vector<intptr_t>{4});
    EXPECT_GT(e.GetGenerator().editedSettings.Harmonic[4], 0.0);
}

// The added harmonics are compact step rotators in rows of three: a label, the amplitude and the
// phase; the fundamental's row has its label, its rotator and an empty cell.
TEST_F(GeneratorEditors, TheAddedHarmonicsAreRowsOfStepRotators) {
    YSignalGeneratorEditor& e = OpenEditor();
    YOscillatorAdvancedSettings window(e.GetGenerator(), &e);
    window.autoSaveState = false;
    YControl* harmonics = window.FindChild(YString("Harmonics"));
    ASSERT_NE(harmonics, nullptr);
    ASSERT_FALSE(harmonics->GetLayouts().empty());
    std::vector<std::string> cells;
    // Cells are read from the panel's last layout in their order; an empty cell appears as an
    // empty name.
    for (YControl* cell : harmonics->GetLayouts().back()->GetChildren())
        cells.push_back(Narrow(cell->GetName()));
    // One row for the fundamental and seven for the harmonics, three cells each, make 24. The size
    // is checked first because the comparisons below take ranges from both ends.
    ASSERT_EQ(cells.size(), 3u + 7 * 3);
    EXPECT_EQ((std::vector<std::string>(cells.begin(), cells.begin() + 6)),
              (std::vector<std::string>{"FLabel", "F", "", "1Label", "1", "1phase"}));
    EXPECT_EQ((std::vector<std::string>(cells.end() - 3, cells.end())),
              (std::vector<std::string>{"7Label", "7", "7phase"}));
    for (const char* name : {"F", "1", "7"}) {
        YValueButton* rotator = RotatorIn(&window, name);
        ASSERT_NE(rotator, nullptr) << name;
        ASSERT_NE(rotator->GetLinkedLabel(), nullptr) << name;
        auto* caption = dynamic_cast<YCaptionControl*>(rotator->GetLinkedLabel());
        ASSERT_NE(caption, nullptr) << name;
        YString label;
        caption->GetCaptionHandle()->GetText(label);
        EXPECT_EQ(Narrow(label), name);
    }
    ASSERT_NE(RotatorIn(&window, "3phase"), nullptr);
    // The row's label belongs to the amplitude alone; the phase rotator stands in the same row
    // without a link to it.
    EXPECT_EQ(RotatorIn(&window, "3phase")->GetLinkedLabel(), nullptr);
    // "F" stands for the fundamental's level, 100 % at first.
    RotatorIn(&window, "F")->StepByUnits(-40, false);
    // The level starts at 1.0, so steps downwards must bring it below that.
    EXPECT_LT(e.GetGenerator().Fundamental, 1.0);
}

// The post-processing caption: "Wrap" as text, and the "Enable" that switches the panel's knobs,
// shown with the style's "enable" icon beside its text.
TEST_F(GeneratorEditors, ThePostProcessingEnableShowsItsIcon) {
    YSignalGeneratorEditor& e = OpenEditor();
    YOscillatorAdvancedSettings window(e.GetGenerator(), &e);
    window.autoSaveState = false;
    YControl* post = window.FindChild(YString("PostProcessing"));
    ASSERT_NE(post, nullptr);
    auto* enable = dynamic_cast<YEnableButton*>(CaptionButton(*post, "Enable"));
    ASSERT_NE(enable, nullptr);
    // The button switches the panel in whose caption it stands.
    EXPECT_EQ(enable->GetTarget(), post);
    const YText* caption = enable->iconCaption.Get();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Narrow(caption->text), "Enable");
    // The expected index is looked up by name, so the test holds when the order of the icon table
    // changes.
    EXPECT_EQ(caption->iconIndex, StdIconNameTable().Find(YString("enable")));
    YCaptionButton* wrap = CaptionButton(*post, "Wrap");
    ASSERT_NE(wrap, nullptr);
    // An index of -1 means that the caption has no icon.
    EXPECT_EQ(wrap->iconCaption.Get()->iconIndex, -1);
}

// While post-processing is off its panel's controls are dimmed, but not the Enable button that
// turns it on: that one stays opaque, and usable even when the panel itself is disabled.
TEST_F(GeneratorEditors, AnEnableButtonStaysClearWhileWhatItSwitchesIsOff) {
    YSignalGeneratorEditor& e = OpenEditor();
    // The test only means something while post-processing is off, so this start is made sure of
    // first.
    ASSERT_FALSE(e.GetGenerator().editedSettings.PostEnable);
    e.OnAdvancedClick();
    YControl* window = e.GetAdvancedWindow();
    YControl* post = window->FindChild(YString("PostProcessing"));
    ASSERT_NE(post, nullptr);
    // The panel itself is disabled too, which is the harder case: its other caption button goes
    // with it, and the Enable button must not.
    post->Enable(false);
    window->LayoutWindow();
    Pump();
    Tick();
    YCaptionButton* enable = CaptionButton(*post, "Enable");
    YCaptionButton* wrap = CaptionButton(*post, "Wrap");
    ASSERT_TRUE(enable && enable->button && wrap && wrap->button);
    // 255 is fully opaque and 180 is the dimmed look. Both buttons stand in the same caption, so
    // the difference comes from the button and not from where it is.
    EXPECT_EQ(dynamic_cast<YCaptionControl&>(*enable->button).alpha, 255);
    EXPECT_EQ(dynamic_cast<YCaptionControl&>(*wrap->button).alpha, 180);
    EXPECT_TRUE(enable->button->IsEnabled());
    EXPECT_FALSE(wrap->button->IsEnabled());
}

TEST_F(GeneratorEditors, TheTransformationEditorsEditTheGeneratorsEnvelopesWhileEnabled) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    {
        // Nothing transformed: the panel starts collapsed.
        YOscillatorAdvancedSettings window(g, &e);
        window.autoSaveState = false;
        EXPECT_TRUE(window.FindChild(YString("Transformations"))->IsCollapsed());
    }
    // Set before the window opens, because the window decides on being built whether the panel
    // starts collapsed; the block above shows the other outcome.
    g.TransformEnable = true;
    e.OnAdvancedClick();
    auto* window = dynamic_cast<YOscillatorAdvancedSettings*>(e.GetAdvancedWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->FindChild(YString("Transformations"))->IsCollapsed());
    YEnvelopeEditor* shape = window->GetTransformEditor();
    YEnvelopeEditor* amplitude = window->GetAmplitudeTransformEditor();
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(amplitude, nullptr);
    // The editors work on the generator's own envelopes and not on copies. This is why a point
    // written to g.Transform below is already the editor's point.
    EXPECT_EQ(shape->graph.GetEnvelope(), &g.Transform);
    EXPECT_EQ(amplitude->graph.GetEnvelope(), &g.AmplitudeTransform);
    // Each editor follows its own switch: only TransformEnable was set, so the amplitude editor's
    // controls stay off.
    EXPECT_TRUE(shape->enabledSubControls);
    EXPECT_FALSE(amplitude->enabledSubControls);

    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    // A point moved in the shape transformation reaches the rendered wave, with one notification.
    const std::vector<float> before(g.GetWave(), g.GetWave() + 64);
    // Writing the point alone tells nobody. The call after it reports the change, as a drag in the
    // graph would, and the wave is rendered again before that call returns, with no tick needed.
    g.Transform.GetPoint(0).y = 0.5;
    shape->graph.NotifyEnvelopeChanged();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(std::vector<float>(g.GetWave(), g.GetWave() + 64), before);

    // The amplitude editor's "Enable" switches its envelope on for the generator.
    // (A click sets the button's state, then fires its handlers.)
    auto* enable = dynamic_cast<YEnableButton*>(amplitude->GetCaptionButtonList().back().get());
    // The "Enable" button is the last entry of the editor's caption list; the cast fails if
    // another kind of button comes to stand there.
    ASSERT_NE(enable, nullptr);
    enable->switchedBinding.Set(true);
    enable->events[0].Fire(*amplitude);
    EXPECT_TRUE(g.AmplitudeTransformEnable);
    EXPECT_TRUE(amplitude->enabledSubControls);
    // The count goes from 1 to 2: switching the envelope on is one edit with one notification,
    // like the moved point.
    EXPECT_EQ(changes, 2);

    // The window's presets carry both envelopes and their switches.
    YXMLItem preset(YString("preset"));
    ASSERT_TRUE(window->SavePreset(preset, 0, nullptr, true, YString("p")));
    // Both values are moved away from what was saved, the point from 0.5 to 0 and the switch from
    // on to off, so that the load has something to bring back.
    g.Transform.GetPoint(0).y = 0.0;
    g.TransformEnable = false;
    ASSERT_TRUE(window->LoadPreset(preset, nullptr));
    EXPECT_TRUE(g.TransformEnable);
    EXPECT_EQ(g.Transform.GetPoint(0).y, 0.5);
    // Loading must also bring the open editor in line with the switch, and not only the generator.
    EXPECT_TRUE(shape->enabledSubControls);
}

TEST_F(GeneratorEditors, HarmonicsGeneratorKnobsRebuildTheEditedHarmonics) {
    YSignalGeneratorEditor& e = OpenEditor();
    ClickOn(e.harmonicsButton);
    e.OnGeneratorClick();
    YControl* window = e.GetHarmonicsWindow();
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    // A copy is needed, since the knob's edit rewrites the generator's array in place and a
    // pointer would see the new values on both sides.
    const std::vector<float> before(e.GetGenerator().editedHarmonics.magnitudes,
                                    e.GetGenerator().editedHarmonics.magnitudes + 256);
    KnobIn(window, "Slope")->StepByUnits(400, false);
    EXPECT_GT(e.GetGenerator().editedHarmonics.settings.Slope, -0.5);
    const std::vector<float> after(e.GetGenerator().editedHarmonics.magnitudes,
                                   e.GetGenerator().editedHarmonics.magnitudes + 256);
    EXPECT_NE(after, before);
    // Rebuilding all the harmonics still counts as a single edit.
    EXPECT_EQ(changes, 1);
    // Without a sample the analyser shows only what needs none.
    EXPECT_FALSE(window->FindChild(YString("SampleAveraging"))->IsVisible());
}

// With a sample loaded, an analysis fills the log with its two-line report, and the log shows
// both lines; the analysis settings are not covered by the graphs.
TEST_F(GeneratorEditors, WithASampleTheAnalyzerShowsItsSettingsAndItsReport) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    constexpr int32_t kLength = 44100;
    // One channel with one second at 44100 Hz, filled with a 220 Hz sine of height 0.8: a plain
    // steady tone with a clear period to analyse. It is loaded before the window opens, so the
    // window comes up with its sample controls showing.
    g.loadedSample.SetFormat(1, 44100, kLength, true);
    for (int32_t i = 0; i < kLength; ++i)
        g.loadedSample.GetChannel(0)[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * 220.0 * i / 44100));
    ClickOn(e.harmonicsButton);
    e.OnGeneratorClick();
    YControl* window = e.GetHarmonicsWindow();
    auto* log = dynamic_cast<YEdit*>(window->FindChild(YString("Log")));
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->IsVisible());
    // Moving an analysis setting by a single unit is enough to run the analysis.
    KnobIn(window, "SampleAveraging")->StepByUnits(1, false);
    // Find gives -1 for text that is not there, so this makes sure the report has a line break
    // before the log's lines are counted.
    ASSERT_NE(g.analysisMessage.Find(YString("\n")), -1) << Narrow(g.analysisMessage);
    window->LayoutWindow();
    EXPECT_GE(log->GetLines().size(), 2u);
    // Holding two lines is not enough; the log must also be tall enough to show both without
    // scrolling.
    EXPECT_GE(log->GetVisibleLines(), 2);

    // The analysis settings stand in a row of their own, between "Load file" and the graphs,
    // where nothing covers them.
    const YRect file = window->FindChild(YString("File"))->GetRectInWindow();
    const YRect sample = window->FindChild(YString("Sample"))->GetRectInWindow();
    const YRect period = window->FindChild(YString("SamplePeriod"))->GetRectInWindow();
    for (const char* name : {"SampleRatio", "SampleAveraging", "DetectionMode"}) {
        YControl* control = window->FindChild(YString::FromCString(name));
        ASSERT_TRUE(control->IsShownInTree()) << name;
        const YRect r = control->GetRectInWindow();
        EXPECT_GT(r.top, file.bottom) << name;
        // The two graphs may start at different heights, so the row has to end above the higher
        // one.
        EXPECT_LT(r.bottom, std::min(sample.top, period.top)) << name;
    }
}

TEST_F(GeneratorEditors, StepSequencerEditsStepsAndLengths) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    // More than the 32 steps there can be: building the window cuts the generator's count down.
    // The inner block ends that window before the next one is made.
    g.StepItemCount = 40;
    {
        YStepSequence window(e);
        EXPECT_EQ(g.StepItemCount, 32);
    }
    // Set before the window is built, since the count it finds then is the one "Cancel" brings
    // back at the end.
    g.StepItemCount = 8;
    g.StepQuantization = 3;
    YStepSequence window(e);
    YGraphEditor& graph = ShowStepSequence(window);
    int32_t changes = 0;
    window.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });

    // Quantization 3: any height gives -1, 0 or 1.
    const YRect plot = graph.GetPlotRect();
    std::set<double> seen;
    // Sweeps the whole height in steps of 7 pixels, with a full press and release each time, so
    // that every height is an edit of its own.
    for (int32_t y = plot.top; y <= plot.bottom; y += 7) {
        // Eight steps are 2/16 of the width each, so step 1 runs from 2/16 to 4/16 and 3/16 is its
        // middle.
        const int32_t x = plot.left + (plot.right - plot.left) * 3 / 16;
        YControlMessage down = MessageAt(graph, YControlMessage::kLeftDown, {x, y});
        window.GetStepGraph().OnMessage(graph, down);
        YControlMessage up = MessageAt(graph, YControlMessage::kLeftUp, {x, y});
        window.GetStepGraph().OnMessage(graph, up);
        seen.insert(g.editedSettings.StepValues[1]);
    }
    // The exact set is asked for: no value between the levels may appear, and all three levels
    // must be reached.
    EXPECT_EQ(seen, (std::set<double>{-1.0, 0.0, 1.0}));
    EXPECT_GT(changes, 0);

    // The count knob changes the length and the rendered wave follows.
    g.editedSettings.StepDepth = 1.0;
    YKnob* count = KnobIn(&window, "Count");
    count->GetValue()->SetFromDisplayText(YString("4"));
    // The text sets the knob's value, and this call announces it as an edit would, so that the
    // window can pass it on.
    count->NotifyChange();
    EXPECT_EQ(g.StepItemCount, 4);
    // StepDepth was written to the edited settings without any notice. Finding it among the active
    // ones shows that the count's change applied the edited settings as a whole.
    EXPECT_EQ(g.activeSettings.StepDepth, 1.0);
    YXMLItem document(YString("generator"));
    g.Serialize(YArchive{1, &document});
    EXPECT_TRUE(document.HasSubItemRecursive(YString("Step")));

    // "Cancel" brings back the count and values the window began with.
    window.OnCancel();
    EXPECT_EQ(g.StepItemCount, 8);
}

// The knobs stand in a grid strip above the graph, the randomize buttons (generator only) in a row
// of their own between them, 8 pixels below the knobs; nothing overlaps the graph.
TEST_F(GeneratorEditors, StepSequencerKnobsStandInAGridAboveTheGraph) {
    YSignalGeneratorEditor& e = OpenEditor();
    int32_t count = 5;
    double values[32] = {};
    // This form of the sequencer edits a count and an array given by the caller, here plain
    // locals, in place of the generator's steps. It has neither the quantization knob nor the
    // randomize buttons.
    YStepSequence envelopeWindow(&e, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"),
                                 &count, values, nullptr);
    YStepSequence generatorWindow(e);
    for (YStepSequence* window : {&envelopeWindow, &generatorWindow}) {
        const bool generator = window == &generatorWindow;
        SCOPED_TRACE(generator ? "generator" : "envelope");
        YGraphEditor& graph = ShowStepSequence(*window);
        YKnob* countKnob = KnobIn(window, "Count");
        ASSERT_NE(countKnob, nullptr);
        EXPECT_NE(dynamic_cast<YGridLayout*>(countKnob->GetHoldingLayout()), nullptr);
        const auto bottom = [](YControl* c) { return c->GetPosition().y + c->GetSize().height; };
        // Holds the lowest edge reached so far, going down the window: first the knobs' bottom,
        // then, for the generator, that of the randomize buttons. The graph must start at or below
        // it.
        int32_t above = bottom(countKnob);
        EXPECT_EQ(KnobIn(window, "Quantization") != nullptr, generator);
        EXPECT_EQ(window->FindChild(YString("RandomValues")) != nullptr, generator);
        if (generator) {
            YKnob* quantization = KnobIn(window, "Quantization");
            // The same layout object and the same height put both knobs in one row of one grid;
            // the x check then makes sure they do not overlap.
            EXPECT_EQ(quantization->GetHoldingLayout(), countKnob->GetHoldingLayout());
            EXPECT_EQ(quantization->GetPosition().y, countKnob->GetPosition().y);
            EXPECT_GE(quantization->GetPosition().x, countKnob->GetPosition().x + countKnob->GetSize().width);
            for (const char* name : {"RandomValues", "RandomShapes"}) {
                YControl* button = window->FindChild(YString::FromCString(name));
                EXPECT_GE(button->GetPosition().y, above + 8) << name;
            }
            above = bottom(window->FindChild(YString("RandomValues")));
        }
        EXPECT_GE(graph.GetPosition().y, above);
    }
}

// The value axis follows "Base on 0%" and the quantization: percent lines from -100 (0 when based
// on 0%) to 100 while quantization is off, else one line per level; the labels start at 0 or -1.
TEST_F(GeneratorEditors, StepSequencerValueGridFollowsBaseAndQuantization) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 4;
    e.OnStepEditClick();
    auto* window = dynamic_cast<YStepSequence*>(e.GetStepWindow());
    ASSERT_NE(window, nullptr);
    window->LayoutWindow();
    YGraphEditor& graph = *window->GetGraphEditor();
    // One setting of the axis: low is the value at its lower end, and each line is a label with
    // its place from 0 at the bottom to 1 at the top.
    struct Case {
        bool base;
        const char* quantization;
        double low;
        std::vector<std::pair<std::string, double>> lines;
    };
    // A line's place is (value - low) / (1 - low): -80% lies at 0.2 / 2 = 0.1 on the full axis,
    // and 20% at 0.2 when the axis starts at 0. With 5 levels the lines are numbered 0 to 4 and
    // stand 1 / 4 apart. The quantization "1" means off.
    const Case cases[] = {
        {false, "1", -1.0,
         {{"-100%", 0.0}, {"-80%", 0.1}, {"-60%", 0.2}, {"-40%", 0.3}, {"-20%", 0.4}, {"0%", 0.5},
          {"20%", 0.6}, {"40%", 0.7}, {"60%", 0.8}, {"80%", 0.9}, {"100%", 1.0}}},
        {true, "1", 0.0,
         {{"0%", 0.0}, {"20%", 0.2}, {"40%", 0.4}, {"60%", 0.6}, {"80%", 0.8}, {"100%", 1.0}}},
        {false, "5", -1.0, {{"0", 0.0}, {"1", 0.25}, {"2", 0.5}, {"3", 0.75}, {"4", 1.0}}},
        {true, "3", 0.0, {{"0", 0.0}, {"1", 0.5}, {"2", 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base ? "based on 0%, " : "") + "quantization " + c.quantization);
        // The caption button toggles, so it is clicked only when the generator does not yet have
        // the wanted state; the assertion after it confirms the result.
        if (g.StepBaseLowest != c.base) {
            const YRect r = CaptionButton(*window, "StepBaseLowest")->button->GetRectInWindow();
            Click(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            Pump();
            Tick();
        }
        ASSERT_EQ(g.StepBaseLowest, c.base);
        YKnob* quantization = KnobIn(window, "Quantization");
        quantization->GetValue()->SetFromDisplayText(YString::FromCString(c.quantization));
        quantization->NotifyChange();
        EXPECT_EQ(graph.leftYLow, c.low);
        EXPECT_EQ(graph.leftYHigh, 1.0);
        ASSERT_NE(graph.leftYGrid, nullptr);
        std::vector<std::pair<std::string, double>> lines;
        // The labelled lines; numbered lines carry finer unlabelled levels between them.
        for (const auto& line : graph.leftYGrid->GetLines())
            if (line->level == 0)
                lines.emplace_back(line->label.Get() ? Narrow(line->label.Get()->text) : "", line->position);
        // Checked as fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].first, c.lines[i].first) << i;
            // Tenths have no exact binary form, so the places are compared with a tiny tolerance.
            EXPECT_NEAR(lines[i].second, c.lines[i].second, 1e-12) << i;
        }
    }
}

// Cancel restores every step value and step shape the window changed, the last of the 32 as well as
// the first, not only the count.
TEST_F(GeneratorEditors, StepSequencerCancelRestoresEveryValueAndShape) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    // All 32 entries get known contents although only 6 steps are in use: the values run through
    // -0.5, -0.25, 0, 0.25 and 0.5 and the types through 0, 1 and 2. The steps beyond the count
    // must be restored too.
    for (int32_t i = 0; i < 32; ++i) {
        g.editedSettings.StepValues[i] = (i % 5) / 4.0 - 0.5;
        g.Types[i] = i % 3;
    }
    g.StepItemCount = 6;
    const std::vector<double> values(g.editedSettings.StepValues, g.editedSettings.StepValues + 32);
    const std::vector<int32_t> types(g.Types, g.Types + 32);
    YStepSequence window(e);
    // Raised to the full 32 before the random draws, so that they are not held to the first 6
    // steps.
    KnobIn(&window, "Count")->GetValue()->SetFromDisplayText(YString("32"));
    window.RandomizeValues();
    window.RandomizeShapes();
    // A random draw could by chance equal the old entry, so the first and last are set to 0.125
    // and type 4, which the pattern above never produces.
    for (int32_t i : {0, 31}) {
        g.editedSettings.StepValues[i] = 0.125;
        g.Types[i] = 4;
    }
    // Makes sure the values really differ now; otherwise a Cancel that does nothing would pass.
    ASSERT_NE(std::vector<double>(g.editedSettings.StepValues, g.editedSettings.StepValues + 32), values);
    window.OnCancel();
    EXPECT_EQ(g.StepItemCount, 6);
    EXPECT_EQ(std::vector<double>(g.editedSettings.StepValues, g.editedSettings.StepValues + 32), values);
    EXPECT_EQ(std::vector<int32_t>(g.Types, g.Types + 32), types);
}

// Every name of the detection mode switcher reads back as its mode, the last as well as the first.
TEST_F(GeneratorEditors, EveryDetectionModeNameReadsAsItsMode) {
    YSignalGeneratorEditor& e = OpenEditor();
    ClickOn(e.harmonicsButton);
    e.OnGeneratorClick();
    auto* switcher = dynamic_cast<YValueControl*>(e.GetHarmonicsWindow()->FindChild(YString("DetectionMode")));
    ASSERT_NE(switcher, nullptr);
    const char* const names[] = {"Quick", "Accurate by detection", "Accurate by pitch"};
    // Mode 2 comes first and again at the end, so it is read both from the start and after other
    // modes.
    for (int32_t mode : {2, 0, 1, 2}) {
        // An invalid mode is put in before each name, so the expected one can only come from
        // reading the text and not from the round before.
        e.GetGenerator().DetectionMode = -1;
        ASSERT_TRUE(switcher->GetValue()->SetFromDisplayText(YString::FromCString(names[mode]))) << names[mode];
        EXPECT_EQ(e.GetGenerator().DetectionMode, mode) << names[mode];
        YString shown;
        // The way back is checked as well: the mode just set must be shown under the name it was
        // read from.
        switcher->GetValue()->GetDisplayText(shown);
        EXPECT_EQ(Narrow(shown), names[mode]);
    }
}

TEST_F(GeneratorEditors, StepSequencePresetsHoldEveryValueAndClampDamagedOnes) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 2;
    g.StepQuantization = 1;
    YStepSequence window(e);
    YXMLItem preset(YString("preset"));
    ASSERT_TRUE(window.SavePreset(preset, 0, nullptr, true, YString("p")));
    // All 32 values are written although the count is 2, so that raising the count after a load
    // finds the later steps as they were saved.
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_TRUE(preset.HasAttribute(YString::FromCString(("Item" + std::to_string(i)).c_str()))) << i;
    // Quantization 1 means off and is left out of the preset; loading has to take the missing
    // attribute as 1.
    EXPECT_FALSE(preset.HasAttribute("Quantization"));

    // Both the window and the generator are moved to 7, so a load that skipped the missing
    // attribute would leave 7 behind and not the expected 1.
    window.SetQuantization(7);
    g.StepQuantization = 7;
    YVariant v;
    v.SetInt32(500);
    preset.SetAttribute("Count", v);
    v.SetInt32(99);
    preset.SetAttribute("Types0", v);
    window.LoadPreset(preset, nullptr);
    // The damaged numbers are brought into range and not refused: the count 500 becomes 32 and the
    // type 99 becomes 36.
    EXPECT_EQ(g.StepItemCount, 32);
    EXPECT_EQ(window.GetQuantization(), 1);
    EXPECT_EQ(g.Types[0], 36);

    // Both knobs show what a loaded preset set, not what they showed before it.
    v.SetInt32(5);
    preset.SetAttribute("Quantization", v);
    v.SetInt32(6);
    preset.SetAttribute("Count", v);
    window.LoadPreset(preset, nullptr);
    YString shown;
    KnobIn(&window, "Quantization")->GetValueText(shown);
    EXPECT_EQ(Narrow(shown), "5");
    KnobIn(&window, "Count")->GetValueText(shown);
    EXPECT_EQ(Narrow(shown), "6");
    // With the attribute gone again, the knob must go from 5 back to "Off", its text for
    // quantization 1.
    preset.RemoveAttribute("Quantization");
    window.LoadPreset(preset, nullptr);
    KnobIn(&window, "Quantization")->GetValueText(shown);
    EXPECT_EQ(Narrow(shown), "Off");
}

TEST_F(GeneratorEditors, RandomValuesKeepToTheQuantizationLevels) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 32;
    // Five levels from -1 to 1 stand 2 / 4 = 0.5 apart. These five numbers are exact in binary, so
    // the loop can compare them with ==.
    g.StepQuantization = 5;
    YStepSequence window(e);
    window.RandomizeValues();
    for (int32_t i = 0; i < 32; ++i) {
        const double v = g.editedSettings.StepValues[i];
        EXPECT_TRUE(v == -1 || v == -0.5 || v == 0 || v == 0.5 || v == 1) << v;
    }
}

// Random steps and a new harmonic seed are draws of the program's one generator, so a fixed state
// gives the draws of its rule (state * 0x5DEECE66D + 11 modulo 2^48, bits 16 to 47).
TEST_F(GeneratorEditors, RandomStepsAndSeedsAreDrawsOfTheProgramsGenerator) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 8;
    // A fixed start below 2^48, kept here as the test's own copy of the state and moved on by the
    // lambda below.
    uint64_t state = 0x2468ACE13579ull;
    const auto next = [&state] {
        // The product does not fit in 64 bits, but unsigned arithmetic drops whole multiples of
        // 2^64, which are also multiples of 2^48, so the remainder is still right. The constant is
        // 0x5DEECE66D in decimal.
        state = (state * 25214903917ull + 11) % (uint64_t{1} << 48);
        // The shift drops the low 16 bits and the cast keeps 32, which are bits 16 to 47 of the
        // state.
        return static_cast<uint32_t>(state >> 16);
    };
    GetRandomState().SetState(state);
    // Built after the state is set, so the test also requires that building the window draws
    // nothing: one extra draw would shift all the types.
    YStepSequence steps(e);
    steps.RandomizeShapes();
    // Each step takes one draw, in step order; the remainder is taken while the number is still
    // unsigned, so it is never negative.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(g.Types[i], static_cast<int32_t>(next() % YStepSequence::kStepTypes)) << i;
    YOscillatorHarmonicGenerator harmonics(g, &e);
    // Set again from the test's copy, which has moved on by eight draws. As this comes after the
    // harmonics window is built, draws made while building it would not matter.
    GetRandomState().SetState(state);
    harmonics.OnNewSeedClick();
    // The seed is the full 32-bit draw, stored without a sign and so never negative.
    EXPECT_EQ(g.Seed, static_cast<int64_t>(next()));
    // Equal states show that the click took exactly one draw.
    EXPECT_EQ(GetRandomState().GetState(), state);
}

TEST_F(GeneratorEditors, ClosingTheEditorWithEveryWindowOpenIsClean) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnAdvancedClick();
    e.OnGeneratorClick();
    e.OnStepEditClick();
    e.BuildSignalTypeMenu();
    // The test deletes the window itself, so the headless window layer has to let go of it first.
    HeadlessWindows::Release(window);
    delete window;
    // TearDown looks at this pointer and would otherwise write to the deleted window. Reaching the
    // end without a crash is the whole result of the test.
    window = nullptr;
    SUCCEED();
}

TEST_F(GeneratorEditors, TheButtonsThatOpenWindowsDocumentTemporaryOnes) {
    YSignalGeneratorEditor& e = OpenEditor();
    std::vector<std::string> documented;
    // Stands in for the real documenter and only notes what it is handed: the window's name,
    // whether a title came with it, the placement and whether the window is visible at that
    // moment.
    SetSubWindowDocumenter([&](YDocumentationContext&, YControl& window, const YString& title, int32_t placement, bool) {
        std::string name;
        // The name is narrowed one character at a time, which is enough for the plain Latin names
        // used here.
        for (int32_t i = 0; i < window.GetName().GetLength(); ++i) name += static_cast<char>(window.GetName().GetAt(i));
        documented.push_back(name + (title.IsEmpty() ? "" : " titled") + " " + std::to_string(placement) +
                             (window.IsVisible() ? " shown" : " hidden"));
    });
    YMemoryStream page;
    YDocumentationContext context(page, YString(), 1);
    // The documentation generator reaches every control through its documentation hook.
    Find(Find(&e, "Advanced"), "Advanced")->AddDocumentation(context); // the button in its panel
    Find(&e, "Generator")->AddDocumentation(context);
    // Two panels have a button named "edit", so each is looked up inside its own panel.
    Find(Find(&e, "Step"), "edit")->AddDocumentation(context);
    Find(Find(&e, "Custom"), "edit")->AddDocumentation(context);
    // The documenter refers to the local list, so it is taken out before that list goes out of
    // scope.
    SetSubWindowDocumenter(nullptr);
    EXPECT_EQ(documented, (std::vector<std::string>{"SignalGenerator_AdvancedSettings -1 shown",
                                                    "SignalGenerator_Harmonics_Generator -1 shown",
                                                    "SignalGenerator_StepSequencer -1 shown",
                                                    "SignalGenerator_EnvelopeEditor -1 shown"}));
    // Documenting must leave the editor as it was: the windows noted above were made for the
    // purpose, and the editor's own pointers are still null.
    EXPECT_EQ(e.GetAdvancedWindow(), nullptr) << "the editor's own windows are not made";
    EXPECT_EQ(e.GetHarmonicsWindow(), nullptr);
    EXPECT_EQ(e.GetStepWindow(), nullptr);
    EXPECT_EQ(e.GetCustomShapeWindow(), nullptr);
}

// Ctrl-dragging fine-adjusts the step grabbed first by a thousandth of the range per pixel,
// whatever the quantization and wherever the pointer goes; with a type selected, each set step
// takes that type and tells the generator which step it was.
TEST_F(GeneratorEditors, StepCtrlDragFineAdjustsTheGrabbedStepAndTypesFollowTheSelection) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 8;
    g.StepQuantization = 3;
    YStepSequence window(e);
    YGraphEditor& graph = ShowStepSequence(window);
    YStepBarGraph& bars = window.GetStepGraph();
    const YRect plot = graph.GetPlotRect();
    // The middle of a step when there are 8: each is 2/16 of the plot wide, so step 2 has its
    // middle at 5/16.
    auto xOf = [&](int32_t step) { return plot.left + (plot.right - plot.left) * (2 * step + 1) / 16; };
    // Messages go straight to the bar graph and not through the window, so the result is the
    // graph's own answer and no tick is needed.
    auto send = [&](int32_t type, int32_t step, int32_t y, uint8_t state) {
        YControlMessage m = MessageAt(graph, type, {xOf(step), y}, state);
        return bars.OnMessage(graph, m);
    };
    constexpr uint8_t kCtrl = YControlMessage::kControl;
    // Near the bottom, where a plain press would pull a step down; this makes it plain that a
    // press with Ctrl sets nothing.
    const int32_t y = plot.bottom - 10;
    g.editedSettings.StepValues[2] = 0.1;
    const double other = g.editedSettings.StepValues[5];
    send(YControlMessage::kLeftDown, 2, y, kCtrl);
    EXPECT_EQ(g.editedSettings.StepValues[2], 0.1) << "the press alone moves nothing";
    // 100 pixels up over another step: the grabbed one rises by 0.2, not snapped to a level.
    send(YControlMessage::kMove, 5, y - 100, kCtrl);
    // The range from -1 to 1 is 2 wide, so one pixel is 0.002 and 100 pixels are 0.2. The new
    // value passes through a float, hence the same rounding on the expected side.
    EXPECT_EQ(g.editedSettings.StepValues[2], static_cast<double>(static_cast<float>(0.1 + 0.2)));
    EXPECT_EQ(g.editedSettings.StepValues[5], other);
    send(YControlMessage::kLeftUp, 5, y - 100, kCtrl);

    IndexedListener types;
    g.GetIndexedEvent(YSignalGenerator::kStepTypeChanged).Connect<&IndexedListener::On>(&types);
    YControl* type5 = window.FindChild(YString("Type5"));
    ASSERT_NE(type5, nullptr);
    // The type buttons are controls of their own, so this click takes the way through the window
    // and needs the pump and the ticks before the selection counts.
    Click(&window, CentreOf(type5));
    Pump();
    Tick();
    ASSERT_EQ(bars.selectedType, 5);
    g.Types[6] = 0;
    send(YControlMessage::kLeftDown, 6, y, 0);
    send(YControlMessage::kLeftUp, 6, y, 0);
    EXPECT_EQ(g.Types[6], 5);
    // A press and a release together report the step once, by its index from 0.
    EXPECT_EQ(types.indexes, (std::vector<intptr_t>{6}));
    // Pressing the selected type again leaves later edits without a type.
    Click(&window, CentreOf(type5));
    Pump();
    Tick();
    EXPECT_EQ(bars.selectedType, -1);
    // Type 2 is neither the type selected before nor 0, so it stays only if the press leaves types
    // alone.
    g.Types[7] = 2;
    send(YControlMessage::kLeftDown, 7, y, 0);
    EXPECT_EQ(g.Types[7], 2);
}

TEST_F(GeneratorEditors, StepRightClicksResetOrAskAsTheSettingSaysAndPointersKeepTheirOwnPresses) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.StepItemCount = 8;
    YStepSequence window(e);
    YGraphEditor& graph = ShowStepSequence(window);
    YStepBarGraph& bars = window.GetStepGraph();
    const YRect plot = graph.GetPlotRect();
    const int32_t y = (plot.top + plot.bottom) / 2;
    auto xOf = [&](int32_t step) { return plot.left + (plot.right - plot.left) * (2 * step + 1) / 16; };
    auto send = [&](int32_t type, int32_t step, uint8_t state, int32_t finger = 0) {
        YControlMessage m = MessageAt(graph, type, {xOf(step), y}, state);
        // The finger tells the pointers apart: 0, the default, is the mouse, and the 3 used
        // further down is a touch.
        m.finger = finger;
        return bars.OnMessage(graph, m);
    };
    auto fill = [&] {
        // 0.75 is neither the default value nor what a press at the plot's middle height gives, so
        // every reset or drag shows.
        for (int32_t i = 0; i < 8; ++i) g.editedSettings.StepValues[i] = 0.75;
    };
    constexpr uint8_t kCtrl = YControlMessage::kControl;
    struct Case {
        uint8_t setting, state;
        bool resets;
    };
    const Case cases[] = {
        {1, 0, true},                                  // on: a plain right click resets
        {0, kCtrl, true},                              // off: Ctrl with it resets
        {1, kCtrl | YControlMessage::kShift, true},    // on: Ctrl+Shift is not Ctrl alone
    };
    for (const Case& c : cases) {
        // The setting is global and read at the time of the press, so each case can change it with
        // the window already open.
        GetGlobalSettings().rightClickDefault = c.setting;
        fill();
        send(YControlMessage::kRightDown, 2, c.state);
        // The expected value is the graph's own default and not a number written here.
        EXPECT_EQ(g.editedSettings.StepValues[2], bars.defaultValue) << int(c.setting) << " " << int(c.state);
        // A right drag resets every step it crosses; the release ends it.
        send(YControlMessage::kMove, 3, c.state);
        send(YControlMessage::kMove, 4, c.state);
        send(YControlMessage::kRightUp, 4, c.state);
        send(YControlMessage::kMove, 5, c.state);
        EXPECT_EQ(g.editedSettings.StepValues[3], bars.defaultValue);
        EXPECT_EQ(g.editedSettings.StepValues[4], bars.defaultValue);
        EXPECT_EQ(g.editedSettings.StepValues[5], 0.75) << "a move after the release does nothing";
        // A right double click acts only while the button is held.
        EXPECT_EQ(send(YControlMessage::kRightDoubleClick, 6, c.state), 0);
        // The button was released above, so the double click is answered with 0 and the step keeps
        // its value.
        EXPECT_EQ(g.editedSettings.StepValues[6], 0.75);
    }
    GetGlobalSettings().rightClickDefault = 0;

    // Each pointer has its own press: a touch's release leaves the mouse's drag going, and a lost
    // focus ends both.
    fill();
    send(YControlMessage::kLeftDown, 1, 0, 0);
    // The mouse holds step 1 while a touch presses step 6 and lets go; only the touch's own press
    // may end with that.
    send(YControlMessage::kLeftDown, 6, 0, 3);
    send(YControlMessage::kLeftUp, 6, 0, 3);
    g.editedSettings.StepValues[2] = 0.75;
    // An answer of 1 means that the graph took the move as part of a running drag, 0 that no press
    // of that pointer is open.
    EXPECT_EQ(send(YControlMessage::kMove, 2, 0, 0), 1);
    EXPECT_NE(g.editedSettings.StepValues[2], 0.75) << "the mouse still drags";
    EXPECT_EQ(send(YControlMessage::kMove, 5, 0, 3), 0) << "the touch was released";
    YControlMessage lost;
    lost.type = YControlMessage::kFocus;
    // A focus of 0 means that it was lost. The message names no particular step, and after it a
    // move and a release of the mouse are both answered with 0.
    lost.focus = 0;
    bars.OnMessage(graph, lost);
    EXPECT_EQ(send(YControlMessage::kMove, 3, 0, 0), 0) << "a lost focus ends the press";
    EXPECT_EQ(send(YControlMessage::kLeftUp, 3, 0, 0), 0);
}
