#pragma once

// A picture laid out ahead for the AlphaBlend rule at full global alpha. Blending a pixel d under a
// source pixel s of weight a' (its own alpha) gives each colour byte (d x (255 - a') + s x a') >> 8,
// the source's colour at a' = 255 and d at a' = 0. The form holds, per pixel, the source's products
// and the target's weight, with the two ends written in as products too (s x 256 over a weight of
// 0, nothing over a weight of 256), so that one multiply and add per byte gives the rule's result
// for every pixel, without the per-pixel weight, nor the choices at the ends.
//
// Its two planes, one 32-bit word per pixel in the picture's rows:
// - products: blue's product in the low 16 bits, red's in the high 16 bits;
// - rest: green's product in the low 16 bits, the target's weight in the high 16 bits.
// A long run of equal rows is held once: a nine-slice picture stretched from a middle row of one
// pixel (a panel's) repeats that row all the way down, and blending its rows from one held row
// reads a few kilobytes instead of the whole picture's eight bytes a pixel.

#include "core/values/YColor.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBitmap;

class YBlendForm {
public:
    // Lays the picture out when the rows it holds come to at most the limit's pixels; a picture of
    // no pixels gives an empty form. A picture over the limit leaves a declined form of its size,
    // so that the picture is not looked at again.
    void Build(const YBitmap& picture, int64_t heldPixelLimit = INT64_MAX);
    void Clear();
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    // Whether the picture was over the limit of the last Build.
    bool IsDeclined() const { return m_declined; }
    // Whether the form was built (laid out or declined) from a picture of this size.
    bool HasSize(int32_t width, int32_t height) const { return m_width == width && m_height == height; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The planes at pixel (x, y); the rows below it are reached through RowsAtOneStride.
    const uint32_t* ProductsAt(int32_t x, int32_t y) const { return m_products.get() + Index(x, y); }
    const uint32_t* RestAt(int32_t x, int32_t y) const { return m_rest.get() + Index(x, y); }
    // How many of the `rows` rows from row y (at least one) lie in the planes `stride` words apart
    // from row y's: 0 for a row repeated, the width for rows held one after another.
    int32_t RowsAtOneStride(int32_t y, int32_t rows, int64_t& stride) const;

    // The rule for one pixel from its two words; the target's alpha byte is kept.
    static void Apply(YColor& pixel, uint32_t products, uint32_t rest) {
        const uint32_t weight = rest >> 16;
        pixel.blue = static_cast<uint8_t>((pixel.blue * weight + (products & 0xFFFFu)) >> 8);
        pixel.red = static_cast<uint8_t>((pixel.red * weight + (products >> 16)) >> 8);
        pixel.green = static_cast<uint8_t>((pixel.green * weight + (rest & 0xFFFFu)) >> 8);
    }

private:
    int64_t Index(int32_t x, int32_t y) const { return int64_t{m_heldRow[static_cast<size_t>(y)]} * m_width + x; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_declined = false;
    // Build writes every word of the planes, so they are not zeroed first.
    std::unique_ptr<uint32_t[]> m_products;
    std::unique_ptr<uint32_t[]> m_rest;
    // For each row of the picture, the row of the planes that holds it, and how many rows from it
    // on repeat that row or are held one after another.
    struct Run {
        int32_t repeated;
        int32_t following;
    };
    std::vector<int32_t> m_heldRow;
    std::vector<Run> m_runs;
};
