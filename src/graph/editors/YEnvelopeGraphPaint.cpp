// Painting of the envelope graph: area, curve, controllers, points, handles and the hover label.

#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YWithAlpha.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "core/format/YValueText.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace yenvelopeflags;

namespace {

YRect Intersect(const YRect& a, const YRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// std::lround's answer, cut to 32 bits, worked out inline below 2^52, where truncation to an integer
// and the remainder are exact; larger values, infinities and NaN go to lround itself. A paint
// rounds four coordinates of every point.
int32_t Round(double v) {
    if (!(std::fabs(v) < 0x1p52)) return static_cast<int32_t>(std::lround(v));
    const auto whole = static_cast<int64_t>(v);
    const double rest = v - static_cast<double>(whole);
    return static_cast<int32_t>(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole);
}

// The column of the pixel that holds x: std::floor(x + 0.5) as an integer, worked out inline within
// the 32-bit range (the library's floor is a call here); beyond it, and for NaN, floor itself.
int32_t ColumnOf(double x) {
    const double v = x + 0.5;
    if (!(std::fabs(v) < 0x1p31)) return static_cast<int32_t>(std::floor(v));
    const auto whole = static_cast<int32_t>(v);
    return static_cast<double>(whole) > v ? whole - 1 : whole;
}

void ReplaceAll(YString& text, const char* placeholder, const YString& value) {
    const YString key = YString::FromCString(placeholder);
    for (int32_t at = text.Find(key); at >= 0; at = text.Find(key)) {
        YString out = text.Mid(0, at);
        out.Append(value);
        const int32_t rest = at + key.GetLength();
        out.Append(text.Mid(rest, text.GetLength() - rest));
        text = out;
    }
}

// The layer shapes, their bounds normalised as the drawer orders a rectangle; a circle's bounds are
// its centre and radius.
YEnvelopeLayerShape RectangleShape(const YRect& r, YColor color) {
    return {{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)},
            {}, color, 0, YEnvelopeLayerShape::kRectangle};
}

YEnvelopeLayerShape CircleShape(YPoint centre, int32_t radius, YColor color, YEnvelopeLayerShape::Kind kind) {
    const int32_t reach = std::abs(radius);
    return {{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach}, centre, color, radius, kind};
}

// Whether what lies within `reach` rows of row y meets the rows.
bool Meets(YRowSpan rows, int32_t y, int32_t reach) {
    return int64_t{y} + reach >= rows.top && int64_t{y} - reach <= rows.bottom;
}

constexpr size_t kRunLength = YEnvelopeRowRun::kLength;

// The runs over `count` items, each run of kRunLength items.
void ResetRuns(std::vector<YEnvelopeRowRun>& runs, size_t count) { runs.assign((count + kRunLength - 1) / kRunLength, {}); }

// Handles whose centres lie farther apart than this many rows are not counted row by row.
constexpr int64_t kMostCountedRows = int64_t{1} << 16;

// The rows that the handles reach, run by run, and the handles' count in each row.
void AddHandleRuns(YEnvelopePaintCache& cache) {
    ResetRuns(cache.handleRuns, cache.handles.size());
    int32_t top = 0, bottom = -1;
    bool oneRadius = true;
    for (size_t i = 0; i < cache.handles.size(); ++i) {
        const YEnvelopeLayerShape& s = cache.handles[i];
        const int64_t reach = std::abs(int64_t{s.radius}) + 2;
        cache.handleRuns[i / kRunLength].Add(s.centre.y - reach);
        cache.handleRuns[i / kRunLength].Add(s.centre.y + reach);
        top = i == 0 ? s.centre.y : std::min(top, s.centre.y);
        bottom = i == 0 ? s.centre.y : std::max(bottom, s.centre.y);
        oneRadius = oneRadius && s.radius == cache.handles.front().radius;
    }
    cache.handleRowCounts.clear();
    cache.handleRowsTop = top;
    if (!oneRadius || int64_t{bottom} - top >= kMostCountedRows) return;
    cache.handleRowCounts.assign(static_cast<size_t>(int64_t{bottom} - top + 1), 0);
    for (const YEnvelopeLayerShape& s : cache.handles) ++cache.handleRowCounts[static_cast<size_t>(s.centre.y - top)];
}

// The rows of the points, run by run.
void AddPointRuns(YEnvelopePaintCache& cache) {
    const std::vector<int32_t>& rows = cache.pixelRow;
    ResetRuns(cache.pointRuns, rows.size());
    for (size_t run = 0; run < cache.pointRuns.size(); ++run) {
        const size_t first = run * kRunLength, end = std::min(first + kRunLength, rows.size());
        int32_t top = rows[first], bottom = rows[first];
        for (size_t i = first + 1; i < end; ++i) {
            top = std::min(top, rows[i]);
            bottom = std::max(bottom, rows[i]);
        }
        cache.pointRuns[run].Add(top);
        cache.pointRuns[run].Add(bottom);
    }
}

// Visits the vertices of the curve's strip from point i to point i + 1, through the plot's columns
// between them; false, visiting none, for a strip beyond the plot's columns, which is not drawn.
template <class Visit> bool VisitStrip(const YEnvelopePaintCache& cache, size_t i, Visit visit) {
    const int32_t a = cache.pixelColumn[i], b = cache.pixelColumn[i + 1];
    if (b < 0 || a >= cache.plotRight) return false;
    const int32_t left = cache.left;
    const int32_t s = std::clamp(a, left, cache.right), e = std::clamp(b, left, cache.right);
    if (cache.input && s == a)
        visit(cache.pixelX[i], cache.pixelY[i]);
    else
        visit(static_cast<double>(s), cache.sampleRows[static_cast<size_t>(s - left)]);
    for (int32_t col = s + 1; col <= e; ++col)
        visit(static_cast<double>(col), cache.sampleRows[static_cast<size_t>(col - left)]);
    if (cache.input) visit(cache.pixelX[i + 1], cache.pixelY[i + 1]);
    return true;
}

// The rows of the curve's strips, run by run.
void AddStripRuns(YEnvelopePaintCache& cache) {
    const size_t strips = cache.pixelX.empty() ? 0 : cache.pixelX.size() - 1;
    cache.stripRuns.assign((strips + kRunLength - 1) / kRunLength, {});
    for (size_t i = 0; i < strips; ++i) {
        YEnvelopeStripRun& run = cache.stripRuns[i / kRunLength];
        if (VisitStrip(cache, i, [&run](double, double y) { run.Add(y); })) run.strips = true;
    }
}

// From this many shapes the layers go to the drawer as one batch, which the software drawer paints
// strip by strip of columns, sixteen pixels of a row at a time.
constexpr size_t kTiledShapes = 2048;

} // namespace

