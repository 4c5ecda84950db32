// The graph editor's painting: axis lines, grids and labels (from grids or the editor's own even
// spacing, collecting the snap positions on the way), reference lines, the graphs in two passes,
// cursor lines, the hover label and the zoom rectangle.

#include "graph/editors/YGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YGraphGrid.h"
#include "graph/editors/YPointInRect.h"
#include "graph/editors/YWithAlpha.h"
#include "gui/control/YFinalRows.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/softdraw/drawer/PaintHelpers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Paints the editor in layers: axes, grids and labels first, then the graphs, then cursor lines,
// hover label and zoom rectangle. Two-step graphs are prepared in three stages: begun on the
// painting thread, worked out by PreparePaintApart, which may run on a helper while the axes
// paint, and finished before they are drawn in row bands. OnPaintComing or PaintElement can start
// this early; PaintContent then takes the work over if it still fits, or begins anew. The early
// start is kept in m_preparationAhead, with m_aheadOrder and m_aheadTwoStep describing what it
// covers. The axes also refill the snap positions.
constexpr int32_t kMetricGridAlpha = 38;
constexpr int32_t kMetricGridSmallAlpha = 39;
constexpr int32_t kMetricUnitsAlpha = 40;
constexpr int32_t kLabelFont = 3;

// The colour that stands out against c: each channel scaled towards white for a dark colour and
// towards black for a bright one; the alpha stays.
YColor Contrast(YColor c) {
    // The strongest channel decides. (40, 80, 100) has the peak 100, below 128, and becomes (102,
    // 204, 255), keeping its hue. From 128 up the target is 0, so all channels become black. Pure
    // black has no ratio to keep and turns white, which also avoids dividing by zero.
    const int32_t peak = std::max({c.blue, c.green, c.red});
    const int32_t target = peak < 128 ? 255 : 0;
    const auto scale = [&](uint8_t v) { return static_cast<uint8_t>(peak == 0 ? target : v * target / peak); };
    return {scale(c.blue), scale(c.green), scale(c.red), c.alpha};
}

YColor Grey(YColor c) {
    // The weights are fractions of 65536 and add up to 65535, so the sum cannot overflow a byte
    // after the shift: pure red gives 76, white gives 254.
    const auto grey = static_cast<uint8_t>((c.red * 19595 + c.green * 38469 + c.blue * 7471) >> 16);
    return {grey, grey, grey, c.alpha};
}

} // namespace

// One painting's derived values and the axis steps.
class YGraphEditorPainter {
public:
    YGraphEditorPainter(YGraphEditor& editor, YDrawer& drawer) : e(editor), d(drawer) {}

    // Derive has to come first, as the steps below read the rectangles, spacings and colours it
    // stores.
    void PaintAxes() {
        Derive();
        const uint32_t colorize = e.colorize;
        e.colorize = 0;
        if (e.flags2 & YGraphEditor::kAxisLines) {
            const YLineStyle pen{label, 1, 1};
            d.Line({plot.left, plot.bottom}, {plot.right, plot.bottom}, pen);
            d.Line({plot.left, plot.top}, {plot.left, plot.bottom}, pen);
        }
        // The snap lists describe this painting alone. GridLines fills them again from the grids'
        // layouts; evenly spaced lines add nothing. The prepared flags are cleared along with
        // them, so that Snap does not take the new lists for ones it has already prepared.
        e.m_snapX.clear();
        e.m_snapX.shrink_to_fit();
        e.m_snapY.clear();
        e.m_snapY.shrink_to_fit();
        e.m_snapXPrepared = false;
        e.m_snapYPrepared = false;
        {
            // Held across the three axes, which lay out the grids and paint from them. The
            // reference lines use no grid and come after the lock.
            YLockGuard guard(e.gridLock, true, 1);
            XAxis();
            LeftYAxis();
            RightYAxis();
        }
        References();
        e.colorize = colorize;
    }

private:
    void Derive() {
        plot = e.GetPlotRect();
        client = e.GetEditorClientRect();
        font = d.GetFont(kLabelFont);
        sX = e.Scale(e.xLabelSpacing);
        sY = e.Scale(e.yLabelSpacing);
        d.GetColor(style, 1);
        // Adding one makes a full alpha a factor of 256, so the shift gives the metric back
        // unchanged: 64 stays 64 at alpha 255 and becomes 32 at alpha 127.
        const int32_t styleAlpha = style.alpha + 1;
        // An alpha of 0 in labelColor or gridColor means that the owner set no colour, and the
        // style's colour is used instead.
        label = e.labelColor.alpha != 0 ? e.labelColor
                                        : WithAlpha(style, (d.GetMetric(kMetricUnitsAlpha) * styleAlpha) >> 8);
        const YColor contrast = Contrast(style);
        if (e.gridColor.alpha != 0) {
            major = e.gridColor;
            // Half the major alpha: 255 gives 128.
            minor = WithAlpha(e.gridColor, (e.gridColor.alpha + 1) >> 1);
        } else {
            major = WithAlpha(contrast, (d.GetMetric(kMetricGridAlpha) * styleAlpha) >> 8);
            minor = WithAlpha(contrast, (d.GetMetric(kMetricGridSmallAlpha) * styleAlpha) >> 8);
        }
    }

