// Splitting a text by a "{n}" format, and reading numbers out of the pieces.

#include "core/format/YFormatScanner.h"
#include "core/format/YFormatter.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

namespace {

using yformat::EndOfText;
using yformat::ReadSmallNumber;

const YString kNoText;

template <class Unit> YString CopyOf(const Unit* chars, int32_t count) {
    if constexpr (std::is_same_v<Unit, char16_t>) {
        return YString(chars, count);
    } else {
        YString copy;
        if (count == 0) return copy;
        copy.Reserve(count);
        ytext::Widen(copy.GetWritableText(), reinterpret_cast<const char*>(chars), count);
        copy.SetLength(count);
        return copy;
    }
}

// Accumulates in the unsigned type of the output's width, so long digit runs wrap instead of
// overflowing. True when anything was read: a digit or the "-".
template <class Int, class Unit>
bool ReadInteger(const Unit* chars, int32_t length, bool hexadecimal, Int& out) {
    using Bits = std::make_unsigned_t<Int>;
    int32_t at = 0;
    const bool negative = length > 0 && chars[0] == '-';
    if (negative) ++at;
    Bits value = 0;
    for (; at < length; ++at) {
        const char16_t c = chars[at];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hexadecimal && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (hexadecimal && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        value =
            hexadecimal ? static_cast<Bits>((value << 4) | digit) : static_cast<Bits>(value * 10u + digit);
    }
    out = static_cast<Int>(negative ? static_cast<Bits>(0u - value) : value);
    return at > 0;
}

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The characters that may belong to a number, "inf" or "nan(...)"; a "," counts as ".".
char NumberCharacter(char16_t c) {
    if (c == u',') return '.';
    const bool fits = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      c == u'.' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'_';
    return fits ? static_cast<char>(c) : 0;
}

// What the C library gives for a decimal number too large or too small for a double: infinity
// above, zero below. The order of magnitude decides: digits before the point that are not
// leading zeros, minus the zeros after the point before the first significant digit, plus the
// exponent.
double OutOfRangeValue(const char* first, const char* last) {
    int64_t magnitude = 0;
    bool significant = false;
    bool afterPoint = false;
    const char* at = first;
    for (; at < last && ((*at >= '0' && *at <= '9') || *at == '.'); ++at) {
        if (*at == '.') {
            afterPoint = true;
        } else if (!significant && *at != '0') {
            significant = true;
        } else if (!significant && afterPoint) {
            --magnitude;
        }
        if (significant && !afterPoint) ++magnitude;
    }
    int64_t exponent = 0;
    if (at < last && (*at == 'e' || *at == 'E')) {
        ++at;
        const bool negative = at < last && *at == '-';
        if (at < last && (*at == '-' || *at == '+')) ++at;
        for (; at < last && *at >= '0' && *at <= '9'; ++at)
            exponent = std::min<int64_t>(exponent * 10 + (*at - '0'), 1 << 30);
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0 ? HUGE_VAL : 0.0;
}

template <class Unit> double ParseDecimal(const Unit* chars, int32_t length) {
    int32_t at = 0;
    while (at < length && IsCSpace(chars[at])) ++at;
    bool negative = false;
    if (at < length && (chars[at] == '-' || chars[at] == '+')) negative = chars[at++] == '-';
    // The rest is narrowed to the characters a number can have; short numbers need no allocation.
    std::string number;
    for (; at < length; ++at) {
        const char c = NumberCharacter(chars[at]);
        if (c == 0) break;
        number.push_back(c);
    }
    // A second sign is no number.
    if (number.empty() || number[0] == '-' || number[0] == '+') return 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range)
        value = OutOfRangeValue(first, read.ptr);
    else if (read.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

} // namespace

double TextToDouble(const YString& text) {
    return text.VisitText([](const auto* chars, int32_t length) { return ParseDecimal(chars, length); });
}

YFormatScanner::YFormatScanner(YString format, const YString& text) {
    format.VisitText([&](const auto* formatChars, int32_t formatLength) {
        text.VisitText([&](const auto* textChars, int32_t textLength) {
            Split(formatChars, EndOfText(formatChars, formatLength), textChars,
                  EndOfText(textChars, textLength));
        });
    });
}

template <class FormatUnit, class TextUnit>
void YFormatScanner::Split(const FormatUnit* format, int32_t formatEnd, const TextUnit* text,
                           int32_t textEnd) {
    int32_t f = 0;
    int32_t t = 0;
    while (f < formatEnd && t < textEnd) {
        const char16_t c = format[f];
        if (c == u'{' && f + 1 < formatEnd && format[f + 1] == u'{') {
            if (text[t] != u'{') return;
            f += 2;
            ++t;
        } else if (c == u'{') {
            f = ScanPlaceholder(format, formatEnd, f + 1, text, textEnd, t);
        } else if (c == u'}') {
            // "}" quotes the character after it; a "}" at the very end quotes nothing.
            if (f + 1 >= formatEnd || text[t] != format[f + 1]) return;
            f += 2;
            ++t;
        } else if (c <= 32) {
            // One blank or control character of the format matches any run of them in the text.
            if (text[t] > 32) return;
            while (f < formatEnd && format[f] <= 32) ++f;
            while (t < textEnd && text[t] <= 32) ++t;
        } else {
            if (text[t] != c) return;
            ++f;
            ++t;
        }
    }
}

template <class FormatUnit, class TextUnit>
int32_t YFormatScanner::ScanPlaceholder(const FormatUnit* format, int32_t formatEnd, int32_t at,
                                        const TextUnit* text, int32_t textEnd, int32_t& textAt) {
    const int32_t number = ReadSmallNumber(format, formatEnd, at, 3);
    uint8_t flags = 0;
    for (bool open = true; open;) {
        if (at >= formatEnd) yformat::ThrowUnterminatedPlaceholder();
        switch (format[at++]) {
        case '}': open = false; break;
        case ' ':
        case '0':
        case '.':
            // Widths and precisions only shape output; they are skipped here.
            ReadSmallNumber(format, formatEnd, at, 2);
            break;
        case '+': flags |= kAlwaysSigned; break;
        case 'x': flags |= kHexadecimal; break;
        default: break;
        }
    }
    // The argument runs up to the character that follows the placeholder in the format, or up to
    // white space when white space (or the end of the format) follows it.
    const char16_t stop = at < formatEnd ? format[at] : 0;
    int32_t end = textAt;
    if (stop <= 32) {
        while (end < textEnd && text[end] > 32) ++end;
    } else {
        while (end < textEnd && text[end] != stop) ++end;
    }
    if (number >= 0 && number < kMaxArguments) {
        m_arguments[number].text = CopyOf(text + textAt, end - textAt);
        m_arguments[number].flags |= flags;
        m_argumentCount = std::max(m_argumentCount, number + 1);
        ++m_placeholderCount;
    }
    textAt = end;
    return at;
}

const YString& YFormatScanner::GetArgumentText(int32_t number) const {
    return number >= 0 && number < kMaxArguments ? m_arguments[number].text : kNoText;
}

uint8_t YFormatScanner::GetArgumentFlags(int32_t number) const {
    return number >= 0 && number < kMaxArguments ? m_arguments[number].flags : 0;
}

const YFormatScanner::Argument* YFormatScanner::NextArgument() const {
    // A format may hold more placeholders than there are records (a number used many times).
    if (m_nextArgument >= m_placeholderCount || m_nextArgument >= kMaxArguments) return nullptr;
    return &m_arguments[m_nextArgument];
}

YFormatScanner& YFormatScanner::ReadInt64(int64_t& value) {
    const Argument* argument = NextArgument();
    if (!argument) return *this;
    argument->text.VisitText([&](const auto* chars, int32_t length) {
        ReadInteger(chars, length, argument->flags & kHexadecimal, value);
    });
    ++m_nextArgument;
    return *this;
}

template <class Int> YFormatScanner& YFormatScanner::ReadNarrow(Int& value) {
    const Argument* argument = NextArgument();
    if (!argument) return *this;
    const bool consumed = argument->text.VisitText([&](const auto* chars, int32_t length) {
        return ReadInteger(chars, length, argument->flags & kHexadecimal, value);
    });
    if (consumed)
        ++m_nextArgument;
    else
        m_placeholderCount = m_nextArgument; // nothing to read here: no later field is read either
    return *this;
}

YFormatScanner& YFormatScanner::ReadInt32(int32_t& value) { return ReadNarrow(value); }
YFormatScanner& YFormatScanner::ReadInt16(int16_t& value) { return ReadNarrow(value); }
YFormatScanner& YFormatScanner::ReadInt8(uint8_t& value) { return ReadNarrow(value); }

YFormatScanner& YFormatScanner::ReadDouble(double& value) {
    const Argument* argument = NextArgument();
    if (!argument) return *this;
    value = TextToDouble(argument->text);
    ++m_nextArgument;
    return *this;
}

YFormatScanner& YFormatScanner::ReadFloat(float& value) {
    const Argument* argument = NextArgument();
    if (!argument) return *this;
    value = static_cast<float>(TextToDouble(argument->text));
    ++m_nextArgument;
    return *this;
}
