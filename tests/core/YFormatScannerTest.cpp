/*
 * Checks the scanner that splits a text by a format with numbered placeholders, and the text to
 * double conversion. The scanner's constructor does all the splitting, and the Read calls then
 * take the captured texts in order of their argument number, converting each to the output's type.
 * A Read that finds no argument leaves its output as it was, so callers set defaults first. The
 * conversion tests compare results with a table and with strtod.
 */
#include "core/YException.h"
#include "core/format/YFormatScanner.h"

#include "support/TextTestSupport.h"

#include "TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every output starts at this value, so an output that a Read leaves alone shows it.
constexpr long double kUnchanged = 77;

// One Read: L int64, i int32, s int16, b 8-bit, d double, f float.
struct Read {
    char kind;
    // A long double lets one column hold both the integer and the floating-point results.
    long double expected;
};

// Runs the one Read that the letter names and returns its output. All locals start at 77, so a
// Read that stores nothing returns kUnchanged.
long double Apply(YFormatScanner& scanner, char kind) {
    int64_t l = 77;
    int32_t i = 77;
    // Keeps the low 16 bits: 70000 - 65536 = 4464.
    int16_t s = 77;
    // Unsigned, so 300 comes back as 300 - 256 = 44 and -1 as 255.
    uint8_t b = 77;
    double d = 77;
    float f = 77;
    switch (kind) {
    case 'L': scanner.ReadInt64(l); return l;
    case 'i': scanner.ReadInt32(i); return i;
    case 's': scanner.ReadInt16(s); return s;
    case 'b': scanner.ReadInt8(b); return b;
    case 'd': scanner.ReadDouble(d); return d;
    default: scanner.ReadFloat(f); return f;
    }
}

TEST(YFormatScanner, SplitsAndReadsByTable) {
    const struct {
        const char* format;
        YString text;
        std::vector<const char16_t*> arguments; // the captured texts of 0, 1, ...
        // A failed read gives 0, but what follows depends on the type. After "x" is read as int32
        // or 8-bit, later outputs stay unchanged; after int64 or double, reading goes on. So
        // "3.x.5" read as i, b, L leaves the last at 77, while i, L, i ends with 5.
        std::vector<Read> reads;
    } cases[] = {
        {"{0:04}-{1:02}-{2:02}", "2024-05-09", {u"2024", u"05", u"09"}, {{'s', 2024}, {'b', 5}, {'b', 9}}},
        {"{0} {1}", "12    34", {u"12", u"34"}, {{'i', 12}, {'i', 34}}},
        {"{0}\t{1}", "a \r\n b", {u"a", u"b"}, {}},
        {"{0x}", "ff", {u"ff"}, {{'i', 255}}},
        {"{0x}", "-1A", {u"-1A"}, {{'i', -26}}},
        {"{0x}", "1fz", {u"1fz"}, {{'i', 31}}},
        {"{0x}", "FFFFFFFFFFFFFFFF", {u"FFFFFFFFFFFFFFFF"}, {{'L', -1}}},
        // A text that stops matching leaves the later arguments unread.
        {"{0}:{1}", "12-34", {u"12-34"}, {{'i', 12}, {'i', kUnchanged}}},
        {"{0}.{1}", "3.x", {u"3", u"x"}, {{'i', 3}, {'i', 0}, {'i', kUnchanged}}},
        {"{0}.{1}.{2}", "3.x.5", {u"3", u"x", u"5"}, {{'i', 3}, {'b', 0}, {'L', kUnchanged}}},
        {"{0}.{1}.{2}", "3.x.5", {u"3", u"x", u"5"}, {{'i', 3}, {'L', 0}, {'i', 5}}},
        {"{0}.{1}.{2}", "3..5", {u"3", u"", u"5"}, {{'i', 3}, {'d', 0}, {'s', 5}}},
        {"{0}.{1}", "3.", {u"3"}, {{'i', 3}, {'i', kUnchanged}}},
        {"a{0}", "b5", {}, {{'i', kUnchanged}, {'L', kUnchanged}, {'d', kUnchanged}}},
        {"A{0}", "a5", {}, {{'i', kUnchanged}}},
        {"{0} {1}", "12   ", {u"12"}, {{'i', 12}, {'i', kUnchanged}}},
        // A "-" alone counts as read; the narrow readers go on.
        {"{0} {1}", "- 5", {u"-", u"5"}, {{'i', 0}, {'i', 5}}},
        // Values wrap in the width of the output.
        {"{0}", "300", {u"300"}, {{'b', 44}}},
        {"{0}", "-1", {u"-1"}, {{'b', 255}}},
        {"{0}", "70000", {u"70000"}, {{'s', 4464}}},
        {"{0}", "4294967297", {u"4294967297"}, {{'i', 1}}},
        {"{0}", "18446744073709551617", {u"18446744073709551617"}, {{'L', 1}}},
        {"{0}", "-9223372036854775808", {u"-9223372036854775808"}, {{'L', -9223372036854775807.0L - 1}}},
        // Decimals with either point.
        {"{0} {1}", "1,5 2.25", {u"1,5", u"2.25"}, {{'d', 1.5}, {'f', 2.25}}},
        {"{0}", "1e300", {u"1e300"}, {{'f', HUGE_VALL}}},
        // Quoted braces.
        {"{{{0}}}", "{42}", {u"42"}, {{'i', 42}}},
        {"}x{0}", "x7", {u"7"}, {{'i', 7}}},
        {"{0}{1}", "12", {u"12"}, {{'i', 12}, {'i', kUnchanged}}},
        // Latin-1 formats and wide texts meet character by character.
        {"\xe9{0}", YString(u"\u00e9-12"), {u"-12"}, {{'i', -12}}},
        {"{0};{1}", YString(u"\u20ac;5"), {u"\u20ac", u"5"}, {{'i', 0}, {'i', kUnchanged}}},
        // The text ends at its first zero character.
        {"{0} {1}", YString(u"12\0 34", 6), {u"12"}, {{'i', 12}, {'i', kUnchanged}}},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.format) + " / " + Narrow(c.text);
        YFormatScanner scanner(YString::FromLiteral(c.format), c.text);
        // Only placeholders that captured something before the text ran out or stopped matching
        // are counted: "{0}.{1}" on "3." gives 1. An empty stretch between two separators, as in
        // "3..5", does count.
        EXPECT_EQ(scanner.GetPlaceholderCount(), static_cast<int32_t>(c.arguments.size())) << where;
        for (size_t k = 0; k < c.arguments.size(); ++k)
            EXPECT_EQ(Text(scanner.GetArgumentText(static_cast<int32_t>(k))), c.arguments[k])
                << where << " #" << k;
        for (size_t k = 0; k < c.reads.size(); ++k)
            EXPECT_EQ(Apply(scanner, c.reads[k].kind), c.reads[k].expected) << where << " read " << k;
    }
}

