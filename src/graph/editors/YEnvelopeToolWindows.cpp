/*
 * Turns a typed formula or the level of a loaded audio file into envelope points. Each window
 * keeps a pointer to the envelope graph and asks it for its envelope anew on each recalculation,
 * doing nothing when there is none. In the formula window the text, the count and OK lead to
 * Apply; in the analyser the markers and the detail knob lead through OnSettingChange to Analyse.
 * Loading a file analyses it first and then fits the editor, the markers and the time grid to its
 * length. The run functions hold the windows on the stack, so the graph must outlive the dialog.
 */
#include "graph/editors/YEnvelopeToolWindows.h"

#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YAudioFileDialog.h"
#include "gui/values/controls/YRotaryControl.h"

YPointCountValue::YPointCountValue() {
    SetIdentifier(YString("value"));
    SetRange(2, 256);
    SetDefaultValue(16);
    m_inc = 1;
    m_maxInc = 10;
    Store(16);
}

YDetailValue::YDetailValue() {
    SetIdentifier(YString("value"));
    SetRange(0.0001, 1.0);
    SetDefaultValue(0.01);
    // The two steps are the span of the range, 0.9999, divided by 4000 and by 400: 0.9999 / 4000 =
    // 0.000249975.
    m_inc = 0.000249975;
    m_maxInc = 0.00249975;
    Store(0.01);
}

YGraphExpressionWindow::YGraphExpressionWindow(YControl* parent, YEnvelopeGraph& graph)
    : YEditDialog(parent, YString("GraphExpression"), YString("Expression evaluator"), YString(), true, nullptr, false,
                  YEditDialogForm::OneLine, false),
      envelopeGraph(&graph) {
    YControl* knob = AddKnob(*GetExtensionContainer(), YString("Number of points"), YString("Count"), &pointCount, false);
    // Every text typed, the count turned and OK each rebuild the envelope at once.
    GetNotifyEvent(kOnChange).Add([this](YControl&) { Apply(); });
    if (YControl* ok = GetOkButton()) ok->GetClickEvent(kClick).Add([this](YControl&) { Apply(); });
    if (knob) knob->GetNotifyEvent(kOnChange).Add([this](YControl&) { Apply(); });
}

YGraphExpressionWindow::~YGraphExpressionWindow() = default;

void YGraphExpressionWindow::Apply() {
    YEnvelope* e = envelopeGraph->GetEnvelope();
    if (!e) return;
    try {
        // A false result needs no handling: the points are replaced only after every sample has
        // come out finite, so a formula that fails keeps the last curve. With 16 points over an X
        // range of 0 to 1 the samples lie 1/15 apart, the first at 0 and the last at 1.
        FillEnvelopeFromFormula(*e, GetEditor()->GetText(), pointCount.Get());
    } catch (const YException&) {
        // The lock could not be taken: the envelope stays as it is.
    }
}

YSampleLevelAnalyzer::YSampleLevelAnalyzer(YControl* parent, YEnvelopeGraph& graph)
    : YControl(WindowTag{}, parent ? parent->GetWindow() : nullptr, YString("SampleLevelAnalyzer")),
      envelopeGraph(&graph) {
    SetCaption(YString("Convert audio level into graph"), 2);
    startMarker.name = YString("Start");
    endMarker.name = YString("End");
    // Until a file is loaded both markers range from 0 to 1; UpdateView then sets the upper end to
    // the sample's length in seconds.
    for (YPositionMarker* marker : {&startMarker, &endMarker}) {
        marker->colorIndex = 2;
        marker->rangeX[0] = 0;
        marker->rangeX[1] = 1;
    }
    // The markers point at the window's own fields, the same ones Analyse reads, so no position
    // has to be copied between them.
    startMarker.value = &startPosition;
    endMarker.value = &endPosition;
    // "Start" carries its tag right of its line at the top, "End" left of its line at the bottom.
    startMarker.labelSide = 1;
    endMarker.labelSide = 255;
    endMarker.labelPosition = 1;
    timeGrid.SetTimeLines(0, 0, 0.1, 1.7e308);
    levelGrid.SetNumberedLines(0, 100, 20);
    AddCloseButton(YSharedText());
    auto* row = new YSideLayout(this, YSideLayout::kTop);
    auto* load = new YButton(this, YString("File"), YSharedText("Load file", 0));
    load->SetHelpText(YString("<name>Load file</name> button lets you select an audio file to analyse."));
    load->GetClickEvent(kClick).Add([this](YControl&) { OnLoadFile(); });
    row->AddChild(load);
    YControl* knob = AddKnob(*this, YString("Detail"), YString(), &detail, false);
    if (knob) {
        knob->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnSettingChange(); });
        knob->SetHelpText(YString(
            "<name>Detail</name> controls how the time interval represented by one point. Lower this value to "
            "create more points hence more accurate curve at the expense of higher CPU requirements when using the "
            "graph. Too many points may also produce too erratic results. Increase this value to get a smoother "
            "graph."));
    }
    editor = new YGraphEditor(this, YString("Sample"));
    editor->SetCaption(YString("Sample"), 1);
    editor->Show(false);
    // AddGraph takes a range only from the first graph in the list, so the start marker sets it
    // here and the two later calls leave it alone. The Y limits of -1 and 1 are set further down
    // because this call would overwrite them.
    editor->AddGraph(&startMarker, true);
    editor->AddGraph(&endMarker, true);
    editor->AddGraph(&sampleGraph, true);
    editor->minClientSize = {250, 150};
    editor->xLabel = &FormatMillisecondsLabel;
    editor->xGrid = &timeGrid;
    editor->leftYGrid = &levelGrid;
    editor->leftYLow = -1;
    editor->leftYHigh = 1;
    SetClientControl(editor);
    editor->SetHelpText(YString("<name>Sample graph</name> shows the analyzed sample and contains a position marks "
                                "which control the portion of the audio to be analyzed."));
    startMarker.changed.ConnectUnique<&YSampleLevelAnalyzer::OnMarkerChanged>(this);
    endMarker.changed.ConnectUnique<&YSampleLevelAnalyzer::OnMarkerChanged>(this);
}

