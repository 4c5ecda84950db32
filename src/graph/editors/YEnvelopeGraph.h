#pragma once

#include "core/YLockGuard.h"
#include "core/values/YRect.h"
#include "graph/YEnvelope.h"
#include "graph/YEnvelopeSegments.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "graph/editors/YGraph.h"
#include "graph/editors/YGraphGrid.h"
#include "presets/YPresetCaptionTarget.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/drawer/YPointArray.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class YBitmap;
class YDrawer;
class YGraphEditor;
struct YControlMessage;

// What the preset operations and the context menu need of whoever shows an envelope.
class YEnvelopeSource {
public:
    virtual ~YEnvelopeSource() = default;
    virtual YEnvelope* GetEnvelope() = 0;
    virtual YLock* GetEnvelopeLock() = 0;
    virtual void NotifyEnvelopeChanged() = 0;
};

// The input state of one pointer (0 = the mouse, 1..15 = touch points).
struct YEnvelopeGraphInput {
    // What is dragged.
    static constexpr int32_t kRubberBand = 0;
    static constexpr int32_t kPoint = 1;
    static constexpr int32_t kSelection = 2;
    static constexpr int32_t kCurvature = 3;
    static constexpr int32_t kSegment = 4;
    static constexpr int32_t kSmoothLeft = 5;
    static constexpr int32_t kSmoothRight = 6;

    int32_t index = -1;
    int32_t kind = kPoint;
    uint8_t notifyPending = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    uint8_t fine = 0;

    void Reset(int32_t x = 0, int32_t y = 0) { *this = YEnvelopeGraphInput{-1, kPoint, 0, x, y, 0}; }
};

// Lock modes of an envelope's lock.
inline constexpr int32_t kEnvelopeShared = 0;
inline constexpr int32_t kEnvelopeExclusive = 1;

// The interval that a point's smoothing controller spans at factor 1.
void EnvelopeSmoothingRange(const YEnvelope& envelope, int32_t index, double& left, double& right);
// The ends of a point's smoothing controller at its factors.
void EnvelopeSmoothingEnds(const YEnvelope& envelope, int32_t index, double& left, double& right);
// Where the curvature handle of segment i lies, in envelope units.
void CurvatureHandlePosition(const YEnvelope& envelope, YEnvelopeSegments& table, int32_t i, double& x, double& y);
// The strongest channel raised to 255 (white for black, black for bright colours).
void ContrastColor(YColor& color);
// Refuses (YException "Too many points.") an envelope read from outside with more points than a
// point file may hold.
void CheckLoadedEnvelope(const YEnvelope& envelope, int32_t limit = kCSVMaxPoints);
// Draws the envelope's curve across the whole drawer.
void DrawEnvelopeCurve(const YEnvelope& envelope, YDrawer& drawer, int32_t mode);

// One shape of the envelope graph's point and handle layers.
using YEnvelopeLayerShape = YBlendShape;

// Paints the point layer under its clip, then the handle layer under its own: shape by shape, or
// batched as two layers of one YDrawer::BlendShapeLayers call, which paints the same pixels.
void PaintEnvelopeLayers(YDrawer& drawer, const YRect& pointsClip, const std::vector<YEnvelopeLayerShape>& points,
                         const YRect& handlesClip, const std::vector<YEnvelopeLayerShape>& handles, bool batched);

// The rows that a run of consecutive points or handles reaches: the least and the greatest of the
// rows added.
struct YEnvelopeRowRun {
    // Points or handles to a run.
    static constexpr size_t kLength = 32;

    int64_t top = std::numeric_limits<int64_t>::max();
    int64_t bottom = std::numeric_limits<int64_t>::min();

    void Add(int64_t row) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    // Whether every row added lies above `above` or below `below`.
    bool Misses(int64_t above, int64_t below) const { return bottom < above || top > below; }
};

// The rows that a run of consecutive curve strips reaches: the least and the greatest of their
// vertices' rows, unrounded, and whether the run draws a strip at all.
struct YEnvelopeStripRun {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    bool strips = false;

