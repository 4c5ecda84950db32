#pragma once

#include "core/YLockGuard.h"
#include "core/values/YColor.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace softdraw {
class YStartedPart;
}

class YDrawer;
class YGraph;
class YGraphGrid;
class YZoomer;
struct YGraphViewRange;

// The control that shows graphs in one plot area with a shared view: the visible part of each axis
// as fractions 0..1 of its full range, driven by a zoomer below the plot ("ZoomerX") and one on its
// right ("ZoomerY"), framed by axis labels, grid lines and reference lines, and operated with the
// wheel, Alt-drags, Alt double clicks and the arrow keys. Input it does not use goes to the graphs.
// The view changes fire the change event (GetNotifyEvent(kOnChange)).
class YGraphEditor : public YControl {
public:
    using LabelFunction = void (*)(YString& text, YGraphEditor& editor, double value);
    using PointLabelFunction = void (*)(YString& text, YGraphEditor& editor, const YPointF& point);

    // Flags 1.
    static constexpr uint8_t kZoomDrag = 0x01;
    static constexpr uint8_t kScrollDrag = 0x02;
    static constexpr uint8_t kZoomX = 0x04;
    static constexpr uint8_t kZoomY = 0x08;
    static constexpr uint8_t kShowZoomerX = 0x10;
    static constexpr uint8_t kShowZoomerY = 0x20;
    static constexpr uint8_t kLabelsX = 0x40;
    static constexpr uint8_t kLabelsLeftY = 0x80;
    // Flags 2.
    static constexpr uint8_t kLabelsRightY = 0x01;
    static constexpr uint8_t kPointTextLeftY = 0x02;
    static constexpr uint8_t kPointTextRightY = 0x04;
    static constexpr uint8_t kLeftYFollowsView = 0x08;
    static constexpr uint8_t kRightYFollowsView = 0x10;
    static constexpr uint8_t kGridX = 0x20;
    static constexpr uint8_t kGridY = 0x40;
    static constexpr uint8_t kAxisLines = 0x80;
    // Flags 3.
    static constexpr uint8_t kRisingReference = 0x01;
    static constexpr uint8_t kFallingReference = 0x02;
    static constexpr uint8_t kPointLabel = 0x04;
    static constexpr uint8_t kCursorLineX = 0x08;
    static constexpr uint8_t kCursorLineY = 0x10;
    // Axis bits of the zoom operations.
    static constexpr int32_t kAxisX = 1;
    static constexpr int32_t kAxisY = 2;
    // The hover position that means "at the mouse".
    static constexpr int32_t kAtMouse = 0x7FFFFFFF;

    YGraphEditor(YControl* parent, const YString& name);
    ~YGraphEditor() override;

    // --- Graphs ---
    // Appends the graph (not owned); the first graph added with takeRange gives the full ranges.
    void AddGraph(YGraph* graph, bool takeRange);
    const std::vector<YGraph*>& GetGraphs() const { return m_graphs; }
    // Called by a graph that goes away.
    void ForgetGraph(YGraph& graph);

    // --- Layout and view ---
    // Plot, frame and companion area from the size and margins; zoomers shown and set from the view;
    // every graph's transform updated. Owners call it after changing flags 1.
    void UpdateLayout();
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // The client area that the zoomers leave.
    YRect GetEditorClientRect();
    const YRect& GetPlotRect() const { return m_plot; }
    const YRect& GetFrameRect() const { return m_frame; }
    const YRect& GetCompanionArea() const { return m_companionArea; }
    double GetXStart() const { return m_xStart.Get(); }
    double GetXEnd() const { return m_xEnd.Get(); }
    double GetYStart() const { return m_yStart.Get(); }
    double GetYEnd() const { return m_yEnd.Get(); }
    // Sets the view without notifying; call UpdateLayout afterwards.
    void SetView(double xStart, double xEnd, double yStart, double yEnd);
    // Binds the view ends and the zoomer locks to a model's record, then lays out.
    void BindView(YGraphViewRange& range);
    YZoomer* GetZoomerX() const { return m_zoomerX; }
    YZoomer* GetZoomerY() const { return m_zoomerY; }
    // The handler of the change event: the view follows the zoomers.
    void OnViewChanged();
    // A new style may change the margins, the fonts and so the plot's rectangle.
    void OnStyleChanged() override;
    void ContentChanged();
    // The pixel point as view fractions, and back.
    YPointF PixelToView(YPoint point) const;