void PaintEnvelopeLayers(YDrawer& drawer, const YRect& pointsClip, const std::vector<YEnvelopeLayerShape>& points,
                         const YRect& handlesClip, const std::vector<YEnvelopeLayerShape>& handles, bool batched) {
    if (batched) {
        const YBlendShapeLayer layers[2] = {{pointsClip, points.data(), points.size()},
                                            {handlesClip, handles.data(), handles.size()}};
        drawer.BlendShapeLayers(layers, 2);
        return;
    }
    drawer.SetClipRectangle(pointsClip);
    for (const YEnvelopeLayerShape& s : points) PaintBlendShape(drawer, s);
    drawer.SetClipRectangle(handlesClip);
    for (const YEnvelopeLayerShape& s : handles) PaintBlendShape(drawer, s);
}

void YEnvelopeGraph::PointLabel(YString& text, YGraphEditor& editor, const YEnvelopePoint& point) {
    if (pointLabel) {
        pointLabel(text, *this, point);
        return;
    }
    const YRect& plot = editor.GetPlotRect();
    const double px = XToPixel(point.x), py = YToPixel(point.y);
    const double u = editor.xLow + (editor.xHigh - editor.xLow) *
                                       (editor.GetXStart() + (editor.GetXEnd() - editor.GetXStart()) *
                                                                 (px - plot.left) / (plot.right - plot.left));
    const double v = editor.leftYLow + (editor.leftYHigh - editor.leftYLow) *
                                           (editor.GetYStart() + (editor.GetYEnd() - editor.GetYStart()) *
                                                                     (plot.bottom - py) / (plot.bottom - plot.top));
    editor.pointLabel(text, editor, YPointF{u, v});
}

void YEnvelopeGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (PreparePaint(editor, drawer)) PaintPrepared(editor, drawer, YRowSpan::All());
}

bool YEnvelopeGraph::PreparePaint(YGraphEditor& editor, YDrawer& drawer) {
    BeginPreparePaint(editor, drawer);
    PreparePaintApart();
    FinishPreparePaint(editor);
    return true;
}

bool YEnvelopeGraph::BeginPreparePaint(YGraphEditor& editor, YDrawer& drawer) {
    if (!m_paintCache) m_paintCache = std::make_unique<YEnvelopePaintCache>();
    BeginInto(editor, drawer, *m_paintCache);
    return true;
}

bool YEnvelopeGraph::BeginsAlike(YGraphEditor& editor, YDrawer& drawer) {
    if (!m_paintCache) return false;
    if (!m_beginCheck) m_beginCheck = std::make_unique<YEnvelopePaintCache>();
    const YEnvelopePaintCache& now = *m_beginCheck;
    BeginInto(editor, drawer, *m_beginCheck);
    const YEnvelopePaintCache& then = *m_paintCache;
    if (now.begun != then.begun) return false;
    if (!now.begun) return true;
    return now.beginStamp != 0 && now.beginStamp == then.beginStamp && now.color == then.color &&
           now.line == then.line && now.clip == then.clip && now.pointsClip == then.pointsClip &&
           now.left == then.left && now.top == then.top && now.right == then.right &&
           now.bottom == then.bottom && now.plotRight == then.plotRight && now.firstX == then.firstX &&
           now.lastX == then.lastX && now.pen.color == then.pen.color && now.pen.width == then.pen.width &&
           now.pen.mode == then.pen.mode && now.barHalf == then.barHalf && now.endHalf == then.endHalf &&
           now.minHalf == then.minHalf && now.radius == then.radius && now.handleRadius == then.handleRadius;
}

void YEnvelopeGraph::BeginInto(YGraphEditor& editor, YDrawer& drawer, YEnvelopePaintCache& cache) {
    cache.drawn = false;
    cache.begun = false;
    if (!m_envelope || m_envelope->GetCount() == 0) return;
    YRect saved;
    drawer.GetClipRectangle(saved);
    const YRect clip = Intersect(saved, editor.GetFrameRect());
    if (clip.IsEmpty()) return;
    const YRect& plot = editor.GetPlotRect();
    const int32_t left = std::max(plot.left, clip.left), top = std::max(plot.top, clip.top);
    const int32_t right = std::min(plot.right, clip.right), bottom = std::min(plot.bottom, clip.bottom);
    if (right < left) return;
    cache.begun = true;
    cache.beginStamp = m_envelope->changeStamp;
    cache.color = GetColor(editor, drawer);
    cache.line = WithAlpha(cache.color, ((cache.color.alpha + 1) * 200) >> 8);
    cache.clip = clip;
    cache.pointsClip = Intersect(saved, editor.GetCompanionArea());
    cache.left = left;
    cache.top = top;
    cache.right = right;
    cache.bottom = bottom;
    cache.plotRight = plot.right;
    cache.firstX = PixelToX(editor, left, false);
    cache.lastX = PixelToX(editor, right, false);
    cache.pen = YLineStyle{cache.line, drawer.ScaleX(2), 1};
    cache.barHalf = S(editor, 3, false) / 2;
    cache.endHalf = S(editor, 10, false) / 2;
    cache.minHalf = S(editor, 8, false);
    cache.radius = S(editor, 3, false);
    cache.handleRadius = S(editor, 4, false);
}