    void Add(double row) {
        // A vertex of no number is never passed by.
        if (row != row) {
            top = -std::numeric_limits<double>::infinity();
            bottom = std::numeric_limits<double>::infinity();
        }
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    // Whether every strip of the run lies wholly above `above` or wholly below `below`.
    bool Misses(double above, double below) const { return bottom < above || top > below; }
};

// What the envelope graph's paint keeps between paints: the envelope as last copied (its points are
// reused), and what the last preparation worked out for drawing: the clip, the plot's columns and
// rows in it, the colours, the curve's samples, the area's outline, the sizes of the points'
// shapes and the shapes of the handle layer.
struct YEnvelopePaintCache {
    // What the handles' shapes follow from besides the points: the envelope and its change stamp
    // (a stamp of 0 matches nothing), the mapping to pixels, the radius and the colours.
    struct HandlesKey {
        const YEnvelope* envelope = nullptr;
        int32_t stamp = 0;
        int32_t count = 0;
        double mapping[6] = {};
        int32_t radius = 0;
        uint32_t fill = 0, line = 0;
        bool operator==(const HandlesKey&) const = default;
    };
    YEnvelope copy;
    // The envelope's change stamp as the first step read it: a change since, made through the
    // envelope's operations, makes a preparation begun then stale.
    int32_t beginStamp = 0;
    std::vector<YEnvelopeLayerShape> handles;
    HandlesKey handlesKey;
    std::vector<double> samples;
    // The samples' rows in pixels, column by column of the plot.
    std::vector<double> sampleRows;
    // The copy's points in pixels, unrounded, side by side: every band reads them all.
    std::vector<double> pixelX, pixelY;
    // The columns and rows of the points' pixels: pixelX rounded half up, pixelY rounded.
    std::vector<int32_t> pixelColumn, pixelRow;
    // The rows of the points (rounded) and of the handles' reach, run by run: a band passes by the
    // runs outside its rows instead of walking every point.
    std::vector<YEnvelopeRowRun> pointRuns, handleRuns;
    // How many handles have their centre in each row from handleRowsTop down, made with the handles
    // for the row weights; empty when a handle's radius is not the first's or they spread too far.
    int32_t handleRowsTop = 0;
    std::vector<int32_t> handleRowCounts;
    // The curve's strips between consecutive points, run by run of YEnvelopeRowRun::kLength.
    std::vector<YEnvelopeStripRun> stripRuns;
    YPointArrayF area;
    // Nothing is drawn unless set.
    bool drawn = false;
    bool fillArea = false;
    bool input = false;
    // The layers, the rubber band and the hover go with an editable envelope only.
    bool layers = false;
    bool rubberBand = false;
    bool batched = false;
    YRect clip;
    YRect pointsClip;
    YRect band;
    // The rubber band's corners in envelope units, low to high.
    double selection[4] = {};
    // The half heights of a point's bar and of its bar ends, the least half width of a bar, the
    // point's radius, and how far above and below the point its shapes reach.
    int32_t barHalf = 0, endHalf = 0, minHalf = 0, radius = 0, reach = 0;
    size_t pointShapes = 0;
    YColor line;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t plotRight = 0;
    int32_t baseline = 0;
    YColor areaColor;
    YLineStyle pen;
    // What the preparation's first step read from the editor and the drawer for the rest: whether
    // there is anything to draw, the graph's colour, the envelope's x at the first and the last
    // column, and the curvature handles' radius.
    bool begun = false;
    YColor color;
    double firstX = 0, lastX = 0;
    int32_t handleRadius = 0;
};

// The graph that shows one envelope in a graph editor and lets the user edit it.
class YEnvelopeGraph : public YGraph, public YEnvelopeSource, public YPresetCaptionTarget {
public:
    using PointLabelFunction = void (*)(YString& text, YEnvelopeGraph& graph, const YEnvelopePoint& point);

    // Option bits.
    static constexpr uint8_t kOwnsEnvelope = 0x01;
    static constexpr uint8_t kNotifyAtOnce = 0x04;
    static constexpr uint8_t kFillArea = 0x10;
    static constexpr int32_t kInputCount = 16;

