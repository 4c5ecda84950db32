#pragma once

// The mapping shared by every stretch of a bitmap: the copy of YBitmap::StretchFrom and the
// drawers' stretch routines of each drawing mode clip, map and sample through these, and differ
// only in what they do with the sample.

#include "core/values/YRect.h"
#include "gui/drawing/raster/RasterMath.h"
#include "gui/drawing/raster/YBitmap.h"
#include "kernels/pixels/PixelMixKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

// Where the clipped destination's left column and top row sample, and the steps per pixel.
struct YStretchMapping {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
};

// Maps the destination's corner pixels onto the source coordinates (x0, y0) and (x1, y1), then cuts
// the rectangle to the clip and to the part whose samples lie in a source of the given size. False
// when nothing is left: an empty or reversed rectangle, reversed or non-finite coordinates, an
// empty source.
bool ClipStretch(YRect& dest, const YRect& clip, int32_t sourceWidth, int32_t sourceHeight, float x0, float y0,
                 float x1, float y1, YStretchMapping& mapping);

// Each byte of the two pixels mixed as (second x weight + first x (255 - weight)) >> 8, all four
// at once: the bytes are spread to 16-bit slots of one 64-bit word, where no product or sum
// reaches the next slot.
inline YColor BlendPixels(const YColor& first, const YColor& second, uint32_t weight) {
    const auto spread = [](const YColor& c) {
        const uint32_t p = c.ToArgb();
        return uint64_t{p & 0x00FF00FFu} | (uint64_t{p & 0xFF00FF00u} << 24);
    };
    const uint64_t mixed =
        ((spread(second) * weight + spread(first) * (255u - weight)) >> 8) & 0x00FF00FF00FF00FFull;
    return YColor::FromArgb(static_cast<uint32_t>((mixed & 0x00FF00FFu) | ((mixed >> 24) & 0xFF00FF00u)));
}

#if defined(__SSE2__)
// BlendPixels for four pairs at once, one weight per 32-bit lane: the even bytes are worked on in
// place and the odd ones shifted down, in 16-bit lanes where no product or sum overflows.
inline __m128i BlendPixels4(__m128i first, __m128i second, __m128i weights) {
    const __m128i even = _mm_set1_epi32(0x00FF00FF);
    const __m128i w = _mm_or_si128(weights, _mm_slli_epi32(weights, 16));
    const __m128i rest = _mm_sub_epi16(even, w);
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(first, even), rest),
                                                     _mm_mullo_epi16(_mm_and_si128(second, even), w)),
                                       8);
    const __m128i high = _mm_andnot_si128(even, _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(first, 8), rest),
                                                              _mm_mullo_epi16(_mm_srli_epi16(second, 8), w)));
    return _mm_or_si128(low, high);
}
#endif

// The cell of a bilinear sample: the coordinate truncated, held so that the cell and its right
// (lower) neighbour stay inside; a one-pixel side has only cell 0.
inline int32_t BilinearCell(float position, int32_t size) {
    int32_t cell = TruncSaturated(position);
    if (cell < 0) cell = 0;
    const int32_t last = size >= 2 ? size - 2 : 0;
    if (cell > last) cell = last;
    return cell;
}

// The weight of the neighbour: the fraction in 255ths, rounded to even.
inline uint32_t BilinearWeight(float fraction) {
    return static_cast<uint32_t>(RoundEvenSaturated(255.0f * fraction)) & 255u;
}

#if defined(__SSE2__)
// BilinearCell and BilinearWeight at four finite positions at once, for a size of 2 to 2^24 (where
// every cell is a float exactly). The weight is rounded to even in the processor's rounding mode
// as RoundEvenSaturated does; fractions beyond an int32 saturate to weight 255 or 0, as there.
inline void BilinearCellAndWeight4(__m128 position, int32_t size, __m128i& cell, __m128i& weight) {
    const __m128 held =
        _mm_min_ps(_mm_max_ps(position, _mm_setzero_ps()), _mm_set1_ps(static_cast<float>(size - 2)));
    cell = _mm_cvttps_epi32(held);
    const __m128 scaled = _mm_mul_ps(_mm_set1_ps(255.0f), _mm_sub_ps(position, _mm_cvtepi32_ps(cell)));
    const __m128i big = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(2147483520.0f)));
    const __m128i low = _mm_castps_si128(_mm_cmple_ps(scaled, _mm_set1_ps(-2147483520.0f)));
    const __m128i byte = _mm_set1_epi32(255);
    weight = _mm_or_si128(_mm_andnot_si128(low, _mm_and_si128(_mm_cvtps_epi32(scaled), byte)),
                          _mm_and_si128(big, byte));
}
#endif

