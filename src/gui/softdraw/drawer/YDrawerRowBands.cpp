// The software drawer's paint in bands of rows at once, one per thread the paint helpers offer:
// each through a drawer and a view of the target of its own.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A drawer over a view of another drawer's target that draws only a band of its rows; the lines'
// geometry is the whole clip's, so that the band gets the pixels of the paint in one go. Style
// queries are the other drawer's.
class YRowBandDrawer final : public YDrawerToYBitmap {
public:
    YRowBandDrawer(YDrawerToYBitmap& whole, int32_t top, int32_t bottom)
        : YDrawerToYBitmap(nullptr, whole.MayUseGDI()), m_whole(whole) {
        m_view.ViewPixelsOf(*whole.GetTarget());
        m_view.NarrowBandRows(top, bottom);
        m_target = &m_view;
        SetTextShadowAlpha(whole.GetTextShadowAlpha());
    }

    YAlphaMask* GetIcon(int32_t index) override { return m_whole.GetIcon(index); }
    YBitmap* GetStdBitmap(int32_t index) override { return m_whole.GetStdBitmap(index); }
    YFont* GetFont(int32_t index) override { return m_whole.GetFont(index); }
    void GetColor(YColor& color, int32_t index) override { m_whole.GetColor(color, index); }
    void AdjustColor(YColor& color, YColor source) override { m_whole.AdjustColor(color, source); }
    int32_t GetMetric(int32_t index) override { return m_whole.GetMetric(index); }
    int32_t ScaleX(int32_t value) override { return m_whole.ScaleX(value); }
    int32_t ScaleY(int32_t value) override { return m_whole.ScaleY(value); }
    uint8_t GetPaintState() override { return m_whole.GetPaintState(); }
    // The state is the whole drawer's, which the other band reads: it stays as it is.
    void SetPaintState(uint8_t /*state*/) override {}

private:
    YDrawerToYBitmap& m_whole;
    YBitmap m_view;
};

// The last row of each of `parts` bands of the rows, each band of about equal weight where the
// weights weigh anything in them, else of about equal height; every band holds a row at least.
std::vector<int32_t> BandBottoms(const YRect& rows, int32_t parts, const YRowWeights& weights) {
    std::vector<int32_t> bottoms;
    const auto weightOf = [&](int32_t row) {
        const int64_t at = int64_t{row} - weights.first;
        return at >= 0 && at < static_cast<int64_t>(weights.rows.size()) ? std::max<int64_t>(weights.rows[at], 0) : 0;
    };
    int64_t total = 0;
    for (int32_t row = rows.top; row <= rows.bottom; ++row) total += weightOf(row);
    if (total <= 0) {
        for (int32_t part = 0; part < parts; ++part) bottoms.push_back(softdraw::PartOfRows(rows, part, parts).bottom);
        return bottoms;
    }
    int64_t sum = 0;
    for (int32_t row = rows.top; row <= rows.bottom && static_cast<int32_t>(bottoms.size()) + 1 < parts; ++row) {
        sum += weightOf(row);
        const auto band = static_cast<int64_t>(bottoms.size());
        // Enough rows left below for the bands still to come.
        const int64_t rowsLeft = int64_t{rows.bottom} - row;
        if ((sum * parts >= total * (band + 1) || rowsLeft < parts - band) && rowsLeft >= parts - band - 1)
            bottoms.push_back(row);
    }
    bottoms.push_back(rows.bottom);
    return bottoms;
}

} // namespace

void YDrawerToYBitmap::PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights) {
    if (!m_target || !m_target->GetPixels()) {
        paint(*this, YRowSpan::All());
        return;
    }
    // The rows drawn: the clip as the target cuts it to its own band.
    const YRect rows = m_target->GetClip();
    const int64_t pixels = (int64_t{rows.right} - rows.left + 1) * (int64_t{rows.bottom} - rows.top + 1);
    softdraw::YPaintHelpers* helpers = !rows.IsEmpty() ? softdraw::YPaintHelpers::Get() : nullptr;
    const int32_t parts = softdraw::SharedRowsParts(helpers, pixels, int64_t{rows.bottom} - rows.top + 1);
    if (parts < 2) {
        paint(*this, YRowSpan::All());
        return;
    }
    // The first band takes every row above the second's and the last every row below the one
    // before it, whatever clip the paint sets.
    const std::vector<int32_t> bottoms = BandBottoms(rows, parts, weights);
    std::vector<YRowSpan> spans;
    std::vector<std::unique_ptr<YRowBandDrawer>> drawers;
    for (size_t part = 0; part < bottoms.size(); ++part) {
        const int32_t top = part == 0 ? -YRowSpan::kFar : bottoms[part - 1] + 1;
        spans.push_back({top, part + 1 == bottoms.size() ? YRowSpan::kFar : bottoms[part]});
        drawers.push_back(std::make_unique<YRowBandDrawer>(*this, spans.back().top, spans.back().bottom));
    }
    const auto bands = static_cast<int32_t>(bottoms.size());
    softdraw::YWorkShare share(bands);
    helpers->Run(
        [&] {
            for (int64_t part = 0; share.Next(part);)
                paint(*drawers[static_cast<size_t>(part)], spans[static_cast<size_t>(part)]);
        },
        bands - 1);
}
