// The "{n}" text formatter and the exception constructor that takes its result.

#include "core/format/YFormatter.h"
#include "core/YException.h"

#include <algorithm>

namespace {

const YFormatPlaceholder kAbsentPlaceholder{};

// The text needs no parsing when nothing in it is special; then the result is the format itself.
template <class Unit> bool IsPlainLiteral(const Unit* chars, int32_t length) {
    return std::none_of(chars, chars + length, [](Unit c) { return c == '{' || c == '}' || c == 0; });
}

} // namespace

void yformat::ThrowUnterminatedPlaceholder() {
    throw YException("Formatting string ends in an argument specification.", YErrorCode::General);
}

using yformat::EndOfText;
using yformat::ReadSmallNumber;
using yformat::ThrowUnterminatedPlaceholder;

YException::YException(const YString& firstText, const YFormatter& formatter, int32_t code)
    : m_firstText(firstText), m_message(formatter.GetResult()), m_code(code) {}

YException::YException(const YFormatter& formatter, int32_t code)
    : m_message(formatter.GetResult()), m_code(code) {}

YFormatter::YFormatter(YString format) {
    const bool plain =
        format.VisitText([](const auto* chars, int32_t length) { return IsPlainLiteral(chars, length); });
    if (plain) {
        m_result = std::move(format);
        return;
    }
    format.VisitText([this](const auto* chars, int32_t length) { Parse(chars, EndOfText(chars, length)); });
}

template <class Unit> void YFormatter::Parse(const Unit* chars, int32_t end) {
    // The literal text is never longer than the format, so it is written straight into the result.
    m_result.Reserve(end);
    char16_t* out = m_result.GetWritableText();
    int32_t length = 0;
    int32_t at = 0;
    while (at < end) {
        const Unit c = chars[at];
        if (c == '{' && at + 1 < end && chars[at + 1] == '{') {
            out[length++] = u'{';
            at += 2;
        } else if (c == '{') {
            at = ParsePlaceholder(chars, end, at + 1, length);
        } else if (c == '}') {
            // "}" quotes the character after it; a "}" at the very end is dropped.
            if (at + 1 >= end) break;
            out[length++] = static_cast<char16_t>(chars[at + 1]);
            at += 2;
        } else {
            out[length++] = static_cast<char16_t>(c);
            ++at;
        }
    }
    m_result.SetLength(length);
}

template <class Unit>
int32_t YFormatter::ParsePlaceholder(const Unit* chars, int32_t end, int32_t at, int32_t position) {
    const int32_t number = ReadSmallNumber(chars, end, at, 3);
    // A number outside the records still has its options read, into a record nobody keeps.
    YFormatPlaceholder ignored;
    const bool kept = number >= 0 && number < kMaxArguments;
    if (kept) {
        for (; m_argumentCount <= number; ++m_argumentCount)
            m_placeholders[m_argumentCount] = YFormatPlaceholder{};
    }
    YFormatPlaceholder& record = kept ? m_placeholders[number] : ignored;
    if (kept) {
        // A number used again is rendered only at its later placeholder, with that one's options.
        record = YFormatPlaceholder{};
        record.position = position;
        for (int32_t k = 0; k < m_argumentCount; ++k) {
            if (k != number && m_placeholders[k].position == position) ++record.order;
        }
    }
    for (;;) {
        if (at >= end) ThrowUnterminatedPlaceholder();
        switch (chars[at++]) {
        case '}': return at;
        case ' ':
        case '0':
            record.pad = static_cast<char>(chars[at - 1]);
            record.width = static_cast<int8_t>(ReadSmallNumber(chars, end, at, 2));
            break;
        case '.': record.precision = static_cast<int8_t>(ReadSmallNumber(chars, end, at, 2)); break;
        case '+': record.flags |= YFormatPlaceholder::kAlwaysSigned; break;
        case 'x': record.flags |= YFormatPlaceholder::kHexadecimal; break;
        default:
            // ":" and ";" are separators; anything else unknown is skipped the same way.
            break;
        }
    }
}

const YFormatPlaceholder& YFormatter::GetPlaceholder(int32_t number) const {
    return number >= 0 && number < m_argumentCount ? m_placeholders[number] : kAbsentPlaceholder;
}

const YFormatPlaceholder* YFormatter::NextPlaceholder() const {
    if (m_nextArgument < 0 || m_nextArgument >= m_argumentCount) return nullptr;
    const YFormatPlaceholder& record = m_placeholders[m_nextArgument];
    return record.position >= 0 ? &record : nullptr;
}

YFormatter& YFormatter::AddText(const YString& text) {
    const YFormatPlaceholder* filled = NextPlaceholder();
    if (!filled) {
        Skip();
        return *this;
    }
    const int32_t at = std::min(filled->position, m_result.GetLength());
    const int32_t added = text.GetLength();
    m_result.Insert(at, text);
    // Later placeholders behind the insertion move with the text, and so do those at the same
    // spot that the format put after this one, so shared spots fill in format order.
    for (int32_t k = m_nextArgument + 1; k < m_argumentCount; ++k) {
        YFormatPlaceholder& record = m_placeholders[k];
        if (record.position > at || (record.position == at && record.order > filled->order))
            record.position += added;
    }
    Skip();
    return *this;
}

YFormatter& YFormatter::AddInteger(int64_t value) {
    const YFormatPlaceholder* record = NextPlaceholder();
    if (!record) {
        Skip();
        return *this;
    }
    const int32_t radix = (record->flags & YFormatPlaceholder::kHexadecimal) ? 16 : 10;
    YString digits =
        YString::FromInteger(value, radix, record->width, static_cast<unsigned char>(record->pad));
    if (value > 0 && (record->flags & YFormatPlaceholder::kAlwaysSigned)) digits.Insert(0, "+");
    return AddText(digits);
}

YFormatter& YFormatter::AddUnsigned(uint64_t value) {
    const YFormatPlaceholder* record = NextPlaceholder();
    if (!record) {
        Skip();
        return *this;
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const uint64_t radix = (record->flags & YFormatPlaceholder::kHexadecimal) ? 16 : 10;
    // Written backwards from the end: 20 decimal digits at most, a width of at most 127, a sign.
    char16_t buffer[1 + 127 + 20];
    char16_t* const bufferEnd = buffer + std::size(buffer);
    char16_t* first = bufferEnd;
    uint64_t rest = value;
    do {
        *--first = kDigits[rest % radix];
        rest /= radix;
    } while (rest != 0);
    while (bufferEnd - first < record->width) *--first = static_cast<unsigned char>(record->pad);
    if (value != 0 && (record->flags & YFormatPlaceholder::kAlwaysSigned)) *--first = u'+';
    return AddText(YString(first, static_cast<int32_t>(bufferEnd - first)));
}

YFormatter& YFormatter::AddDouble(double value) {
    const YFormatPlaceholder* record = NextPlaceholder();
    if (!record) {
        Skip();
        return *this;
    }
    YString digits = YString::FromDouble(value, record->precision);
    // Values that only rounding noise lifts above zero get no sign.
    if (value > 1e-10 && (record->flags & YFormatPlaceholder::kAlwaysSigned)) digits.Insert(0, "+");
    return AddText(digits);
}
