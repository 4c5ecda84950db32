#pragma once

#include <cstdint>
#include <emmintrin.h>

// Copies the units a byte each and returns them all OR-ed together: the copy holds the text when
// that is at most 0xFF. Eight units at a time where there are eight, the last group overlapping
// the one before it; nothing outside the units is read or written.
inline char16_t NarrowUnits(const char16_t* units, int32_t count, unsigned char* out) {
#if defined(__SSE2__)
    if (count >= 8) {
        __m128i widest = _mm_setzero_si128();
        const auto narrowGroup = [&](int32_t at) {
            const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            widest = _mm_or_si128(widest, group);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(group, group));
        };
        for (int32_t at = 0; at + 8 <= count; at += 8) narrowGroup(at);
        if (count % 8 != 0) narrowGroup(count - 8);
        widest = _mm_or_si128(widest, _mm_srli_si128(widest, 8));
        widest = _mm_or_si128(widest, _mm_srli_si128(widest, 4));
        widest = _mm_or_si128(widest, _mm_srli_si128(widest, 2));
        return static_cast<char16_t>(_mm_extract_epi16(widest, 0));
    }
#endif
    char16_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        widest |= units[i];
        out[i] = static_cast<unsigned char>(units[i]);
    }
    return widest;
}
