#pragma once

#include "core/text/YString.h"

#include <algorithm>
#include <cstdint>

// Pieces of the placeholder syntax that the formatter and the format scanner share.
namespace yformat {

// Throws YException "Formatting string ends in an argument specification." (code 0).
[[noreturn]] void ThrowUnterminatedPlaceholder();

// An optional "-" and decimal digits within the next maxChars characters (no digits: 0). Argument
// numbers take three characters and widths and precisions two, so the value stays small.
template <class Unit> int32_t ReadSmallNumber(const Unit* chars, int32_t end, int32_t& at, int32_t maxChars) {
    const int32_t limit = std::min(end, at + maxChars);
    const bool negative = at < limit && chars[at] == '-';
    if (negative) ++at;
    int32_t value = 0;
    for (; at < limit && chars[at] >= '0' && chars[at] <= '9'; ++at) value = value * 10 + (chars[at] - '0');
    return negative ? -value : value;
}

// Formats and the texts read by them end at their first zero character, wherever the stored
// length says they end.
template <class Unit> int32_t EndOfText(const Unit* chars, int32_t length) {
    return static_cast<int32_t>(std::find(chars, chars + length, Unit(0)) - chars);
}

} // namespace yformat

// Where one numbered argument goes in a formatter's result and how it is rendered.
struct YFormatPlaceholder {
    static constexpr uint8_t kHexadecimal = 1;
    static constexpr uint8_t kAlwaysSigned = 2;

    int32_t position = -1; // character index into the result; -1: the format has no such placeholder
    uint8_t flags = 0;
    int8_t width = 0;     // minimum number of digits of an integer
    char pad = ' ';       // ' ' or '0'
    int8_t precision = 4; // digits of a double
    uint8_t order = 0;    // placeholders the format put at the same position before this one
};

// Builds a text from a format with numbered placeholders ("{0}", "{1:02}", "{0x;02}", "{2.1}") and
// arguments added in number order. The format is parsed once into the literal text and the
// insertion points; each Add renders its argument by its placeholder's options and inserts it.
//
//   YFormatter("Value {0} of {1}").AddInteger(3).AddInteger(10).GetResult()   -> "Value 3 of 10"
//
// Argument numbers run from 0 to 31. A placeholder with any other number produces nothing, and an
// argument without a placeholder (or past the 32nd) is dropped.
class YFormatter {
public:
    static constexpr int32_t kMaxArguments = 32;

    // Throws YException "Formatting string ends in an argument specification." (code 0) when the
    // format ends inside a placeholder.
    explicit YFormatter(YString format);

    YFormatter& AddText(const YString& text);
    YFormatter& AddInteger(int64_t value);
    YFormatter& AddUnsigned(uint64_t value);
    YFormatter& AddDouble(double value);

    // The complete text once every used argument has been added; placeholders without an
    // argument stay empty.
    const YString& GetResult() const { return m_result; }

    int32_t GetArgumentCount() const { return m_argumentCount; }
    // The record of an argument number; a default (absent) record for numbers outside 0 to 31.
    const YFormatPlaceholder& GetPlaceholder(int32_t number) const;

private:
    template <class Unit> void Parse(const Unit* chars, int32_t end);
    template <class Unit>
    int32_t ParsePlaceholder(const Unit* chars, int32_t end, int32_t at, int32_t position);
    // The record of the next argument, or null when it has no placeholder.
    const YFormatPlaceholder* NextPlaceholder() const;
    // Moves to the next argument; it stays past the last record however many more are added.
    void Skip() {
        if (m_nextArgument < kMaxArguments) ++m_nextArgument;
    }

    // Records are set to their defaults only up to the highest number the format uses, so a
    // formatter costs nothing for the numbers it does not use; those at or above the argument
    // count are never read.
    union {
        YFormatPlaceholder m_placeholders[kMaxArguments];
    };
    YString m_result;
    int32_t m_argumentCount = 0;
    int32_t m_nextArgument = 0;
};