TEST(YFormatScanner, ReadsChainAndFlagsFollowThePlaceholders) {
    int16_t year = 1980;
    uint8_t month = 1, day = 1;
    // The x makes "0a" read as 10. What follows the flag letters, such as ";02" or ".3 5", changes
    // neither the splitting nor the flags.
    YFormatScanner scanner("{0:04}-{1x;02}-{2+.3 5}", "2024-0a-09");
    scanner.ReadInt16(year).ReadInt8(month).ReadInt8(day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 10);
    EXPECT_EQ(day, 9);
    EXPECT_EQ(scanner.GetArgumentFlags(1), YFormatScanner::kHexadecimal);
    EXPECT_EQ(scanner.GetArgumentFlags(2), YFormatScanner::kAlwaysSigned);
    EXPECT_EQ(scanner.GetArgumentCount(), 3);
}

TEST(YFormatScanner, UnterminatedPlaceholderThrowsWhenReached) {
    // The text "a 1-2" matches everything ahead of each broken placeholder, so the splitting gets
    // that far. In the last format, {0} takes "a 1" and the dash matches.
    for (const char* format : {"{0", "{", "a {0 5", "{0}-{1."}) {
        try {
            YFormatScanner scanner(YString::FromLiteral(format), "a 1-2");
            ADD_FAILURE() << "no exception for " << format;
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Formatting string ends in an argument specification.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    // A text that stops matching before the broken placeholder ends the splitting first.
    EXPECT_NO_THROW(YFormatScanner("x{0", "y"));
}

TEST(YFormatScanner, ArgumentNumbersOutsideTheRecordsAreIgnored) {
    // The stretch of an out-of-range placeholder is passed over; it is never stored or read.
    YFormatScanner scanner("{40}-{0}:{-1}:{123}", "ab-12:x:y");
    // The placeholders 40, -1 and 123 are left out of the count as well.
    EXPECT_EQ(scanner.GetPlaceholderCount(), 1);
    EXPECT_EQ(scanner.GetArgumentCount(), 1);
    EXPECT_EQ(Text(scanner.GetArgumentText(0)), u"12");
    EXPECT_TRUE(scanner.GetArgumentText(40).IsEmpty());
    EXPECT_TRUE(scanner.GetArgumentText(-1).IsEmpty());
    int32_t first = 77, second = 77;
    // The first Read gets 12, not "ab": reading starts at argument 0, wherever it stands in the
    // text.
    scanner.ReadInt32(first).ReadInt32(second);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 77);
}

TEST(YFormatScanner, MorePlaceholdersThanRecordsReadNoFurther) {
    // 40 placeholders of one number: the reader may count past the 32 records, never read past.
    std::u16string format, text;
    for (int i = 0; i < 40; ++i) {
        format += u"{0},";
        text += u"1,";
    }
    YFormatScanner scanner(YString(format.c_str()), YString(text.c_str()));
    // Each occurrence counts, although all 40 name argument 0.
    EXPECT_EQ(scanner.GetPlaceholderCount(), 40);
    int64_t value = 0;
    for (int i = 0; i < 32; ++i) scanner.ReadInt64(value);
    // Set again after 32 reads have used up the records, so a store by the next read would show.
    value = 77;
    scanner.ReadInt64(value);
    double real = 77;
    scanner.ReadDouble(real);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(real, 77);
}

TEST(TextToDouble, ReadsByTable) {
    const double inf = std::numeric_limits<double>::infinity();
    // The first comma or point is the decimal point and a second one ends the number, so "1,000.5"
    // is 1. Exponents count together with the digits: "0.001e309" is 1e306 and finite, while
    // "0.001e312" is 1e309 and overflows to infinity. An exponent without digits is dropped.
    const struct {
        YString text;
        double expected;
    } cases[] = {
        {"0,25", 0.25},
        {"0.25", 0.25},
        {" 7", 7},
        {"1e-3", 0.001},
        {"x", 0},
        {"1,000.5", 1},
        {"-1,5", -1.5},
        {"+2", 2},
        {"--2", 0},
        {"+-2", 0},
        {"-", 0},
        {"", 0},
        {".5", 0.5},
        {"5.", 5},
        {",5", 0.5},
        {"1e", 1},
        {"1e+", 1},
        {"2E2x", 200},
        {"\t\n\v\f\r 3", 3},
        {"12abc", 12},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0},
        {"0.0000001e-320", 0},
        {"100000e-999999999999", 0},
        {"0.001e309", 1e306},
        {"0.001e312", inf},
        {"inf", inf},
        {"-Infinity", -inf},
        {YString(u"\u0663"), 0},
        {YString(u" \u00a0 1"), 0},
        {YString(u"4\u20ac"), 4},
        {YString(u"6,\0"
                 u"5",
                 3),
         6},
        {"\xb2", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToDouble(c.text), c.expected) << Narrow(c.text);
    }
    // NaN is unequal to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(TextToDouble("nan")));
    // -0 equals 0 in a comparison, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(TextToDouble("-0")));
}

