/*
 * Packs each three bytes into 24 bits and cuts them into four 6-bit indexes into the alphabet,
 * then pads a shorter last group.
 */
#include "core/streams/YBase64.h"

int32_t EncodeBase64(const uint8_t* bytes, int32_t length, char16_t* out) {
    int32_t written = 0;
    int32_t i = 0;
    for (; length - i >= 3; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out[written++] = kBase64Alphabet[group >> 18];
        out[written++] = kBase64Alphabet[(group >> 12) & 63];
        out[written++] = kBase64Alphabet[(group >> 6) & 63];
        out[written++] = kBase64Alphabet[group & 63];
    }
    const int32_t rest = length - i;
    if (rest > 0) {
        // A lone byte 0x4D gives the indexes 19 and 16, so "TQ=="; with b1 as 0 the unused low
        // bits are zero.
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = rest == 2 ? bytes[i + 1] : 0;
        out[written++] = kBase64Alphabet[b0 >> 2];
        out[written++] = kBase64Alphabet[((b0 << 4) | (b1 >> 4)) & 63];
        out[written++] = rest == 2 ? kBase64Alphabet[(b1 << 2) & 63] : u'=';
        out[written++] = u'=';
    }
    return written;
}
