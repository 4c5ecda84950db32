#pragma once

#include "core/text/YString.h"

#include <cstdint>

// Reads arguments back out of a text by a format with the formatter's numbered placeholders:
// construction splits the text into the argument texts, and the Read operations convert them in
// argument-number order.
//
//   int16_t year = 1980; uint8_t month = 1, day = 1;
//   YFormatScanner("{0:04}-{1:02}-{2:02}", text).ReadInt16(year).ReadInt8(month).ReadInt8(day);
//
// A text that stops matching the format ends the splitting without failing; a Read with no
// argument left leaves its output unchanged, so callers set their defaults first. Argument
// numbers run from 0 to 31; a placeholder with any other number consumes its part of the text
// and is otherwise ignored.
class YFormatScanner {
public:
    static constexpr int32_t kMaxArguments = 32;
    static constexpr uint8_t kHexadecimal = 1;
    static constexpr uint8_t kAlwaysSigned = 2;

    // Throws YException "Formatting string ends in an argument specification." (code 0) when the
    // splitting reaches the end of the format inside a placeholder.
    YFormatScanner(YString format, const YString& text);

    // Decimal digits, or hexadecimal ones for an "x" placeholder, after an optional "-"; the value
    // wraps in the width of the output. No digits give 0.
    YFormatScanner& ReadInt64(int64_t& value);
    // The narrow readers also stop all further reading at an argument with nothing to read.
    YFormatScanner& ReadInt32(int32_t& value);
    YFormatScanner& ReadInt16(int16_t& value);
    YFormatScanner& ReadInt8(uint8_t& value);
    // TextToDouble of the argument.
    YFormatScanner& ReadDouble(double& value);
    YFormatScanner& ReadFloat(float& value);

    // The text captured for an argument number (empty outside 0 to 31 or when none was).
    const YString& GetArgumentText(int32_t number) const;
    uint8_t GetArgumentFlags(int32_t number) const;
    int32_t GetPlaceholderCount() const { return m_placeholderCount; }
    int32_t GetArgumentCount() const { return m_argumentCount; }

private:
    struct Argument {
        YString text;
        uint8_t flags = 0;
    };

    template <class FormatUnit, class TextUnit>
    void Split(const FormatUnit* format, int32_t formatEnd, const TextUnit* text, int32_t textEnd);
    template <class FormatUnit, class TextUnit>
    int32_t ScanPlaceholder(const FormatUnit* format, int32_t formatEnd, int32_t at, const TextUnit* text,
                            int32_t textEnd, int32_t& textAt);
    // The argument that the next Read converts, or null when none is left.
    const Argument* NextArgument() const;
    template <class Int> YFormatScanner& ReadNarrow(Int& value);

    Argument m_arguments[kMaxArguments];
    int32_t m_placeholderCount = 0;
    int32_t m_argumentCount = 0;
    int32_t m_nextArgument = 0;
};

// The decimal number at the start of a text, with "," or "." as decimal point: leading white
// space, an optional sign, digits with a fraction, an optional exponent; reading stops at the first
// character that does not fit, and a text without a number gives 0. Independent of the process
// locale.
double TextToDouble(const YString& text);
