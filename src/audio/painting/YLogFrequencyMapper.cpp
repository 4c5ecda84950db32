#include "audio/painting/YLogFrequencyMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void YLogFrequencyMapper::SetFrequencies(int32_t count, double lowest, double highest) {
    count = std::max(count, 0);
    if (count == m_pointCount && std::fabs(lowest - m_lowest) < 1e-10 && std::fabs(highest - m_highest) < 1e-10)
        return;
    m_pointCount = count;
    m_lowest = lowest;
    m_highest = highest;
    m_logLowest = std::log10(lowest);
    m_logHighest = std::log10(highest);
    const double span = m_logHighest - m_logLowest;
    m_pointsPerDecade = span != 0.0 ? count / span : 0.0;
    m_frequencies.SetCount(count);
    // A single point has no step: it is the lowest frequency.
    const double step = count > 1 ? span / (count - 1) : 0.0;
    double exponent = m_logLowest;
    for (int32_t p = 0; p < count; ++p, exponent += step)
        m_frequencies[p] = static_cast<float>(std::pow(10.0, exponent));
    // New points need their bin positions even where the frame stays.
    m_frameSize = 0;
}

void YLogFrequencyMapper::Prepare(int32_t frameSize, int32_t pointCount, double sampleRate, double lowest,
                                  double highest) {
    SetFrequencies(pointCount, lowest, highest);
    if (frameSize == m_frameSize && std::fabs(sampleRate - m_sampleRate) < 1e-10) return;
    m_frameSize = frameSize;
    m_sampleRate = sampleRate;

    const int32_t count = m_pointCount;
    m_binPositions.SetCount(count);
    const double binsPerHertz = static_cast<double>(frameSize / 2) * (2.0 / sampleRate);
    const double highestShown = (sampleRate - 2.0) * 0.5;
    for (int32_t p = 0; p < count; ++p)
        m_binPositions[p] = static_cast<float>(binsPerHertz * std::min(static_cast<double>(m_frequencies[p]), highestShown));

    // The top points can lie on the highest bin, whose interpolation reads one bin further: two
    // zero entries past the spectrum keep that read inside the array, as silence. They are cleared
    // again whenever the frame size changes, since the array never shrinks.
    const int32_t half = frameSize / 2;
    m_magnitudes.GrowTo(half + 2);
    m_magnitudes[half] = 0.0F;
    m_magnitudes[half + 1] = 0.0F;

    int32_t k = count;
    for (int32_t p = 1; p < count; ++p) {
        if (m_binPositions[p] - 1.0F > m_binPositions[p - 1]) {
            k = p;
            break;
        }
    }
    m_interpolatedPoints = k;
    if (count < 1)
        m_binsNeeded = 0;
    else
        m_binsNeeded = static_cast<int32_t>(m_binPositions[k == count ? count - 1 : k]) + 2;
    m_work.GrowTo(m_binsNeeded);
}

void YLogFrequencyMapper::Map(const float* mag, float* out, bool useMaximum, bool linear) {
    const int32_t count = m_pointCount;
    const int32_t k = m_interpolatedPoints;
    const int32_t bins = m_binsNeeded;
    const float* b = m_binPositions.GetItems();
    float* work = m_work.GetItems();
    if (bins > 0) std::memcpy(work, mag, static_cast<std::size_t>(bins) * sizeof(float));
    if (!linear)
        for (int32_t q = 0; q < bins; ++q) work[q] = std::log(work[q] + 1e-15F);

    for (int32_t p = 0; p < k; ++p) {
        const int32_t w = static_cast<int32_t>(b[p]);
        const float t = b[p] - static_cast<float>(w);
        const float a = work[w];
        const float a1 = work[w + 1];
        float value = a + (a1 - a) * t;
        if (w >= 1 && w < bins - 2) {
            const float e = work[w - 1];
            const float d = work[w + 2];
            // At a peak the straight line between the two bins would cut its top off.
            if ((a > a1 && a > e) || (a1 > a && a1 > d))
                value = a + t * (a1 - e) / 2.0F + t * t * (e - 2.5F * a + 2.0F * a1 - 0.5F * d) +
                        t * t * t * (3.0F * (a - a1) + d - e) / 2.0F;
        }
        out[p] = value;
    }
    if (!linear)
        for (int32_t p = 0; p < k; ++p) out[p] = std::exp(out[p]);

    int32_t p = k;
    for (; p < count; ++p) {
        const int32_t lo = static_cast<int32_t>(b[p - 1]);
        const int32_t hi = static_cast<int32_t>(b[p]);
        if (lo == hi) break;
        if (useMaximum) {
            out[p] = *std::max_element(mag + lo, mag + hi);
        } else {
            double sum = 0.0;
            for (int32_t q = lo; q < hi; ++q) sum += mag[q];
            out[p] = static_cast<float>(sum) / static_cast<float>(hi - lo);
        }
    }
    // The points above half the rate share one bin position: silence.
    for (; p < count; ++p) out[p] = 0.0F;
}
