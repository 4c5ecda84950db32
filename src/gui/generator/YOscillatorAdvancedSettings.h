#pragma once

#include "gui/generator/YGeneratorWindow.h"

#include <cstdint>
#include <vector>

class YButton;
class YCheckBox;
class YEnableButton;
class YEnvelope;
class YEnvelopeEditor;

// The window of the generator's less common settings: output switches, the custom sample, the
// shape's phase operations, seven added harmonics, post-processing and the two transformation
// envelopes. Its presets
// ("YOscillator_AdvancedSettings") hold the shape settings block of the generator.
class YOscillatorAdvancedSettings : public YGeneratorWindow {
public:
    YOscillatorAdvancedSettings(YSignalGenerator& generator, YControl* editor);

    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;

    void OnLoadSampleClick();
    void OnClearSampleClick();
    // An added harmonic's amplitude (even tag) or phase (odd tag) changed: the generator's
    // indexed value event names its row.
    void OnHarmonicChange(int32_t tag);

    // The controls that work only while the generator has a custom sample.
    const std::vector<YControl*>& GetSampleControls() const { return m_sampleControls; }
    YEnvelopeEditor* GetTransformEditor() const { return m_transformEditor; }
    YEnvelopeEditor* GetAmplitudeTransformEditor() const { return m_amplitudeTransformEditor; }

private:
    void EnableSampleControls();
    void AfterSampleChange();
    YCheckBox* AddSwitch(YControl& panel, const char* name, const char* caption, bool& setting, const char* help,
                         bool valueEvent);

    void OnRepaint(YNotifyEventArgs& arguments);
    void BuildTransformations();
    YEnvelopeEditor* AddTransformEditor(YControl& panel, const char* name, const char* title, YEnvelope& envelope,
                                        bool& enabled, const char* help);

    YEnvelopeEditor* m_transformEditor = nullptr;
    YEnvelopeEditor* m_amplitudeTransformEditor = nullptr;
    std::vector<YEnableButton*> m_transformEnables;

    std::vector<YControl*> m_sampleControls;
    // The check boxes keep bytes; the generator's switches are bools.
    int8_t m_switches[5] = {};
    int32_t m_switchCount = 0;
};