TEST(TextToDouble, AgreesWithTheCLibraryInTheCLocale) {
    // strtod takes its decimal point from the locale, so the expected values need the C locale.
    std::setlocale(LC_ALL, "C");
    // Includes values at the edges of rounding: 9007199254740993 is 2^53 + 1, halfway between two
    // doubles, and 2e-324 is less than half the smallest denormal, so it becomes 0.
    for (const char* text :
         {"3.14159265358979323846", "-0.1", "1e22", "1.7976931348623157e308", "1.8e308",
          "2.2250738585072014e-308", "4.9e-324", "1e-310", "2e-324", "123456789012345678901234567890",
          "0.000000000000000000000000000001", "  -42.5e-1xyz", "9007199254740993", ".e1", "1.2.3", "5e-",
          "1e+5", "0", "00012.50"}) {
        const double expected = std::strtod(text, nullptr);
        const double read = TextToDouble(YString::FromLiteral(text));
        // Compares bits, so even a zero with the wrong sign fails.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof(double)), 0)
            << text << ": " << read << " vs " << expected;
        // The same text with a decimal comma, read from UTF-16.
        std::u16string wide(text, text + std::strlen(text));
        for (char16_t& c : wide) c = c == u'.' ? u',' : c;
        // Leaves out "1.2.3", which now holds two commas.
        if (std::count(wide.begin(), wide.end(), u',') <= 1) {
            EXPECT_EQ(TextToDouble(YString(wide.c_str())), expected) << text;
        }
    }
}

} // namespace
