#pragma once

// Searches of the XML reader's UTF-16 lines for the characters it stops at, eight units at a time:
// attribute values and the white space between tags are most of a document's characters.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yxml {

// The first unit in [first, last) that equals a or b, or last.
[[gnu::always_inline]] inline const char16_t* FindEitherUnit(const char16_t* first, const char16_t* last, char16_t a, char16_t b) {
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
    for (; last - first >= 8; first += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const int found = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(units, wantedA), _mm_cmpeq_epi16(units, wantedB)));
        // Two mask bits per unit.
        if (found != 0) return first + __builtin_ctz(static_cast<unsigned>(found)) / 2;
    }
#endif
    while (first < last && *first != a && *first != b) ++first;
    return first;
}

inline const char16_t* FindUnit(const char16_t* first, const char16_t* last, char16_t unit) {
    return FindEitherUnit(first, last, unit, unit);
}

// The first unit in [first, last) that is white space (0 to 32), or last.
inline const char16_t* FindBlank(const char16_t* first, const char16_t* last) {
#if defined(__SSE2__)
    // Compared as signed 16-bit numbers, codes from 0x8000 up are told apart by their sign.
    const __m128i zero = _mm_setzero_si128();
    const __m128i aboveBlanks = _mm_set1_epi16(33);
    for (; last - first >= 8; first += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i blank = _mm_andnot_si128(_mm_cmplt_epi16(units, zero), _mm_cmplt_epi16(units, aboveBlanks));
        const int found = _mm_movemask_epi8(blank);
        if (found != 0) return first + __builtin_ctz(static_cast<unsigned>(found)) / 2;
    }
#endif
    while (first < last && *first > 32) ++first;
    return first;
}

// The first unit in [first, last) that is white space (0 to 32) or one of the special characters
// '!', '"', '/', '<', '=' and '>', or last: the end of a word.
inline const char16_t* FindWordEnd(const char16_t* first, const char16_t* last) {
#if defined(__SSE2__)
    // Units are compared as signed 16-bit numbers, so codes from 0x8000 up must not pass for
    // white space: they are told apart by their sign.
    const __m128i zero = _mm_setzero_si128();
    for (; last - first >= 8; first += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i blank = _mm_andnot_si128(_mm_cmplt_epi16(units, zero), _mm_cmplt_epi16(units, _mm_set1_epi16(33)));
        __m128i stop = blank;
        for (const char16_t special : {u'!', u'"', u'/', u'<', u'=', u'>'})
            stop = _mm_or_si128(stop, _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(special))));
        const int found = _mm_movemask_epi8(stop);
        if (found != 0) return first + __builtin_ctz(static_cast<unsigned>(found)) / 2;
    }
#endif
    for (; first < last; ++first) {
        const char16_t c = *first;
        if (c <= 32 || c == u'!' || c == u'"' || c == u'/' || c == u'<' || c == u'=' || c == u'>') break;
    }
    return first;
}

} // namespace yxml
