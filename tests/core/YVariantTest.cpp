/*
 * Checks a value type that holds an integer of one of four widths, a float, a double, a text or a
 * byte block: its conversions, text forms, copying and comparison. Small functions build a variant
 * of a wanted kind in one expression, so that tables and comparisons can use them inline.
 * Conversions of unreadable or unsuitable values are expected to give 0 and not to fail. The last
 * test switches the process to a decimal comma through a guard object and checks that number texts
 * do not follow it.
 */
#include "core/values/YVariant.h"

#include "support/TempFiles.h"
#include "support/TextTestSupport.h"

#include "VariantTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace {

YVariant Int64(int64_t v) {
    YVariant variant;
    variant.SetInt64(v);
    return variant;
}
YVariant Int32(int32_t v) {
    YVariant variant;
    variant.SetInt32(v);
    return variant;
}
YVariant Int16(int16_t v) {
    YVariant variant;
    variant.SetInt16(v);
    return variant;
}
YVariant Int8(int8_t v) {
    YVariant variant;
    variant.SetInt8(v);
    return variant;
}
YVariant Float(float v) {
    YVariant variant;
    variant.SetFloat(v);
    return variant;
}
YVariant Double(double v) {
    YVariant variant;
    variant.SetDouble(v);
    return variant;
}

// Only a text or block without content is empty; a number counts as a value even when it is 0.
TEST(YVariant, NewAndClearedVariantsAreTheEmptyText) {
    YVariant variant;
    EXPECT_EQ(variant.GetKind(), YVariant::kText);
    EXPECT_TRUE(variant.IsEmpty());
    variant = Block("abc");
    EXPECT_FALSE(variant.IsEmpty());
    variant.Clear();
    EXPECT_EQ(variant.GetKind(), YVariant::kText);
    EXPECT_EQ(variant.GetBlock(), nullptr);
    EXPECT_TRUE(variant.IsEmpty());
    EXPECT_FALSE(Int32(0).IsEmpty());
    EXPECT_FALSE(Double(0).IsEmpty());
    EXPECT_FALSE(Textual("x").IsEmpty());
}