// The bilinear sample at (x, y): the two pixels of each row mixed by the horizontal weight, the two
// rows by the vertical one; a weight of 0 or 255 takes one side unmixed.
inline YColor SampleBilinear(const YBitmap& source, float x, float y) {
    const int32_t width = source.GetWidth();
    const int32_t height = source.GetHeight();
    const int32_t ix = BilinearCell(x, width);
    const int32_t iy = BilinearCell(y, height);
    const uint32_t wx = BilinearWeight(x - static_cast<float>(ix));
    const uint32_t wy = BilinearWeight(y - static_cast<float>(iy));
    const auto row = [&](int32_t rowIndex) {
        const YColor& left = source.PixelAt(ix, rowIndex);
        if (width < 2 || wx == 0) return left;
        const YColor& right = source.PixelAt(ix + 1, rowIndex);
        return wx == 255 ? right : BlendPixels(left, right, wx);
    };
    if (wy == 0) return row(iy);
    const YColor lower = height >= 2 ? row(iy + 1) : source.PixelAt(ix, iy);
    if (wy == 255) return lower;
    return BlendPixels(row(iy), lower, wy);
}

// The samplers, each reading only inside the source whatever the coordinate.
struct NearestSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const {
        const int32_t x = std::clamp(RoundEvenSaturated(u), 0, source.GetWidth() - 1);
        const int32_t y = std::clamp(RoundEvenSaturated(v), 0, source.GetHeight() - 1);
        return source.PixelAt(x, y);
    }
};
struct BilinearSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const { return SampleBilinear(source, u, v); }
};
struct BicubicSampler {
    const YBitmap& source;
    YColor operator()(float u, float v) const { return source.GetPixelBicubic(u, v); }
};

// Every pixel of the clipped rectangle gets put(pixel, sample) with the sample at its own mapped
// coordinate, computed afresh from the clipped corner (no running sum).
template <class Sampler, class Put>
void StretchRows(YBitmap& target, const YRect& rect, const Sampler& sample, const YStretchMapping& m, Put&& put) {
    for (int32_t r = rect.top; r <= rect.bottom; ++r) {
        const float v = static_cast<float>(r - rect.top) * m.sy + m.y0;
        YColor* out = &target.PixelAt(rect.left, r);
        for (int32_t c = rect.left; c <= rect.right; ++c) {
            const float u = static_cast<float>(c - rect.left) * m.sx + m.x0;
            put(*out++, sample(u, v));
        }
    }
}

// The nearest and bilinear rows sample through tables: a column's source cell and weight depend
// only on the column and a row's only on the row, so each is computed once per call from the same
// mapped coordinate as the per-pixel samplers, and the inner loops are integer only. A bilinear row
// mixes two source rows, each first mixed across its columns; those column mixes are kept for the
// next destination row, which mostly reads the same source rows.
class YStretchRowSampler {
public:
    YStretchRowSampler(const YBitmap& source, const YRect& rect, const YStretchMapping& m, bool bilinear)
        : m_source(source), m_count(rect.right - rect.left + 1), m_top(rect.top), m_mapping(m),
          m_bilinear(bilinear), m_cells(static_cast<size_t>(m_count)),
          m_weights(static_cast<size_t>(m_count)), m_samples(static_cast<size_t>(m_count)) {
        if (!bilinear) {
            for (int32_t i = 0; i < m_count; ++i)
                m_cells[static_cast<size_t>(i)] =
                    std::clamp(RoundEvenSaturated(static_cast<float>(i) * m.sx + m.x0), 0, source.GetWidth() - 1);
            return;
        }
        LayBilinearColumns(source.GetWidth());
        FindWholeColumns();
        for (Mixed& mixed : m_mixed) mixed.pixels.resize(static_cast<size_t>(m_count));
    }

