/*
 * Generates a set of harmonics from knobs and a random seed, or from an analysed audio sample, and
 * shows that sample and its extracted period as graphs. The controls edit the generator's fields,
 * and the change handlers end in RebuildHarmonics, which recomputes the harmonics, requests their
 * application and refreshes the log, the period graph and the owning editor. Averaging, detection
 * mode and the position mark run AnalyzeSample first. UpdateControls derives the visible controls
 * from the loaded sample, so it has to follow whatever replaces or frees that sample.
 */
#include "gui/generator/YOscillatorHarmonicGenerator.h"

#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YAudioFileDialog.h"
#include "gui/generator/YDetectionModeValue.h"
#include "gui/generator/YSquareLawValue.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YTracker.h"
#include "xml/YXMLItem.h"

#include <cstdint>

namespace {

// The caller supplies the layout, which lets the generator and post-processor panels share one top
// layout.
YPanel* AddPanel(YControl& window, YLayout& layout, const char* name, const char* caption, const char* help) {
    auto* panel = new YPanel(&window, YString::FromCString(name), true);
    panel->SetCaption(YString::FromCString(caption), 2);
    panel->SetHelpText(YString::FromCString(help));
    layout.AddChild(panel);
    return panel;
}

// A buffer with a length but no channels, or the reverse, counts as empty. This test decides both
// whether the sample is read again and what UpdateControls shows.
bool HasContent(const YSampleBuffer& sample) { return sample.GetLength() > 0 && sample.GetChannelCount() > 0; }

} // namespace