    // --- Snapping to the grid lines drawn last ---
    double SnapX(double x);
    double SnapY(double y);
    std::vector<double>& GetSnapPositionsX() { return m_snapX; }
    std::vector<double>& GetSnapPositionsY() { return m_snapY; }

    // --- Texts ---
    void FormatYLabel(YString& text, double y);
    static void FormatPointLabel(YString& text, YGraphEditor& editor, const YPointF& point);
    // For graphs during their painting: the text shown at the mouse this time.
    void SetHoverText(const YString& text, YColor color);
    const YString& GetHoverText() const { return m_hoverText; }

    // --- Painting ---
    // Starts the graphs' preparation on a paint helper before the element paints (see
    // StartPreparationAhead), unless the pass's notice started it, then paints the element.
    bool PaintElement(YDrawer& drawer, uint8_t state) override;
    void PaintContent(YDrawer& drawer) override;
    // Starts the graphs' preparation as the window's pass begins, before the window's background
    // and the element paint; what the pass leaves unused is finished and dropped as it ends.
    void OnPaintComing(YDrawer& drawer) override;
    void OnPaintPassEnded() override;
    void DrawHoverLabel(YDrawer& drawer, const YString& text, YColor color, YPoint position);
    void DrawTextBox(YDrawer& drawer, const YRect& box, const YString& text, YColor textColor, YColor boxColor);
    void DrawSelectionRectangle(YDrawer& drawer, YRect rect, uint32_t colorValue);
    YControlCallbacks& GetBeforePaintEvent() { return m_beforePaint; }

    // --- Input and help ---
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    void ZoomInAt(YPoint point, int32_t axes);
    void ZoomOutAt(YPoint point, int32_t axes);
    bool HasBuiltInHelp() const override { return true; }
    void SaveHelpText(YXMLItem& help);

    // --- Other control operations ---
    void GetContentSize(int32_t& width, int32_t& height) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    void OnParentStateChanged() override;
    void AddDocumentation(YDocumentationContext& context) override;
    YControlCallbacks& GetParentStateEvent() { return m_parentStateEvent; }
    YControlCallbacks& GetDocumentationEvent() { return m_documentationEvent; }