    // The samples of destination row r; a row that samples the same source rows with the same
    // weight as the row before gets the same samples back. A row given as `into` takes a mix of
    // two rows straight, and the samples returned are then that row's: the caller puts the
    // samples down as they are and leaves them there until the next call.
    const YColor* Row(int32_t r, YColor* into = nullptr) {
        const float v = static_cast<float>(r - m_top) * m_mapping.sy + m_mapping.y0;
        YColor* samples = m_samples.data();
        if (!m_bilinear) {
            const int32_t y = std::clamp(RoundEvenSaturated(v), 0, m_source.GetHeight() - 1);
            if (m_last && m_lastRow == y) return m_last;
            const YColor* row = &m_source.PixelAt(0, y);
            const int32_t* cells = m_cells.data();
            const int32_t count = m_count;
            for (int32_t i = 0; i < count; ++i) samples[i] = row[cells[i]];
            m_lastRow = y;
            return m_last = samples;
        }
        const int32_t iy = BilinearCell(v, m_source.GetHeight());
        const uint32_t wy = BilinearWeight(v - static_cast<float>(iy));
        if (m_last && m_lastRow == iy && (m_lastWeight == wy || (m_alikeRows && Inner(wy) && Inner(m_lastWeight)))) {
            m_lastWeight = wy;
            return m_last;
        }
        m_lastRow = iy;
        m_lastWeight = wy;
        if (wy == 0) return m_last = MixedRow(iy, iy + 1).pixels.data();
        const Mixed& below = MixedRow(iy + 1, iy);
        const YColor* lower = below.pixels.data();
        if (wy == 255) return m_last = lower;
        const Mixed& above = MixedRow(iy, iy + 1);
        const YColor* upper = above.pixels.data();
        if (into) samples = into;
        m_last = samples;
        if (above.even && below.even) {
            // Both rows hold one pixel in the whole columns and another in the rest: so does their
            // mix, which is a fill and a few stores.
            m_alikeRows = above.whole == below.whole && above.inner == below.inner;
            FillEvenRow(samples, BlendPixels(above.whole, below.whole, wy), BlendPixels(above.inner, below.inner, wy));
            return samples;
        }
        // Two equal rows mix to (p x 255) >> 8 whatever the weight: every inner weight between them
        // gives these samples again.
        m_alikeRows = std::memcmp(upper, lower, static_cast<size_t>(m_count) * sizeof(YColor)) == 0;
        MixRows(reinterpret_cast<const uint32_t*>(upper), reinterpret_cast<const uint32_t*>(lower), wy,
                reinterpret_cast<uint32_t*>(samples), m_count);
        return samples;
    }

private:
    static bool Inner(uint32_t weight) { return weight != 0 && weight != 255; }

    // Each column's cell and weight; four at a time where the processor allows, with the same
    // positions and results as one at a time.
    void LayBilinearColumns(int32_t width) {
        const YStretchMapping& m = m_mapping;
        int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= m_count; i += 4) {
            const __m128 index = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
            const __m128 u = _mm_add_ps(_mm_mul_ps(index, _mm_set1_ps(m.sx)), _mm_set1_ps(m.x0));
            __m128i cells, weights;
            BilinearCellAndWeight4(u, width, cells, weights);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_cells.data() + i), cells);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_weights.data() + i), weights);
        }
