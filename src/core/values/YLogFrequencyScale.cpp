#include "core/values/YLogFrequencyScale.h"

#include <algorithm>
#include <cmath>

void YLogFrequencyScale::Set(int32_t n, double low, double high) {
    n = std::max(n, 0);
    if (std::fabs(low - m_low) < 1e-10 && std::fabs(high - m_high) < 1e-10 && n == m_count) return;

    m_low = low;
    m_high = high;
    m_count = n;
    m_logLow = std::log10(low);
    m_logHigh = std::log10(high);
    const double span = m_logHigh - m_logLow;
    // Equal bounds span no decade; a zero keeps every later use of the density finite.
    m_valuesPerDecade = span != 0.0 ? n / span : 0.0;

    if (n < m_values.GetCount())
        m_values.Truncate(n);
    else
        m_values.Reserve(n);
    // With one value there is no step: dividing by n - 1 would make it infinite or NaN.
    const double step = n > 1 ? span / (n - 1) : 0.0;
    double exponent = m_logLow;
    for (int32_t i = 0; i < n; ++i, exponent += step) {
        const double value = std::pow(10.0, exponent);
        if (i < m_values.GetCount())
            m_values[i] = value;
        else
            m_values.Add(value);
    }
}
