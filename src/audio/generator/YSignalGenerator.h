#pragma once

#include "audio/buffer/YSampleBuffer.h"
#include "audio/generator/YArchive.h"
#include "audio/generator/YGaussianFilter.h"
#include "audio/generator/YHarmonicTable.h"
#include "audio/generator/YSignalShapeSettings.h"
#include "audio/shapes/YShapeNames.h"
#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "graph/YEnvelope.h"
#include "graph/YGraphViewRange.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "system/events/YEvent.h"
#include "system/threads/YReadWriteLock.h"

#include <array>
#include <cstdint>

class YParaObject;

// The program-wide switch that lets the editors mark the highlight position in their wave views.
bool& ShowHighlightPosition();

// What an embedding host hangs on a generator: its parameter objects of the shape position,
// EnvelopeDepth, StepDepth and Smoothness, which follow the editor's knobs of those settings.
struct YSignalGeneratorHost {
    static constexpr int32_t kShapePosition = 0;
    static constexpr int32_t kEnvelopeDepth = 1;
    static constexpr int32_t kStepDepth = 2;
    static constexpr int32_t kSmoothness = 3;
    YParaObject* parameters[4] = {};
};

// The model of an oscillator or LFO shape: it renders one period of 8192 samples from a morph of
// built-in shapes blended with a custom envelope shape, a step sequence and a custom sample, then
// warped, enriched, transformed, smoothed and post-processed. Every setting is kept twice: the
// editors change the edited copy; ApplySettings copies it over the active one and Regenerate
// renders the active one into the wave table.
class YSignalGenerator : public YPresetTarget {
public:
    static constexpr int32_t kPeriod = 8192;
    static constexpr int32_t kMaxSteps = YSignalShapeSettings::kMaxSteps;
    static constexpr int32_t kAnalysisHarmonics = 256;

    // Modes of rendering.
    static constexpr int32_t kModeNormal = 0;
    static constexpr int32_t kModeHarmonics = 1;

    // The value events, in the order the editors chain their controls into them.
    enum ValueEvent : int32_t {
        kShapePositionChanged, kEnvelopeDepthChanged, kStepDepthChanged, kSmoothnessChanged, kPhaseChanged,
        kSkewChanged, kFullSkewChanged, kHalveChanged, kInvertChanged, kDepthChanged, kPostScaleChanged,
        kPostAddChanged, kValueEventCount
    };
    enum IndexedEvent : int32_t { kStepValueChanged, kStepTypeChanged, kHarmonicChanged, kHarmonicPhaseChanged };
    enum GeneratorEvent : int32_t {
        kHarmonicityChanged, kSlopeChanged, kFullnessChanged, kFundamentalMinimumChanged, kSampleRatioChanged,
        kSharpenChanged, kNoiseChanged, kCleanChanged, kCompressChanged, kHarmonizeChanged, kGeneratorEventCount
    };
    enum GraphEvent : int32_t { kMagnitudesChanged, kPhasesChanged };

    YSignalGenerator();
    ~YSignalGenerator() override;
    YSignalGenerator(const YSignalGenerator&) = delete;
    YSignalGenerator& operator=(const YSignalGenerator&) = delete;

    // Every setting that a reset names back to its default; with apply, the wave is rendered again.
    void SetDefaults(bool apply);
    // The custom shape, sample, step and transform sources to their defaults.
    void ResetShapeSources();
    // The edited settings over the active ones.
    void ApplySettings();
    // Renders the active settings into the wave table under the generator lock and fills the guard
    // samples. Throws "Could not acquire lock." when the lock cannot be taken.
    void Regenerate();

    // One period from the settings into wave[0..8191]; writes the clamped shape position and Depth
    // back into the settings. With final set the spectrum cache follows the new wave.
    void RenderShape(float* wave, YSignalShapeSettings& settings, bool final);
    // The step sequence alone into out[0..8191], each step's value scaled by amplitude.
    void RenderSteps(const YSignalShapeSettings& settings, float* out, double amplitude) const;

    // Fills the table from its own generator parameters, the seed and the analysed sample's
    // harmonics, under the generator lock.
    void BuildHarmonics(YHarmonicTable& table);
    // One period into wave[0..8191] from the first harmonicCount entries of the table.
    void RenderHarmonics(float* wave, const YHarmonicTable& table, bool final);
    // The edited settings rendered into the caller's buffer, for a preview; the wave table stays.
    void RenderEditedWave(float* wave);
    // The first 256 harmonics of a period into magnitudes and phases; then the generator renders
    // those harmonics.
    void AnalyzeHarmonics(const float* wave, float* magnitudes, float* phases);
    // In shape mode: the current wave becomes the harmonics of the edited table, in harmonics mode.
    void ConvertToHarmonics();

    // Finds the loaded sample's pitch, averages its periods at the sample position and analyses
    // them into the sample harmonics; the outcome is the analysis message and SampleAvailable.
    void AnalyzeSample();
    // One period made from the sample (resampled in place to 8192 samples) as the custom sample.
    // Throws "The specified sample is empty.".
    void SetCustomSample(YSampleBuffer& sample);
    void ClearCustomSample();

