/*
 * Checks the text formatter against expected texts, placeholder records and exceptions. The
 * constructor of YFormatter parses the format, added arguments take the numbers 0, 1, 2 in the
 * order of the calls, and GetResult gives the filled text. The helper Format runs these steps on a
 * list of Arg values; other tests call the formatter directly to reach its records, its exception
 * or its chained calls. The last test takes its expected numbers from snprintf.
 */
#include "core/YException.h"
#include "core/format/YFormatter.h"

#include "support/TextTestSupport.h"

#include "TextConversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One argument of a formatter case, added by the operation of its kind.
struct Arg {
    // Tells Add which one of the fields below to read; the others keep their zero defaults.
    enum Kind { kText, kInteger, kUnsigned, kDouble } kind;
    const char16_t* text = nullptr;
    int64_t integer = 0;
    uint64_t unsignedValue = 0;
    double real = 0;
};
// These makers fill Arg by position, so they depend on the order of its fields: D passes null, 0
// and 0 to reach real.
Arg T(const char16_t* text) { return {Arg::kText, text}; }
Arg I(int64_t value) { return {Arg::kInteger, nullptr, value}; }
Arg U(uint64_t value) { return {Arg::kUnsigned, nullptr, 0, value}; }
Arg D(double value) { return {Arg::kDouble, nullptr, 0, 0, value}; }

void Add(YFormatter& formatter, const Arg& arg) {
    switch (arg.kind) {
    case Arg::kText: formatter.AddText(YString(arg.text)); break;
    case Arg::kInteger: formatter.AddInteger(arg.integer); break;
    case Arg::kUnsigned: formatter.AddUnsigned(arg.unsignedValue); break;
    case Arg::kDouble: formatter.AddDouble(arg.real); break;
    }
}

std::u16string Format(const YString& format, const std::vector<Arg>& args) {
    YFormatter formatter(format);
    for (const Arg& arg : args) Add(formatter, arg);
    return Text(formatter.GetResult());
}

