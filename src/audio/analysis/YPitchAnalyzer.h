#pragma once

#include "audio/analysis/YFFTAnalyzer.h"

#include <cstdint>

// The pitch stage of the pitch analyser: an autocorrelation estimate of the period from each raw
// frame, refined by the instantaneous frequencies that the phase advance between spectra gives,
// or a harmonic-product search of the spectrum when the autocorrelation cannot be used.
class YPitchTracker {
public:
    YPitchTracker();

    // Prepares the tracker for frames of frameSize at the rate, forgetting the pitch and the
    // previous phases. A rate below 1 keeps the previous bin range.
    void Configure(double overlap, double sampleRate, int32_t frameSize);
    // Phases, instantaneous frequencies (bins from..to-1) and magnitudes of a packed spectrum.
    void AnalyzeSpectrum(const float* spectrum, int32_t fromBin, int32_t toBin);
    // Chooses the pitch of the latest spectrum, when there is one within the frequency limits.
    void Decide();
    int32_t RefineNearBin(int32_t lowestBin, int32_t highestBin);
    int32_t FindSpectralPeak();

    double GetDetectedPitch() const { return m_detectedPitch; }
    double GetLowestFrequency() const { return m_lowestFrequency; }
    double GetHighestFrequency() const { return m_highestFrequency; }
    void SetFrequencyLimits(double lowest, double highest) {
        m_lowestFrequency = lowest;
        m_highestFrequency = highest;
    }
    int32_t GetLowestBin() const { return m_lowestBin; }
    int32_t GetHighestBin() const { return m_highestBin; }
    double GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(double rate) { m_sampleRate = rate; }
    int32_t GetFrameSize() const { return m_frameSize; }
    int32_t GetKeepCount() const { return m_keepCount; }
    double GetPhaseAdvance() const { return m_phaseAdvance; }

    // The analyser's frame hook works on these.
    int32_t& PitchBin() { return m_pitchBin; }
    bool& AutocorrelationValid() { return m_autocorrelationValid; }
    YFFTPlan& GetPlan() { return m_plan; }
    // The instantaneous frequency of a bin (0 for bins not analysed since Configure).
    double FrequencyOf(int32_t bin) const;
    int32_t GetBinCount() const { return m_frameSize / 2; }

private:
    float MagnitudeAt(int32_t bin) const;
    int32_t ClimbFrom(int32_t bin, int32_t lowest, int32_t top) const;
    int32_t PreferSubHarmonic(int32_t peak) const;
    void MultiplyHarmonics(int32_t start);

    int32_t m_frameSize = 0;
    double m_overlap = 0.875;
    double m_keepFraction = 0.0;
    double m_hopFraction = 0.0;
    int32_t m_keepCount = 0;
    double m_sampleRate = 0.0;
    int32_t m_lowestBin = 0;
    int32_t m_highestBin = 0;
    double m_phaseAdvance = 0.0;
    double m_binWidth = 0.0;
    double m_inverseBinWidth = 0.0;
    int32_t m_pitchBin = -1;
    YFFTPlan m_plan{true};
    bool m_autocorrelationValid = false;
    YSignalArray<float> m_magnitudes;
    YSignalArray<float> m_phases;
    YSignalArray<float> m_work;
    YSignalArray<double> m_frequencies;
    YSignalArray<double> m_previousPhases;
    double m_lowestFrequency = 20.0;
    double m_highestFrequency = 1000.0;
    double m_detectedPitch = -1.0;
};

// The autocorrelation step: the lag of the period in samples (and its bin N / lag), or -1 for a
// silent frame or one without a usable lag.
int32_t EstimatePitchLag(int32_t frameSize, const float* frame, int32_t& bin, YFFTPlan& plan);

// Finds the fundamental frequency of a monophonic sound: frames overlap by half.
class YPitchAnalyzer : public YFFTAnalyzer {
public:
    YPitchAnalyzer();

    void Setup() override;
    YPitchTracker& GetTracker() { return m_tracker; }
    double GetDetectedPitch() const { return m_tracker.GetDetectedPitch(); }

protected:
    void OnFrame(int32_t size, float* frame) override;
    void OnSpectrum(int32_t size, float* spectrum) override;

private:
    YPitchTracker m_tracker;
};
