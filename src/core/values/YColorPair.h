#pragma once

#include "core/values/YColor.h"

#include <cstdint>

// The two colours a graph is painted with (most painters pass the same colour twice). Painters
// may derive from it to choose the colours differently.
class YColorPair {
public:
    constexpr YColorPair(YColor first, YColor second) : m_first(first), m_second(second) {}
    virtual ~YColorPair() = default;

    virtual bool IsUniform() const { return m_first == m_second; }
    virtual void GetFirst(YColor& color) const { color = m_first; }
    virtual void GetSecond(YColor& color) const { color = m_second; }
    // Multiplies both alphas by the factor, limited to 0 to 255 and cut toward zero (a NaN factor
    // gives 0); returns the second colour's new alpha.
    virtual uint8_t ScaleAlpha(float factor);

private:
    YColor m_first;
    YColor m_second;
};
