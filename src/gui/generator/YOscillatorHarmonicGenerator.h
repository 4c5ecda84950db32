#pragma once

#include "graph/editors/YGraphGrid.h"
#include "graph/editors/YSampleGraph.h"
#include "graph/editors/YScaleGraph.h"
#include "gui/generator/YGeneratorWindow.h"

class YEdit;
class YGraphEditor;

// The window of the generator's harmonics generator: the generator and post-processor parameters,
// a new random seed, and the sample analyzer (a loaded audio file, a mark choosing the analysed
// position, the period cut from it). Every change rebuilds the edited harmonic table. Its presets
// ("YOscillator_HarmonicGenerator") hold the harmonics-generator block of the generator.
class YOscillatorHarmonicGenerator : public YGeneratorWindow {
public:
    YOscillatorHarmonicGenerator(YSignalGenerator& generator, YControl* editor);
    ~YOscillatorHarmonicGenerator() override;

    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    void RandomizePreset() override;

    // The step after every change: the edited harmonics built again and the editor told.
    void RebuildHarmonics(bool apply);
    // Shows the sample-dependent controls by whether a sample is loaded.
    void UpdateControls();
    void OnParameterChange();
    void OnNewSeedClick();
    void OnAnalysisChange();
    void OnLoadFileClick();

    YGraphEditor* GetSampleEditor() const { return m_sampleEditor; }
    YEdit* GetLog() const { return m_log; }

private:
    void OnMarkDragged(YNotifyEventArgs& arguments);
    void OnRepaint(YNotifyEventArgs& arguments);
    void ReloadSample();

    YControl* m_editor;
    YSampleGraph m_sampleGraph;
    YSampleGraph m_periodGraph;
    YPositionMarker m_mark;
    YGraphGrid m_levels;
    YGraphEditor* m_sampleEditor = nullptr;
    YGraphEditor* m_periodEditor = nullptr;
    YEdit* m_log = nullptr;
    YControl* m_ratio = nullptr;
    YControl* m_averaging = nullptr;
    YControl* m_detection = nullptr;
};