    // New harmonics-generator parameters: moves of up to amount around the current ones, or for an
    // amount of 1 a whole new draw with a new seed. Only the edited parameters and the seed change.
    void Randomize(double amount);
    // The preset randomizer's hook: in harmonics mode a new draw, rebuilt and applied, not rendered.
    void RandomizePreset() override;
    // The post-processing of the shape, the transforms and the custom sample, in the elements
    // "Operations" and "CustomSample" of the archive's item.
    void SerializeShapeSettings(const YArchive& archive);
    // The whole generator: a preset's content or the editor's saved state. Loading starts from the
    // defaults and ends applied and rendered.
    void Serialize(const YArchive& archive);
    // The harmonic count, magnitudes and phases of the edited table in the "Harmonics" element.
    void SerializeHarmonicTables(const YArchive& archive);
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    // The harmonics generator's parameters, seed and sample analysis, saved or loaded in one item.
    void SerializeHarmonicsGenerator(const YArchive& archive);

    // Marks the generator's settings changed by a preset and asks the host to apply them.
    void OnPresetChanged(YNotifyEventArgs& arguments);
    // Posts the apply-request event once, when somebody listens and no request is pending.
    void PostApplyRequest();

    // The wave table: indexes -1..8193 are readable, the period is 0..8191.
    const float* GetWave() const { return m_wave; }
    float* GetWaveTable() { return m_waveTable.data(); }
    double GetCycleRatio() const { return m_cycleRatio; }
    double GetTableStep() const { return m_tableStep; }
    double GetMorphFraction() const { return m_morphFraction; }
    YLock* GetLock() const { return m_lock; }
    YPresetManager& GetPresetManager() { return m_presetManager; }
    YNotifyEvent& GetValueEvent(int32_t index) { return m_valueEvents[static_cast<size_t>(index)]; }
    YEvent32B& GetIndexedEvent(int32_t index) { return m_indexedEvents[static_cast<size_t>(index)]; }
    YNotifyEvent& GetGeneratorEvent(int32_t index) { return m_generatorEvents[static_cast<size_t>(index)]; }
    YEvent32B& GetGraphEvent(int32_t index) { return m_graphEvents[static_cast<size_t>(index)]; }
    YNotifyEvent& GetRepaintEvent(int32_t index) { return m_repaintEvents[static_cast<size_t>(index)]; }
    YNotifyEvent& GetApplyRequestEvent() { return m_applyRequest; }
    YNotifyEvent& GetRegeneratedEvent() { return m_regenerated; }

    // The settings of the wave.
    bool Normalize = true;
    bool Invert = false;
    YEnvelope Envelope;
    bool customSamplePresent = false;
    std::array<float, kPeriod> customSample{};
    int32_t StepItemCount = 8;
    int32_t Types[kMaxSteps] = {};
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double Fundamental = 1.0;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    YEnvelope Transform;
    YEnvelope AmplitudeTransform;
    YSignalShapeSettings activeSettings;
    YSignalShapeSettings editedSettings;
    int32_t harmonicCount = 32;
    int64_t Seed = 0;
    double SamplePosition = 0.2;
    double SampleAveraging = 1.0;
    int32_t DetectionMode = 2;
    YString SampleFilePath;
    bool SampleAvailable = false;
    YSampleBuffer loadedSample;
    YSampleBuffer analysedPeriod;
    float SampleMagnitudes[kAnalysisHarmonics] = {};
    float SamplePhases[kAnalysisHarmonics] = {};
    YString analysisMessage;
    YHarmonicTable activeHarmonics;
    YHarmonicTable editedHarmonics;
    // The editors' view of the graphs, kept with the presets.
    YGraphViewRange Zoom;
    int32_t Mode = kModeNormal;
    bool spectral = false;
    bool InterpolateShapeChanges = true;
    YSignalGeneratorHost* hostObject = nullptr;
    double highlightPosition = -1.0;
    bool Interpolate10 = true;
    bool Assignable = true;
    bool applyPending = false;
    bool harmonicsRebuildPending = false;
    // The spectrum of the last final render, kept while the switch is on (a host turns it on).
    bool spectrumSwitch = false;
    int32_t significantHarmonics = 2147483647;
    std::array<float, kPeriod> storedSpectrum{};

private:
    void FillGuardSamples();
    void SerializeShapeDocument(const YArchive& archive);
    void SerializeSteps(const YArchive& archive);
    void UpdateSpectrumCache(const float* wave);
    void LevelHarmonicWave(float* wave);
    void PostProcessHarmonics(float* magnitudes, const YHarmonicsGeneratorSettings& settings, uint64_t& random);

    float* m_wave = nullptr;
    double m_cycleRatio = 1.0;
    double m_tableStep = 8192.0;
    double m_morphFraction = 0.0;
    // One guard sample before the period and two after it.
    alignas(32) std::array<float, kPeriod + 3> m_waveTable{};
    double m_scaleA = 1.0;
    double m_scaleB = 1.0;
    YLock* m_lock = nullptr;
    YReadWriteLock m_generatorLock;
    YGaussianFilter m_smoothing;
    YCriticalSection m_filterLock;
    YPresetManager m_presetManager;
    std::array<YNotifyEvent, kValueEventCount> m_valueEvents;
    std::array<YEvent32B, 4> m_indexedEvents;
    std::array<YNotifyEvent, kGeneratorEventCount> m_generatorEvents;
    std::array<YEvent32B, 2> m_graphEvents;
    std::array<YNotifyEvent, 6> m_repaintEvents;
    YNotifyEvent m_applyRequest;
    YNotifyEvent m_regenerated;
};
