/*
 * Builds a window whose controls are bound to the fields of one signal generator, so the handlers
 * mainly have to announce a change that is already stored. The constructor makes the two columns,
 * fills them with panels, and then adds the transformation envelopes as the client area. Ordinary
 * settings report through OnSettingChange and harmonics through an indexed event, while loading or
 * clearing a sample and loading a preset end in AfterSampleChange, which regenerates the signal.
 * The bindings refer straight into the generator, so it must outlive the window's controls.
 */
#include "gui/generator/YOscillatorAdvancedSettings.h"

#include "audio/buffer/YSampleBuffer.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YAudioFileDialog.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/controls/YEnableButton.h"
#include "gui/values/controls/YRotaryControl.h"
#include "xml/YXMLItem.h"

#include <cstdio>

namespace {

// Each call makes a top layout holding just this panel, so the panels of a column are stacked
// instead of sharing a row. A null help leaves the panel without a help text.
YPanel* AddPanel(YControl& column, const char* name, const char* caption, const char* help) {
    auto* panel = new YPanel(&column, YString::FromCString(name), true);
    panel->SetCaption(YString::FromCString(caption), 2);
    if (help) panel->SetHelpText(YString::FromCString(help));
    (new YSideLayout(&column, YSideLayout::kTop))->AddChild(panel);
    return panel;
}

} // namespace