    // While m_batchColumns is set, the line is just collected; BatchedColumns paints it later.
    void VLine(int32_t x, YColor color) {
        YRect r{x, plot.top, x, plot.bottom};
        if (m_batchColumns) {
            m_columns.push_back({r, {}, color, 0, YBlendShape::kRectangle});
            return;
        }
        d.FillRectangle(r, color, 1);
    }
    // The vertical lines that `lines` draws, painted together as one batch of shapes under the
    // clip: the same pixels, row by row instead of column by column.
    template <class Lines> void BatchedColumns(Lines lines) {
        m_batchColumns = true;
        lines();
        m_batchColumns = false;
        if (m_columns.empty()) return;
        // The clip is read here, so the batch falls under whatever clip the caller has set around
        // this call.
        YRect clip;
        d.GetClipRectangle(clip);
        const YBlendShapeLayer layer{clip, m_columns.data(), m_columns.size()};
        d.BlendShapeLayers(&layer, 1);
        // The layer points into m_columns, so the list may be emptied after the drawing but not
        // before it.
        m_columns.clear();
    }
    // A horizontal line already lies in one row, so it is painted directly without a batch.
    void HLine(int32_t y, YColor color) {
        YRect r{plot.left, y, plot.right, y};
        d.FillRectangle(r, color, 1);
    }
    void Text(const YString& text, YRect rect, uint8_t flags) {
        if (font) d.AlignedTextOut(*font, rect, text, flags, label, 1);
    }
    bool ClipIsEmpty() {
        YRect clip;
        d.GetClipRectangle(clip);
        return clip.IsEmpty();
    }
    // A negative alignment or fontIndex leaves what the layout chose; the colour is replaced in
    // every label.
    void PaintLabels(YGraphGridLayout& layout, int32_t alignment, int32_t fontIndex) {
        for (auto& record : layout.labels) {
            YText& text = record->label.Edit();
            text.colorIndex = -1;
            text.color = label;
            if (alignment >= 0) text.alignment = alignment;
            if (fontIndex >= 0) text.fontIndex = fontIndex;
            text.Paint(&e, d, record->labelRect, -1, 255);
        }
    }

    // The grid lines of a layout along one axis: labelled lines in the major colour (the ends left
    // to the axis lines), then the bare lines or the subdivisions between labels in the minor one.
    template <class Draw>
    void GridLines(const YGraphGridLayout& layout, int32_t subdivisions, std::vector<double>& snaps, Draw draw) {
        const size_t count = layout.labels.size();
        const bool axisLines = (e.flags2 & YGraphEditor::kAxisLines) != 0;
        for (size_t i = 0; i < count; ++i) {
            // With axis lines on, the first and last labels get neither a grid line nor a snap
            // position. With them off, both ends are drawn and recorded like the rest.
            if (axisLines && (i == 0 || i + 1 == count)) continue;
            draw(static_cast<int32_t>(layout.labels[i]->pixel), major);
            snaps.push_back(layout.labels[i]->position);
        }
        // Bare lines from the grid replace the subdivisions; the two are not mixed.
        if (!layout.lines.empty()) {
            for (const auto& bare : layout.lines) {
                draw(static_cast<int32_t>(bare.pixel), minor);
                snaps.push_back(bare.position);
            }
            return;
        }
        if (subdivisions < 1) return;
        // Written as i + 1 < count, because count - 1 would wrap around for a layout without
        // labels.
        for (size_t i = 0; i + 1 < count; ++i) {
            const YGraphGridLabel& a = *layout.labels[i];
            const YGraphGridLabel& b = *layout.labels[i + 1];
            const auto pa = static_cast<int32_t>(a.pixel);
            const auto pb = static_cast<int32_t>(b.pixel);
            for (int32_t j = 1; j < subdivisions; ++j) {
                // Multiplying before dividing keeps the rounding from adding up: from 100 to 150
                // in 4 parts the lines fall on 112, 125 and 137. If b lies before a, the negative
                // difference leads the right way too. The snap positions are divided in floating
                // point, so they stay exact where the pixels are rounded.
                draw(pa + (pb - pa) * j / subdivisions, minor);
                snaps.push_back(a.position + (b.position - a.position) * j / subdivisions);
            }
        }
    }

