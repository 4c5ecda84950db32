#include "gui/generator/YOscillatorCustomShape.h"

#include "audio/generator/YSignalGenerator.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/generator/YSignalGeneratorEditor.h"

void FormatTwoDecimals(YString& text, YGraphEditor& /*editor*/, double value) { text = YString::FromDouble(value, 2); }

YOscillatorCustomShape::YOscillatorCustomShape(YSignalGeneratorEditor& owner, YSignalGenerator& generator)
    : YEnvelopeEditorWindow(owner.GetWindow(), YString("SignalGenerator_EnvelopeEditor"),
                            YString("Edit the signal shape"), generator.Envelope),
      m_generator(&generator) {
    // The window looks like the window of its editor.
    if (owner.GetWindow()) SetStyle(&owner.GetWindow()->GetWindowStyle());
    m_barGrid.SetMusicalBar();
    SetHelpText(YString("<name>Signal generator custom shape editor</name> controls the custom shape. You can edit "
                        "virtually any shape that you can imagine and then blend it with the standard shapes, the "
                        "step sequencer etc."));
    // Custom shapes keep a preset collection apart from the plain envelope editor's.
    presets.SetTarget(&graph, YString("YOscillatorCustomShape"), this, YString());
    if (!generator.spectral) {
        editor->xGrid = &m_barGrid;
        editor->xLabel = &FormatTwoDecimals;
        editor->xLow = 1;
        editor->xHigh = 5;
    }
}

YOscillatorCustomShape::~YOscillatorCustomShape() {
    // The graph editor outlives the bar grid: it must not keep pointing at it.
    if (editor && editor->xGrid == &m_barGrid) editor->xGrid = &gridX;
}

YControl* MakeCustomShapeWindow(YSignalGeneratorEditor& editor) {
    return new YOscillatorCustomShape(editor, editor.GetGenerator());
}