void YEnvelopeGraph::PreparePaintApart() {
    if (!m_paintCache || !m_paintCache->begun) return;
    YEnvelopePaintCache& cache = *m_paintCache;
    const int32_t left = cache.left, right = cache.right;
    const int32_t n = right - left + 1;
    YEnvelope& copy = cache.copy;
    int32_t stamp = 0;
    {
        YLockGuard guard(m_envelope->lock, true, kEnvelopeShared);
        copy.CopyFromInPlace(*m_envelope);
        stamp = m_envelope->changeStamp;
        m_segments.Update(*m_envelope, true, false);
    }
    const auto count = static_cast<size_t>(copy.GetCount());
    cache.pixelX.resize(count);
    cache.pixelY.resize(count);
    cache.pixelColumn.resize(count);
    cache.pixelRow.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const YEnvelopePoint& p = copy.GetPoint(static_cast<int32_t>(i));
        cache.pixelX[i] = XToPixel(p.x);
        cache.pixelY[i] = YToPixel(p.y);
        cache.pixelColumn[i] = ColumnOf(cache.pixelX[i]);
        cache.pixelRow[i] = Round(cache.pixelY[i]);
    }
    AddPointRuns(cache);
    std::vector<double>& samples = cache.samples;
    samples.resize(static_cast<size_t>(n));
    const double x0 = cache.firstX, x1 = cache.lastX;
    m_segments.Render(samples.data(), x0, (x1 - x0) / n, n);
    cache.sampleRows.resize(static_cast<size_t>(n));
    for (size_t k = 0; k < samples.size(); ++k) cache.sampleRows[k] = YToPixel(samples[k]);
    cache.drawn = true;
    cache.fillArea = (options & kFillArea) && cache.bottom >= cache.top;
    const YColor c = cache.color;
    if (cache.fillArea) {
        cache.area.Truncate(0);
        for (int32_t k = 0; k < n; ++k)
            cache.area.Add({static_cast<double>(left + k), YToPixel(std::clamp(samples[k], copy.MinY, copy.MaxY))});
        cache.areaColor = WithAlpha(c, ((c.alpha + 1) * 100) >> 8);
        cache.baseline = Round(YToPixel(copy.baseValue));
    }
    cache.input = (flags & kEnabled) != 0;
    AddStripRuns(cache);
    cache.layers = copy.kind != 1 && cache.input;
    cache.rubberBand = false;
    if (!cache.layers) return;
    for (const YEnvelopeGraphInput& s : m_inputs)
        if (s.index >= 0 && s.kind == YEnvelopeGraphInput::kRubberBand) cache.rubberBand = true;
    if (cache.rubberBand) {
        cache.band = {Round(XToPixel(m_selection[0])), Round(YToPixel(m_selection[1])), Round(XToPixel(m_selection[2])),
                      Round(YToPixel(m_selection[3]))};
        cache.selection[0] = std::min(m_selection[0], m_selection[2]);
        cache.selection[1] = std::min(m_selection[1], m_selection[3]);
        cache.selection[2] = std::max(m_selection[0], m_selection[2]) + 1e-10;
        cache.selection[3] = std::max(m_selection[1], m_selection[3]) + 1e-10;
    }
    const YColor line = cache.line;
    // With the margin of a circle's outermost pixels.
    cache.reach = std::max({std::abs(cache.barHalf), std::abs(cache.endHalf), std::abs(cache.radius) + 2});
    cache.pointShapes = static_cast<size_t>(copy.GetCount()) * (copy.GetCount() >= 2 ? 4 : 1);
    std::vector<YEnvelopeLayerShape>& handles = cache.handles;
    YColor fill = line;
    ContrastColor(fill);
    const int32_t radius = cache.handleRadius;
    const YEnvelopePaintCache::HandlesKey key{m_envelope, stamp, copy.GetCount(),
                                              {m_xOffset, m_xScale, m_xOrigin, m_yOffset, m_yScale, m_yOrigin},
                                              radius, fill.ToArgb(), line.ToArgb()};
    // The points are the same as for the last handles while the envelope's stamp is.
    const bool kept = m_envelope->kind == 0 && stamp != 0 && key == cache.handlesKey;
    if (!kept) handles.clear();
    cache.handlesKey = {};
    if (m_envelope->kind == 0 && !kept) {
        for (int32_t j = 0; j + 1 < copy.GetCount(); ++j) {
            const int32_t t = std::clamp(copy.GetPoint(j).type, 0, kEnvelopePointTypeCount - 1);
            if (!(kEnvelopePointTypes[t].capabilities & 3)) continue;
            double hx = 0, hy = 0;
            CurvatureHandlePosition(copy, m_segments, j, hx, hy);
            const YPoint centre{static_cast<int32_t>(XToPixel(hx)), static_cast<int32_t>(YToPixel(hy))};
            handles.push_back(CircleShape(centre, radius, fill, YEnvelopeLayerShape::kDisc));
            handles.push_back(CircleShape(centre, radius, line, YEnvelopeLayerShape::kRing));
        }
    }
    if (!kept) AddHandleRuns(cache);
    if (m_envelope->kind == 0) cache.handlesKey = key;
    cache.batched = cache.pointShapes + handles.size() >= kTiledShapes;
}

