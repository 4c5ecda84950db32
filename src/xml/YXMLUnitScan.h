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

// The end of the run of words joined by single spaces that starts at first, a word's unit: the
// first unit in [first, last) that is white space (0 to 32) other than a space followed by a word's
// unit before last, or last. Such a run is its own collapsed form, so text is taken a run at a time.
inline const char16_t* FindCollapsedRunEnd(const char16_t* first, const char16_t* last) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i aboveBlanks = _mm_set1_epi16(33);
    const __m128i space = _mm_set1_epi16(32);
    const auto blanks = [&](__m128i units) {
        return _mm_andnot_si128(_mm_cmplt_epi16(units, zero), _mm_cmplt_epi16(units, aboveBlanks));
    };
    // Each unit is judged with the one after it, which must lie before last.
    for (; last - first >= 9; first += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 1));
        const __m128i joining = _mm_andnot_si128(blanks(next), _mm_cmpeq_epi16(units, space));
        const int found = _mm_movemask_epi8(_mm_andnot_si128(joining, blanks(units)));
        if (found != 0) return first + __builtin_ctz(static_cast<unsigned>(found)) / 2;
    }
#endif
    for (; first < last; ++first) {
        if (*first > 32) continue;
        if (*first == u' ' && last - first >= 2 && first[1] > 32) continue;
        break;
    }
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
