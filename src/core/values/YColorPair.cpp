#include "core/values/YColorPair.h"

namespace {

uint8_t ScaledAlpha(uint8_t alpha, float factor) {
    const float scaled = static_cast<float>(alpha) * factor;
    // Written so that a NaN fails the first test and gives 0.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace

uint8_t YColorPair::ScaleAlpha(float factor) {
    m_first.alpha = ScaledAlpha(m_first.alpha, factor);
    m_second.alpha = ScaledAlpha(m_second.alpha, factor);
    return m_second.alpha;
}