YOscillatorAdvancedSettings::YOscillatorAdvancedSettings(YSignalGenerator& generator, YControl* editor)
    : YGeneratorWindow(editor, generator, "SignalGenerator_AdvancedSettings", "Advanced settings",
                       "YOscillator_AdvancedSettings") {
    minClientSize.width = 300;
    AddCloseButton(YSharedText());
    AddPresetBar();

    // One layout takes both columns, which puts them next to each other; the panels below choose
    // their side by the parent they are given.
    auto* columns = new YSideLayout(this, YSideLayout::kTop);
    auto* left = new YPanel(this, YString("Left"), false);
    auto* right = new YPanel(this, YString("Right"), false);
    columns->AddChild(left);
    columns->AddChild(right);
    // A reference, not a copy: the knobs and buttons below bind to the fields of the generator's
    // edited settings through it.
    YSignalShapeSettings& s = generator.editedSettings;

    YPanel* settings = AddPanel(*left, "Settings", "Settings",
                                "<name>Settings panel</name> contains some global settings of the oscillator.");
    settings->collapsable = true;
    new YGridLayout(settings, 2);
    AddSwitch(*settings, "Normalize", "Normalize", generator.Normalize,
              "<name>Normalize</name> switch enables normalization to -1..+1.", false);
    AddSwitch(*settings, "Invert", "Invert", generator.Invert,
              "<name>Invert</name> switch simply inverts the output shape vertically.", true);
    AddSwitch(*settings, "Crossfading", "Enable crossfading", generator.InterpolateShapeChanges,
              "<name>Enable crossfading</name> enables interpolation between shapes when the shape is changing.", false);
    // The indicator switch exists only when the generator has a position to show, here any value
    // from 0 up. Without it the next switch simply takes the earlier slot in m_switches, so no
    // code may count on a fixed slot per switch.
    if (generator.highlightPosition >= 0)
        AddSwitch(*settings, "Position", "Show position", ShowHighlightPosition(),
                  "<name>Show position</name> makes the editor display a position indicator.", false);
    AddSwitch(*settings, "Interpolate10", "Interpolate between 1 and 0", generator.Interpolate10,
              "<name>Interpolate between 1 and 0</name> smoothens the discontinuity between 1 and 0 values, which is "
              "inevitable for shapes such as saw or rect for example.",
              false);

    YPanel* sample = AddPanel(*left, "CustomSample", "Custom sample",
                              "<name>Custom sample panel</name> contains parameters of the custom sample that you can "
                              "load and mix with the other sources.");
    auto* sampleButtons = new YSideLayout(sample, YSideLayout::kBottom);
    new YGridLayout(sample, 2);
    YKnob* depth = AddSettingKnob<YPercentsValue>(*sample, "Depth", "Depth", s.Depth, 0, 1, 0, 0,
                                                  YSignalGenerator::kDepthChanged);
    depth->SetHelpText(YString("<name>Depth</name> controls the amount of custom sample mix."));
    auto* load = new YButton(sample, YString("Load"), YSharedText(YString("Load sample"), 24));
    load->SetHelpText(YString("<name>Load sample</name> button displays a file selection window, which lets you "
                              "select the custom sample file."));
    auto* clear = new YButton(sample, YString("Clear"), YSharedText(YString("Clear sample"), 24));
    clear->SetHelpText(YString("<name>Clear sample</name> button removes the custom sample if it has been loaded."));
    sampleButtons->AddChild(load);
    sampleButtons->AddChild(clear);
    load->GetClickEvent(kClick).Add([this](YControl&) { OnLoadSampleClick(); });
    clear->GetClickEvent(kClick).Add([this](YControl&) { OnClearSampleClick(); });
    // Depth and Clear mean something only with a sample present. Load is left out, since it must
    // stay usable to bring in the first one.
    m_sampleControls = {depth, clear};

    YPanel* shape = AddPanel(*left, "Shape", "Shape",
                             "<name>Shape panel</name> contains parameters performing various transformations on the "
                             "signal shape.");
    new YGridLayout(shape, 4);
    AddSettingKnob<YPhaseValue>(*shape, "Phase", "Phase", s.Phase, -1, 1, 0, 0.5, YSignalGenerator::kPhaseChanged);
    AddSettingKnob<YPercentsValue>(*shape, "Skew", "Skew", s.Skew, -1, 1, 0, 0.5, YSignalGenerator::kSkewChanged);
    AddSettingKnob<YPercentsValue>(*shape, "Full skew", "FullSkew", s.FullSkew, -1, 1, 0, 0.5,
                                   YSignalGenerator::kFullSkewChanged);
    AddSettingKnob<YPercentsValue>(*shape, "Halve", "Halve", s.Halve, -1, 1, 0, 0.5, YSignalGenerator::kHalveChanged);

    YPanel* harmonics = AddPanel(*right, "Harmonics", "Harmonics",
                                 "<name>Harmonics panel</name> lets you add separate harmonics of the original signal.");
    // Rows of label, amplitude and phase; the fundamental's row has no phase.
    new YGridLayout(harmonics, 3);
    // The fundamental lies in the generator itself, not in the settings block. The rotators of
    // this panel pass -1 where the knobs name an event, and connect their own handlers instead.
    AddSettingRotator<YPercentsValue>(*harmonics, "F", "F", generator.Fundamental, -1, 1, 1, 0.5, -1)
        ->GetNotifyEvent(kOnChange)
        .Add([this](YControl&) { OnSettingChange(); });
    (new YControl(harmonics, YString()))->tabStop = false;
    // The empty control fills the third cell of the fundamental's row. Without it the first
    // harmonic's label would land there and every later row would be shifted by one cell.
    harmonics->GetCurrentLayout()->AddChild(harmonics->GetChildren().back());
    for (int32_t i = 0; i < YSignalShapeSettings::kHarmonicCount; ++i) {
        // The names become "1" and "1phase" for the first row, "2" and "2phase" for the second.
        // The phase rotator gets an empty label because the row's number already stands before the
        // amplitude.
        char amplitudeName[8], phaseName[16];
        std::snprintf(amplitudeName, sizeof amplitudeName, "%d", i + 1);
        std::snprintf(phaseName, sizeof phaseName, "%dphase", i + 1);
        YValueButton* amplitude = AddSettingRotator<YPercentsValue>(*harmonics, amplitudeName, amplitudeName,
                                                                    s.Harmonic[i], -1, 1, 0, 0.5, -1);
        YValueButton* phase =
            AddSettingRotator<YPhaseValue>(*harmonics, "", phaseName, s.HarmonicPhase[i], 0, 1, 0, 0, -1);
        // One number carries row and kind: the third harmonic (i = 2) gets 4 for its amplitude and
        // 5 for its phase. OnHarmonicChange splits it again, so both places must change together.
        amplitude->userValue = 2 * i;
        phase->userValue = 2 * i + 1;
        // The handler reads the tag from the sender rather than capturing the loop variables,
        // which no longer exist when it runs.
        for (YValueButton* rotator : {amplitude, phase})
            rotator->GetNotifyEvent(kOnChange).Add(
                [this](YControl& sender) { OnHarmonicChange(static_cast<int32_t>(sender.userValue)); });
    }

    YPanel* post = AddPanel(*right, "PostProcessing", "Post-processing",
                            "<name>Post-processing panel</name> lets you post-process the shape after all the "
                            "previous generator items.");
    new YGridLayout(post, 4);
    AddSettingKnob<YPercentsValue>(*post, "Offset", "Offset", s.PostAdd, -1, 1, 0, 0.5, YSignalGenerator::kPostAddChanged);
    AddSettingKnob<YPercentsValue>(*post, "Scale", "Scale", s.PostScale, 0, 10, 1, 0, YSignalGenerator::kPostScaleChanged);
    auto* wrap = new YCaptionButton(YString("Wrap"), YSharedText(YString("Wrap"), 24), true, YBinding<bool>::To(s.PostWrap));
    post->AddCaptionButton(wrap);
    YSharedText enableText;
    MakeSharedTextWithIcon(enableText, YString("Enable"), StdIconNameTable().Find(YString("enable")), 0);
    enableText.Edit().alignmentFlags = 24;
    auto* enable = new YEnableButton(YBinding<bool>::To(s.PostEnable), post, true, enableText);
    post->AddCaptionButton(enable);
    // The casts give both entries the same pointer type, which a braced list in a range loop
    // needs. These buttons are made here directly, not by the knob helper, so their change handler
    // has to be attached by hand.
    for (YCaptionButton* button : {static_cast<YCaptionButton*>(wrap), static_cast<YCaptionButton*>(enable)})
        button->events[0].Add([this](YControl&) {
            OnSettingChange();
            ExecuteOnChange();
        });

    BuildTransformations();
    generator.GetRepaintEvent(1).Connect<&YOscillatorAdvancedSettings::OnRepaint>(this);
    // Has to come after m_sampleControls is filled; it sets the first enabled state from the
    // generator.
    EnableSampleControls();
}

