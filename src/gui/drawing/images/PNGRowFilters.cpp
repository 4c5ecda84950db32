#include "gui/drawing/images/PNGRowFilters.h"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

namespace pngfilters {
namespace {

constexpr size_t kPixelBytes = 4;
// Bytes in front of every row buffer: the pixel left of the first one reads as zeros there.
constexpr size_t kFront = 16;
constexpr int kFilterCount = 5;

__m128i Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void Store(uint8_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

// Blue, green, red, alpha to red, green, blue, alpha: four pixels a step, the rest one by one.
void ToRGBA(const uint8_t* in, uint8_t* out, size_t pixels) {
    const __m128i kept = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m128i p = Load(in + i * kPixelBytes);
        const __m128i moved = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                           _mm_slli_epi32(_mm_and_si128(p, low), 16));
        Store(out + i * kPixelBytes, _mm_or_si128(_mm_and_si128(p, kept), moved));
    }
    for (; i < pixels; ++i) {
        const uint8_t* p = in + i * kPixelBytes;
        uint8_t* q = out + i * kPixelBytes;
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = p[3];
    }
}

__m128i PaethPredictor(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low =
        PaethLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i high =
        PaethLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    return _mm_packus_epi16(low, high);
}

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
    const int toB = int{b} - c, toA = int{a} - c;
    const int pa = std::abs(toB), pb = std::abs(toA), pc = std::abs(toA + toB);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The magnitudes of the sixteen bytes read as signed values, added into two 64-bit lanes.
__m128i AddMagnitudes(__m128i sum, __m128i bytes) {
    const __m128i magnitudes = _mm_min_epu8(bytes, _mm_sub_epi8(_mm_setzero_si128(), bytes));
    return _mm_add_epi64(sum, _mm_sad_epu8(magnitudes, _mm_setzero_si128()));
}

uint64_t Magnitude(uint8_t value) { return value < 128 ? value : 256u - value; }

// One row's four filtered forms (sub, up, average, Paeth) beside the plain row, with the sums of
// magnitudes of all five.
class RowCandidates {
public:
    RowCandidates(size_t rowBytes, uint32_t allowed) : m_rowBytes(rowBytes), m_allowed(allowed) {
        for (auto& buffer : m_buffers) buffer.assign(kFront + rowBytes, 0);
    }

    // Buffer 0 holds the row to filter, buffer 1 the row above (zeros before the first row).
    uint8_t* Current() { return m_buffers[0].data() + kFront; }
    void NextRow() { m_buffers[0].swap(m_buffers[1]); }

    // Filters the current row; the filter type and its bytes go to out.
    void Filter(uint8_t* out) {
        uint64_t sums[kFilterCount];
        FilterAll(sums);
        int best = 0;
        for (int filter = 1; filter < kFilterCount; ++filter)
            if ((m_allowed >> filter & 1) != 0 && sums[filter] < sums[best]) best = filter;
        out[0] = static_cast<uint8_t>(best);
        std::memcpy(out + 1, Row(best), m_rowBytes);
    }

private:
    // The plain row is buffer 0; the filtered forms are buffers 2 to 5.
    const uint8_t* Row(int filter) { return filter == 0 ? Current() : m_buffers[filter + 1].data() + kFront; }
    uint8_t* FilteredRow(int filter) { return m_buffers[filter + 1].data() + kFront; }

    void FilterAll(uint64_t sums[kFilterCount]) {
        const uint8_t* x = Current();
        const uint8_t* prior = m_buffers[1].data() + kFront;
        uint8_t* out[kFilterCount] = {nullptr, FilteredRow(1), FilteredRow(2), FilteredRow(3),
                                      FilteredRow(4)};
        __m128i lanes[kFilterCount];
        for (auto& lane : lanes) lane = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        size_t i = 0;
        for (; i + 16 <= m_rowBytes; i += 16) {
            const __m128i v = Load(x + i), a = Load(x + i - kPixelBytes);
            const __m128i b = Load(prior + i), c = Load(prior + i - kPixelBytes);
            // The rounded-down mean: the rounded-up one less the low bit of a ^ b.
            const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            const __m128i forms[kFilterCount] = {v, _mm_sub_epi8(v, a), _mm_sub_epi8(v, b),
                                                 _mm_sub_epi8(v, mean),
                                                 _mm_sub_epi8(v, PaethPredictor(a, b, c))};
            for (int filter = 0; filter < kFilterCount; ++filter) {
                lanes[filter] = AddMagnitudes(lanes[filter], forms[filter]);
                if (filter > 0) Store(out[filter] + i, forms[filter]);
            }
        }
        for (int filter = 0; filter < kFilterCount; ++filter)
            sums[filter] =
                static_cast<uint64_t>(_mm_cvtsi128_si64(lanes[filter])) +
                static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes[filter], lanes[filter])));
        FilterRest(i, out, sums);
    }

    // The bytes after the last whole sixteen, one by one.
    void FilterRest(size_t i, uint8_t* const out[kFilterCount], uint64_t sums[kFilterCount]) {
        const uint8_t* x = Current();
        const uint8_t* prior = m_buffers[1].data() + kFront;
        for (; i < m_rowBytes; ++i) {
            const uint8_t v = x[i], a = x[i - kPixelBytes], b = prior[i], c = prior[i - kPixelBytes];
            const uint8_t forms[kFilterCount] = {v, uint8_t(v - a), uint8_t(v - b), uint8_t(v - (a + b) / 2),
                                                 uint8_t(v - PaethPredictor(a, b, c))};
            for (int filter = 0; filter < kFilterCount; ++filter) {
                sums[filter] += Magnitude(forms[filter]);
                if (filter > 0) out[filter][i] = forms[filter];
            }
        }
    }

    size_t m_rowBytes;
    uint32_t m_allowed; // bit n: filter n may be chosen
    std::vector<uint8_t> m_buffers[kFilterCount + 1];
};

// A single row has nothing above it to predict from, a single column nothing to its left: those
// filters are left out for such images, as libpng leaves them out.
uint32_t AllowedFilters(int32_t width, int32_t height) {
    uint32_t allowed = 0x1F;
    if (height == 1) allowed &= ~0x1Cu; // up, average, Paeth
    if (width == 1) allowed &= ~0x1Au;  // sub, average, Paeth
    return allowed;
}

} // namespace

std::vector<uint8_t> FilterImage(const uint8_t* pixels, int32_t width, int32_t height) {
    const size_t rowBytes = static_cast<size_t>(width) * kPixelBytes;
    std::vector<uint8_t> rows((rowBytes + 1) * static_cast<size_t>(height));
    RowCandidates candidates(rowBytes, AllowedFilters(width, height));
    for (int32_t y = 0; y < height; ++y) {
        ToRGBA(pixels + static_cast<size_t>(y) * rowBytes, candidates.Current(), static_cast<size_t>(width));
        candidates.Filter(rows.data() + static_cast<size_t>(y) * (rowBytes + 1));
        candidates.NextRow();
    }
    return rows;
}

} // namespace pngfilters