void YEnvelopeGraph::FinishPreparePaint(YGraphEditor& editor) {
    if (m_paintCache && m_paintCache->drawn && m_paintCache->layers) PaintHover(editor, m_paintCache->copy);
}

void YEnvelopeGraph::PaintPrepared(YGraphEditor& editor, YDrawer& drawer, YRowSpan rows) const {
    if (!m_paintCache || !m_paintCache->drawn) return;
    const YEnvelopePaintCache& cache = *m_paintCache;
    YDrawerClipSaver saver(drawer);
    drawer.SetClipRectangle(cache.clip);
    if (cache.fillArea) PaintArea(drawer, cache);
    PaintCurve(drawer, cache, rows);
    if (!cache.layers) return;
    if (cache.rubberBand) editor.DrawSelectionRectangle(drawer, cache.band, 3);
    // The layers' shapes that may reach the rows drawn, kept per thread between paints: a band
    // makes only its own.
    thread_local std::vector<YEnvelopeLayerShape> points, handles;
    CollectPoints(cache, rows, points);
    handles.clear();
    for (size_t run = 0; run < cache.handleRuns.size(); ++run) {
        if (cache.handleRuns[run].Misses(rows.top, rows.bottom)) continue;
        const size_t end = std::min((run + 1) * kRunLength, cache.handles.size());
        for (size_t i = run * kRunLength; i < end; ++i) {
            const YEnvelopeLayerShape& s = cache.handles[i];
            if (Meets(rows, s.centre.y, std::abs(s.radius) + 2)) handles.push_back(s);
        }
    }
    PaintEnvelopeLayers(drawer, cache.pointsClip, points, cache.clip, handles, cache.batched);
}

namespace {

// Spans of rows that each add a weight to every row of theirs, summed at the end into weights.
class YRowSpanSums {
public:
    explicit YRowSpanSums(const YRowWeights& weights)
        : m_first(weights.first), m_changes(weights.rows.size() + 1, 0) {}

    void Add(int64_t top, int64_t bottom, int64_t weight) {
        const auto size = static_cast<int64_t>(m_changes.size()) - 1;
        top = std::max<int64_t>(top - m_first, 0);
        bottom = std::min<int64_t>(bottom - m_first, size - 1);
        if (top > bottom) return;
        m_changes[static_cast<size_t>(top)] += weight;
        m_changes[static_cast<size_t>(bottom + 1)] -= weight;
    }
    void AddTo(YRowWeights& weights) const {
        int64_t sum = 0;
        for (size_t row = 0; row < weights.rows.size(); ++row) weights.rows[row] += sum += m_changes[row];
    }

private:
    int32_t m_first;
    std::vector<int64_t> m_changes;
};

// How many of a set of rows fall in each row within `reach` of the weights' rows; rows farther
// off are left out.
class YRowCounts {
public:
    YRowCounts(const YRowWeights& weights, int64_t reach)
        : m_low(int64_t{weights.first} - reach), m_counts(weights.rows.size() + 2 * static_cast<size_t>(reach), 0) {}