    void XAxis() {
        // An override takes the place of the regular grid. If there is no grid, or its Layout
        // returns false, the even spacing below is used.
        YGraphGrid* grid = e.xGridOverride ? e.xGridOverride : e.xGrid;
        const bool labels = (e.flags1 & YGraphEditor::kLabelsX) != 0;
        if (grid) {
            YGraphGridLayout layout;
            const YRect band{plot.left, plot.bottom + 1, plot.right, client.bottom};
            if (grid->Layout(d, band, YGraphGrid::kHorizontal, layout, {4, labels}, e.GetXStart(), e.GetXEnd(),
                             kLabelFont)) {
                // The clip covers the plot and the label band beneath it, since both the grid
                // lines and the labels are painted under it.
                YDrawerClipSaver clip(d, {plot.left, plot.top, plot.right, client.bottom});
                if (!ClipIsEmpty()) {
                    if (labels) PaintLabels(layout, -1, -1);
                    if (e.flags2 & YGraphEditor::kGridX)
                        BatchedColumns([&] {
                            GridLines(layout, e.xSubdivisions, e.m_snapX, [this](int32_t x, YColor c) { VLine(x, c); });
                        });
                }
                // Once the grid has laid out, the even spacing is skipped, even if the clip left
                // nothing to paint.
                return;
            }
        }
        const int32_t width = plot.right - plot.left + 1;
        // Both spacings serve as divisors further down, so neither may be zero.
        if (sX <= 0 || sY <= 0) return;
        if (labels) {
            // The values at the visible ends: a range of 0 to 200 seen from 0.25 to 0.75 gives 50
            // and 150.
            const double a = e.xLow + (e.xHigh - e.xLow) * e.GetXStart();
            const double b = e.xLow + (e.xHigh - e.xLow) * e.GetXEnd();
            YString text;
            e.xLabel(text, e, a);
            Text(text, {plot.left, plot.bottom + 1, plot.right, client.bottom}, 0x18);
            e.xLabel(text, e, b);
            Text(text, {plot.left, plot.bottom + 1, plot.right, client.bottom}, 0x1A);
            // A width of 600 with a spacing of 60 makes 10 intervals, so 9 labels go between the
            // two end labels. If the width holds fewer than two spacings, the loop does not run,
            // which also keeps n = 0 from dividing.
            const int32_t n = width / sX;
            for (int32_t k = 1; k < n; ++k) {
                const int32_t x = plot.left + k * width / n;
                e.xLabel(text, e, a + (b - a) * k / n);
                Text(text, {x - e.xLabelSpacing, plot.bottom + 1, x + e.xLabelSpacing, client.bottom}, 0x19);
            }
        }
        if (e.flags2 & YGraphEditor::kGridX) {
            // With a width of 600, spacings 60 and 30 and 4 subdivisions, n is 10 * 4 * 2 = 80: a
            // line every 7.5 pixels, each fourth one major. The last factor makes X lines denser
            // when labels are spaced wider in X than in Y. With xSubdivisions 0, n is 0 and the
            // modulo below is not reached.
            const int32_t n = (width / sX) * e.xSubdivisions * std::max(1, sX / sY);
            BatchedColumns([&] {
                for (int32_t k = 1; k < n; ++k)
                    VLine(plot.left + k * width / n, k % e.xSubdivisions == 0 ? major : minor);
            });
        }
    }