TEST(YFormatter, FormatsByTable) {
    const struct {
        const char* format;
        std::vector<Arg> args;
        // Zero padding counts digits without the sign: -5 at width 3 gives "-005". With spaces, 42
        // at width 5 gets three of them, and ":2" without a leading zero pads nothing. In
        // "<{1}{2}{0}>" the placeholders share position 1 of the literal text "<>", so their order
        // in the format puts bbb before c before aa.
        const char16_t* expected;
    } cases[] = {
        {"Value {0} of {1}", {I(3), I(10)}, u"Value 3 of 10"},
        // Placeholders fill where the format puts them, shared spots in format order.
        {"{1}-{0}", {T(u"a"), T(u"b")}, u"b-a"},
        {"{1}{0}", {T(u"a"), T(u"b")}, u"ba"},
        {"{0}{1}", {T(u"a"), T(u"b")}, u"ab"},
        {"{2}{0}{1}", {T(u"a"), T(u"b"), T(u"c")}, u"cab"},
        {"<{1}{2}{0}>", {T(u"aa"), T(u"bbb"), T(u"c")}, u"<bbbcaa>"},
        // Integer options.
        {"{0:04}-{1:02}-{2:02}", {I(2024), I(5), I(9)}, u"2024-05-09"},
        {"{0x;02}{1x;02}", {U(255), U(10)}, u"FF0A"},
        {"{0x}", {I(-255)}, u"-FF"},
        {"{0:03}", {I(-5)}, u"-005"},
        {"{0+:03}", {I(7)}, u"+007"},
        {"{0+}", {I(5)}, u"+5"},
        {"{0+}", {I(0)}, u"0"},
        {"{0+}", {I(-5)}, u"-5"},
        {"{0:2}", {I(7)}, u"7"},
        {"Width {0 5}!", {I(42)}, u"Width    42!"},
        {"{0 -5}|", {I(42)}, u"42|"},
        {"{0}", {I(INT64_MIN)}, u"-9223372036854775808"},
        {"{0}", {U(UINT64_MAX)}, u"18446744073709551615"},
        {"{0x}", {U(UINT64_MAX)}, u"FFFFFFFFFFFFFFFF"},
        {"{0+x;04}", {U(255)}, u"+00FF"},
        {"{0+}", {U(0)}, u"0"},
        // Doubles: precision, halves to even at precision 0, sign only above 1e-10.
        {"{0+}", {D(0.00000000001)}, u"0.0000"},
        {"{0+.2}", {D(1.5)}, u"+1.50"},
        {"{0.1}%", {D(12.345)}, u"12.3%"},
        {"{0.0}", {D(2.5)}, u"2"},
        {"{0.0}", {D(3.5)}, u"4"},
        {"{0}", {D(2.0)}, u"2.0000"},
        {"{0}", {D(-1e-7)}, u"0.0000"},
        {"{0.12}", {D(1.0 / 3.0)}, u"0.333333333333"},
        {"{0x 8}", {D(1.5)}, u"1.5000"},
        // Literal braces and quoting.
        {"{{literal}}", {}, u"{literal}"},
        {"a}b", {}, u"ab"},
        {"a}}b}", {}, u"a}b"},
        {"{{{0}}}", {T(u"name")}, u"{name}"},
        {"plain text", {T(u"ignored")}, u"plain text"},
        // Argument numbers: no digits is 0; the later of two equal numbers wins.
        {"[{}]", {T(u"x")}, u"[x]"},
        {"[{x}]", {T(u"y")}, u"[y]"},
        {"{0} and {0}", {T(u"a")}, u" and a"},
        {"{0x} {0}", {I(255)}, u" 255"},
        {"{0}{1}{0}", {T(u"a"), T(u"b")}, u"ba"},
        {"{12}", {}, u""},
        // Missing and surplus arguments.
        {"Missing {0} and {1}", {T(u"x")}, u"Missing x and "},
        {"{0}", {T(u"a"), T(u"b"), I(3), D(1)}, u"a"},
        {"{1}", {T(u"a"), T(u"b")}, u"b"},
        // Latin-1 literals read as their characters.
        {"\xe9{0}\xff", {T(u"\u20ac")}, u"\u00e9\u20ac\u00ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(YString::FromLiteral(c.format), c.args), c.expected) << c.format;
}

// The width of 99 covers digits and padding, and the sign comes on top. UINT64_MAX has 16
// hexadecimal digits, so 83 zeros fill the 99 and the plus makes 100 characters.
TEST(YFormatter, WidestPaddingFits) {
    EXPECT_EQ(Format("{0 99}", {U(1)}), std::u16string(98, u' ') + u"1");
    EXPECT_EQ(Format("{0+x099}", {U(UINT64_MAX)}),
              u"+" + std::u16string(83, u'0') + std::u16string(16, u'F'));
}

TEST(YFormatter, WideFormatsAndLongTexts) {
    EXPECT_EQ(Format(YString(u"\u4e2d{0}\u6587"), {I(1)}), u"\u4e2d1\u6587");
    // Literal text well beyond the inline size and an argument inserted before most of it.
    const YString tail = Letters(600);
    // The literal text is 602 characters, two brackets and 600 letters. Argument 0 goes in at
    // position 1 and pushes the rest along by 300, so the 7 of argument 1 must land at 902 instead
    // of 602.
    YString format(u"<{0}>");
    format.Append(tail);
    format.Append(YString(u"{1}"));
    const std::u16string big = Text(Letters(300));
    EXPECT_EQ(Format(format, {T(big.c_str()), I(7)}), u"<" + big + u">" + Text(tail) + u"7");
}

TEST(YFormatter, FormatEndsAtItsFirstZeroCharacter) {
    // Nothing after the zero is read, not even an unterminated placeholder.
    EXPECT_EQ(Format(YString(u"ab\0{0", 5), {T(u"x")}), u"ab");
    // The length 5 counts the zero, so cd does belong to the string passed in; the cut applies to
    // plain text as well as to placeholders.
    EXPECT_EQ(Format(YString(u"ab\0cd", 5), {}), u"ab");
}

TEST(YFormatter, UnterminatedPlaceholderThrows) {
    for (const YString& format : {YString("Broken {0"), YString("{"), YString("x{0 5"), YString("{0."),
                                  YString("{0:"), YString(u"wide {1x;0")}) {
        // Parsing happens in the constructor, so it has to throw before an argument is added.
        try {
            YFormatter formatter(format);
            ADD_FAILURE() << "no exception for " << Narrow(format);
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Formatting string ends in an argument specification.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(YFormatter, ArgumentNumbersOutsideTheRecordsAreIgnored) {
    // Placeholders numbered outside 0 to 31 produce nothing and never touch a record.
    EXPECT_EQ(Format("{40}a{0}", {T(u"x"), T(u"y")}), u"ax");
    EXPECT_EQ(Format("{-1}b{0}", {T(u"x")}), u"bx");
    EXPECT_EQ(Format("{99 5}c", {I(1)}), u"c");
    // Only three characters form the number: "{1234}" is number 123 and a skipped "4".
    YFormatter big("{1234}d");
    // The count is one above the highest number that has a record. 123 has none, so the integer
    // added next has nowhere to go.
    EXPECT_EQ(big.GetArgumentCount(), 0);
    big.AddInteger(1);
    EXPECT_EQ(Text(big.GetResult()), u"d");
    EXPECT_EQ(big.GetPlaceholder(123).position, -1);
    EXPECT_EQ(big.GetPlaceholder(-1).position, -1);

    // Number 31 is the last record; arguments past it are dropped however many come.
    YFormatter last("{31}|{0}");
    EXPECT_EQ(last.GetArgumentCount(), 32);
    // The value equals the argument's number, so the text shows which argument each placeholder
    // took.
    for (int32_t i = 0; i < 40; ++i) last.AddInteger(i);
    EXPECT_EQ(Text(last.GetResult()), u"31|0");
}

TEST(YFormatter, PlaceholderRecordsHoldTheOptions) {
    // The literal text is just "ab", so both placeholders get position 2, and their order, 0 and
    // 1, keeps them apart. In the first, 02 gives pad '0' and width 2; in the second, .3 is the
    // precision and the space before 7 is the pad.
    YFormatter formatter("ab{1x;02}{0+.3 7}");
    const YFormatPlaceholder& first = formatter.GetPlaceholder(1);
    EXPECT_EQ(first.position, 2);
    EXPECT_EQ(first.flags, YFormatPlaceholder::kHexadecimal);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.pad, '0');
    EXPECT_EQ(first.order, 0);
    const YFormatPlaceholder& second = formatter.GetPlaceholder(0);
    EXPECT_EQ(second.position, 2);
    EXPECT_EQ(second.flags, YFormatPlaceholder::kAlwaysSigned);
    EXPECT_EQ(second.precision, 3);
    EXPECT_EQ(second.width, 7);
    EXPECT_EQ(second.pad, ' ');
    EXPECT_EQ(second.order, 1);
    EXPECT_EQ(formatter.GetArgumentCount(), 2);
}

TEST(YFormatter, AddOperationsChainAndTheExceptionTakesTheResult) {
    // The chained calls work on a temporary formatter that is gone after this declaration, while
    // the message is read later.
    const YException e(
        YFormatter("Error reading from file \"{0}\", error \"{1}\".").AddText("a.txt").AddInteger(5), 256);
    EXPECT_EQ(Text(e.GetMessage()), u"Error reading from file \"a.txt\", error \"5\".");
    EXPECT_EQ(e.GetCode(), 256);
    EXPECT_TRUE(e.GetFirstText().IsEmpty());
    const YException named("first",
                           YFormatter("SYSTEM EXCEPTION! {0}").AddText("YEvent::ExecutePendingEvent"), 0);
    EXPECT_EQ(Text(named.GetFirstText()), u"first");
    EXPECT_EQ(Text(named.GetMessage()), u"SYSTEM EXCEPTION! YEvent::ExecutePendingEvent");
}

TEST(YFormatter, InsertingTheResultIntoItself) {
    YFormatter formatter("ab{0}cd");
    // Before an argument is added the result is the literal text "abcd". It goes in at position 2
    // of that same text, giving ab, abcd, cd.
    formatter.AddText(formatter.GetResult());
    EXPECT_EQ(Text(formatter.GetResult()), u"ababcdcd");
}

YString Owned(const std::u16string& text) { return YString(text.c_str(), static_cast<int32_t>(text.size())); }

TEST(YFormatter, NumbersMatchPrintfInTheCLocale) {
    // snprintf takes its decimal point from the current locale; one that writes a comma would
    // spoil the expected doubles.
    std::setlocale(LC_ALL, "C");
    char expected[512];
    for (int64_t value :
         {int64_t{0}, int64_t{7}, int64_t{42}, int64_t{65535}, int64_t{1234567890123}, INT64_MAX}) {
        for (int width : {0, 1, 3, 12, 25}) {
            const std::u16string w = Widen(std::to_string(width));
            // This comparison holds for values from 0 up. For -5 at width 3 printf counts the sign
            // and prints -05, while the formatter gives -005.
            std::snprintf(expected, sizeof(expected), "%0*lld", width, static_cast<long long>(value));
            EXPECT_EQ(Format(Owned(u"{0:0" + w + u"}"), {I(value)}), Widen(expected));
            std::snprintf(expected, sizeof(expected), "%*lld", width, static_cast<long long>(value));
            EXPECT_EQ(Format(Owned(u"{0 " + w + u"}"), {I(value)}), Widen(expected));
            std::snprintf(expected, sizeof(expected), "%0*llX", width,
                          static_cast<unsigned long long>(value));
            EXPECT_EQ(Format(Owned(u"{0x0" + w + u"}"), {U(static_cast<uint64_t>(value))}), Widen(expected));
        }
        std::snprintf(expected, sizeof(expected), "%+lld", static_cast<long long>(value));
        // printf writes +0 for zero where the formatter writes 0, so zero is left out.
        if (value > 0) {
            EXPECT_EQ(Format("{0+}", {I(value)}), Widen(expected));
        }
    }
    for (double value : {0.5, 1.25, -2.675, 3.14159265358979, 1e-5, -123456.789, 1e15, 6.02e23, 0.1}) {
        for (int precision = 1; precision <= 20; ++precision) {
            const std::u16string p = Widen(std::to_string(precision));
            // Up to 9 the precision counts decimals; from 10 on it counts significant digits as %g
            // does, so 6.02e23 at precision 10 reads 6.02e+23.
            std::snprintf(expected, sizeof(expected), precision <= 9 ? "%.*f" : "%.*g", precision, value);
            EXPECT_EQ(Format(Owned(u"{0." + p + u"}"), {D(value)}), Widen(expected))
                << value << " " << precision;
        }
        std::snprintf(expected, sizeof(expected), "%.0f", value);
        if (value < 1e9) {
            EXPECT_EQ(Format("{0.0}", {D(value)}), Widen(expected)) << value;
        }
    }
}

} // namespace
