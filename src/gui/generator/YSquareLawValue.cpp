/*
 * Converts between a value's fraction of its range and a control position by square root and
 * square, and makes fine steps equal in position, not in value.
 */
#include "gui/generator/YSquareLawValue.h"

#include <algorithm>
#include <cmath>

// Zero and negative fractions give position 0, which keeps the square root from returning NaN.
double YSquareLawValue::FractionToPosition(double fraction) const {
    return fraction <= 0.0 ? 0.0 : std::sqrt(fraction);
}

void YSquareLawValue::PositionsToFractions(double* positions, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) positions[i] *= positions[i];
}

void YSquareLawValue::PositionsToFractions(float* positions, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) positions[i] *= positions[i];
}

// On a range of 0 to 100, the value 25 sits at position 0.5; a count of 4 moves it to 0.501, which
// is 25.1001. The result is compared after Clamp, so a step against the end of the range answers
// false.
bool YSquareLawValue::StepFine(int32_t count) {
    const double range = m_max - m_min;
    const double before = Get();
    double position = range == 0.0 ? 0.0 : FractionToPosition((before - m_min) / range);
    position = std::clamp(position + count * kFineStep, 0.0, 1.0);
    SetChanged(true);
    const double value = m_min + PositionToFraction(position) * range;
    if (value != before) Store(value);
    Clamp();
    return Get() != before;
}