    void LeftYAxis() {
        YGraphGrid* grid = e.leftYGridOverride ? e.leftYGridOverride : e.leftYGrid;
        const bool labels = (e.flags1 & YGraphEditor::kLabelsLeftY) != 0;
        const bool follows = (e.flags2 & YGraphEditor::kLeftYFollowsView) != 0;
        // An axis that does not follow the view shows its full range, 0 to 1, however far the plot
        // is zoomed.
        const double viewLow = follows ? e.GetYStart() : 0;
        const double viewHigh = follows ? e.GetYEnd() : 1;
        if (grid) {
            YGraphGridLayout layout;
            const YRect band{client.left, plot.top, plot.left - 4, plot.bottom};
            if (grid->Layout(d, band, YGraphGrid::kVertical, layout, {4, labels}, viewLow, viewHigh, kLabelFont)) {
                // Wider than the band given to Layout: it reaches over the plot as well, where the
                // horizontal grid lines go.
                YDrawerClipSaver clip(d, {client.left, plot.top, plot.right, plot.bottom});
                if (!ClipIsEmpty()) {
                    if (labels) PaintLabels(layout, 2, -1);
                    if (e.flags2 & YGraphEditor::kGridY)
                        GridLines(layout, e.ySubdivisions, e.m_snapY, [this](int32_t y, YColor c) { HLine(y, c); });
                }
                return;
            }
        }
        const int32_t height = plot.bottom - plot.top + 1;
        if (sX <= 0 || sY <= 0) return;
        if (labels) SpacedYLabels(e.leftYLabel, e.leftYLow, e.leftYHigh, viewLow, viewHigh,
                                  {client.left, plot.top, plot.left - 4, plot.bottom}, true);
        if (e.flags2 & YGraphEditor::kGridY) {
            // The same count as for X with the spacings swapped. A height of 300 with spacings 30
            // and 60 gives 10 * 4 * 1 = 40, as 30 / 60 is 0 and max raises it to 1. Lines are
            // counted from the bottom.
            const int32_t n = (height / sY) * e.ySubdivisions * std::max(1, sY / sX);
            for (int32_t k = 1; k < n; ++k)
                HLine(plot.bottom - k * height / n, k % e.ySubdivisions == 0 ? major : minor);
        }
    }

    // Labels at both ends of a Y axis and evenly between them, right-aligned on the left side and
    // left-aligned on the right side.
    void SpacedYLabels(YGraphEditor::LabelFunction function, double lo, double hi, double viewLow, double viewHigh,
                       const YRect& band, bool leftSide) {
        const double a = lo + (hi - lo) * viewLow;
        const double b = lo + (hi - lo) * viewHigh;
        YString text;
        function(text, e, a);
        Text(text, band, leftSide ? 0x16 : 0x14);
        function(text, e, b);
        Text(text, band, leftSide ? 0x12 : 0x10);
        const int32_t height = plot.bottom - plot.top + 1;
        const int32_t n = height / sY;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t y = plot.bottom - k * height / n;
            // Position and value advance together from the bottom. With a = 2, b = 6, a height of
            // 300 and n = 10, k = 5 puts the text 4 at 150 pixels above the bottom.
            function(text, e, a + (b - a) * k / n);
            Text(text, {band.left, y - 10, band.right, y + 10}, leftSide ? 0x1A : 0x18);
        }
    }

    void RightYAxis() {
        YGraphGrid* grid = e.rightYGridOverride ? e.rightYGridOverride : e.rightYGrid;
        const bool follows = (e.flags2 & YGraphEditor::kRightYFollowsView) != 0;
        const double viewLow = follows ? e.GetYStart() : 0;
        const double viewHigh = follows ? e.GetYEnd() : 1;
        if (grid) {
            YGraphGridLayout layout;
            const YRect band{plot.right + 4, plot.top, client.right, plot.bottom};
            // The right axis paints labels and no grid lines. A grid that lays out shows its
            // labels whatever kLabelsRightY says; that flag governs the even spacing. The layout
            // is asked with font -1, and PaintLabels puts in the label font afterwards.
            if (grid->Layout(d, band, YGraphGrid::kVertical, layout, {4, true}, viewLow, viewHigh, -1)) {
                YDrawerClipSaver clip(d, {plot.right, plot.top, client.right, plot.bottom});
                if (!ClipIsEmpty()) PaintLabels(layout, 1, kLabelFont);
                return;
            }
        }
        if (!(e.flags2 & YGraphEditor::kLabelsRightY) || sY <= 0) return;
        SpacedYLabels(e.rightYLabel, e.rightYLow, e.rightYHigh, viewLow, viewHigh,
                      {plot.right + 4, plot.top, client.right, plot.bottom}, false);
    }

    void References() {
        if (!(e.flags3 & (YGraphEditor::kRisingReference | YGraphEditor::kFallingReference))) return;
        const double viewWidth = e.GetXEnd() - e.GetXStart();
        const double viewHeight = e.GetYEnd() - e.GetYStart();
        // A view of no width has no place for the lines.
        if (viewWidth == 0 || viewHeight == 0) return;
        // In a zoomed view the ends of a reference line can lie outside the plot, and the clip
        // cuts them off there.
        YDrawerClipSaver clip(d, plot);
        if (ClipIsEmpty()) return;
        const auto px = [&](double v) {
            return static_cast<int32_t>(std::lround(plot.left + (v - e.GetXStart()) * (plot.right - plot.left) / viewWidth));
        };
        const auto py = [&](double v) {
            return static_cast<int32_t>(
                std::lround(plot.bottom - (v - e.GetYStart()) * (plot.bottom - plot.top) / viewHeight));
        };
        const YLineStyle pen{major, 1, 1};
        if (e.flags3 & YGraphEditor::kRisingReference)
            d.Line({px(e.xLow), py(e.leftYLow)}, {px(e.xHigh), py(e.leftYHigh)}, pen);
        if (e.flags3 & YGraphEditor::kFallingReference)
            d.Line({px(e.xLow), py(e.leftYHigh)}, {px(e.xHigh), py(e.leftYLow)}, pen);
    }

    YGraphEditor& e;
    YDrawer& d;
    // Set just while BatchedColumns collects lines; VLine reads it to choose between collecting
    // and painting.
    bool m_batchColumns = false;
    std::vector<YBlendShape> m_columns;
    // From here on, the fields are values of a single painting, filled by Derive.
    YRect plot;
    YRect client;
    YFont* font = nullptr;
    int32_t sX = 0;
    int32_t sY = 0;
    YColor style;
    YColor label;
    YColor major;
    YColor minor;
};