// An optional minus and the digits right after it are read, up to the first other character.
// Leading spaces and a plus are not skipped and give 0. Too many digits wrap around at the width
// asked for: 4294967297 is 2^32 + 1 and gives 1, and 70000 - 65536 gives 4464 in 16 bits.
TEST(YVariant, IntegerConversionsReadDigitRuns) {
    const struct {
        YString text;
        int32_t value;
    } cases[] = {
        {"42", 42},        {"-42", -42}, {"042", 42}, {" 42", 0},           {"+42", 0},
        {"4x2", 4},        {"", 0},      {"-", 0},    {YString(u"42"), 42}, {"2147483648", INT32_MIN},
        {"4294967297", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Textual(c.text).ToInt32(), c.value)
            << std::string(Text(c.text).begin(), Text(c.text).end());
    EXPECT_EQ(Textual("70000").ToInt16(), 4464);
    EXPECT_EQ(Textual("-9223372036854775808").ToInt64(), INT64_MIN);
    EXPECT_EQ(Textual("18446744073709551617").ToInt64(), 1); // wraps
}

// A narrower result keeps the low bits: 0x100000005 loses its top bit and leaves 5. A block is not
// read as text here, so one holding "1" gives 0.
TEST(YVariant, IntegersAreSignExtendedThenCut) {
    EXPECT_EQ(Int32(70000).ToInt16(), 4464);
    EXPECT_EQ(Int64(70000).ToInt16(), 4464);
    EXPECT_EQ(Int8(-1).ToInt32(), -1);
    EXPECT_EQ(Int16(-2).ToInt64(), -2);
    EXPECT_EQ(Int64(0x100000005).ToInt32(), 5);
    EXPECT_EQ(Block("1").ToInt32(), 0);
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside the 32-bit range
// give 0 and are not clamped, and this holds for ToInt64 too, so 1e10 becomes 0 although 64 bits
// could hold it.
TEST(YVariant, FloatingPointRoundsHalvesToEvenIn32Bits) {
    const struct {
        double value;
        int32_t expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {3e9, 0}, {-1e300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Float(static_cast<float>(c.value)).ToInt32(), c.expected) << c.value;
        EXPECT_EQ(Double(c.value).ToInt32(), c.expected) << c.value;
    }
    EXPECT_EQ(Double(1e10).ToInt64(), 0);
    EXPECT_EQ(Double(-3.5).ToInt64(), -4);
    EXPECT_EQ(Double(std::nan("")).ToInt32(), 0);
}

// A text counts by its number, so "256" is 0 in 8 bits and "true" has no digits. Floating-point
// values are false within a small tolerance around zero; a NaN fails that comparison and is true.
// The value 1 << 40 has only zeros in its low 32 bits and would turn false if it were cut first.
TEST(YVariant, ToBoolByKind) {
    EXPECT_FALSE(Textual("256").ToBool()); // read in 8 bits
    EXPECT_TRUE(Textual("1").ToBool());
    EXPECT_FALSE(Textual("true").ToBool());
    EXPECT_TRUE(Textual("-1").ToBool());
    EXPECT_FALSE(Double(1e-11).ToBool());
    EXPECT_TRUE(Double(-1e-9).ToBool());
    EXPECT_TRUE(Double(std::nan("")).ToBool());
    EXPECT_FALSE(Float(0.0f).ToBool());
    EXPECT_TRUE(Int64(int64_t{1} << 40).ToBool());
    EXPECT_FALSE(Int8(0).ToBool());
    EXPECT_FALSE(Block("1").ToBool());
}

// The longest number at the start counts and the rest is ignored. As a comma is a decimal point
// too, "1,000.5" reads as 1.000 and stops at the second point. Unlike in the integer conversions,
// leading spaces and a plus are accepted. Overflow gives infinity and underflow 0.
TEST(YVariant, TextsReadAsNumbersWithEitherDecimalPoint) {
    const struct {
        YString text;
        double value;
    } cases[] = {
        {"2,25", 2.25},
        {"1e3", 1000},
        {"abc", 0},
        {"1,000.5", 1},
        {" -1.5x", -1.5},
        {"+.5", 0.5},
        {YString(u"2,25"), 2.25},
        {YString(u"3.5\u00e9"), 3.5},
        {"--1", 0},
        {"1e999", HUGE_VAL},
        {"1e-999", 0},
    };
    for (const auto& c : cases) {
        const YVariant variant = Textual(c.text);
        EXPECT_EQ(variant.ToDouble(), c.value) << std::string(Text(c.text).begin(), Text(c.text).end());
        EXPECT_EQ(variant.ToFloat(), static_cast<float>(c.value));
    }
    // INT64_MAX has no exact double; both sides round to 2^63.
    EXPECT_EQ(Int64(INT64_MAX).ToDouble(), 9223372036854775807.0);
    EXPECT_EQ(Int16(-7).ToFloat(), -7.0f);
    EXPECT_EQ(Block("12").ToDouble(), 0.0);
}

// A float is written with six fixed decimals, so 1e-7 disappears, and its minus sign with it. A
// double gets up to twelve significant digits without trailing zeros, and an exponent once the
// number is too long for them.
TEST(YVariant, TextFormsOfEveryKind) {
    const struct {
        YVariant variant;
        const char16_t* text;
    } cases[] = {
        {Int32(-12), u"-12"},
        {Int64(INT64_MIN), u"-9223372036854775808"},
        {Int8(5), u"5"},
        {Float(0.5f), u"0.500000"},
        {Float(1.5f), u"1.500000"},
        {Float(1e-7f), u"0.000000"},
        {Float(-1e-7f), u"0.000000"},
        {Double(0.5), u"0.5"},
        {Double(0.1), u"0.1"},
        {Double(1e20), u"1e+20"},
        {Double(123456789012345.0), u"1.23456789012e+14"},
        {Textual("as is"), u"as is"},
        {Block("abc"), u"$YWJj"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.variant.ToText()), c.text);

    YString out;
    Double(2.5).GetAsText(out);
    EXPECT_EQ(Text(out), u"2.5");
    out = Int16(-3);
    EXPECT_EQ(Text(out), u"-3");
}

// Only a text is extended. A number or block is discarded first, so 7 with "x" appended gives "x"
// and not "7x".
TEST(YVariant, AppendTextReplacesNumbersAndExtendsTexts) {
    YVariant variant = Int32(7);
    variant.AppendText("x");
    EXPECT_EQ(variant.GetKind(), YVariant::kText);
    EXPECT_EQ(Text(variant.ToText()), u"x");
    variant.AppendText(Letters(30));
    EXPECT_EQ(Text(variant.ToText()), u"x" + Text(Letters(30)));
    YVariant block = Block("ab");
    block.AppendText("y");
    EXPECT_EQ(block.GetBlock(), nullptr);
    EXPECT_EQ(Text(block.ToText()), u"y");
}

TEST(YVariant, CopiesOwnTheirBlocks) {
    const YVariant original = Block("abc");
    const YVariant copy(original);
    ASSERT_NE(copy.GetBlock(), nullptr);
    // Both the block object and its bytes must be separate, or one variant's destruction would
    // leave the other with freed memory.
    EXPECT_NE(copy.GetBlock(), original.GetBlock());
    EXPECT_NE(copy.GetBlock()->GetData(), original.GetBlock()->GetData());
    EXPECT_EQ(copy.Compare(original), 0);

    // The target starts with a long text so that the assignment has to replace an existing value
    // of another kind.
    YVariant assigned = Textual(Letters(40));
    assigned = original;
    EXPECT_EQ(Text(assigned.ToText()), u"$YWJj");
    assigned = assigned; // self-assignment keeps the value
    EXPECT_EQ(Text(assigned.ToText()), u"$YWJj");
    assigned = Double(1.25);
    EXPECT_EQ(assigned.GetBlock(), nullptr);
    EXPECT_EQ(assigned.ToDouble(), 1.25);
}

// Up to 32 bits the result is the difference, so 3 against 10 gives -7, while 64-bit and
// floating-point values give only -1, 0 or 1. A block that is the beginning of another is the
// smaller one. For texts the case counts but the accent in this example does not. Doubles that
// differ by 1e-11 are equal, by 1e-9 they are not.
TEST(YVariant, CompareWithinAKind) {
    EXPECT_EQ(Int32(5).Compare(Int16(5)), 0);
    EXPECT_EQ(Int32(5).Compare(Textual("5")), 0);
    EXPECT_EQ(Textual(YString(u"\u00e9")).Compare(Textual("e")), 0);
    EXPECT_NE(Textual("a").Compare(Textual("A")), 0);
    EXPECT_EQ(Block("ab").Compare(Block("abc")), -1);
    EXPECT_EQ(Block("abd").Compare(Block("abc")) > 0, true);
    EXPECT_EQ(Int64(-5).Compare(Int64(3)), -1);
    EXPECT_EQ(Int64(INT64_MIN).Compare(Int64(INT64_MAX)), -1);
    EXPECT_EQ(Int16(3).Compare(Int16(10)), -7);
    EXPECT_EQ(Double(1.0).Compare(Double(1.0 + 1e-11)), 0);
    EXPECT_EQ(Double(1.0).Compare(Double(1.0 + 1e-9)), -1);
    EXPECT_EQ(Float(2.0f).Compare(Float(1.0f)), 1);
    // The float nearest 1e-10 lies just above it, so it is beyond the tolerance.
    EXPECT_EQ(Float(1e-10f).Compare(Float(0.0f)), 1);
    EXPECT_EQ(Float(0.0f).Compare(Float(1e-10f)), -1);
}

// The difference of two 32-bit values can overflow 32 bits; the result must keep its sign.
TEST(YVariant, CompareKeepsTheSignWhereTheDifferenceOverflows) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int32_t a : values) {
        for (int32_t b : values) {
            const int32_t result = Int32(a).Compare(Int32(b));
            // Only the sign is compared here, as the size of the result is open where the
            // difference does not fit. INT32_MIN against 1 would wrap to a positive number if
            // simply subtracted.
            const int32_t sign = (result > 0) - (result < 0);
            EXPECT_EQ(sign, (a > b) - (a < b)) << a << " " << b;
        }
    }
    // Where the difference fits, it is the result itself.
    EXPECT_EQ(Int32(10).Compare(Int32(3)), 7);
}

