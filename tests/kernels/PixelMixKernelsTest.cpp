/*
 * Checks the SSE2, AVX2 and AVX-512 builds of two pixel mixing kernels against a plain scalar
 * rule, pixel for pixel. One kernel blends neighbouring pixels of a row, the other blends two
 * rows. The parameterized tests call each build's routine directly, so they don't depend on which
 * one the processor level would select. The dispatch test at the end goes through the shared
 * kernel pointers instead and checks which routine they settle on.
 */
#include "kernels/pixels/PixelMixKernels.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each row of the list expands to a k<name> record; the dispatch test below takes kMixColumnPairs
// and kMixRows from here as its expected routines.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/pixels/PixelMixKernelList.h"
#undef KW_KERNEL

struct MixBuild {
    const char* name;
    int level;
    MixColumnPairsFn columns;
    MixRowsFn rows;
};

const MixBuild kMixBuilds[] = {
    {"SSE2", 2, &kernels_sse2::MixColumnPairs, &kernels_sse2::MixRows},
    {"AVX2", 8, &kernels_avx2::MixColumnPairs, &kernels_avx2::MixRows},
    {"AVX512", 9, &kernels_avx512::MixColumnPairs, &kernels_avx512::MixRows},
};

class PixelMixTest : public ::testing::TestWithParam<MixBuild> {
protected:
    // Skipping in SetUp keeps the test body from running, so a build's instructions are not
    // executed on a processor below its level.
    void SetUp() override {
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }
};

// The rule byte by byte, written out plainly.
uint32_t Mixed(uint32_t first, uint32_t second, uint32_t weight) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (first >> shift) & 255, b = (second >> shift) & 255;
        // The two weights add up to 255 but the shift divides by 256, so results round down: 200
        // and 100 at weight 64 give (6400 + 38200) >> 8 = 174. Even weight 0 changes a byte,
        // turning 255 into 254.
        result |= ((b * weight + a * (255 - weight)) >> 8) << shift;
    }
    return result;
}

// The multiplier is odd, so different indices give different pixels and a read from the wrong
// place shows up. The arithmetic is unsigned because the product wraps.
uint32_t PatternPixel(int32_t i) { return static_cast<uint32_t>(i) * 2654435761u ^ 0x5A3C96F0u; }

// A row whose last pixel ends a page and whose next page may not be read: a kernel reading past
// the row's end faults.
class GuardedRow {
public:
    explicit GuardedRow(int32_t width) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t bytes = static_cast<size_t>(width) * 4;
        // The row's bytes rounded up to whole pages, plus one guard page. With 4096-byte pages,
        // 420 pixels take 1680 bytes, the mapping is 8192 long and the row starts at offset 2416.
        m_size = (bytes + page - 1) / page * page + page;
        m_base = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(m_base, MAP_FAILED);
        mprotect(static_cast<char*>(m_base) + m_size - page, page, PROT_NONE);
        m_row = reinterpret_cast<uint32_t*>(static_cast<char*>(m_base) + m_size - page - bytes);
        for (int32_t i = 0; i < width; ++i) m_row[i] = PatternPixel(i);
    }
    ~GuardedRow() { munmap(m_base, m_size); }
    const uint32_t* Row() const { return m_row; }

private:
    void* m_base = nullptr;
    size_t m_size = 0;
    uint32_t* m_row = nullptr;
};

// The cells and weights of a bilinear stretch of a row of width pixels onto count columns,
// corner onto corner, as the stretch computes them.
void StretchColumns(int32_t width, int32_t count, std::vector<int32_t>& cells, std::vector<uint32_t>& weights) {
    cells.resize(static_cast<size_t>(count));
    weights.resize(static_cast<size_t>(count));
    // A single column would divide by zero, so it gets step 0 and lands on cell 0.
    const float step = count > 1 ? static_cast<float>(width - 1) / static_cast<float>(count - 1) : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) * step;
        int32_t cell = static_cast<int32_t>(u);
        // A cell stands for the pixel pair (cell, cell + 1), so the last usable one is width - 2.
        // For 5 pixels onto 37 columns the last position is 4: the cell becomes 3 and the weight
        // 255, which still selects pixel 4. Widths below 2 have no pair and must not be passed.
        if (cell > width - 2) cell = width - 2;
        cells[static_cast<size_t>(i)] = cell;
        weights[static_cast<size_t>(i)] = static_cast<uint32_t>(std::nearbyint(255.0f * (u - static_cast<float>(cell)))) & 255u;
    }
}