// Puts an editor for the given envelope into the panel's current layout, so the panel needs a
// layout before the call. The enable button sits in the editor's caption and is also kept in
// m_transformEnables, through which LoadPreset refreshes it.
YEnvelopeEditor* YOscillatorAdvancedSettings::AddTransformEditor(YControl& panel, const char* name, const char* title,
                                                                 YEnvelope& envelope, bool& enabled, const char* help) {
    auto* editor = new YEnvelopeEditor(&panel, YString::FromCString(name), &envelope, YString::FromCString(title), 220, 0);
    editor->SetHelpText(YString::FromCString(help));
    panel.GetCurrentLayout()->AddChild(editor);
    auto* enable = new YEnableButton(YBinding<bool>::To(enabled), editor, true, YSharedText(YString("Enable"), 24));
    editor->AddCaptionButton(enable);
    m_transformEnables.push_back(enable);
    // Shared by the button and the envelope, so switching a transformation on and reshaping it are
    // announced in the same way.
    const auto changed = [this](YControl&) {
        OnSettingChange();
        ExecuteOnChange();
    };
    enable->events[0].Add(changed);
    editor->GetNotifyEvent(kOnChange).Add(changed);
    return editor;
}

void YOscillatorAdvancedSettings::BuildTransformations() {
    auto* panel = new YPanel(this, YString("Transformations"), true);
    panel->SetCaption(YString("Transformations"), 2);
    panel->collapsable = true;
    new YStackLayout(panel, YStackLayout::kHorizontal);
    m_transformEditor = AddTransformEditor(
        *panel, "Transform", "Shape", m_generator.Transform, m_generator.TransformEnable,
        "<name>Shape transformation graph</name> lets you perform arbitrary modification of the graph shape.");
    m_amplitudeTransformEditor = AddTransformEditor(
        *panel, "AmplitudeTransform", "Amplitude", m_generator.AmplitudeTransform,
        m_generator.AmplitudeTransformEnable,
        "<name>Amplitude transformation graph</name> lets you perform arbitrary modification of the graph "
        "amplitude.");
    SetClientControl(panel);
    // Nobody uses the transformations: the panel leaves the room to the other panels.
    if (!m_generator.TransformEnable && !m_generator.AmplitudeTransformEnable)
        panel->SetCollapsed({true, panel, true});
}

void YOscillatorAdvancedSettings::OnRepaint(YNotifyEventArgs& /*arguments*/) { Invalidate(); }