// If OnPaintComing has already started the preparation, it is kept; otherwise it starts here,
// which still leaves the element's painting to run beside it.
bool YGraphEditor::PaintElement(YDrawer& drawer, uint8_t state) {
    // The element paints pixels only; the preparation works out geometry from the graphs, which
    // the element does not touch, so the helper works it out meanwhile instead of beside the axes
    // alone, where the painting thread used to wait for it.
    if (!m_preparationAhead) StartPreparationAhead(drawer);
    bool goOn = false;
    try {
        goOn = YControl::PaintElement(drawer, state);
    } catch (...) {
        // An exception or a false result means that no content paint will take the preparation, so
        // it is ended here instead of running on behind the caller.
        m_preparationAhead.reset();
        throw;
    }
    if (!goOn) m_preparationAhead.reset();
    return goOn;
}

void YGraphEditor::OnPaintComing(YDrawer& drawer) {
    // The window's background does not touch the graphs either: started here, the preparation runs
    // beside the background and the element. Whatever may change between here and the content's
    // paint is checked there (TakePreparationAhead).
    StartPreparationAhead(drawer);
}

// The normal case finds nothing left, since PaintContent moves the preparation out. This catches a
// pass that began but did not reach the content.
void YGraphEditor::OnPaintPassEnded() { m_preparationAhead.reset(); }

void YGraphEditor::StartPreparationAhead(YDrawer& drawer) {
    // An earlier preparation has to end before its graphs are begun again and the order and step
    // lists are rewritten.
    m_preparationAhead.reset();
    // Before-paint handlers may change the graphs and a changed size forces a new layout. Either
    // would make work done now useless.
    if (!m_beforePaint.IsEmpty() || GetSize() != m_laidOutSize || m_plot.IsEmpty()) return;
    softdraw::YPaintHelpers* helpers = softdraw::YPaintHelpers::Get();
    if (!helpers) return;
    m_aheadOrder = GraphsInPaintOrder();
    if (m_aheadOrder.empty()) return;
    // All graphs are asked before the first one is begun, so a refusal leaves none half prepared.
    for (const YGraph* graph : m_aheadOrder)
        if (!graph->BeginsAhead()) return;
    m_aheadTwoStep.clear();
    for (YGraph* graph : m_aheadOrder) m_aheadTwoStep.push_back(graph->BeginPreparePaint(*this, drawer));
    m_preparationAhead = std::make_unique<softdraw::YStartedPart>(
        helpers, [order = m_aheadOrder, twoStep = m_aheadTwoStep] {
            for (size_t i = 0; i < order.size(); ++i)
                if (twoStep[i]) order[i]->PreparePaintApart();
        });
}

