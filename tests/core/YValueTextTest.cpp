/*
 * Checks the functions that turn numbers into display text, and the one that reads a frequency
 * back, against tables of inputs and exact results. Tables with a single input value go through
 * ExpectTexts. The ruler labels need an extra flag and the parsing runs the other way, so those
 * two tests have loops of their own. The last test repeats some conversions while the process uses
 * a decimal comma, to show that the texts keep their point.
 */
#include "core/format/YValueText.h"
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Runs a value text function on each case and compares, starting from a non-empty text so that
// a function that leaves its output alone shows.
template <class Value, class Function>
void ExpectTexts(Function function, std::initializer_list<std::pair<Value, const char16_t*>> cases) {
    for (const auto& [value, expected] : cases) {
        YString text("stale");
        function(text, value);
        // The value goes into the failure message because the loop would otherwise not tell which
        // row failed.
        EXPECT_EQ(Text(text), expected) << value;
    }
}

// Two neighbouring units are shown and the rest is cut off, not rounded: 7322 is 2 hours and 122
// seconds, which gives 2 min and drops the last 2 seconds. The pair changes at 3600 and at 86400.
// A negative count keeps its sign in the remainder, so -59 shows it on the seconds while the
// minutes are a plain 0.
TEST(YValueText, Durations) {
    ExpectTexts<int64_t>(DurationToText, {
                                             {0, u"0 min, 0 sec"},
                                             {59, u"0 min, 59 sec"},
                                             {3599, u"59 min, 59 sec"},
                                             {3600, u"1 hours, 0 min"},
                                             {7322, u"2 hours, 2 min"},
                                             {86399, u"23 hours, 59 min"},
                                             {86400, u"1 days, 0 hours"},
                                             {90061, u"1 days, 1 hours"},
                                             {10 * 86400 + 23 * 3600 + 3599, u"10 days, 23 hours"},
                                             {-59, u"0 min, -59 sec"},
                                         });
}

// The next unit starts at 2048 of the smaller one, not at 1024, so a text never drops to a single
// "1 kB" where precision would be poorest. Counts are cut down: 3071 / 1024 is just under 3 and
// shows as 2. GB is the largest unit, so INT64_MAX gives 2^33 - 1 of them.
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

// The number of decimals falls as the value grows: 0.05 ms has three, 0.5 ms two, 5 ms one and 250
// ms none. The sign does not affect that choice. 1e7 seconds are 1e10 milliseconds, more than 32
// bits hold, and the expected text is then that of zero.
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

// Whole seconds are written with " s" whatever the flag says. For other counts the flag picks
// between the plain count with "ms" and seconds with a decimal comma, where trailing zeros are
// dropped but inner ones stay: 1250 gives 1,25 and 1005 gives 1,005. For -500 the whole part is 0
// and carries no sign, so the minus has to come from the count itself. INT32_MIN is there because
// its magnitude does not fit in 32 bits.
TEST(YValueText, MillisecondRulerLabels) {
    const struct {
        int32_t milliseconds;
        bool millisecondsForm;
        const char16_t* expected;
    } cases[] = {
        {0, true, u"0 s"},
        {0, false, u"0 s"},
        {1000, true, u"1 s"},
        {2000, false, u"2 s"},
        {1001, true, u"1001ms"},
        {1500, true, u"1500ms"},
        {250, true, u"250ms"},
        {1500, false, u"1,5"},
        {1250, false, u"1,25"},
        {1005, false, u"1,005"},
        {1105, false, u"1,105"},
        {999, false, u"0,999"},
        {-3000, false, u"-3 s"},
        {-1500, true, u"-1500ms"},
        // Negative counts between whole seconds keep their sign and digits.
        {-1500, false, u"-1,5"},
        {-500, false, u"-0,5"},
        {INT32_MIN, false, u"-2147483,648"},
    };
    for (const auto& c : cases) {
        // The stale text serves the same purpose as in ExpectTexts, which cannot be used here as
        // it passes one value only.
        YString text("stale");
        MillisecondsToSecondsText(text, c.milliseconds, c.millisecondsForm);
        EXPECT_EQ(Text(text), c.expected) << c.milliseconds << " " << c.millisecondsForm;
    }
}

// Below one percent there are two decimals, from one percent on there is one: 0.005 gives 0.50%
// but 0.01 gives 1.0%.
TEST(YValueText, Percentages) {
    ExpectTexts<double>(PercentToText, {
                                           {0.005, u"0.50%"},
                                           {-0.005, u"-0.50%"},
                                           {0.0, u"0.00%"},
                                           {0.01, u"1.0%"},
                                           {0.12345, u"12.3%"},
                                           {0.5, u"50.0%"},
                                           {1.0, u"100.0%"},
                                       });
}