    YEnvelopeGraph();
    ~YEnvelopeGraph() override;

    // --- Envelope ---
    void CreateOwnEnvelope();
    void SetEnvelope(YEnvelope* envelope, bool owned);
    YEnvelope* GetEnvelope() override { return m_envelope; }
    YLock* GetEnvelopeLock() override { return m_envelope ? m_envelope->lock : nullptr; }
    void NotifyEnvelopeChanged() override;
    void NotifyPointChanged(int32_t index);
    void NotifyInputChange(YEnvelopeGraphInput& state);

    // --- Mapping ---
    void ComputeTransform(YGraphEditor& editor);
    void UpdateGridOverrides(YGraphEditor& editor);
    void UpdateTransform(YGraphEditor& editor) override;
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void GetVisibleRange(double rect[4], YGraphEditor& editor);
    double PixelToX(YGraphEditor& editor, double px, bool snap);
    double PixelToY(YGraphEditor& editor, double py, bool snap);
    double XToPixel(double x) const { return (x + m_xOffset) * m_xScale + m_xOrigin; }
    double YToPixel(double y) const { return (y + m_yOffset) * m_yScale + m_yOrigin; }

    // --- Hit tests (editor pixels; wide doubles the tolerances) ---
    int32_t HitPoint(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitCurvatureHandle(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitCurve(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitSmoothingController(YGraphEditor& editor, bool wide, int32_t x, int32_t y, bool& leftSide);
    void GetCurvatureHandle(int32_t segment, double& x, double& y);

    // --- Point operations ---
    void InsertPointAt(YGraphEditor& editor, int32_t state, int32_t x, int32_t y, int32_t direction, bool onCurve);
    bool DeletePointAt(YGraphEditor& editor, int32_t state, int32_t x, int32_t y);
    void DrawAt(YGraphEditor& editor, int32_t state, int32_t x, int32_t y, int32_t previousX);
    void ErasePointsAt(YGraphEditor& editor, int32_t state, int32_t x, int32_t y, int32_t previousX);
    void CollectMenuPoints(std::vector<YEnvelopePoint*>& out);
    // Builds the context menu for the points, runs it and destroys it. The runner is replaceable so
    // that scripted sessions see what would be shown.
    void ShowMenu(YGraphEditor& editor, const YPoint& position, std::vector<YEnvelopePoint*>& points, bool insert);
    using MenuRunner = void (*)(YEnvelopeGraph& graph, YGraphEditor& editor, const YPoint& position,
                                std::vector<YEnvelopePoint*>& points, bool insert);
    static MenuRunner& GetMenuRunner();

    // --- Painting, input, help ---
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    bool PreparePaint(YGraphEditor& editor, YDrawer& drawer) override;
    bool BeginPreparePaint(YGraphEditor& editor, YDrawer& drawer) override;
    bool BeginsAhead() const override { return true; }
    bool BeginsAlike(YGraphEditor& editor, YDrawer& drawer) override;
    void PreparePaintApart() override;
    void FinishPreparePaint(YGraphEditor& editor) override;
    void PaintPrepared(YGraphEditor& editor, YDrawer& drawer, YRowSpan rows) const override;
    void AddRowWeights(YRowWeights& weights) const override;
    int32_t OnMessage(YGraphEditor& editor, YControlMessage& message) override;
    int32_t GetCursor(YGraphEditor& editor, YPoint point) override;
    void SaveHelpText(YXMLItem& help) override;
    void WriteDocumentation(YGraphEditor& editor, YDocumentationContext& context) override;

    // --- Presets and state ---
    bool CaptionNeedsContent() override { return true; }
    bool GetPresetCaption(YXMLItem& preset, YString& caption, YControl* parentWindow) override;
    // The caption shows the preview picture of the preset's curve.
    bool GetPresetCaption(YXMLItem& preset, YSharedText& caption, YControl* control) override;
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;
    bool SaveState(YXMLItem& state) override;
    void LoadState(const YXMLItem& state) override;
    // The preview of a preset: the stored curve over an S(48) square in the control's style.
    std::unique_ptr<YBitmap> MakePresetPreview(YXMLItem& preset, YControl& control);

    YEnvelopeGraphInput& GetInput(int32_t index) { return m_inputs[index]; }
    const double* GetSelectionRect() const { return m_selection; }
    YEnvelopeSegments& GetSegments() { return m_segments; }

    int32_t minimumPointCount = 0;
    int32_t maximumPointCount = 0x7FFFFFFF;
    PointLabelFunction pointLabel = nullptr;
    int32_t stepCount = -1;
    double stepValues[32] = {};
    uint8_t options = kNotifyAtOnce | kFillArea;

private:
    int32_t S(YGraphEditor& editor, int32_t n, bool wide) const;
    void ResetInputs();
    bool IsDraggable(const YEnvelopePoint& point) const;
    void PointLabel(YString& text, YGraphEditor& editor, const YEnvelopePoint& point);
    void Deliver(YEnvelopeGraphInput& state);
    int32_t OnLeftDown(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state, YPoint p);
    int32_t OnLeftUp(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state);
    int32_t OnRightUp(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state, YPoint p);
    int32_t OnDoubleClick(YGraphEditor& editor, YControlMessage& message, int32_t r, YPoint p);
    int32_t OnMove(YGraphEditor& editor, YControlMessage& message, int32_t r, YPoint p);
    int32_t OnWheel(YGraphEditor& editor, YControlMessage& message, YPoint p);
    int32_t OnKeyUp(YGraphEditor& editor, YControlMessage& message);
    void DragPoints(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state, YPoint p);
    void DragCurvature(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state, YPoint p);
    void DragSegment(YGraphEditor& editor, YControlMessage& message, YEnvelopeGraphInput& state, YPoint p);
    void DragSmoothing(YGraphEditor& editor, YEnvelopeGraphInput& state, YPoint p);
    // The shapes of the points whose shapes may reach the rows, in the points' order.
    void CollectPoints(const YEnvelopePaintCache& cache, YRowSpan rows, std::vector<YEnvelopeLayerShape>& out) const;
    void PaintHover(YGraphEditor& editor, const YEnvelope& copy);
    // The first step of the preparation, into `cache`: what it reads from the editor and the drawer.
    void BeginInto(YGraphEditor& editor, YDrawer& drawer, YEnvelopePaintCache& cache);
    // The parts of PaintPrepared.
    void PaintArea(YDrawer& drawer, const YEnvelopePaintCache& cache) const;
    void PaintCurve(YDrawer& drawer, const YEnvelopePaintCache& cache, YRowSpan rows) const;

    YEnvelope* m_envelope = nullptr;
    double m_xOffset = 0, m_xScale = 1, m_xInverse = 1, m_xOrigin = 0;
    double m_yOffset = 0, m_yScale = -1, m_yInverse = -1, m_yOrigin = 0;
    double m_xRangeReciprocal = 1, m_yRangeReciprocal = 1;
    YEnvelopeGraphInput m_inputs[kInputCount];
    double m_selection[4] = {};
    YEnvelopeSegments m_segments;
    YCriticalSection m_gridLock;
    YGraphGrid m_xOverride;
    YGraphGrid m_yOverride;
    // Made by the first paint.
    std::unique_ptr<YEnvelopePaintCache> m_paintCache;
    // Where BeginsAlike works out the first step afresh; only its first step's fields are used.
    std::unique_ptr<YEnvelopePaintCache> m_beginCheck;
};

// The graph type that draws one vertical position line, optionally with fading side lines.
class YPositionLineGraph : public YGraph {
public:
    YPositionLineGraph() { opacity = 0.5f; }
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    double value = 0;
    double* valuePtr = nullptr;
    int32_t leftGlow = 0;
    int32_t rightGlow = 0;
    int32_t count = 0;
    YNotifyEvent beforePaint;
    uint8_t integerLines = 0;
    uint8_t thickLine = 0;
};
