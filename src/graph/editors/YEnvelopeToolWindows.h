#pragma once

// The tool windows of the envelope menu: the expression evaluator and the audio level analyser.
// Both rewrite the envelope's points at once on every change of their inputs and keep the last
// result when closed.

#include "audio/buffer/YSampleBuffer.h"
#include "graph/editors/YGraphGrid.h"
#include "graph/editors/YSampleGraph.h"
#include "graph/editors/YScaleGraph.h"
#include "gui/control/YControl.h"
#include "gui/dialogs/windows/YEditDialog.h"
#include "gui/values/YNumericValue.h"

#include <memory>

class YEdit;
class YEnvelopeGraph;
class YGraphEditor;

// The point count of the expression window: 2 to 256, steps 1 and 10, default 16.
class YPointCountValue : public YInt32Value {
public:
    YPointCountValue();
};

// The detail of the level analyser: seconds per point, 0.0001 to 1, default 0.01.
class YDetailValue : public YNumericValue<double> {
public:
    YDetailValue();
};

// The formula dialog: its edit holds the formula in x, the knob below it the number of points.
class YGraphExpressionWindow : public YEditDialog {
public:
    YGraphExpressionWindow(YControl* parent, YEnvelopeGraph& graph);
    ~YGraphExpressionWindow() override;

    // Rebuilds the envelope from the current text and count; a text that does not parse, or a
    // formula whose values are not all finite numbers, leaves it unchanged.
    void Apply();
    YEdit* GetEdit() const { return GetEditor(); }

    YPointCountValue pointCount;
    YEnvelopeGraph* envelopeGraph;
};

class YSampleLevelAnalyzer : public YControl {
public:
    YSampleLevelAnalyzer(YControl* parent, YEnvelopeGraph& graph);
    ~YSampleLevelAnalyzer() override;

    void OnLoadFile();
    void OnSettingChange();
    void Analyse();
    void UpdateView();
    void OnMarkerChanged(YNotifyEventArgs& args);

    YEnvelopeGraph* envelopeGraph;
    YSampleGraph sampleGraph;
    YGraphEditor* editor = nullptr;
    YSampleBuffer sample;
    YPositionMarker startMarker;
    YPositionMarker endMarker;
    YGraphGrid timeGrid;
    YGraphGrid levelGrid;
    YString fileName;
    double startPosition = 0.0;
    double endPosition = 1.0;
    YDetailValue detail;
};

// Runs the windows for the menu; the program's menu runners.
void RunExpressionWindow(YControl& menu, YEnvelopeGraph& graph);
void RunLevelAnalyser(YControl& menu, YEnvelopeGraph& graph);