    void Add(int64_t row) {
        const int64_t at = row - m_low;
        if (at >= 0 && at < static_cast<int64_t>(m_counts.size())) ++m_counts[static_cast<size_t>(at)];
    }
    // Adds to `sums`, for each row counted, `weight` times its count to the rows within `reach`
    // of it.
    void Spread(YRowSpanSums& sums, int64_t reach, int64_t weight) const {
        for (size_t at = 0; at < m_counts.size(); ++at) {
            if (m_counts[at] == 0) continue;
            const int64_t row = m_low + static_cast<int64_t>(at);
            sums.Add(row - reach, row + reach, weight * m_counts[at]);
        }
    }

private:
    int64_t m_low;
    std::vector<int64_t> m_counts;
};

// A pixel of a shape costs about as much as this many pixels of the area.
constexpr int64_t kShapePixelWeight = 3;
// What a row costs, in pixels of the area, for each of the area's outline edges that crosses it
// (the fill walks its crossing edges row by row), and for each of the curve's lines that reaches
// it, a row more at either end for the line's own set-up.
constexpr int64_t kAreaEdgeRowWeight = 100;
constexpr int64_t kCurveRowWeight = 45;

// The row of y cut to the rows from `top` to `bottom`, which the row weights hold.
int64_t RowWithin(double y, int64_t top, int64_t bottom) {
    return static_cast<int64_t>(std::clamp(y, static_cast<double>(top), static_cast<double>(bottom)));
}

} // namespace

void YEnvelopeGraph::AddRowWeights(YRowWeights& weights) const {
    if (!m_paintCache || !m_paintCache->drawn || weights.rows.empty()) return;
    const YEnvelopePaintCache& cache = *m_paintCache;
    YRowSpanSums sums(weights);
    if (cache.fillArea) {
        int64_t previous = 0;
        for (int32_t k = 0; k < cache.area.GetCount(); ++k) {
            const int64_t row = Round(cache.area[k].y);
            sums.Add(std::max<int64_t>(std::min<int64_t>(row, cache.baseline), cache.top),
                     std::min<int64_t>(std::max<int64_t>(row, cache.baseline), cache.bottom), 1);
            if (k > 0) sums.Add(std::min(previous, row), std::max(previous, row), kAreaEdgeRowWeight);
            previous = row;
        }
    }
    // The curve's lines: from point to point of each strip drawn, and from column to column of the
    // samples between them; a sample of no number draws no line.
    const int64_t top = int64_t{cache.top} - 3, bottom = int64_t{cache.bottom} + 3;
    const auto line = [&](int64_t a, int64_t b) { sums.Add(std::min(a, b) - 1, std::max(a, b) + 1, kCurveRowWeight); };
    for (size_t i = 0; i + 1 < cache.pixelRow.size(); ++i)
        if (cache.pixelColumn[i + 1] >= 0 && cache.pixelColumn[i] < cache.plotRight)
            line(cache.pixelRow[i], cache.pixelRow[i + 1]);
    for (size_t k = 1; k < cache.sampleRows.size(); ++k) {
        const double a = cache.sampleRows[k - 1], b = cache.sampleRows[k];
        if (a == a && b == b) line(RowWithin(a, top, bottom), RowWithin(b, top, bottom));
    }
    if (cache.layers) {
        // Every point has the same shapes around its row: each row's count of points takes their
        // weights at once, as each row's count of handles does.
        const int64_t t = std::abs(cache.barHalf), u = std::abs(cache.endHalf), r = std::abs(cache.radius);
        const int64_t bar = 2 * std::abs(int64_t{cache.minHalf}) + 1;
        YRowCounts points(weights, std::max({t, u, r}));
        for (const int32_t row : cache.pixelRow) points.Add(row);
        points.Spread(sums, u, kShapePixelWeight * 2 * (2 * t + 1));
        points.Spread(sums, t, kShapePixelWeight * bar);
        points.Spread(sums, r, kShapePixelWeight * (2 * r + 1));
        if (!cache.handleRowCounts.empty()) {
            const int64_t reach = std::abs(int64_t{cache.handles.front().radius}) + 2;
            for (size_t at = 0; at < cache.handleRowCounts.size(); ++at) {
                const int64_t row = cache.handleRowsTop + static_cast<int64_t>(at);
                if (cache.handleRowCounts[at] > 0)
                    sums.Add(row - reach, row + reach, kShapePixelWeight * (2 * reach + 1) * cache.handleRowCounts[at]);
            }
        } else {
            for (const YEnvelopeLayerShape& s : cache.handles) {
                const int64_t reach = std::abs(int64_t{s.radius}) + 2;
                sums.Add(s.centre.y - reach, s.centre.y + reach, kShapePixelWeight * (2 * reach + 1));
            }
        }
    }
    sums.AddTo(weights);
}

