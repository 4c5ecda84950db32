#pragma once

#include "core/containers/YInlineArray.h"

#include <cstdint>

// Values spread evenly on a logarithmic scale between two bounds, such as the frequencies of a
// spectrum's bands.
class YLogFrequencyScale {
public:
    // n values from low to high (both included), each the one before times the same factor. The
    // same count and bounds (within 1e-10) again change nothing. One value is low itself; a
    // negative count gives no values.
    void Set(int32_t n, double low, double high);

    int32_t GetCount() const { return m_count; }
    double GetLow() const { return m_low; }
    double GetHigh() const { return m_high; }
    double GetLogLow() const { return m_logLow; }
    double GetLogHigh() const { return m_logHigh; }
    // n / (log10 high - log10 low); 0 when the bounds are equal.
    double GetValuesPerDecade() const { return m_valuesPerDecade; }
    const YDoubleArray& GetValues() const { return m_values; }

private:
    YDoubleArray m_values;
    int32_t m_count = 0;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_logLow = 0.0;
    double m_logHigh = 0.0;
    double m_valuesPerDecade = 0.0;
};
