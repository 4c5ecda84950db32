#pragma once

#include "audio/analysis/YSignalArray.h"

#include <cstdint>

// Reads the magnitudes of a spectrum at points spread evenly on a logarithmic frequency axis.
// Where the points lie closer than one FFT bin apart (the low frequencies) a point interpolates
// between the logarithms of its two neighbouring bins, following the curve through four bins at a
// peak; above, each point averages the whole bins between its predecessor and itself.
class YLogFrequencyMapper {
public:
    YLogFrequencyMapper() = default;
    YLogFrequencyMapper(const YLogFrequencyMapper&) = delete;
    YLogFrequencyMapper& operator=(const YLogFrequencyMapper&) = delete;

    // The point frequencies from lowest to highest; nothing when count and both frequencies are
    // unchanged (within 1e-10).
    void SetFrequencies(int32_t count, double lowest, double highest);
    // The frequencies and, when the frame size or the sample rate changed, the bin positions.
    // The sample rate must exceed 2 Hz.
    void Prepare(int32_t frameSize, int32_t pointCount, double sampleRate, double lowest, double highest);
    // One value per point into out (point count floats) from the magnitudes: the frame size / 2
    // magnitudes of a spectrum followed by the two zero entries that GetMagnitudes provides.
    void Map(const float* magnitudes, float* out, bool useMaximum, bool linear);

    // The magnitudes array: frame size / 2 entries for the caller to fill, then two zeros.
    float* GetMagnitudes() { return m_magnitudes.GetItems(); }
    const float* GetFrequencies() const { return m_frequencies.GetItems(); }
    const float* GetBinPositions() const { return m_binPositions.GetItems(); }
    int32_t GetPointCount() const { return m_pointCount; }
    int32_t GetInterpolatedPoints() const { return m_interpolatedPoints; }
    int32_t GetBinsNeeded() const { return m_binsNeeded; }
    int32_t GetFrameSize() const { return m_frameSize; }
    double GetPointsPerDecade() const { return m_pointsPerDecade; }

private:
    YSignalArray<float> m_frequencies;
    int32_t m_pointCount = 0;
    double m_lowest = 0.0;
    double m_highest = 0.0;
    double m_logLowest = 0.0;
    double m_logHighest = 0.0;
    double m_pointsPerDecade = 0.0;
    YSignalArray<float> m_magnitudes;
    YSignalArray<float> m_binPositions;
    int32_t m_interpolatedPoints = 0;
    int32_t m_binsNeeded = 0;
    YSignalArray<float> m_work;
    int32_t m_frameSize = 0;
    double m_sampleRate = 0.0;
};