std::unique_ptr<softdraw::YStartedPart> YGraphEditor::TakePreparationAhead(
    std::unique_ptr<softdraw::YStartedPart> started, YDrawer& drawer, const std::vector<YGraph*>& order) {
    if (!started) return nullptr;
    // The order must be the same graph for graph, and each two-step graph must confirm that it
    // would begin just as it did. One-step graphs prepared nothing and are not asked. Equal orders
    // also guarantee that the index fits m_aheadTwoStep.
    bool alike = order == m_aheadOrder;
    for (size_t i = 0; alike && i < order.size(); ++i)
        alike = !m_aheadTwoStep[i] || order[i]->BeginsAlike(*this, drawer);
    if (alike) return started;
    // The outdated work must be over before the caller begins the same graphs again, or two
    // threads would use them at once.
    started->Finish();
    return nullptr;
}

void YGraphEditor::PaintContent(YDrawer& drawer) {
    // Thousands of points are walked and their shapes made on every call, and the paint fires the
    // before-paint event: once per pass, not once per band.
    PaintWindowInOneBand();
    AskForPaintNotices();
    // Whatever way the paint goes on, a preparation started ahead is over before it returns.
    std::unique_ptr<softdraw::YStartedPart> ahead = std::move(m_preparationAhead);
    LayOutIfResized();
    if (m_plot.IsEmpty()) return;
    m_beforePaint.Fire(*this);
    // Taken after the before-paint event, whose handlers may add, hide or reorder graphs.
    const std::vector<YGraph*> order = GraphsInPaintOrder();
    std::unique_ptr<softdraw::YStartedPart> started = TakePreparationAhead(std::move(ahead), drawer, order);
    std::vector<bool> twoStep;
    if (started)
        twoStep = m_aheadTwoStep;
    else
        for (YGraph* graph : order) twoStep.push_back(graph->BeginPreparePaint(*this, drawer));
    PaintAxesBesidePreparation(drawer, order, twoStep, started.get());
    // Cleared before the graphs are finished and painted, because they set the text anew through
    // SetHoverText. The mouse is also read here once, so the graphs and all the drawing after them
    // use the same position.
    m_hoverText = YString();
    mousePosition = GetMousePosition();
    PaintGraphs(drawer, order, twoStep);

    const bool mouseInside = Inside(m_plot, mousePosition);
    if ((flags3 & (kCursorLineX | kCursorLineY)) && mouseInside) {
        YColor c;
        drawer.GetColor(c, 1);
        // About a third of the colour's alpha: 255 gives 80.
        c.alpha = static_cast<uint8_t>((c.alpha * 80 + 80) >> 8);
        if (flags3 & kCursorLineY) {
            YRect row{m_plot.left, mousePosition.y, m_plot.right, mousePosition.y};
            drawer.FillRectangle(row, c, 1);
        }
        if (flags3 & kCursorLineX) {
            YRect column{mousePosition.x, m_plot.top, mousePosition.x, m_plot.bottom};
            drawer.FillRectangle(column, c, 1);
        }
    }
    // A text set by a graph wins over the point label.
    if (!m_hoverText.IsEmpty()) {
        DrawHoverLabel(drawer, m_hoverText, hoverColor, hoverPosition);
    } else if ((flags3 & kPointLabel) && mouseInside) {
        const YPointF view = PixelToView(mousePosition);
        // The fraction is turned into axis values: 0.4 in a range from 0 to 200 gives 80. The
        // vertical value uses the left axis.
        const YPointF point{xLow + (xHigh - xLow) * view.x, leftYLow + (leftYHigh - leftYLow) * view.y};
        YString text;
        pointLabel(text, *this, point);
        DrawHoverLabel(drawer, text, YColor{}, {kAtMouse, kAtMouse});
    }
    if (flags1 & kZoomDrag) {
        const double width = GetXEnd() - GetXStart();
        const double height = GetYEnd() - GetYStart();
        // The drag points are kept as fractions of the full range and are mapped back through the
        // current view. For a view from 0.2 to 0.6 on a plot 400 pixels across, 0.3 lies 100
        // pixels from the left. The test keeps an empty view from dividing by zero.
        if (width != 0 && height != 0) {
            const auto px = [&](double v) {
                return static_cast<int32_t>(std::lround(m_plot.left + (v - GetXStart()) / width * (m_plot.right - m_plot.left)));
            };
            const auto py = [&](double v) {
                return static_cast<int32_t>(
                    std::lround(m_plot.bottom - (v - GetYStart()) / height * (m_plot.bottom - m_plot.top)));
            };
            DrawSelectionRectangle(drawer, {px(dragStart.x), py(dragStart.y), px(dragEnd.x), py(dragEnd.y)}, 4);
        }
    }
}