// As a double, 2^53 + 1 rounds to 2^53, so the first pair is equal although the integers differ. A
// block compared with a text takes part through its text form.
TEST(YVariant, CompareAcrossKinds) {
    // Both numbers: as doubles, with the tolerance.
    EXPECT_EQ(Int64((int64_t{1} << 53) + 1).Compare(Double(9007199254740992.0)), 0);
    EXPECT_EQ(Int8(2).Compare(Double(2.5)), -1);
    EXPECT_EQ(Float(0.5f).Compare(Int32(0)), 1);
    // A text on either side: both as texts, so "1.500000" and "1.5" differ.
    EXPECT_NE(Float(1.5f).Compare(Textual("1.5")), 0);
    EXPECT_EQ(Float(1.5f).Compare(Textual("1.500000")), 0);
    EXPECT_EQ(Block("abc").Compare(Textual("$YWJj")), 0);
}

// Switches the process to a locale whose decimal point is a comma: an installed one, or else one
// that localedef builds into a temporary folder (a bare system has only "C"). False when neither
// is possible.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        // On success m_folder stays empty, which later tells the destructor that LOCPATH was not
        // touched.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name)) return;
        m_folder.emplace("kw-locale");
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + (*m_folder / "de_DE.UTF-8") + " >/dev/null 2>&1";
        // This catches only a command that could not be started. If localedef itself fails, the
        // setlocale below finds nothing and IsActive reports false.
        if (std::system(command.c_str()) == -1) return;
        // The C library looks for locales in this folder only if the variable is set before
        // setlocale is called.
        setenv("LOCPATH", m_folder->Path().c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~DecimalCommaLocale() {
        // The process leaves the locale before the path to its files is withdrawn.
        std::setlocale(LC_ALL, "C");
        if (m_folder) unsetenv("LOCPATH");
    }
    // The C library itself now writes a comma.
    bool IsActive() const {
        char text[16];
        std::snprintf(text, sizeof(text), "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

private:
    std::optional<YTempFolder> m_folder;
};

TEST(YVariant, TextsDoNotFollowTheProcessLocale) {
    std::u16string floatText, doubleText;
    double parsed = 0;
    {
        // The guard lives only in this block, so the locale is back to "C" before the comparisons
        // below, and also when the skip returns early.
        const DecimalCommaLocale locale;
        if (!locale.IsActive()) GTEST_SKIP() << "no locale with a decimal comma";
        floatText = Text(Float(1.5f).ToText());
        doubleText = Text(Double(0.25).ToText());
        // Parsing that followed the locale would stop at the point and give 1.
        parsed = Textual("1.5").ToDouble();
    }
    EXPECT_EQ(floatText, u"1.500000");
    EXPECT_EQ(doubleText, u"0.25");
    EXPECT_EQ(parsed, 1.5);
}

} // namespace