    // --- Settings, written by owners after construction ---
    uint8_t flags1 = 0xFC;
    uint8_t flags2 = 0xFE;
    uint8_t flags3 = 0;
    double xLow = 0, xHigh = 1;
    double leftYLow = 0, leftYHigh = 1;
    double rightYLow = 0, rightYHigh = 1;
    LabelFunction xLabel;
    LabelFunction leftYLabel;
    LabelFunction rightYLabel;
    PointLabelFunction pointLabel = &YGraphEditor::FormatPointLabel;
    YGraphGrid* xGrid = nullptr;
    YGraphGrid* leftYGrid = nullptr;
    YGraphGrid* rightYGrid = nullptr;
    YGraphGrid* xGridOverride = nullptr;
    YGraphGrid* leftYGridOverride = nullptr;
    YGraphGrid* rightYGridOverride = nullptr;
    YLock* gridLock = nullptr;
    int32_t xLabelSpacing = 60;
    int32_t yLabelSpacing = 30;
    int32_t xSubdivisions = 4;
    int32_t ySubdivisions = 4;
    YColor labelColor;
    YColor gridColor;
    YColor hoverColor = YColor::FromArgb(0xFFFFFFFFu);
    YPoint hoverPosition{kAtMouse, kAtMouse};
    // The mouse in control coordinates, taken at each painting.
    YPoint mousePosition;
    // The Alt-drag points as view fractions.
    YPointF dragStart;
    YPointF dragEnd;

private:
    // The shown graphs in their passes' order: the last added first, those of the second pass after
    // the others.
    std::vector<YGraph*> GraphsInPaintOrder() const;
    // Paints the axes beside the middle step of the two-step graphs' preparation (`twoStep`, one
    // flag per graph of `order`, begun).
    // With `started`, the middle step is under way already and is finished after the axes.
    void PaintAxesBesidePreparation(YDrawer& drawer, const std::vector<YGraph*>& order,
                                    const std::vector<bool>& twoStep, softdraw::YStartedPart* started);
    // Before the element paints: when nothing that runs up to the content's paint may change what
    // the graphs' preparation reads (no before-paint handlers, no layout to redo) and every graph
    // begins ahead, takes the first step of their preparation and hands the middle one to a helper.
    void StartPreparationAhead(YDrawer& drawer);
    // The preparation started ahead, when it holds for the paint of `order` now; otherwise it is
    // finished and dropped, and null returned.
    std::unique_ptr<softdraw::YStartedPart> TakePreparationAhead(std::unique_ptr<softdraw::YStartedPart> started,
                                                                YDrawer& drawer, const std::vector<YGraph*>& order);
    // Paints the graphs of `order` in turn.
    void PaintGraphs(YDrawer& drawer, const std::vector<YGraph*>& order, const std::vector<bool>& twoStep);
    // The first row (control coordinates) that the paint after the graphs may reach: cursor lines,
    // the hover label and the zoom rectangle; YRowSpan::kFar for none.
    int32_t FirstRowPaintedAfterGraphs(YDrawer& drawer);
    // Where DrawHoverLabel draws the text's box; empty without a font.
    YRect HoverLabelBox(YDrawer& drawer, const YString& text, YPoint position);
    friend class YGraphEditorPainter;
    // Lays out again when the size changed since the last layout (layouts run in the control base
    // without telling the control).
    void LayOutIfResized();
    int32_t Scale(int32_t n);
    double Snap(std::vector<double>& positions, bool& prepared, double x);
    void ZoomAt(YPoint point, int32_t axes, bool in);
    bool HandleZoomGestures(YControlMessage& message, YPoint point, int32_t& result);
    int32_t HandleWheelAndKeys(YControlMessage& message, YPoint point);

    std::vector<YGraph*> m_graphs;
    YRect m_plot{0, 0, -1, -1};
    YRect m_frame{0, 0, -1, -1};
    YRect m_companionArea{0, 0, -1, -1};
    YSize m_laidOutSize{-1, -1};
    YBinding<double> m_xStart{0.0};
    YBinding<double> m_xEnd{1.0};
    YBinding<double> m_yStart{0.0};
    YBinding<double> m_yEnd{1.0};
    YZoomer* m_zoomerX = nullptr;
    YZoomer* m_zoomerY = nullptr;
    std::vector<double> m_snapX;
    std::vector<double> m_snapY;
    bool m_snapXPrepared = false;
    bool m_snapYPrepared = false;
    YString m_hoverText;
    YControlCallbacks m_beforePaint;
    YControlCallbacks m_parentStateEvent;
    YControlCallbacks m_documentationEvent;
    // The preparation started ahead of the content's paint, with the order of the graphs and their
    // steps it began with; last, so that it is finished before the rest goes.
    std::vector<YGraph*> m_aheadOrder;
    std::vector<bool> m_aheadTwoStep;
    std::unique_ptr<softdraw::YStartedPart> m_preparationAhead;
};

// A label function for owners: the value in seconds as milliseconds text.
void FormatMillisecondsLabel(YString& text, YGraphEditor& editor, double value);

// The child control that paints a graph in place of the editor (while GPU drawing is off).
class YGraphCompanion : public YControl {
public:
    YGraphCompanion(YGraphEditor* editor, YGraph* graph);
    void PaintContent(YDrawer& drawer) override;
    int32_t GetHitArea(YPoint point) override;

    YGraph* graph;
    YGraphEditor* editor;
};
