#pragma once

// Searches of the XML reader's UTF-16 lines for the characters it stops at, eight units at a time:
// attribute values and the white space between tags are most of a document's characters.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yxml {

// The first unit in [first, last) that equals a or b, or last.
inline const char16_t* FindEitherUnit(const char16_t* first, const char16_t* last, char16_t a, char16_t b) {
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

} // namespace yxml
