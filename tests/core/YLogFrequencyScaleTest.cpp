/*
 * Checks a scale that spreads a given number of values between two bounds so that neighbours
 * differ by a constant factor. Each test calls Set and then reads back the values, bounds,
 * logarithms and density it left behind. Repeated calls on one object show that the value array is
 * refitted when the count changes and that near-identical settings are ignored.
 */
#include "core/values/YLogFrequencyScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// From 10 to 1000 in three values the factor is the square root of 100, so the middle one is 100.
// The bounds span two decades, and 3 / 2 gives 1.5 values per decade.
TEST(YLogFrequencyScale, ValuesRunFromLowToHighByOneFactor) {
    YLogFrequencyScale scale;
    scale.Set(3, 10.0, 1000.0);
    ASSERT_EQ(scale.GetValues().GetCount(), 3);
    EXPECT_NEAR(scale.GetValues()[0], 10.0, 1e-9);
    EXPECT_NEAR(scale.GetValues()[1], 100.0, 1e-9);
    EXPECT_NEAR(scale.GetValues()[2], 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(scale.GetValuesPerDecade(), 1.5);
    EXPECT_DOUBLE_EQ(scale.GetLogLow(), 1.0);
    EXPECT_DOUBLE_EQ(scale.GetLogHigh(), 3.0);

    // A long scale, checked against the closed form.
    scale.Set(1000, 20.0, 20000.0);
    ASSERT_EQ(scale.GetValues().GetCount(), 1000);
    // Steps of 111 land on both ends, 0 and 999. The ratio is compared with 1 so that the
    // tolerance is relative and equally strict at 20 and at 20000.
    for (int32_t i = 0; i < 1000; i += 111)
        EXPECT_NEAR(scale.GetValues()[i] / (20.0 * std::pow(1000.0, i / 999.0)), 1.0, 1e-9) << i;
    EXPECT_NEAR(scale.GetValues()[999], 20000.0, 20000.0 * 1e-9);
}

TEST(YLogFrequencyScale, OneValueIsTheLowBoundWithoutDividingByZero) {
    YLogFrequencyScale scale;
    scale.Set(1, 50.0, 5000.0);
    ASSERT_EQ(scale.GetValues().GetCount(), 1);
    EXPECT_DOUBLE_EQ(scale.GetValues()[0], 50.0);
    EXPECT_DOUBLE_EQ(scale.GetValuesPerDecade(), 0.5);

    // Equal bounds span no decade: every value is the bound and the density stays finite.
    scale.Set(4, 100.0, 100.0);
    for (double value : scale.GetValues()) EXPECT_DOUBLE_EQ(value, 100.0);
    EXPECT_DOUBLE_EQ(scale.GetValuesPerDecade(), 0.0);
}

TEST(YLogFrequencyScale, CountChangesRefitTheValues) {
    YLogFrequencyScale scale;
    scale.Set(40, 1.0, 1e4);
    scale.Set(2, 1.0, 1e4);
    ASSERT_EQ(scale.GetValues().GetCount(), 2);
    EXPECT_EQ(scale.GetValues().GetCapacity(), 2);
    EXPECT_NEAR(scale.GetValues()[1], 1e4, 1e-8);
    // A negative count is treated as zero and empties the scale, which can then be filled again.
    scale.Set(-5, 1.0, 1e4);
    EXPECT_EQ(scale.GetCount(), 0);
    EXPECT_TRUE(scale.GetValues().IsEmpty());
    scale.Set(17, 1.0, 1e4);
    EXPECT_EQ(scale.GetValues().GetCount(), 17);
    EXPECT_NEAR(scale.GetValues()[16], 1e4, 1e-8);
}

// The offset of 1e-12 is larger than what EXPECT_DOUBLE_EQ forgives at 10 and at 1000, so the
// checks would notice if the bounds had been overwritten.
TEST(YLogFrequencyScale, TheSameSettingsWithinToleranceChangeNothing) {
    YLogFrequencyScale scale;
    scale.Set(3, 10.0, 1000.0);
    scale.Set(3, 10.0 + 1e-12, 1000.0 - 1e-12);
    EXPECT_DOUBLE_EQ(scale.GetLow(), 10.0);
    EXPECT_DOUBLE_EQ(scale.GetHigh(), 1000.0);
    scale.Set(3, 10.0, 1001.0);
    EXPECT_DOUBLE_EQ(scale.GetHigh(), 1001.0);
}

} // namespace