void YEnvelopeGraph::PaintArea(YDrawer& drawer, const YEnvelopePaintCache& cache) const {
    drawer.SetClipRectangle(Intersect(cache.clip, {cache.left, cache.top, cache.right, cache.bottom}));
    // The drawer adds the outline's closing points to the list for the fill: a list of this
    // drawing's own.
    YPointArrayF outline = cache.area;
    YColorPair fill(cache.areaColor, cache.areaColor);
    drawer.PaintHorizontalGraph(outline, cache.baseline, fill, 1, {0, 0});
    drawer.SetClipRectangle(cache.clip);
}

void YEnvelopeGraph::PaintCurve(YDrawer& drawer, const YEnvelopePaintCache& cache, YRowSpan rows) const {
    const YLineStyle& pen = cache.pen;
    // A strip's vertices, drawn only where it may reach the rows: the drawer leaves out a line
    // three rows or more beyond them, so a strip whose every vertex lies there draws nothing.
    thread_local std::vector<YPointF> strip;
    const double top = static_cast<double>(rows.top) - 3, bottom = static_cast<double>(rows.bottom) + 3;
    bool ended = false;
    // The strip's end, which leaves the drawer's line state as drawing it would have.
    const auto passBy = [&] {
        if (!ended) drawer.EndLineToF();
        ended = true;
    };
    const size_t strips = cache.pixelX.empty() ? 0 : cache.pixelX.size() - 1;
    for (size_t run = 0; run < cache.stripRuns.size(); ++run) {
        const YEnvelopeStripRun& reach = cache.stripRuns[run];
        if (!reach.strips) continue;
        // A run whose every strip lies beyond the rows is passed by at once.
        if (reach.Misses(top, bottom)) {
            passBy();
            continue;
        }
        const size_t end = std::min((run + 1) * kRunLength, strips);
        for (size_t i = run * kRunLength; i < end; ++i) {
            strip.clear();
            if (!VisitStrip(cache, i, [](double x, double y) { strip.push_back({x, y}); })) continue;
            const bool outside = std::all_of(strip.begin(), strip.end(), [&](const YPointF& v) { return v.y < top; }) ||
                                 std::all_of(strip.begin(), strip.end(), [&](const YPointF& v) { return v.y > bottom; });
            if (outside) {
                passBy();
                continue;
            }
            for (const YPointF& v : strip) drawer.LineToF(v, pen);
            drawer.EndLineToF();
            ended = true;
        }
    }
}

void YEnvelopeGraph::CollectPoints(const YEnvelopePaintCache& cache, YRowSpan rows,
                                   std::vector<YEnvelopeLayerShape>& out) const {
    out.clear();
    const YEnvelope& copy = cache.copy;
    const bool banded = cache.rubberBand;
    const double xlo = cache.selection[0], ylo = cache.selection[1], xhi = cache.selection[2], yhi = cache.selection[3];
    const int32_t t = cache.barHalf, u = cache.endHalf, minHalf = cache.minHalf;
    const YColor line = cache.line;
    const int64_t above = int64_t{rows.top} - cache.reach, below = int64_t{rows.bottom} + cache.reach;
    constexpr auto kRun = static_cast<int32_t>(kRunLength);
    for (int32_t i = 0; i < copy.GetCount(); ++i) {
        // A run of points that lies wholly beyond the rows is passed by at once.
        if (i % kRun == 0 && cache.pointRuns[static_cast<size_t>(i / kRun)].Misses(above, below)) {
            i += kRun - 1;
            continue;
        }
        const int32_t py = cache.pixelRow[static_cast<size_t>(i)];
        if (!Meets(rows, py, cache.reach)) continue;
        const YEnvelopePoint& p = copy.GetPoint(i);
        const int32_t px = Round(cache.pixelX[static_cast<size_t>(i)]);
        if (copy.GetCount() >= 2) {
            double l = 0, r = 0;
            EnvelopeSmoothingEnds(copy, i, l, r);
            const int32_t L = std::min(px - minHalf, Round(XToPixel(l)));
            const int32_t R = std::max(px + minHalf, Round(XToPixel(r)));
            out.push_back(RectangleShape({L, py - t, R, py + t}, line));
            out.push_back(RectangleShape({L - t, py - u, L + t, py + u}, line));
            out.push_back(RectangleShape({R - t, py - u, R + t, py + u}, line));
        }
        const bool inside = banded && p.x + 1e-10 >= xlo && p.x <= xhi && p.y + 1e-10 >= ylo && p.y <= yhi;
        YColor color = line;
        if ((p.flags & kSelected) || inside)
            color = YColor::FromArgb(0xFF00FF00u);
        else if ((p.flags & kLocked) || (p.flags & (kXFixed | kYFixed)) == (kXFixed | kYFixed))
            color = YColor::FromArgb(0xFFFF0000u);
        out.push_back(CircleShape({px, py}, cache.radius, color, YEnvelopeLayerShape::kDisc));
    }
}

