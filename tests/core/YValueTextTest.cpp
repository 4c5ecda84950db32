#include "core/YString.h"
#include "core/YValueText.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Runs a value text function on each case and compares, starting from a non-empty text so that
// a function that leaves its output alone shows.
template <class Value, class Function>
void ExpectTexts(Function function, std::initializer_list<std::pair<Value, const char16_t*>> cases) {
    for (const auto& [value, expected] : cases) {
        YString text("stale");
        function(text, value);
        EXPECT_EQ(Text(text), expected) << value;
    }
}

TEST(YValueText, ByteSizes) {
    ExpectTexts<int64_t>(ByteSizeToText, {
                                             {0, u"0 B"},
                                             {2047, u"2047 B"},
                                             {2048, u"2 kB"},
                                             {3071, u"2 kB"},
                                             {0x1FFFFF, u"2047 kB"},
                                             {0x200000, u"2 MB"},
                                             {0x7FFFFFFF, u"2047 MB"},
                                             {0x80000000LL, u"2 GB"},
                                             {INT64_MAX, u"8589934591 GB"},
                                             {-5, u"-5 B"},
                                         });
}

TEST(YValueText, SecondsAsMilliseconds) {
    ExpectTexts<double>(SecondsToMillisecondsText, {
                                                       {0.00005, u"0.050 ms"},
                                                       {0.0005, u"0.50 ms"},
                                                       {0.005, u"5.0 ms"},
                                                       {0.25, u"250 ms"},
                                                       {0.0125, u"12 ms"}, // 12.5 rounds to even
                                                       {1e-11, u"0 ms"},
                                                       {0.0, u"0 ms"},
                                                       {-0.00005, u"-0.050 ms"},
                                                       {-0.25, u"-250 ms"},
                                                       {1e7, u"0 ms"}, // outside the 32-bit range
                                                       {kInfinity, u"0 ms"},
                                                   });
}

TEST(YValueText, MillisecondRulerLabels) {
    const struct {
        int32_t milliseconds;
        bool millisecondsForm;
        const char16_t* expected;
    } cases[] = {
        {0, true, u"0 s"},          {0, false, u"0 s"},         {1000, true, u"1 s"},
        {2000, false, u"2 s"},      {1001, true, u"1001ms"},    {1500, true, u"1500ms"},
        {250, true, u"250ms"},      {1500, false, u"1,5"},      {1250, false, u"1,25"},
        {1005, false, u"1,005"},    {1105, false, u"1,105"},    {999, false, u"0,999"},
        {-3000, false, u"-3 s"},    {-1500, true, u"-1500ms"},
        // Negative counts between whole seconds keep their sign and digits.
        {-1500, false, u"-1,5"},    {-500, false, u"-0,5"},
        {INT32_MIN, false, u"-2147483,648"},
    };
    for (const auto& c : cases) {
        YString text("stale");
        MillisecondsToSecondsText(text, c.milliseconds, c.millisecondsForm);
        EXPECT_EQ(Text(text), c.expected) << c.milliseconds << " " << c.millisecondsForm;
    }
}

TEST(YValueText, GainsInDecibels) {
    ExpectTexts<double>(GainToDecibelText, {
                                               {0.0, u"silence"},
                                               {-1.0, u"silence"},
                                               {1e-11, u"silence"},
                                               {1.0, u"0.00 dB"},
                                               {0.5, u"-6.02 dB"},
                                               {0.01, u"-40.0 dB"},
                                               {10.0, u"20.0 dB"},
                                               {3.16, u"9.99 dB"},
                                               {1e-10, u"-200.0 dB"},
                                           });
}

TEST(YValueText, Frequencies) {
    ExpectTexts<double>(FrequencyToText, {
                                             {0.0, u"0 Hz"},
                                             {9.9998e-06, u"0 Hz"},
                                             {0.5, u"0.5000 Hz"},
                                             {5.0, u"5.000 Hz"},
                                             {50.0, u"50.00 Hz"},
                                             {440.0, u"440.0 Hz"},
                                             {999.99, u"1000.0 Hz"},
                                             {1000.0, u"1000 Hz"},
                                             {9999.99, u"10000 Hz"},
                                             {22050.0, u"22.1 kHz"},
                                             {-20.0, u"-20.00 Hz"},
                                             {-22050.0, u"-22.1 kHz"},
                                         });
}

TEST(YValueText, PanPositions) {
    ExpectTexts<double>(PanToText, {
                                       {0.0, u"center"},
                                       {-5e-11, u"center"},
                                       {-0.5, u"50% left"},
                                       {1.0, u"100% right"},
                                       {0.125, u"12% right"}, // 12.5 rounds to even
                                       {-0.004, u"0% left"},
                                       {std::nan(""), u"0% right"},
                                   });
}

} // namespace
