#pragma once

#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YGraphGrid.h"

class YGraphEditor;
class YSignalGenerator;
class YSignalGeneratorEditor;

// The window in which the custom shape of a generator is drawn: the envelope editor window on the
// generator's own envelope, with presets of its own and, for a generator that is not spectral, an
// X axis that reads as the beats of one bar.
class YOscillatorCustomShape : public YEnvelopeEditorWindow {
public:
    YOscillatorCustomShape(YSignalGeneratorEditor& owner, YSignalGenerator& generator);
    ~YOscillatorCustomShape() override;

    YSignalGenerator& GetGenerator() const { return *m_generator; }
    YGraphGrid& GetBarGrid() { return m_barGrid; }

private:
    YSignalGenerator* m_generator;
    YGraphGrid m_barGrid;
};

// The X labels of the bar: the value with two decimals.
void FormatTwoDecimals(YString& text, YGraphEditor& editor, double value);