void YEnvelopeGraph::PaintHover(YGraphEditor& editor, const YEnvelope& copy) {
    const YEnvelopeGraphInput& s = m_inputs[0];
    YString text;
    const int32_t count = copy.GetCount();
    if (s.index >= 0) {
        switch (s.kind) {
        case YEnvelopeGraphInput::kRubberBand: {
            YString a, b, c, d;
            editor.xLabel(a, editor, m_selection[0]);
            editor.FormatYLabel(b, m_selection[1]);
            editor.xLabel(c, editor, m_selection[2]);
            editor.FormatYLabel(d, m_selection[3]);
            text = a;
            text.Append(YString(", "));
            text.Append(b);
            text.Append(YString("\n"));
            text.Append(c);
            text.Append(YString(", "));
            text.Append(d);
            break;
        }
        case YEnvelopeGraphInput::kPoint:
        case YEnvelopeGraphInput::kSelection:
            if (s.index < count) PointLabel(text, editor, copy.GetPoint(s.index));
            break;
        case YEnvelopeGraphInput::kCurvature:
            if (s.index < count) text = copy.GetPoint(s.index).GetCurvatureText();
            break;
        case YEnvelopeGraphInput::kSegment:
            if (s.index + 1 < count) {
                YString a, b;
                PointLabel(a, editor, copy.GetPoint(s.index));
                PointLabel(b, editor, copy.GetPoint(s.index + 1));
                text = YString("A = {0}\nB = {1}");
                ReplaceAll(text, "{0}", a);
                ReplaceAll(text, "{1}", b);
            }
            break;
        default:
            if (s.index < count)
                PercentToText(text, s.kind == YEnvelopeGraphInput::kSmoothLeft ? copy.GetPoint(s.index).SmoothX1
                                                                               : copy.GetPoint(s.index).SmoothX2);
            break;
        }
    } else {
        const YPoint mouse = editor.GetMousePosition();
        const int32_t hit = HitPoint(editor, false, mouse.x, mouse.y);
        if (hit >= 0 && hit < count) PointLabel(text, editor, copy.GetPoint(hit));
    }
    if (!text.IsEmpty()) editor.SetHoverText(text, YColor{});
}

void DrawEnvelopeCurve(const YEnvelope& envelope, YDrawer& drawer, int32_t mode) {
    const int32_t w = drawer.GetWidth(), h = drawer.GetHeight();
    if (w < 3 || h < 3) return;
    YColor color;
    drawer.GetColor(color, 1);
    const YLineStyle pen{color, 1, mode};
    YEnvelopeSegments table;
    table.Update(envelope, true, false);
    const int32_t n = w - 2;
    std::vector<double> samples(static_cast<size_t>(n));
    table.Render(samples.data(), envelope.MinX, (envelope.MaxX - envelope.MinX) / n, n);
    for (int32_t k = 0; k < n; ++k)
        drawer.LineToF({static_cast<double>(k + 1),
                        (h - 2) - (samples[k] - envelope.MinY) * (h - 2) / (envelope.MaxY - envelope.MinY)},
                       pen);
    drawer.EndLineToF();
}