// The connections are cut while the members still exist, before the markers and the sample are
// destroyed.
YSampleLevelAnalyzer::~YSampleLevelAnalyzer() { DisconnectAllEvents(); }

void YSampleLevelAnalyzer::OnMarkerChanged(YNotifyEventArgs&) { OnSettingChange(); }

void YSampleLevelAnalyzer::OnSettingChange() { Analyse(); }

void YSampleLevelAnalyzer::OnLoadFile() {
    // The old sample is given up before the dialog opens, and the graph's pointer is cleared with
    // it so that nothing is drawn from the freed buffer. A cancelled dialog returns without an
    // analysis, so the envelope keeps its points.
    sample.Free();
    sampleGraph.sample = nullptr;
    sampleGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
    try {
        if (!ShowLoadAudioFileDialog(this, &sample, YString("Convert audio level into graph"),
                                     YString("SampleLevelAnalyzerLoad"), nullptr, YString()))
            return;
        fileName = sample.GetFileName();
        sampleGraph.sample = &sample;
        sampleGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
        editor->Invalidate();
        Analyse();
        UpdateView();
    } catch (const YException& e) {
        // The error may come from the loading or from the analysis. UpdateView goes by what the
        // buffer holds: with no audio in it the editor is hidden, while a sample that loaded but
        // could not be analysed is still shown.
        ShowErrorMessage(this, e.GetMessage(), YString());
        UpdateView();
    }
}

void YSampleLevelAnalyzer::Analyse() {
    if (YEnvelope* e = envelopeGraph->GetEnvelope())
        AnalyseSampleLevels(*e, sample, startPosition, endPosition, detail.Get());
}

void YSampleLevelAnalyzer::UpdateView() {
    const bool loaded = sample.GetChannelCount() >= 1 && sample.GetLength() > 0;
    editor->Show(loaded);
    if (loaded) {
        sampleGraph.sample = &sample;
        sampleGraph.sampleFlags |= YSampleGraph::kImageOutOfDate;
        // The length in seconds: 96000 sample frames at 48000 Hz give 2. The view, both marker
        // ranges and the time grid take the same value, so that a marker's position and the axis
        // below it mean the same time.
        const double d = sample.GetLength() / sample.GetSampleRate();
        editor->xLow = 0;
        editor->xHigh = d;
        startMarker.rangeX[1] = d;
        endMarker.rangeX[1] = d;
        timeGrid.SetTimeLines(0, d, 0.1, 1.7e308);
    }
    // Needed in both cases, since showing or hiding the editor changes the room the window's
    // contents take.
    Relayout();
}

void RunExpressionWindow(YControl& menu, YEnvelopeGraph& graph) {
    YGraphExpressionWindow window(&menu, graph);
    // Whoever watches the menu hears of every rebuild while the window runs.
    window.GetNotifyEvent(YControl::kOnChange).Add([&menu](YControl&) { menu.PostChange(); });
    ExecuteDialog(window);
}

void RunLevelAnalyser(YControl& menu, YEnvelopeGraph& graph) {
    // The sample buffer is a member of the window, so the audio is released when this function
    // returns; only the envelope's points remain.
    YSampleLevelAnalyzer window(&menu, graph);
    ExecuteDialog(window);
}
