/*
 * Gives a generator its default settings and renders its active settings into the wave table. The
 * shape settings and the harmonics exist twice: ApplySettings copies the edited pair over the
 * active one, which Regenerate renders, so it has to run first for an edit of them to show.
 * Regenerate ends with the guard samples, two cycle factors and a notification. A preset change
 * renders nothing itself; it sets two flags and posts a request to listeners.
 */
#include "audio/generator/YSignalGenerator.h"

#include "audio/shapes/YBuiltInShapes.h"
#include "core/format/YFormatter.h"
#include "core/values/YRandomState.h"
#include "system/events/YEventLock.h"

#include <algorithm>
#include <cmath>

namespace {

// The next draw of the program-wide generator as a seed; the all-ones draw counts as 0.
int64_t FreshSeed() {
    const uint32_t draw = GetRandomState().Draw();
    return draw == 0xFFFFFFFFu ? 0 : static_cast<int64_t>(draw);
}

} // namespace

YSignalGenerator::YSignalGenerator() {
    // The offset of one lets m_wave[-1] reach the guard sample before the period. It must be set
    // before SetDefaults, which already renders through m_wave.
    m_wave = m_waveTable.data() + 1;
    BuildBuiltInShapes();
    SetDefaults(true);
    m_presetManager.SetTarget(this, YString("YSignalGenerator"), nullptr, YString());
    m_presetManager.OnRandomized.Connect<&YSignalGenerator::OnPresetChanged>(this);
    m_lock = &m_generatorLock;
}

YSignalGenerator::~YSignalGenerator() = default;

void YSignalGenerator::ResetShapeSources() {
    Envelope.ResetToDefaultWave();
    customSamplePresent = false;
    customSample.fill(0.0f);
    StepItemCount = 8;
    std::fill(std::begin(Types), std::end(Types), 0);
    StepBaseLowest = true;
    StepQuantization = 1;
    Fundamental = 1.0;
    TransformEnable = false;
    AmplitudeTransformEnable = false;
    Transform.points.DeleteAll();
    Transform.AdvanceStamp();
    Transform.ResetToLine(0.0, 1.0);
    AmplitudeTransform.points.DeleteAll();
    AmplitudeTransform.AdvanceStamp();
    AmplitudeTransform.MinX = -1.0;
    AmplitudeTransform.MinY = -1.0;
    AmplitudeTransform.ResetToLine(-1.0, 1.0);
}

void YSignalGenerator::SetDefaults(bool apply) {
    Mode = kModeNormal;
    ResetShapeSources();
    activeSettings.Reset();
    editedSettings.Reset();
    harmonicCount = 32;
    Seed = FreshSeed();
    SamplePosition = 0.2;
    SampleAveraging = 1.0;
    DetectionMode = 2;
    SampleAvailable = false;
    loadedSample.Free();
    analysedPeriod.Free();
    std::fill(std::begin(SampleMagnitudes), std::end(SampleMagnitudes), 0.0f);
    std::fill(std::begin(SamplePhases), std::end(SamplePhases), 0.0f);
    activeHarmonics.Reset();
    editedHarmonics.Reset();
    if (!apply) return;
    ApplySettings();
    Regenerate();
}

void YSignalGenerator::ApplySettings() {
    activeSettings = editedSettings;
    activeHarmonics = editedHarmonics;
}

void YSignalGenerator::Regenerate() {
    YLockGuard guard(m_lock, true, 1);
    if (Mode == kModeNormal) {
        // A shape render uses no harmonics, so a pending rebuild is dropped here.
        harmonicsRebuildPending = false;
        RenderShape(m_wave, activeSettings, true);
    } else if (Mode == kModeHarmonics) {
        if (harmonicsRebuildPending) {
            harmonicsRebuildPending = false;
            BuildHarmonics(activeHarmonics);
        }
        RenderHarmonics(m_wave, activeHarmonics, true);
    }
    FillGuardSamples();
    m_cycleRatio = m_scaleB / m_scaleA;
    m_tableStep = m_scaleA / m_scaleB * 8192.0;
    if (spectrumSwitch) storedSpectrum[1] = 0.0f;
    m_regenerated.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{nullptr, this, 0});
}

void YSignalGenerator::FillGuardSamples() {
    float* w = m_wave;
    // With Interpolate10 the period wraps: w[-1] is w[8191] and w[8192] is w[0]. Otherwise the
    // edge samples repeat, so that reading past 8191 does not blend into the start.
    if (Interpolate10) {
        w[-1] = w[kPeriod - 1];
        w[kPeriod] = w[0];
        w[kPeriod + 1] = w[1];
    } else {
        w[-1] = w[0];
        w[kPeriod] = w[kPeriod - 1];
        w[kPeriod + 1] = w[kPeriod - 1];
    }
}

void YSignalGenerator::OnPresetChanged(YNotifyEventArgs& /*arguments*/) {
    applyPending = true;
    harmonicsRebuildPending = true;
    PostApplyRequest();
}

void YSignalGenerator::PostApplyRequest() {
    YEventLockScope lock;
    // Further changes add no second request while one is pending. Without a listener nothing is
    // posted, but the flags set by OnPresetChanged remain.
    if (m_applyRequest.GetHandlerCount() > 0 && m_applyRequest.GetPendingCount() == 0)
        m_applyRequest.AddPendingEvent(&GetGlobalPendingEventOwner(), YNotifyEventArgs{nullptr, this, 0});
}