std::vector<YGraph*> YGraphEditor::GraphsInPaintOrder() const {
    std::vector<YGraph*> order;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (auto it = m_graphs.rbegin(); it != m_graphs.rend(); ++it) {
            YGraph* graph = *it;
            const bool second = (graph->flags & YGraph::kSecondPass) != 0;
            if (graph->IsShown() && !graph->companion && second == (pass == 1)) order.push_back(graph);
        }
    return order;
}

void YGraphEditor::PaintAxesBesidePreparation(YDrawer& drawer, const std::vector<YGraph*>& order,
                                              const std::vector<bool>& twoStep, softdraw::YStartedPart* started) {
    const auto axes = [&] {
        // A failure in the axes is contained here, so the graphs still get painted; standard
        // exceptions are reported as well.
        try {
            YGraphEditorPainter(*this, drawer).PaintAxes();
        } catch (const YException&) {
        } catch (const std::exception&) {
            ReportSystemException(YString("SYSTEM EXCEPTION! YGraphEditor::Paint axes"));
        }
    };
    const auto prepare = [&] {
        for (size_t i = 0; i < order.size(); ++i)
            if (twoStep[i]) order[i]->PreparePaintApart();
    };
    if (started) {
        // The helper is already at work, so the axes use the time before Finish makes sure that
        // the preparation is done.
        axes();
        started->Finish();
        return;
    }
    softdraw::YPaintHelpers* helpers =
        std::find(twoStep.begin(), twoStep.end(), true) != twoStep.end() ? softdraw::YPaintHelpers::Get() : nullptr;
    if (!helpers) {
        axes();
        prepare();
        return;
    }
    // The painting thread paints the axes; the preparation goes to a helper, or to the painting
    // thread after the axes when no helper has taken it by then.
    const std::thread::id painter = std::this_thread::get_id();
    // The share holds a single part, so prepare runs once although both threads may execute the
    // function below. The painting thread reaches for it after the axes, which gives a helper time
    // to take it first.
    softdraw::YWorkShare share(1);
    helpers->Run(
        [&] {
            if (std::this_thread::get_id() == painter) axes();
            for (int64_t part = 0; share.Next(part);) prepare();
        },
        1);
}

void YGraphEditor::PaintGraphs(YDrawer& drawer, const std::vector<YGraph*>& order, const std::vector<bool>& twoStep) {
    // A run of graphs that paint in two steps is prepared graph by graph, then drawn in bands of
    // rows at once, graph by graph in each; a graph that paints in one step paints in its turn.
    // The bands of the last run tell the window the rows done from the top above what the editor
    // paints after its graphs, which it may show meanwhile.
    std::vector<const YGraph*> prepared;
    const auto drawPrepared = [&](YFinalRows* final) {
        if (prepared.empty()) return;
        YRowWeights weights;
        // One weight per row of the control, starting at 0; the graphs add their own load, and the
        // total guides the split into bands.
        weights.rows.assign(static_cast<size_t>(std::max(GetSize().height, 0)), 0);
        for (const YGraph* graph : prepared) graph->AddRowWeights(weights);
        drawer.PaintInRowBands(
            [&](YDrawer& band, YRowSpan rows) {
                // Within a band the graphs keep their order, so overlaps look as if each graph had
                // been painted whole in turn.
                for (const YGraph* graph : prepared) graph->PaintPrepared(*this, band, rows);
                if (final) final->BandDone(rows);
            },
            weights);
        prepared.clear();
    };
    for (size_t i = 0; i < order.size(); ++i) {
        YGraph* graph = order[i];
        if (twoStep[i]) {
            graph->FinishPreparePaint(*this);
            prepared.push_back(graph);
            continue;
        }
        // What was collected lies beneath this graph and must be drawn first. No final rows are
        // reported here, since this graph may still paint over them. For two-step A and B,
        // one-step C and two-step D, the sequence is A with B, then C, then D.
        drawPrepared(nullptr);
        graph->Paint(*this, drawer);
    }
    YFinalRows final(*this);
    // Asked after the graphs have been finished or painted, as the answer depends on the hover
    // text they set.
    if (final.Wanted()) final.EndAbove(FirstRowPaintedAfterGraphs(drawer));
    drawPrepared(final.Wanted() ? &final : nullptr);
}

