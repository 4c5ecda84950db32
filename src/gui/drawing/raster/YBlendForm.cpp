#include "gui/drawing/raster/YBlendForm.h"

#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One row of the planes. The source's factor is its alpha but 256 at 255, the target's weight
// 255 - alpha but 256 at 0: the ends as the rule takes them, worked out without a branch.
void LayRow(const YColor* __restrict source, uint32_t* __restrict products, uint32_t* __restrict rest,
            int32_t width) {
    int32_t x = 0;
#if defined(__SSE2__)
    // Four pixels a step: blue and red are 16-bit halves of a pixel's word already, and each
    // product fits its half (at most 255 x 256).
    const __m128i byte = _mm_set1_epi32(255);
    const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i a = _mm_srli_epi32(p, 24);
        const __m128i factor = _mm_sub_epi32(a, _mm_cmpeq_epi32(a, byte));
        const __m128i weight = _mm_sub_epi32(_mm_sub_epi32(byte, a), _mm_cmpeq_epi32(a, _mm_setzero_si128()));
        const __m128i factors = _mm_or_si128(factor, _mm_slli_epi32(factor, 16));
        const __m128i green = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(products + x),
                         _mm_mullo_epi16(_mm_and_si128(p, evenBytes), factors));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rest + x),
                         _mm_or_si128(_mm_mullo_epi16(green, factor), _mm_slli_epi32(weight, 16)));
    }
#endif
    for (; x < width; ++x) {
        const YColor s = source[x];
        const uint32_t a = s.alpha;
        const uint32_t factor = a + uint32_t{a == 255};
        const uint32_t weight = 255u - a + uint32_t{a == 0};
        products[x] = s.blue * factor | (s.red * factor) << 16;
        rest[x] = s.green * factor | weight << 16;
    }
}

} // namespace

void YBlendForm::Build(const YBitmap& picture, int64_t heldPixelLimit) {
    Clear();
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    if (width <= 0 || height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(YColor);
    const auto sameAsAbove = [&](int32_t y) {
        return std::memcmp(&picture.PixelAt(0, y), &picture.PixelAt(0, y - 1), rowBytes) == 0;
    };
    // Rows equal to each other share one held row where their copies would be more than the
    // caches keep from one blend of the picture to the next (a panel's middle); a smaller repeat
    // (a caption's stretched middle) keeps its copies, so that its rows stay one blend call.
    constexpr int64_t kSharedPixels = 4096;
    m_heldRow.resize(static_cast<size_t>(height));
    int32_t held = 0;
    for (int32_t y = 0; y < height;) {
        int32_t alike = 1;
        while (y + alike < height && sameAsAbove(y + alike)) ++alike;
        const bool shared = int64_t{alike - 1} * width >= kSharedPixels;
        for (int32_t k = 0; k < alike; ++k) m_heldRow[static_cast<size_t>(y + k)] = shared ? held : held + k;
        held += shared ? 1 : alike;
        y += alike;
        // The rows held only grow: the form is given up as soon as they pass the limit, having
        // read no more of the picture than that.
        if (int64_t{held} * width > heldPixelLimit) {
            Clear();
            m_width = width;
            m_height = height;
            m_declined = true;
            return;
        }
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(held);
    m_products = std::make_unique_for_overwrite<uint32_t[]>(count);
    m_rest = std::make_unique_for_overwrite<uint32_t[]>(count);
    for (int32_t y = 0; y < height; ++y) {
        if (y > 0 && m_heldRow[static_cast<size_t>(y)] == m_heldRow[static_cast<size_t>(y - 1)]) continue;
        const size_t at = static_cast<size_t>(m_heldRow[static_cast<size_t>(y)]) * static_cast<size_t>(width);
        LayRow(&picture.PixelAt(0, y), m_products.get() + at, m_rest.get() + at, width);
    }
    // Worked out from the bottom up: a row carries on the run of the row below it where the two
    // are alike that way.
    m_runs.resize(static_cast<size_t>(height));
    for (int32_t y = height - 1; y >= 0; --y) {
        const size_t at = static_cast<size_t>(y);
        const bool last = y == height - 1;
        m_runs[at].repeated = !last && m_heldRow[at + 1] == m_heldRow[at] ? m_runs[at + 1].repeated + 1 : 1;
        m_runs[at].following = !last && m_heldRow[at + 1] == m_heldRow[at] + 1 ? m_runs[at + 1].following + 1 : 1;
    }
    m_width = width;
    m_height = height;
}

int32_t YBlendForm::RowsAtOneStride(int32_t y, int32_t rows, int64_t& stride) const {
    const Run& run = m_runs[static_cast<size_t>(y)];
    if (run.repeated >= 2) {
        stride = 0;
        return std::min(rows, run.repeated);
    }
    stride = m_width;
    return std::min(rows, run.following);
}

void YBlendForm::Clear() {
    m_width = m_height = 0;
    m_declined = false;
    m_products.reset();
    m_rest.reset();
    m_heldRow.clear();
    m_runs.clear();
}
