#pragma once

#include "gui/values/YDoubleValues.h"

// A real value whose control position is the square root of its fraction of the range, so that a
// knob gives the low end of a wide range (such as averaging over 1 to 256 periods) most of its
// travel. A fine step moves the position by 0.00025 of the travel.
class YSquareLawValue : public YDoubleValue {
public:
    static constexpr double kFineStep = 0.00025;

    YSquareLawValue() = default;
    YSquareLawValue(const YBinding<double>& binding, double min, double max) : YDoubleValue(binding, min, max) {}

    double FractionToPosition(double fraction) const override;
    double PositionToFraction(double position) const override { return position * position; }
    void PositionsToFractions(double* positions, int32_t count) const override;
    void PositionsToFractions(float* positions, int32_t count) const override;
    bool StepFine(int32_t count) override;
};
