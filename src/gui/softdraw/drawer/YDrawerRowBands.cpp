// The software drawer's paint in two bands of rows at once: one on the painting thread, one on
// the paint helper thread, each through a drawer and a view of the target of its own.

#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/PaintHelperThread.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <algorithm>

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
    softdraw::YPaintHelperThread* helper =
        !rows.IsEmpty() && rows.bottom > rows.top && pixels >= softdraw::kSharedRowsPixels
            ? softdraw::YPaintHelperThread::Get()
            : nullptr;
    if (!helper) {
        paint(*this, YRowSpan::All());
        return;
    }
    // The top band takes every row above the middle and the bottom one every row below it,
    // whatever clip the paint sets.
    const int32_t middle = rows.top + (rows.bottom - rows.top) / 2;
    const YRowSpan spans[2] = {{-YRowSpan::kFar, middle}, {middle + 1, YRowSpan::kFar}};
    YRowBandDrawer top(*this, spans[0].top, spans[0].bottom);
    YRowBandDrawer bottom(*this, spans[1].top, spans[1].bottom);
    softdraw::YWorkShare share(2);
    helper->Run([&] {
        for (int64_t part = 0; share.Next(part);)
            paint(part == 0 ? static_cast<YDrawer&>(top) : bottom, spans[part]);
    });
}