YOscillatorHarmonicGenerator::YOscillatorHarmonicGenerator(YSignalGenerator& generator, YControl* editor)
    : YGeneratorWindow(editor, generator, "SignalGenerator_Harmonics_Generator", "Harmonics generator",
                       "YOscillator_HarmonicGenerator"),
      m_editor(editor) {
    // A normal caption bar rather than the large one of the other generator windows.
    SetCaptionType(2);
    SetHelpText(YString("<name>Harmonics generator</name> is a powerful tool, that can generate various "
                        "harmonics-based timbres and even analyze a sample file and extract harmonics from it."));
    AddCloseButton(YSharedText());
    AddPresetBar();
    // A reference into the generator's edited harmonics: the knobs bind to these fields, so the
    // generator has to outlive them.
    YHarmonicsGeneratorSettings& p = generator.editedHarmonics.settings;

    auto* top = new YSideLayout(this, YSideLayout::kTop);
    YPanel* gen = AddPanel(*this, *top, "Generator", "Generator",
                           "<name>Generator panel</name> contains parameters of the harmonics generator.");
    auto* seedRow = new YSideLayout(gen, YSideLayout::kBottom);
    new YGridLayout(gen, 4);
    // Makes a percent knob with its help text and change handler, for all three panels. The helper
    // gets -1 as its event, because the handler below raises the generator event itself.
    const auto knob = [this](YControl& panel, const char* label, const char* name, double& setting, double minimum,
                             double maximum, double defaultValue, int32_t event, const char* help) {
        YKnob* k = AddSettingKnob<YPercentsValue>(panel, label, name, setting, minimum, maximum, defaultValue, 0, -1,
                                                   false);
        k->SetHelpText(YString::FromCString(help));
        // event is captured by value, since the handler runs long after the constructor has
        // returned. The harmonics are rebuilt before the event is raised, so a listener finds the
        // result of the new setting.
        k->GetNotifyEvent(kOnChange).Add([this, event](YControl&) {
            OnParameterChange();
            YNotifyEventArgs args;
            args.sender = this;
            m_generator.GetGeneratorEvent(event).ExecuteImmediately(args);
        });
        return k;
    };
    knob(*gen, "Harmonicity", "Harmonicity", p.Harmonicity, -1, 1, 0.5, YSignalGenerator::kHarmonicityChanged,
         "<name>Harmonicity</name> controls the ratio between natural harmonics and those which sound disharmonic.");
    knob(*gen, "Slope", "Slope", p.Slope, -1, 1, -0.5, YSignalGenerator::kSlopeChanged,
         "<name>Slope</name> defines the amount of higher harmonics compared to lower ones.");
    knob(*gen, "Fullness", "Fullness", p.Fullness, 0, 1, 0.5, YSignalGenerator::kFullnessChanged,
         "<name>Fullness</name> controls the number of generated harmonics.");
    knob(*gen, "Fundamental", "FundamentalMinimum", p.FundamentalMinimum, 0, 1, 0.75,
         YSignalGenerator::kFundamentalMinimumChanged,
         "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic).");
    auto* seed = new YButton(gen, YString("NewSeed"), YSharedText(YString("Random seed"), 24));
    seed->SetHelpText(YString("<name>Random seed</name> button generates a new series of harmonics."));
    seedRow->AddChild(seed);
    seed->GetClickEvent(kClick).Add([this](YControl&) { OnNewSeedClick(); });

    YPanel* post = AddPanel(*this, *top, "PostProcessor", "Post-processor",
                            "<name>Post-processor panel</name> contains parameters of the harmonics post-processor.");
    new YGridLayout(post, 4);
    knob(*post, "Sharpen", "Sharpen", p.Sharpen, -1, 1, 0, YSignalGenerator::kSharpenChanged,
         "<name>Sharpen</name> is a sort of soft compression/expanding unit.");
    knob(*post, "Noise", "Noise", p.Noise, 0, 1, 0, YSignalGenerator::kNoiseChanged,
         "<name>Noise</name> defines amount of noise added to the timbre.");
    knob(*post, "Clean", "Clean", p.Clean, 0, 1, 0, YSignalGenerator::kCleanChanged,
         "<name>Clean</name> controls the threshold of a gate.");
    knob(*post, "Compress", "Compress", p.Compress, 0, 1, 0, YSignalGenerator::kCompressChanged,
         "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the quiet ones, "
         "but keeping the levels of the loud ones.");
    knob(*post, "Harmonize", "Harmonize", p.Harmonize, 0, 1, 0, YSignalGenerator::kHarmonizeChanged,
         "<name>Harmonize</name> creates additional higher harmonics from existing ones.");

    auto* analyzer = new YPanel(this, YString("SampleAnalyzer"), true);
    analyzer->SetCaption(YString("Sample analyzer"), 2);
    analyzer->SetHelpText(YString("<name>Sample analyzer panel</name> contains parameters of the sample analyzer."));
    SetClientControl(analyzer);
    auto* fileRow = new YSideLayout(analyzer, YSideLayout::kTop);
    auto* logRow = new YSideLayout(analyzer, YSideLayout::kBottom);
    // The analysis settings take a row of their own below "Load file", above the graphs.
    new YSideLayout(analyzer, YSideLayout::kTop);
    // Kept in a member because its visibility changes: UpdateControls shows it for a loaded sample
    // or for an analysis that is available without one.
    m_ratio = knob(*analyzer, "Sample ratio", "SampleRatio", p.SampleRatio, 0, 1, 1, YSignalGenerator::kSampleRatioChanged,
                   "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample "
                   "analyzer.");
    // The field itself is brought into the knob's range before the knob is bound to it: a stored 0
    // becomes 1 and 1000 becomes 256.
    generator.SampleAveraging = std::clamp(generator.SampleAveraging, 1.0, 256.0);
    auto* averaging = new YSquareLawValue(YBinding<double>::To(generator.SampleAveraging), 1.0, 256.0);
    averaging->SetDefaultValue(1.0);
    averaging->SetFormat(YString("{0.1}x"));
    m_averaging = AddBoundKnob(*analyzer, "Averaging", "SampleAveraging", averaging, -1, false);
    m_averaging->SetHelpText(YString("<name>Averaging</name> controls the number of iterations performed when "
                                     "extracting the sample harmonics."));
    // Averaging and detection mode affect what is extracted from the sample, so they need a new
    // analysis and not just the rebuild that the other knobs do.
    m_averaging->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnAnalysisChange(); });
    auto* detection = new YDetectionModeValue(generator.DetectionMode);
    auto* switcher = new YSwitcher(analyzer, YString("DetectionMode"), detection, true, true);
    switcher->SetHelpText(YString("<name>Detection mode</name> controls the algorithm used to detect the signal "
                                  "properties."));
    analyzer->AddLabelToLayout(YSharedText(YString("Detection mode"), 24), switcher);
    switcher->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnAnalysisChange(); });
    m_detection = switcher;
    auto* file = new YButton(analyzer, YString("File"), YSharedText(YString("Load file"), 24));
    file->SetHelpText(YString("<name>Load file</name> button lets you select a sample file to analyse."));
    fileRow->AddChild(file);
    file->GetClickEvent(kClick).Add([this](YControl&) { OnLoadFileClick(); });
    // Starts with the message of the last analysis, so reopening the window shows the report
    // again; RebuildHarmonics replaces it later.
    m_log = new YEdit(analyzer, YString("Log"), generator.analysisMessage, false);
    // The analysis reports on two lines, in a field with the look of a panel.
    m_log->SetMultiLine(true);
    m_log->SetRows(2);
    m_log->SetControlType(kPanel);
    // The report reads as the analysis wrote it, whatever the style does to captions.
    m_log->enableUpperCase = false;
    m_log->SetReadOnly(true);
    m_log->layoutRatioY = 0;
    logRow->AddChild(m_log);

    auto* graphs = new YStackLayout(analyzer, YStackLayout::kHorizontal);
    // One grid serves both graph editors, which hold its address, so it has to exist as long as
    // they do.
    m_levels.SetNumberedLines(-100, 100, 50);
    // The mark works directly on SamplePosition. Its change event leads to OnMarkDragged, which
    // analyses the sample at the new place.
    m_mark.value = &generator.SamplePosition;
    m_mark.colorIndex = 2;
    m_mark.opacity = 0.9f;
    m_mark.changed.Connect<&YOscillatorHarmonicGenerator::OnMarkDragged>(this);
    // Each entry carries the address of the member that receives the new editor, so one loop can
    // create both editors with equal size and axes and still fill m_sampleEditor and
    // m_periodEditor.
    for (auto [editor, name, caption, help] :
         {std::tuple{&m_sampleEditor, "Sample", "Sample",
                     "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the "
                     "position in the sample which is analyzed and from which the harmonics are extracted."},
          std::tuple{&m_periodEditor, "SamplePeriod", "Period",
                     "<name>Period graph</name> shows the image of one period of the analyzed signal."}}) {
        auto* graphEditor = new YGraphEditor(analyzer, YString::FromCString(name));
        graphEditor->SetCaption(YString::FromCString(caption), 1);
        graphEditor->SetHelpText(YString::FromCString(help));
        graphEditor->minClientSize = {250, 150};
        graphEditor->leftYGrid = &m_levels;
        graphEditor->leftYLow = -1;
        graphEditor->leftYHigh = 1;
        graphs->AddChild(graphEditor);
        *editor = graphEditor;
    }
    // The graphs are members of this window and are passed by address, so the editors must be gone
    // before the members are; the destructor sees to that.
    m_sampleEditor->AddGraph(&m_mark, true);
    m_sampleEditor->AddGraph(&m_sampleGraph, false);
    m_periodEditor->AddGraph(&m_periodGraph, true);

    // A sample already held by the generator is reused. Otherwise the file is read again from its
    // stored path, before UpdateControls decides what can be shown.
    if (!HasContent(generator.loadedSample)) ReloadSample();
    generator.GetRepaintEvent(3).Connect<&YOscillatorHarmonicGenerator::OnRepaint>(this);
    UpdateControls();
}