// The text is 20 * log10(gain), so 0.5 gives -6.0206, shown as -6.02. Results under 10 dB in size
// have two decimals, the larger ones here have one. Zero and negative gains have no logarithm and
// read as silence, as does 1e-11, while 1e-10 is still shown as -200.0 dB.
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

// Values below 10000 Hz get four significant digits. The format is chosen before rounding, so
// 999.99 keeps its one decimal and comes out as 1000.0 Hz, and 9999.99 stays in Hz as 10000. A
// negative frequency takes the format of its magnitude.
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

// Either decimal sign is accepted, leading spaces are skipped, and "khz" in any of the tested
// spellings multiplies by 1000, with or without a space before it. A bare number counts as Hz, and
// a text without a number gives 0.
TEST(YValueText, FrequencyFromText) {
    const struct {
        YString text;
        double expected;
    } cases[] = {
        {"1,5 kHz", 1500.0}, {"440 Hz", 440.0}, {"2.5KHZ", 2500.0}, {"  7 khz", 7000.0},
        {"0.25", 0.25},      {"x", 0.0},        {"", 0.0},          {"-3 kHz", -3000.0},
    };
    // The comparison allows a few units in the last place, since scaling by 1000 may round.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToFrequency(c.text), c.expected) << c.text.GetNarrowText();
}

// The nearest note is named and the rest given in cents, hundredths of a semitone: 450 Hz lies 12
// * log2(450 / 440) = 0.389 semitones above A4, hence +39. Notes are numbered from C-101 as 0,
// which puts A4 at 105 * 12 + 9 = 1269. 1e-30 Hz is about 1301 semitones below A4, so its number
// is about -32 and the text is empty.
TEST(YValueText, NotesWithCents) {
    ExpectTexts<double>(FrequencyToNoteText, {
                                                 {440.0, u"A4 (0 cents)"},
                                                 {261.63, u"C4 (0 cents)"},
                                                 {466.16, u"A#4 (0 cents)"},
                                                 {450.0, u"A4 (+39 cents)"},
                                                 {430.0, u"A4 (-40 cents)"},
                                                 {27.5, u"A0 (0 cents)"},
                                                 {8.1758, u"C-1 (0 cents)"},
                                                 {4186.01, u"C8 (0 cents)"},
                                                 // The logarithm is infinite or not a number and rounds to 0.
                                                 {0.0, u"C-101 (0 cents)"},
                                                 {-440.0, u"C-101 (0 cents)"},
                                                 // Far below every audible note the number turns negative.
                                                 {1e-30, u""},
                                             });
}

// The input is a fraction of a full turn: 0.25 gives 0.25 * 360 = 90 degrees and 25.0%. Phases
// beyond one turn are not wrapped, so 1.5 stays 540 degrees. Values within a tiny distance of zero
// use the short "0%" without a decimal.
TEST(YValueText, Phases) {
    ExpectTexts<double>(PhaseToText, {
                                         {0.0, u"0\u00B0 (0%)"},
                                         {5e-11, u"0\u00B0 (0%)"},
                                         {0.25, u"90\u00B0 (25.0%)"},
                                         {-0.5, u"-180\u00B0 (-50.0%)"},
                                         {1.5, u"540\u00B0 (150.0%)"},
                                         {0.00125, u"0\u00B0 (0.1%)"}, // 0.45 degrees round to 0
                                     });
}

// The sign picks the side and the magnitude the percentage. The side is decided before rounding,
// so -0.004 is still "left" although it shows 0%. A NaN compares false with everything, so it
// counts neither as center nor as left.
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

TEST(YValueText, NumbersDoNotFollowTheProcessLocale) {
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
        // A null result means that the locale is not installed and the current one stays in force,
        // so the next name can be tried.
        if (std::setlocale(LC_ALL, name)) {
            char probe[32];
            std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
            // Only the printed digit string proves that the C library now uses a comma; the
            // locale's name alone does not.
            commaLocale = std::string(probe) == "1,5";
            break;
        }
    }
    if (!commaLocale) {
        // The locale belongs to the whole process and GTEST_SKIP leaves the function at once, so
        // it is reset first or later tests would run with it.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    YString frequency, percent, decibels;
    FrequencyToText(frequency, 440.0);
    PercentToText(percent, 0.005);
    GainToDecibelText(decibels, 0.5);
    // A strtod bound to this locale would stop at the point and read 1, so both spellings are
    // parsed while the comma is active.
    const double typedWithPoint = TextToFrequency("1.5 kHz");
    const double typedWithComma = TextToFrequency("1,5 kHz");
    // The results are collected above and compared only from here on, so gtest's own output is not
    // written under the foreign locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(Text(frequency), u"440.0 Hz");
    EXPECT_EQ(Text(percent), u"0.50%");
    EXPECT_EQ(Text(decibels), u"-6.02 dB");
    EXPECT_EQ(typedWithPoint, 1500.0);
    EXPECT_EQ(typedWithComma, 1500.0);
}

} // namespace