#endif
        for (; i < m_count; ++i) {
            const float u = static_cast<float>(i) * m.sx + m.x0;
            const size_t at = static_cast<size_t>(i);
            m_cells[at] = BilinearCell(u, width);
            m_weights[at] = BilinearWeight(u - static_cast<float>(m_cells[at]));
        }
    }

    // The columns whose weight is 0 or 255 take one source pixel unmixed (the whole columns); every
    // other column mixes two. A source row of one pixel across all the columns read (a panel's,
    // stretched along its length) therefore mixes to that pixel in the whole columns and to
    // (p x 255) >> 8 in the others. Where the whole columns are few, such rows are filled instead
    // of mixed.
    void FindWholeColumns() {
        if (m_count <= 0) return;
        m_readFirst = INT32_MAX;
        m_readLast = -1;
        for (int32_t i = 0; i < m_count; ++i) {
            const size_t at = static_cast<size_t>(i);
            const int32_t cell = m_cells[at];
            m_readFirst = std::min(m_readFirst, cell);
            m_readLast = std::max(m_readLast, m_weights[at] != 0 ? cell + 1 : cell);
            if (m_weights[at] == 0 || m_weights[at] == 255) m_wholeColumns.push_back(i);
        }
        // Only a stretch to several times the columns read looks for such rows: below that (a
        // picture brought down to a tile), looking costs about as much as the mix.
        const int64_t read = int64_t{m_readLast} - m_readFirst + 1;
        m_fillsEvenRows = static_cast<int64_t>(m_wholeColumns.size()) * 8 <= m_count && m_count >= 4 * read;
    }

    // Whether every pixel of the source row that the columns read is the same.
    bool IsEvenRow(const YColor* in) const {
        const uint32_t first = in[m_readFirst].ToArgb();
        for (int32_t x = m_readFirst + 1; x <= m_readLast; ++x)
            if (in[x].ToArgb() != first) return false;
        return true;
    }

    // A row of `inner` with `whole` in the whole columns.
    void FillEvenRow(YColor* out, YColor whole, YColor inner) const {
        int32_t i = 0;
#if defined(__SSE2__)
        // Four pixels a store: the pixel type's own fill goes two at a time.
        const __m128i pixels = _mm_set1_epi32(static_cast<int32_t>(inner.ToArgb()));
        for (; i + 4 <= m_count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
#endif
        for (; i < m_count; ++i) out[i] = inner;
        for (const int32_t column : m_wholeColumns) out[column] = whole;
    }

    struct Mixed {
        int32_t row = -1;
        std::vector<YColor> pixels;
        // One pixel read across the row: `whole` in the whole columns, `inner` in the others.
        bool even = false;
        YColor whole{};
        YColor inner{};
    };

    // Source row `row` mixed across the columns, kept unless it is the row `keep` (which stays
    // where it is). A weight of 0 or 255 takes one pixel unmixed.
    const Mixed& MixedRow(int32_t row, int32_t keep) {
        for (const Mixed& mixed : m_mixed)
            if (mixed.row == row) return mixed;
        Mixed& slot = m_mixed[0].row == keep ? m_mixed[1] : m_mixed[0];
        slot.row = row;
        const YColor* in = &m_source.PixelAt(0, row);
        YColor* out = slot.pixels.data();
        slot.even = m_fillsEvenRows && IsEvenRow(in);
        if (slot.even) {
            slot.whole = in[m_readFirst];
            slot.inner = BlendPixels(slot.whole, slot.whole, 128);
            FillEvenRow(out, slot.whole, slot.inner);
            return slot;
        }
        MixColumnPairs(reinterpret_cast<const uint32_t*>(in), m_source.GetWidth(), m_cells.data(), m_weights.data(),
                       reinterpret_cast<uint32_t*>(out), m_count);
        return slot;
    }

    const YBitmap& m_source;
    int32_t m_count;
    int32_t m_top;
    YStretchMapping m_mapping;
    bool m_bilinear;
    std::vector<int32_t> m_cells;
    std::vector<uint32_t> m_weights;
    std::vector<YColor> m_samples;
    Mixed m_mixed[2];
    // The columns taking one pixel unmixed, the source columns read, and whether rows of one pixel
    // are filled.
    std::vector<int32_t> m_wholeColumns;
    int32_t m_readFirst = 0;
    int32_t m_readLast = -1;
    bool m_fillsEvenRows = false;
    const YColor* m_last = nullptr;
    int32_t m_lastRow = 0;
    uint32_t m_lastWeight = 0;
    // Whether the two rows of the last mix were equal.
    bool m_alikeRows = false;
};