// Members are destroyed before the base class destructor runs. Leaving the children to the base
// would let the graph editors outlive m_mark, m_levels and the sample graphs they point at, so the
// children are deleted here, the last one first.
YOscillatorHarmonicGenerator::~YOscillatorHarmonicGenerator() {
    // The graph editors list the embedded graphs: they go first.
    autoSaveState = false;
    while (!GetChildren().empty()) delete GetChildren().back();
    DeleteLayouts();
}

void YOscillatorHarmonicGenerator::OnRepaint(YNotifyEventArgs& /*arguments*/) { Invalidate(); }

void YOscillatorHarmonicGenerator::OnMarkDragged(YNotifyEventArgs& /*arguments*/) { OnAnalysisChange(); }

void YOscillatorHarmonicGenerator::ReloadSample() {
    // Without a path no sample belongs to these settings, so a buffer left over from an earlier
    // preset is freed instead of being shown with the new one.
    if (m_generator.SampleFilePath.IsEmpty()) {
        m_generator.loadedSample.Free();
        return;
    }
    try {
        m_generator.loadedSample.LoadFile(m_generator.SampleFilePath);
    } catch (const YException&) {
        // A sample that moved away leaves the analysis of the preset as it was stored.
    }
}

// The common end of every change. The harmonics are built first and both pending flags are set
// before the request is posted, so whoever handles it finds them ready. With apply set, the
// settings are also applied at once instead of waiting for the request.
void YOscillatorHarmonicGenerator::RebuildHarmonics(bool apply) {
    m_generator.BuildHarmonics(m_generator.editedHarmonics);
    m_generator.applyPending = true;
    m_generator.harmonicsRebuildPending = true;
    m_generator.PostApplyRequest();
    if (apply) m_generator.ApplySettings();
    if (m_log) m_log->SetText(m_generator.analysisMessage);
    m_periodGraph.sample = &m_generator.analysedPeriod;
    // The graph keeps the same buffer address while the analysis replaces the contents, so the
    // drawn image has to be dropped and marked outdated by hand.
    m_periodGraph.image.Clear();
    m_periodGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
    if (m_periodEditor) m_periodEditor->Invalidate();
    // The window may have been opened without an editor; if there is one, it is repainted and
    // reports the change to its own listeners.
    if (m_editor) {
        m_editor->Invalidate();
        m_editor->ExecuteOnChange();
    }
}

