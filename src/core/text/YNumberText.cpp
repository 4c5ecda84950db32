// Conversions between numbers and their texts. Nothing here reads the process locale: generated
// decimals always use ".".

#include "core/text/YNumberText.h"
#include "core/text/YString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

int32_t RoundToInt32(double value) {
    // Also false for a NaN. Anything this far out is outside the range after rounding as well.
    if (!(std::fabs(value) < 4294967296.0)) return 0;
    double rounded = std::floor(value);
    const double fraction = value - rounded; // exact for magnitudes below 2^32
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return 0;
    return static_cast<int32_t>(rounded);
}

YString YString::FromInteger(int64_t value, int32_t radix, int32_t minDigits, char16_t fill) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // A radix outside 2..16 would never end (1, 0) or index past the digits.
    radix = std::clamp(radix, 2, 16);
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);

    // 64 binary digits are the longest run; padding and sign are written straight into the text,
    // so no width can overrun a buffer.
    char16_t digits[64];
    int32_t digitCount = 0;
    do {
        digits[63 - digitCount++] = kDigits[magnitude % static_cast<uint64_t>(radix)];
        magnitude /= static_cast<uint64_t>(radix);
    } while (magnitude != 0);

    const int64_t padding = std::max<int64_t>(0, static_cast<int64_t>(minDigits) - digitCount);
    const int64_t total = padding + digitCount + (negative ? 1 : 0);
    if (total > INT32_MAX) throw std::bad_alloc();
    YString result;
    result.Reserve(static_cast<int32_t>(total));
    char16_t* out = result.GetWritableText();
    if (negative) *out++ = u'-';
    out = std::fill_n(out, padding, fill);
    ytext::CopyUnits(out, digits + 64 - digitCount, digitCount);
    result.SetLength(static_cast<int32_t>(total));
    return result;
}

YString YString::FromDouble(double value, int32_t digits) {
    digits = std::clamp(digits, 0, 99);
    if (digits == 0) return FromInteger(RoundToInt32(value));

    // to_chars writes what printf writes in the "C" locale, whatever the process locale is.
    char buffer[8200];
    std::to_chars_result written;
    if (digits <= 9) {
        // Tiny magnitudes are written as zero so that they never show as "-0.00".
        if (std::fabs(value) < 1e-6) value = 0.0;
        written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, digits);
    } else {
        written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, digits);
    }
    if (written.ec != std::errc()) return YString();
    const int32_t length = static_cast<int32_t>(written.ptr - buffer);
    YString result;
    result.Reserve(length);
    ytext::Widen(result.GetWritableText(), buffer, length);
    result.SetLength(length);
    return result;
}

int64_t YString::ToInteger(int32_t radix, int32_t* count) const {
    return VisitText([&](const auto* chars, int32_t length) {
        int32_t read = 0;
        const bool negative = length > 0 && chars[0] == '-';
        if (negative) read = 1;
        // Accumulated in unsigned arithmetic: an overlong run wraps instead of overflowing.
        uint64_t value = 0;
        for (; read < length; ++read) {
            const char16_t c = chars[read];
            int32_t digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (radix != 10 && c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else if (radix != 10 && c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else
                break;
            if (digit >= radix) break;
            value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        }
        if (count) *count = read;
        return static_cast<int64_t>(negative ? 0 - value : value);
    });
}