// Runs the rows with the sampler the sampling argument chooses: 0 nearest, 1 bilinear, 2 bicubic;
// a source narrower or lower than two pixels is always sampled by the nearest pixel, and any other
// value draws nothing. Each destination row goes to putRow(first pixel, samples, count). A copy
// that puts the samples down as they are says so (straight): its rows may then be mixed in place,
// and putRow finds the samples at the first pixel already.
template <class PutRow>
void StretchSampledRows(YBitmap& target, const YRect& rect, const YBitmap& source, int32_t sampling,
                        const YStretchMapping& m, PutRow&& putRow, bool straight = false) {
    const bool small = source.GetWidth() < 2 || source.GetHeight() < 2;
    if (small || sampling == YBitmap::kNearest || sampling == YBitmap::kBilinear) {
        YStretchRowSampler sampler(source, rect, m, !small && sampling == YBitmap::kBilinear);
        for (int32_t r = rect.top; r <= rect.bottom; ++r) {
            YColor* out = &target.PixelAt(rect.left, r);
            putRow(out, sampler.Row(r, straight ? out : nullptr), rect.right - rect.left + 1);
        }
    } else if (sampling == YBitmap::kBicubic) {
        StretchRows(target, rect, BicubicSampler{source}, m,
                    [&](YColor& out, YColor sample) { putRow(&out, &sample, 1); });
    }
}

// As StretchSampledRows, with put(pixel, sample) for every pixel.
template <class Put>
void StretchWithSampling(YBitmap& target, const YRect& rect, const YBitmap& source, int32_t sampling,
                         const YStretchMapping& m, Put&& put) {
    StretchSampledRows(target, rect, source, sampling, m,
                       [&](YColor* out, const YColor* samples, int32_t count) {
                           for (int32_t i = 0; i < count; ++i) put(out[i], samples[i]);
                       });
}

#if defined(__SSE2__)
// SampleBilinear at four finite points at once, for sources of at least two pixels a side and
// below 2^24 (where every cell is a float exactly). The cell is the coordinate held inside and
// truncated, the weight the fraction in 255ths rounded to even in the processor's rounding mode as
// RoundEvenSaturated does; fractions beyond an int32 saturate to weight 255 or 0, as there.
class YTurnedSampler4 {
public:
    explicit YTurnedSampler4(const YBitmap& source)
        : m_pixels(source.GetPixels()), m_width(source.GetWidth()), m_height(source.GetHeight()) {}

    bool Usable() const {
        return m_width >= 2 && m_height >= 2 && m_width < (1 << 24) && m_height < (1 << 24);
    }

    void Sample(__m128 x, __m128 y, YColor (&samples)[4]) const {
        __m128i ix, iy, wx, wy;
        CellAndWeight(x, m_width, ix, wx);
        CellAndWeight(y, m_height, iy, wy);
        alignas(16) int32_t cx[4], cy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), ix);
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), iy);
        const auto pair = [&](int32_t k, int32_t below) {
            return _mm_loadl_epi64(
                reinterpret_cast<const __m128i*>(m_pixels + (int64_t{cy[k]} + below) * m_width + cx[k]));
        };
        const auto row = [&](int32_t below) {
            const __m128i p01 = _mm_unpacklo_epi32(pair(0, below), pair(1, below));
            const __m128i p23 = _mm_unpacklo_epi32(pair(2, below), pair(3, below));
            return Mix(_mm_unpacklo_epi64(p01, p23), _mm_unpackhi_epi64(p01, p23), wx);
        };
        const __m128i mixed = Mix(row(0), row(1), wy);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), mixed);
    }

private:
    static void CellAndWeight(__m128 position, int32_t size, __m128i& cell, __m128i& weight) {
        BilinearCellAndWeight4(position, size, cell, weight);
    }
    // first and second mixed by the weights; weight 0 takes first and 255 second unmixed.
    static __m128i Mix(__m128i first, __m128i second, __m128i weights) {
        __m128i mixed = BlendPixels4(first, second, weights);
        const __m128i none = _mm_cmpeq_epi32(weights, _mm_setzero_si128());
        const __m128i all = _mm_cmpeq_epi32(weights, _mm_set1_epi32(255));
        mixed = _mm_or_si128(_mm_and_si128(none, first), _mm_andnot_si128(none, mixed));
        return _mm_or_si128(_mm_and_si128(all, second), _mm_andnot_si128(all, mixed));
    }

    const YColor* m_pixels;
    int32_t m_width;
    int32_t m_height;
};
#endif