YCheckBox* YOscillatorAdvancedSettings::AddSwitch(YControl& panel, const char* name, const char* caption,
                                                  bool& setting, const char* help, bool valueEvent) {
    // Takes the next of the five bytes in m_switches, which is exactly enough for the
    // constructor's five possible calls; a sixth switch needs a larger array. The bool is copied
    // to the byte here, and the handler copies it back on a change.
    int8_t& state = m_switches[m_switchCount++];
    state = setting ? 1 : 0;
    auto* box = new YCheckBox(&panel, YString::FromCString(name), YSharedText(YString::FromCString(caption), 24),
                              YBinding<int8_t>::To(state));
    box->SetHelpText(YString::FromCString(help));
    panel.GetCurrentLayout()->AddChild(box);
    // The settings grid is two cells wide, so each switch fills a row.
    box->hSpan = 2;
    // state and setting refer to a member array element and a generator field, not to locals, so
    // capturing them by reference stays valid after this method returns.
    box->GetNotifyEvent(kOnChange).Add([this, &state, &setting, valueEvent](YControl&) {
        setting = state != 0;
        OnSettingChange();
        // Only Invert asks for the extra value event. It is raised after the bool has been
        // written, so a listener reads the new setting.
        if (!valueEvent) return;
        YNotifyEventArgs args;
        args.sender = this;
        m_generator.GetValueEvent(YSignalGenerator::kInvertChanged).ExecuteImmediately(args);
    });
    return box;
}

void YOscillatorAdvancedSettings::EnableSampleControls() {
    for (YControl* control : m_sampleControls) control->Enable(m_generator.customSamplePresent);
}

// The common end of every sample or preset change. The settings are applied before the signal is
// regenerated, so that it is built from the current ones, and the sample controls are updated
// because customSamplePresent may have changed.
void YOscillatorAdvancedSettings::AfterSampleChange() {
    m_generator.ApplySettings();
    m_generator.Regenerate();
    EnableSampleControls();
    Relayout();
    PostChange();
}

void YOscillatorAdvancedSettings::OnLoadSampleClick() {
    try {
        // The file is read into a local buffer first, so a cancelled dialog or a failed load
        // leaves the generator's present sample as it was.
        YSampleBuffer sample;
        if (!ShowLoadAudioFileDialog(this, &sample, YString("Load a custom sample"), YString("AudioFileAnalysis"),
                                     nullptr, YString()))
            return;
        m_generator.SetCustomSample(sample);
        AfterSampleChange();
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

void YOscillatorAdvancedSettings::OnClearSampleClick() {
    // AfterSampleChange is inside the try block, so an error while regenerating also ends in a
    // message instead of leaving the click handler.
    try {
        m_generator.ClearCustomSample();
        AfterSampleChange();
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

void YOscillatorAdvancedSettings::OnHarmonicChange(int32_t tag) {
    YEventArgs args;
    args.sender = this;
    // Integer division gives the row and the remainder the kind: tag 5 is row 2 and a phase, tag 4
    // is row 2 and an amplitude. The event carries no value, only which row changed.
    args.data[1] = tag / 2;
    m_generator.GetIndexedEvent(tag % 2 ? YSignalGenerator::kHarmonicPhaseChanged : YSignalGenerator::kHarmonicChanged)
        .ExecuteImmediately(args);
}

bool YOscillatorAdvancedSettings::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                                             const YString& name) {
    // The base class goes first, and if it refuses, nothing of the generator is written to the
    // preset.
    if (!YPresetTarget::SavePreset(preset, index, parentWindow, quiet, name)) return false;
    // Mode 1 writes and mode 0, used in LoadPreset, reads. Both directions run through the same
    // generator method, so saved and loaded fields stay in step.
    m_generator.SerializeShapeSettings(YArchive{1, &preset});
    return true;
}

bool YOscillatorAdvancedSettings::LoadPreset(YXMLItem& preset, YControl* /*parentWindow*/) {
    m_generator.SerializeShapeSettings(YArchive{0, &preset});
    // The load changes the bools and envelopes underneath their controls without any user action,
    // so the buttons and the graph editors are told to refresh here.
    for (YEnableButton* enable : m_transformEnables) enable->ApplyState();
    for (YEnvelopeEditor* editor : {m_transformEditor, m_amplitudeTransformEditor})
        if (editor && editor->editor) editor->editor->Invalidate();
    AfterSampleChange();
    return true;
}