void YOscillatorHarmonicGenerator::OnParameterChange() {
    // Applies at once unless the generator has a host object and is Assignable as well; in that
    // case the request posted by RebuildHarmonics is left to do it.
    RebuildHarmonics(!m_generator.hostObject || !m_generator.Assignable);
}

void YOscillatorHarmonicGenerator::OnNewSeedClick() {
    const uint32_t value = GetRandomState().Draw();
    // The largest 32-bit value is replaced by 0, so this button never stores 0xFFFFFFFF as the
    // seed; every other drawn number is kept.
    m_generator.Seed = value == 0xFFFFFFFFu ? 0 : value;
    RebuildHarmonics(true);
}

void YOscillatorHarmonicGenerator::OnAnalysisChange() {
    // A failed analysis is reported, but the rebuild below still runs, so the harmonics and the
    // log follow the generator's state in either case.
    try {
        m_generator.AnalyzeSample();
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
    RebuildHarmonics(true);
}

void YOscillatorHarmonicGenerator::OnLoadFileClick() {
    YString path;
    try {
        // The dialog loads straight into the generator's buffer. The path is taken over only on
        // success, so a cancelled dialog keeps the old one for the next ReloadSample.
        if (ShowLoadAudioFileDialog(this, &m_generator.loadedSample, YString("Analyse audio file"),
                                    YString("AudioFileAnalysis"), &path, YString())) {
            m_generator.SampleFilePath = path;
            m_sampleGraph.sample = &m_generator.loadedSample;
            m_sampleGraph.image.Clear();
            m_sampleGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
            m_sampleEditor->Invalidate();
            RebuildHarmonics(true);
        }
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
    // Outside the try block, so the controls match the buffer after a success, a cancelled dialog
    // or an error.
    UpdateControls();
}

void YOscillatorHarmonicGenerator::UpdateControls() {
    const bool loaded = HasContent(m_generator.loadedSample);
    // The ratio also stays visible without a loaded file, because a preset can hold an analysis
    // whose sample file is no longer there. The other analyser controls need the sample itself.
    m_ratio->Show(loaded || m_generator.SampleAvailable);
    m_sampleEditor->Show(loaded);
    m_periodEditor->Show(loaded);
    m_log->Show(loaded);
    m_averaging->Show(loaded);
    m_detection->Show(loaded);
    if (YControl* label = m_detection->GetLinkedLabel()) label->Show(loaded);
    // The graphs get their buffer only when it has content, and are marked outdated because that
    // content may be new even if the address is the same.
    if (loaded) {
        m_sampleGraph.sample = &m_generator.loadedSample;
        m_sampleGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
    }
    if (HasContent(m_generator.analysedPeriod)) {
        m_periodGraph.sample = &m_generator.analysedPeriod;
        m_periodGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
    }
    // Comes last, since showing and hiding the controls above changes the room the layouts have to
    // share out.
    Relayout();
}

bool YOscillatorHarmonicGenerator::SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                                              const YString& name) {
    // If the base class can't save, the method stops before the generator adds its part to the
    // preset.
    if (!YPresetTarget::SavePreset(preset, index, parentWindow, quiet, name)) return false;
    m_generator.SerializeHarmonicsGenerator(YArchive{1, &preset});
    return true;
}

bool YOscillatorHarmonicGenerator::LoadPreset(YXMLItem& preset, YControl* /*parentWindow*/) {
    // The order matters: reading the preset sets the sample path, ReloadSample uses that path, the
    // rebuild uses the loaded settings, and UpdateControls shows what came out of it.
    m_generator.SerializeHarmonicsGenerator(YArchive{0, &preset});
    ReloadSample();
    RebuildHarmonics(true);
    UpdateControls();
    return true;
}

void YOscillatorHarmonicGenerator::RandomizePreset() {
    m_generator.Randomize(1.0);
    m_generator.BuildHarmonics(m_generator.editedHarmonics);
    // Random settings don't belong to the sample loaded before, so it is freed, and UpdateControls
    // then hides the graphs and the analysis controls. The final rebuild applies the result and
    // tells the owning editor.
    m_generator.loadedSample.Free();
    UpdateControls();
    RebuildHarmonics(true);
}