// The turned copy: the destination is mapped corner pixel onto corner pixel onto the source
// rectangle and turned by the angle about the source rectangle's centre; every destination pixel
// whose mapped point lies in the closed source rectangle gets put(pixel, bilinear sample). Clipping
// never moves the picture; non-finite input draws nothing, and the samples are held inside the
// source whatever rectangle the caller gives.
template <class Put>
void RotateRows(YBitmap& target, YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop,
                float sourceRight, float sourceBottom, float angle, Put&& put) {
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || !target.GetPixels()) return;
    if (!std::isfinite(sourceLeft) || !std::isfinite(sourceTop) || !std::isfinite(sourceRight) ||
        !std::isfinite(sourceBottom) || !std::isfinite(angle))
        return;
    const YRect unclipped = dest;
    // A zero-sized destination gives infinite or undefined scales, and then no point passes the
    // range tests below.
    const float w = static_cast<float>(int64_t{unclipped.right} - unclipped.left);
    const float h = static_cast<float>(int64_t{unclipped.bottom} - unclipped.top);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    if (target.ClipRectangle(dest)) return;
    const float cx = (sourceLeft + sourceRight) * 0.5f;
    const float cy = (sourceTop + sourceBottom) * 0.5f;
    const float kx = (sourceRight - sourceLeft) / w;
    const float ky = (sourceBottom - sourceTop) / h;
    // A column's distance from the centre depends on the column alone.
    std::vector<float> columnU(static_cast<size_t>(int64_t{dest.right} - dest.left + 1));
    for (int32_t x = dest.left; x <= dest.right; ++x)
        columnU[static_cast<size_t>(x - dest.left)] =
            static_cast<float>(int64_t{x} - unclipped.left) * kx + (sourceLeft - cx);
#if defined(__SSE2__)
    YTurnedSampler4 sampler4(source);
#endif
    for (int32_t y = dest.top; y <= dest.bottom; ++y) {
        const float v = static_cast<float>(int64_t{y} - unclipped.top) * ky + (sourceTop - cy);
        YColor* out = &target.PixelAt(dest.left, y);
        const int32_t count = dest.right - dest.left + 1;
        int32_t i = 0;
#if defined(__SSE2__)
        if (sampler4.Usable()) {
            // Four columns at a time, in the same single-precision steps as the pixel loop below.
            const __m128 cv = _mm_set1_ps(c), sv = _mm_set1_ps(s), cxv = _mm_set1_ps(cx),
                         cyv = _mm_set1_ps(cy);
            const __m128 turnedX = _mm_set1_ps((-s) * v), turnedY = _mm_set1_ps(c * v);
            const __m128 left = _mm_set1_ps(sourceLeft), right = _mm_set1_ps(sourceRight);
            const __m128 top = _mm_set1_ps(sourceTop), bottom = _mm_set1_ps(sourceBottom);
            for (; i + 4 <= count; i += 4) {
                const __m128 u = _mm_loadu_ps(columnU.data() + i);
                const __m128 px = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cv, u), cxv), turnedX);
                const __m128 py = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sv, u), cyv), turnedY);
                const int inside =
                    _mm_movemask_ps(_mm_and_ps(_mm_and_ps(_mm_cmpge_ps(px, left), _mm_cmple_ps(px, right)),
                                               _mm_and_ps(_mm_cmpge_ps(py, top), _mm_cmple_ps(py, bottom))));
                if (inside == 0) continue;
                YColor samples[4];
                sampler4.Sample(px, py, samples);
                for (int32_t k = 0; k < 4; ++k)
                    if (inside & (1 << k)) put(out[i + k], samples[k]);
            }
        }
#endif
        for (; i < count; ++i) {
            const float u = columnU[static_cast<size_t>(i)];
            const float px = (c * u + cx) + (-s) * v;
            if (!(px >= sourceLeft && px <= sourceRight)) continue;
            const float py = (s * u + cy) + c * v;
            if (!(py >= sourceTop && py <= sourceBottom)) continue;
            put(out[i], SampleBilinear(source, px, py));
        }
    }
}

} // namespace raster
