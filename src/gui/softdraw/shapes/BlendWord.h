#pragma once

// The AlphaBlend of one pixel as a single 32-bit word: blue and red in the two 16-bit halves of one
// product, green in another, each channel (d x (255 - a) + s x a) >> 8 exactly as the per-channel rule
// (no half exceeds 255 x 255, so nothing carries between them); a = 255 stores the colour's blue,
// green and red, a = 0 keeps the pixel, and the alpha byte always stays. One load and one store per
// pixel let a pixel painted again soon after take its value straight from the store.

#include <cstdint>
#include <cstring>

namespace softdraw {

inline uint32_t BlendWord(uint32_t d, uint32_t s, uint32_t a) {
    if (a == 255) return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
    const uint32_t keep = 255u - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * keep + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((d & 0x0000FF00u) * keep + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (d & 0xFF000000u) | rb | g;
}

// The pixel at `pixel` blended towards the colour word `s` by a (0 keeps it).
inline void BlendPixelWord(void* pixel, uint32_t s, uint32_t a) {
    if (a == 0) return;
    uint32_t d;
    std::memcpy(&d, pixel, 4);
    d = BlendWord(d, s, a);
    std::memcpy(pixel, &d, 4);
}

} // namespace softdraw
