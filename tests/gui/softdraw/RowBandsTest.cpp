// The software drawer's banded paint: its bands cover the clip's rows once, from top to bottom, one
// per thread the helpers offer, and follow the weights the paint gives its rows.

#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The rows of every band a banded paint over a 600 x 1000 target ran with, top to bottom, the
// unbounded first and last rows cut to the target's.
std::vector<YRowSpan> BandsOf(const YRowWeights& weights) {
    YBitmap target(600, 1000);
    YDrawerToYBitmap drawer(&target, false);
    std::mutex mutex;
    std::vector<YRowSpan> bands;
    drawer.PaintInRowBands(
        [&](YDrawer&, YRowSpan rows) {
            const std::lock_guard<std::mutex> lock(mutex);
            bands.push_back({std::max(rows.top, 0), std::min(rows.bottom, 999)});
        },
        weights);
    std::sort(bands.begin(), bands.end(), [](const YRowSpan& a, const YRowSpan& b) { return a.top < b.top; });
    return bands;
}

void ExpectCoverEveryRowOnce(const std::vector<YRowSpan>& bands) {
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().top, 0);
    EXPECT_EQ(bands.back().bottom, 999);
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_LE(bands[i].top, bands[i].bottom) << i;
        if (i > 0) {
            EXPECT_EQ(bands[i].top, bands[i - 1].bottom + 1) << i;
        }
    }
}

TEST(RowBands, BandsCoverTheClipOnceAndFollowTheRowsWeights) {
    const int32_t threads = softdraw::SharedRowsParts(softdraw::YPaintHelpers::Get(), 600 * 1000, 1000);
    const std::vector<YRowSpan> even = BandsOf({});
    ExpectCoverEveryRowOnce(even);
    EXPECT_EQ(static_cast<int32_t>(even.size()), threads);
    for (const YRowSpan& band : even) EXPECT_NEAR(band.bottom - band.top + 1, 1000 / threads, 1);

    // All the weight in rows 100..199 (in rows of the weights' own, which start at row 50): every
    // band but the last ends there, each with about an equal share of it.
    YRowWeights heavy{50, std::vector<int64_t>(900, 0)};
    std::fill(heavy.rows.begin() + 50, heavy.rows.begin() + 150, 7);
    const std::vector<YRowSpan> weighed = BandsOf(heavy);
    ExpectCoverEveryRowOnce(weighed);
    EXPECT_EQ(static_cast<int32_t>(weighed.size()), threads);
    for (size_t i = 0; i + 1 < weighed.size(); ++i) {
        EXPECT_GE(weighed[i].bottom, 99) << i;
        EXPECT_LE(weighed[i].bottom, 199) << i;
        if (i > 0) {
            EXPECT_NEAR(weighed[i].bottom - weighed[i].top + 1, 100 / threads, 1) << i;
        }
    }
}

} // namespace
