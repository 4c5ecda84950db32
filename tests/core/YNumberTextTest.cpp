/*
 * Checks the conversions between numbers and text: integers in several radices, doubles in fixed
 * or general form, rounding to 32 bits, and parsing. Most tests run a table of inputs and expected
 * texts, chosen around ties, range ends and signs. One compares FromDouble with printf in the C
 * locale, and the last switches the process to a comma locale to show that the output does not
 * change.
 */
#include "core/text/YNumberText.h"
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The minimum counts digits only and the sign goes before the fill, so -7 with three digits and a
// blank fill becomes a minus, two blanks and 7. INT64_MIN is included because its magnitude does
// not fit in int64_t.
TEST(YNumberText, FromIntegerDigitsPaddingAndSign) {
    const struct {
        int64_t value;
        int32_t radix, minDigits;
        char16_t fill;
        const char16_t* expected;
    } cases[] = {
        {255, 16, 4, u'0', u"00FF"},
        {-7, 10, 3, u' ', u"-  7"},
        {-42, 10, 5, u'0', u"-00042"},
        {0, 10, 0, u' ', u"0"},
        {1234567, 10, 2, u'0', u"1234567"},
        {INT64_MAX, 10, 0, u' ', u"9223372036854775807"},
        {INT64_MIN, 10, 0, u' ', u"-9223372036854775808"},
        {INT64_MIN, 16, 0, u' ', u"-8000000000000000"},
        {5, 2, 0, u' ', u"101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(YString::FromInteger(c.value, c.radix, c.minDigits, c.fill)), c.expected) << c.value;
}

// In radix 2, INT64_MIN needs 64 digits and a sign, 65 characters in all. A minimum of 99 goes
// beyond that, with 98 zeros before the 1, and a negative minimum acts as none.
TEST(YNumberText, LongestIntegerTextsFitWithoutOverrun) {
    YString binary = YString::FromInteger(INT64_MIN, 2, 0, u' ');
    EXPECT_EQ(Text(binary), u"-1" + std::u16string(63, u'0'));
    EXPECT_EQ(binary.GetStorageKind(), YString::kHeap);
    EXPECT_EQ(Text(YString::FromInteger(-1, 2, 99, u'0')), u"-" + std::u16string(98, u'0') + u"1");
    EXPECT_EQ(Text(YString::FromInteger(-1, 2, -5, u'0')), u"-1");
    // A radix outside 2..16 is clamped instead of looping or reading past the digits.
    EXPECT_EQ(Text(YString::FromInteger(5, 1, 0, u' ')), u"101");
    EXPECT_EQ(Text(YString::FromInteger(255, 40, 0, u' ')), u"FF");
}

// The range is checked after rounding. 2147483647.5 is a tie that goes to the even 2147483648,
// which is out of range and gives 0, while -2147483648.5 goes to the even INT32_MIN and is kept.
TEST(YNumberText, RoundToInt32HalvesToEvenOutsideGivesZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.4999999, 1},
        {-1.6, -2},
        {2147483647.0, 2147483647},
        {2147483647.4, 2147483647},
        {2147483647.5, 0},
        {2147483648.0, 0},
        {-2147483648.0, INT32_MIN},
        {-2147483648.5, INT32_MIN},
        {-2147483649.0, 0},
        {1e300, 0},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
        {4503599627370497.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
}

// Zero digits round as RoundToInt32 does, so 3e10 and NaN give 0. One to nine digits are decimals
// in fixed form; from ten on they count significant digits, as in %g, which drops trailing zeros
// and may use an exponent.
TEST(YNumberText, FromDoubleByDigitCount) {
    const struct {
        double value;
        int32_t digits;
        const char16_t* expected;
    } cases[] = {
        {2.5, 0, u"2"},           {3.5, 0, u"4"},
        {-7.5, 0, u"-8"},         {3e10, 0, u"0"},
        {std::nan(""), 0, u"0"},  {-0.0000001, 2, u"0.00"},
        {-0.0, 1, u"0.0"},        {1.005, 2, u"1.00"}, // 1.005 is stored just below the half
        {-3.14159, 3, u"-3.142"}, {1e20, 1, u"100000000000000000000.0"},
        {1234.5, 12, u"1234.5"},  {0.1, 17, u"0.10000000000000001"},
        {1e-7, 12, u"1e-07"},     {123456789012345.0, 10, u"1.23456789e+14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(YString::FromDouble(c.value, c.digits)), c.expected) << c.value << " " << c.digits;
}

TEST(YNumberText, FromDoubleAgreesWithPrintfInTheCLocale) {
    const double values[] = {0.0, 1.0 / 3.0, -2.0 / 7.0, 6.02214076e23, 1.5e-5, 987654.321, 1e300};
    for (double value : values) {
        for (int32_t digits : {1, 5, 9, 10, 12, 17, 40, 99}) {
            char expected[8200];
            // Fixed form shows magnitudes below 1e-6 as plain zero, whereas printf would keep the
            // sign: -0.0000001 with two digits would come out as -0.00.
            const double shown = digits <= 9 && std::fabs(value) < 1e-6 ? 0.0 : value;
            std::snprintf(expected, sizeof(expected), digits <= 9 ? "%.*f" : "%.*g", digits, shown);
            EXPECT_EQ(Text(YString::FromDouble(value, digits)), Text(YString::FromCString(expected)))
                << value << " " << digits;
        }
    }
}

// Reading stops at the first character that is no digit of the radix, and count tells how many
// were used, the minus included: "-12ab" gives -12 and 3, a lone "-" gives 0 and 1. Leading blanks
// are not skipped. 18446744073709551617 is 2^64 + 1 and so wraps to 1.
TEST(YNumberText, ToIntegerReadsSignAndDigits) {
    const struct {
        const char* text;
        int32_t radix;
        int64_t value;
        int32_t count;
    } cases[] = {
        {"-12ab", 10, -12, 3},
        {"1F", 16, 31, 2},
        {"z", 10, 0, 0},
        {"", 10, 0, 0},
        {"ff", 16, 255, 2},
        {"17", 8, 15, 2},
        {"19", 8, 1, 1},
        {"1A", 10, 1, 1},
        {"101", 2, 5, 3},
        {"-", 10, 0, 1},
        {" 5", 10, 0, 0},
        {"9223372036854775807", 10, INT64_MAX, 19},
        {"-9223372036854775808", 10, INT64_MIN, 20},
        {"18446744073709551617", 10, 1, 20}, // wraps in unsigned arithmetic, no overflow trap
    };
    for (const auto& c : cases) {
        // Starts at -1, which no case expects, so a call that fails to write the count is noticed.
        int32_t count = -1;
        EXPECT_EQ(YString::FromLiteral(c.text).ToInteger(c.radix, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    EXPECT_EQ(YString(u"-0042x").ToInteger(), -42);
}

// Finds a locale whose decimal separator is a comma, if the machine has one.
bool SetCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "de_DE@euro"}) {
        if (std::setlocale(LC_ALL, name)) return true;
    }
    return false;
}

TEST(YNumberText, TextsDoNotFollowTheProcessLocale) {
    if (!SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma installed";
    // The probe confirms that printf really writes a comma now; otherwise the checks below would
    // prove nothing.
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    const bool commaLocale = std::string(probe) == "1,5";
    const std::u16string fixed = Text(YString::FromDouble(1234.5, 2));
    const std::u16string general = Text(YString::FromDouble(0.25, 12));
    const std::u16string integer = Text(YString::FromInteger(1234567));
    // The locale is restored before the first assertion, because a failing ASSERT returns at once
    // and would leave the comma locale to later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(commaLocale);
    EXPECT_EQ(fixed, u"1234.50");
    EXPECT_EQ(general, u"0.25");
    EXPECT_EQ(integer, u"1234567");
}

} // namespace