// Reductions to about half (the wide builds' windows), to just under half (runs whose last cell
// is the first one past a window), to a third and a tenth (runs too long for them), no change, enlargements, and cells out of order, each ending at the row's last pair;
// weights of 0 and 255 come in every case (the ends), others in between.
TEST_P(PixelMixTest, ColumnPairsFollowTheRuleForEveryMappingUpToTheRowsEnd) {
    struct Case {
        int32_t width;
        int32_t count;
        bool shuffled;
    } const cases[] = {
        {420, 210, false}, {1000, 470, false}, {1000, 440, false}, {64, 32, false}, {33, 16, false}, {100, 50, false}, {300, 100, false},
        {1000, 100, false}, {40, 40, false}, {17, 60, false}, {5, 37, false}, {64, 48, true}, {2, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " onto " << c.count << (c.shuffled ? ", shuffled" : ""));
        const GuardedRow row(c.width);
        std::vector<int32_t> cells;
        std::vector<uint32_t> weights;
        StretchColumns(c.width, c.count, cells, weights);
        if (c.shuffled)
            for (size_t i = 0; i + 1 < cells.size(); i += 3) std::swap(cells[i], cells[cells.size() - 1 - i]);
        for (size_t i = 0; i < weights.size(); i += 5) weights[i] = i % 2 ? 255u : 0u;
        // The shorter counts use a prefix of the same cells and weights, which shifts where whole
        // vectors end; 3 is less than even a four-pixel vector.
        for (const int32_t count : {c.count, c.count - 1, 3}) {
            if (count < 0) continue;
            // The extra element past the end keeps its marker value unless the kernel writes
            // beyond count.
            std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
            GetParam().columns(row.Row(), c.width, cells.data(), weights.data(), out.data(), count);
            for (int32_t i = 0; i < count; ++i) {
                const size_t at = static_cast<size_t>(i);
                const uint32_t first = row.Row()[cells[at]], second = row.Row()[cells[at] + 1];
                // The column kernel must return the chosen pixel unchanged at weights 0 and 255,
                // where Mixed would darken it slightly. The row kernel has no such exception and
                // follows Mixed at both ends.
                const uint32_t expected = weights[at] == 0 ? first : weights[at] == 255 ? second
                                                                                       : Mixed(first, second, weights[at]);
                ASSERT_EQ(out[at], expected) << "column " << i << " of " << count;
            }
            EXPECT_EQ(out.back(), 0xDEADBEEFu);
        }
    }
}

TEST_P(PixelMixTest, RowsFollowTheRuleForEveryWeight) {
    // 53 is no multiple of 4, 8 or 16, so every vector width leaves a remainder.
    constexpr int32_t kCount = 53;
    std::vector<uint32_t> upper(kCount), lower(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        upper[static_cast<size_t>(i)] = PatternPixel(i);
        lower[static_cast<size_t>(i)] = i % 7 ? PatternPixel(i + 1000) : 0xFFFFFFFFu;
    }
    for (uint32_t weight = 0; weight < 256; ++weight) {
        std::vector<uint32_t> out(kCount + 1, 0xDEADBEEFu);
        GetParam().rows(upper.data(), lower.data(), weight, out.data(), kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            const size_t at = static_cast<size_t>(i);
            ASSERT_EQ(out[at], Mixed(upper[at], lower[at], weight)) << "weight " << weight << ", pixel " << i;
        }
        EXPECT_EQ(out.back(), 0xDEADBEEFu);
    }
    // In place, over the upper row.
    std::vector<uint32_t> inPlace = upper;
    // The output overwrites the upper row, so the kernel has to load pixels before storing over
    // them; the expected values come from the untouched copy.
    GetParam().rows(inPlace.data(), lower.data(), 77, inPlace.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(inPlace[static_cast<size_t>(i)], Mixed(upper[static_cast<size_t>(i)], lower[static_cast<size_t>(i)], 77));
}

INSTANTIATE_TEST_SUITE_P(Builds, PixelMixTest, ::testing::ValuesIn(kMixBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelMixDispatch, PointerHoldsTheRoutineOfEachLevel) {
    // Each call builds its own buffers, since the concurrent check runs this lambda from several
    // threads at once.
    const auto columns = [] {
        std::vector<uint32_t> row(100);
        for (int32_t i = 0; i < 100; ++i) row[static_cast<size_t>(i)] = PatternPixel(i);
        std::vector<int32_t> cells;
        std::vector<uint32_t> weights;
        StretchColumns(100, 40, cells, weights);
        std::vector<uint32_t> out(40);
        MixColumnPairs(row.data(), 100, cells.data(), weights.data(), out.data(), 40);
        // A double holds every 32-bit value exactly, so the comparison of results loses nothing.
        return std::vector<double>(out.begin(), out.end());
    };
    const auto rows = [] {
        std::vector<uint32_t> upper(40), lower(40), out(40);
        for (int32_t i = 0; i < 40; ++i) {
            upper[static_cast<size_t>(i)] = PatternPixel(i);
            lower[static_cast<size_t>(i)] = PatternPixel(i + 40);
        }
        MixRows(upper.data(), lower.data(), 100, out.data(), 40);
        return std::vector<double>(out.begin(), out.end());
    };
    const std::vector<DispatchCase> cases = {
        MakeDispatchCase<MixColumnPairsFn>("MixColumnPairs", MixColumnPairs, kMixColumnPairs, columns),
        MakeDispatchCase<MixRowsFn>("MixRows", MixRows, kMixRows, rows),
    };
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

} // namespace