// Mirrors the conditions under which PaintContent paints after the graphs. Whatever is added there
// needs its share here, or rows would be reported as done and then painted over. With just the
// horizontal cursor line at row 150, the rows above 150 are final.
int32_t YGraphEditor::FirstRowPaintedAfterGraphs(YDrawer& drawer) {
    int32_t first = YRowSpan::kFar;
    const bool mouseInside = Inside(m_plot, mousePosition);
    if ((flags3 & kCursorLineX) && mouseInside) first = std::min(first, m_plot.top);
    if ((flags3 & kCursorLineY) && mouseInside) first = std::min(first, mousePosition.y);
    // A label's text may reach a little beyond its box.
    constexpr int32_t kTextReach = 4;
    if (!m_hoverText.IsEmpty()) {
        const YRect box = HoverLabelBox(drawer, m_hoverText, hoverPosition);
        if (!box.IsEmpty()) first = std::min(first, box.top - kTextReach);
    } else if ((flags3 & kPointLabel) && mouseInside) {
        // Its text is known only as it paints.
        first = std::min(first, m_plot.top - kTextReach);
    }
    // The zoom rectangle may reach beyond the plot.
    if (flags1 & kZoomDrag) first = -YRowSpan::kFar;
    return first;
}

YRect YGraphEditor::HoverLabelBox(YDrawer& drawer, const YString& text, YPoint position) {
    YFont* font = drawer.GetFont(-1);
    if (!font || !font->GetFace()) return {0, 0, -1, -1};
    YSize size;
    font->GetFace()->MeasureText(size, text);
    // Two pixels on each side, matching the inset of the text in DrawTextBox.
    const int32_t w = size.width + 4;
    const int32_t h = size.height + 4;
    // The x coordinate alone decides; y is then ignored.
    const bool atMouse = position.x == kAtMouse;
    const YPoint at = atMouse ? mousePosition : position;
    const int32_t d = atMouse ? Scale(20) : 0;
    int32_t top = std::max(at.y, m_plot.top) + d;
    // A box that does not fit below flips above the point. In a plot from 0 to 300 with the mouse
    // at 290, a height of 20 and a distance of 20, top would be 310 and becomes 290 - 20 - 1 - 20
    // = 249. A box taller than the plot starts at its top. The horizontal placement works the same
    // way.
    if (top + h > m_plot.bottom) top = std::max(m_plot.top, std::min(at.y, m_plot.bottom) - h - 1 - d);
    int32_t left = std::max(at.x, m_plot.left) + d;
    if (left + w > m_plot.right) left = std::max(m_plot.left, std::min(at.x, m_plot.right) - w - 1 - d);
    return {left, top, left + w - 1, top + h - 1};
}

void YGraphEditor::DrawHoverLabel(YDrawer& drawer, const YString& text, YColor color, YPoint position) {
    const YRect box = HoverLabelBox(drawer, text, position);
    if (box.IsEmpty()) return;
    YColor textColor = color;
    // An alpha of 0 asks for a default: the colour that contrasts with the style's.
    if (textColor.alpha == 0) {
        drawer.GetColor(textColor, 1);
        textColor = Contrast(textColor);
    }
    // Derived from the text colour, so the two stay apart: white text gets a black box.
    const YColor boxColor = Grey(Contrast(textColor));
    DrawTextBox(drawer, box, text, textColor, boxColor);
}

void YGraphEditor::DrawTextBox(YDrawer& drawer, const YRect& box, const YString& text, YColor textColor,
                               YColor boxColor) {
    YRect outline = box;
    drawer.Rectangle(outline, boxColor, 1);
    YRect inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    // The inside is more transparent than the outline, so the graphs show through: an alpha of 255
    // becomes 100.
    drawer.FillRectangle(inner, WithAlpha(boxColor, (boxColor.alpha * 100 + 100) >> 8), 1);
    YRect textRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    if (YFont* font = drawer.GetFont(-1)) drawer.AlignedTextOut(*font, textRect, text, 0, textColor, 1);
}

void YGraphEditor::DrawSelectionRectangle(YDrawer& drawer, YRect rect, uint32_t colorValue) {
    // The corners come in the direction of the drag, so a drag to the left or upwards arrives
    // reversed.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    YColor fill;
    drawer.GetColor(fill, static_cast<int32_t>(colorValue));
    // About a fifth of the alpha, 255 giving 50, keeps the graphs visible under the rectangle.
    fill.alpha = static_cast<uint8_t>((fill.alpha * 50 + 50) >> 8);
    drawer.FillRectangle(rect, fill, 1);
    const YColor outline{static_cast<uint8_t>(colorValue >> 16), static_cast<uint8_t>(colorValue >> 8),
                         static_cast<uint8_t>(colorValue), 255};
    drawer.Rectangle(rect, outline, 1);
}
