/*
 * Scales the alphas of a colour pair by ordinary, out-of-range and non-finite factors, and checks
 * when its two colours count as equal.
 */
#include "core/values/YColorPair.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The members are in the order blue, green, red, alpha, so red is 30.
YColor WithAlpha(uint8_t alpha) { return {10, 20, 30, alpha}; }

TEST(YColorPair, ScaleAlphaLimitsAndCutsBothAlphas) {
    struct Case {
        float factor;
        uint8_t first, second;
    };
    const Case cases[] = {
        {2.0f, 255, 200},
        {-1.0f, 0, 0},
        {0.5f, 100, 50},
        {0.999f, 199, 99}, // cut toward zero, not rounded
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 255, 255},
    };
    for (const Case& c : cases) {
        YColorPair pair(WithAlpha(200), WithAlpha(100));
        // The return value is the second colour's new alpha. A factor of 0.999 makes 199.8 and
        // 99.9, stored as 199 and 99.
        EXPECT_EQ(pair.ScaleAlpha(c.factor), c.second) << c.factor;
        YColor first, second;
        pair.GetFirst(first);
        pair.GetSecond(second);
        EXPECT_EQ(first.alpha, c.first) << c.factor;
        EXPECT_EQ(second.alpha, c.second) << c.factor;
        EXPECT_EQ(first.red, 30); // only the alphas change
    }
}

TEST(YColorPair, IsUniformWhenBothColoursAreEqual) {
    EXPECT_TRUE(YColorPair(WithAlpha(9), WithAlpha(9)).IsUniform());
    EXPECT_FALSE(YColorPair(WithAlpha(9), WithAlpha(8)).IsUniform());
}

} // namespace
