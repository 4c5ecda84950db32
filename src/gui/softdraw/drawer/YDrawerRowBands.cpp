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

} // namespace

void YDrawerToYBitmap::PaintInRowBands(const YBandPaint& paint) {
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
    std::vector<YRowSpan> spans;
    std::vector<std::unique_ptr<YRowBandDrawer>> drawers;
    for (int32_t part = 0; part < parts; ++part) {
        const YRect band = softdraw::PartOfRows(rows, part, parts);
        spans.push_back({part == 0 ? -YRowSpan::kFar : band.top, part + 1 == parts ? YRowSpan::kFar : band.bottom});
        drawers.push_back(std::make_unique<YRowBandDrawer>(*this, spans.back().top, spans.back().bottom));
    }
    softdraw::YWorkShare share(parts);
    helpers->Run(
        [&] {
            for (int64_t part = 0; share.Next(part);)
                paint(*drawers[static_cast<size_t>(part)], spans[static_cast<size_t>(part)]);
        },
        parts - 1);
}
