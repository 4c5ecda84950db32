// The graph editor: its graphs, layout, view and zoomers, snapping, texts, state and documentation.

#include "graph/editors/YGraphEditor.h"

#include "core/format/YValueText.h"
#include "graph/YGraphViewRange.h"
#include "graph/editors/YGraph.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YCornerLayout.h"
#include "gui/controls/YZoomer.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {

void PercentLabel(YString& text, YGraphEditor&, double value) { PercentToText(text, value); }

// The name comes from the graph's place in the list, "graph0" for the first, so a saved state
// finds its graph again only if the graphs are added in the same order.
YString GraphStateName(size_t index) {
    YString name("graph");
    name.Append(YString::FromInteger(static_cast<int64_t>(index)));
    return name;
}

// The documentation reads a graph editor's help (its kind, gestures and graphs) through this.
bool WriteGraphEditorHelp(YControl& control, YXMLItem& item) {
    auto* editor = dynamic_cast<YGraphEditor*>(&control);
    if (!editor) return false;
    editor->SaveHelpText(item);
    return true;
}

} // namespace

void FormatMillisecondsLabel(YString& text, YGraphEditor&, double value) { SecondsToMillisecondsText(text, value); }

YGraphEditor::YGraphEditor(YControl* parent, const YString& name)
    : YControl(parent, name), xLabel(&PercentLabel), leftYLabel(&PercentLabel), rightYLabel(&PercentLabel) {
    SetControlType(kDisplay);
    // A static local is initialised once, so the writer is registered by the first editor and not
    // again by each later one.
    static const bool helpWriterAdded = (AddControlHelpWriter(&WriteGraphEditorHelp), true);
    (void)helpWriterAdded;
    resizableX = true;
    resizableY = true;
    // The view follows the zoomers: their changes become the editor's change event.
    GetNotifyEvent(kOnChange).Add([this](YControl&) { OnViewChanged(); });
    // Both zoomers must exist before any layout runs, because GetEditorClientRect and UpdateLayout
    // use them without a null check.
    auto* corner = new YCornerLayout(this);
    m_zoomerX = new YZoomer(this, YString("ZoomerX"), YZoomer::kHorizontal, 0.0, 1.0, YZoomer::kAllButtons, 1e-8);
    corner->AddChild(m_zoomerX, YCornerLayout::kBottom);
    m_zoomerY = new YZoomer(this, YString("ZoomerY"), 2, 0.0, 1.0, YZoomer::kAllButtons, 1e-8);
    corner->AddChild(m_zoomerY, YCornerLayout::kRight);
    for (YZoomer* zoomer : {m_zoomerX, m_zoomerY})
        zoomer->GetNotifyEvent(kOnChange).Add([this](YControl&) { ExecuteOnChange(); });
}

YGraphEditor::~YGraphEditor() {
    for (YGraph* graph : m_graphs) {
        // Clearing the owner keeps the graph's destructor, which may run later, from calling
        // ForgetGraph on an editor that is gone.
        if (graph->owner != this) continue;
        graph->owner = nullptr;
        // The companion is a child and goes with the control tree.
        graph->companion = nullptr;
    }
    m_graphs.clear();
}

void YGraphEditor::AddGraph(YGraph* graph, bool takeRange) {
    if (!graph) return;
    // Leaving the old editor also deletes the companion made there, so the graph can get a new one
    // as a child of this editor.
    if (graph->owner && graph->owner != this) graph->owner->ForgetGraph(*graph);
    m_graphs.push_back(graph);
    graph->owner = this;
    // Only the first graph in the list may set the editor's range; later ones are shown within it
    // whatever they pass.
    if (takeRange && m_graphs.size() == 1) graph->GetRange(xLow, xHigh, leftYLow, leftYHigh);
    if (GetGlobalSettings().enable == 0 && (graph->flags & YGraph::kWantsCompanion) && !graph->companion)
        graph->companion = new YGraphCompanion(this, graph);
    graph->UpdateTransform(*this);
    Invalidate();
}

void YGraphEditor::ForgetGraph(YGraph& graph) {
    const auto it = std::find(m_graphs.begin(), m_graphs.end(), &graph);
    // A graph that is not listed here, or that belongs to another editor, is left untouched.
    if (it == m_graphs.end() || graph.owner != this) return;
    graph.owner = nullptr;
    if (YControl* companion = graph.companion) {
        // The graph is still in the list while its companion is hidden and deleted. With the
        // pointer cleared first, a layout run in between cannot reach the dying control.
        graph.companion = nullptr;
        companion->Show(false);
        delete companion;
    }
    m_graphs.erase(it);
    Invalidate();
}

int32_t YGraphEditor::Scale(int32_t n) {
    const double factor = GetStyle().GetScaleFactor();
    // A factor within one percent of 1 leaves the number as it is; otherwise the product is
    // rounded, so 36 at a factor of 1.5 becomes 54.
    return std::abs(factor - 1) < 0.01 ? n : static_cast<int32_t>(std::lround(n * factor));
}

void YGraphEditor::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    if (!(flags2 & kAxisLines) && !(flags2 & kLabelsRightY) && !(flags1 & (kLabelsX | kLabelsLeftY))) {
        left = top = right = bottom = 0;
        return;
    }
    // The base of 5 pixels is not scaled, only the room for labels is. At scale 1, with labels on
    // the left and below, the margins are 41 left, 5 top, 5 right and 17 bottom.
    left = 5 + ((flags1 & kLabelsLeftY) ? Scale(36) : 0);
    top = 5;
    right = 5 + ((flags2 & kLabelsRightY) ? Scale(36) : 0);
    bottom = 5 + ((flags1 & kLabelsX) ? Scale(12) : 0);
}

YRect YGraphEditor::GetEditorClientRect() {
    YRect client = GetClientRect();
    // A zoomer takes room only while it is visible, its border counted on both sides: a height of
    // 12 with a border of 2 takes 16 pixels.
    if (m_zoomerX->IsVisible())
        client.bottom -= m_zoomerX->GetMinimalSize().height + 2 * m_zoomerX->GetBorderY();
    if (m_zoomerY->IsVisible())
        client.right -= m_zoomerY->GetMinimalSize().width + 2 * m_zoomerY->GetBorderX();
    return client;
}

void YGraphEditor::UpdateLayout() {
    // The zoomers are shown or hidden first, because the client rectangle computed below depends
    // on their visibility.
    m_zoomerX->Show((flags1 & kShowZoomerX) && (flags1 & kZoomX));
    m_zoomerY->Show((flags1 & kShowZoomerY) && (flags1 & kZoomY));
    m_laidOutSize = GetSize();
    const YRect client = GetEditorClientRect();
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(left, top, right, bottom);
    m_plot = {client.left + left, client.top + top, client.right - right, client.bottom - bottom};
    m_frame = {m_plot.left - 2, m_plot.top - 2, m_plot.right + 2, m_plot.bottom + 2};
    m_companionArea = {m_plot.left - 2, client.top, client.right, m_plot.bottom + 2};
    if (flags1 & kZoomX) m_zoomerX->SetRange(0, 1, GetXStart(), GetXEnd() - GetXStart(), false);
    // The zoomer's scale runs opposite to the view's: a view from 0.2 to 0.5 becomes position 0.5
    // with a page of 0.3. OnViewChanged turns it back the same way, so the two must be changed
    // together.
    if (flags1 & kZoomY) m_zoomerY->SetRange(0, 1, 1 - GetYEnd(), GetYEnd() - GetYStart(), false);
    for (YGraph* graph : m_graphs) {
        // The transforms depend on the plot and the view, so they are recomputed only after the
        // plot has been set.
        graph->UpdateTransform(*this);
        if (YControl* companion = graph->companion) {
            companion->SetPosition({m_companionArea.left, m_companionArea.top});
            // Both edges belong to the area, hence the + 1: from 10 to 109 is 100 pixels.
            companion->SetSize({m_companionArea.right - m_companionArea.left + 1,
                                m_companionArea.bottom - m_companionArea.top + 1});
        }
    }
}

void YGraphEditor::LayOutIfResized() {
    // Only a change of size is noticed here; after a change of flags, margins or view UpdateLayout
    // has to be called directly.
    if (GetSize() != m_laidOutSize) UpdateLayout();
}

void YGraphEditor::SetView(double xStart, double xEnd, double yStart, double yEnd) {
    // The values are stored as given, without ordering or clamping them. The zoomers and the
    // graphs' transforms follow at the next UpdateLayout.
    m_xStart.Set(xStart);
    m_xEnd.Set(xEnd);
    m_yStart.Set(yStart);
    m_yEnd.Set(yEnd);
}

void YGraphEditor::BindView(YGraphViewRange& range) {
    m_xStart = YBinding<double>::To(range.MinX);
    m_xEnd = YBinding<double>::To(range.MaxX);
    m_zoomerX->SetLock(YBinding<bool>::To(range.LX), false);
    m_yStart = YBinding<double>::To(range.MinY);
    m_yEnd = YBinding<double>::To(range.MaxY);
    m_zoomerY->SetLock(YBinding<bool>::To(range.LY), false);
    // Brings the zoomers and the graphs in line with the view just bound.
    UpdateLayout();
}

void YGraphEditor::OnViewChanged() {
    m_xStart.Set(m_zoomerX->GetPosition());
    m_xEnd.Set(m_zoomerX->GetPosition() + m_zoomerX->GetPageSize());
    m_yStart.Set(1 - m_zoomerY->GetPosition() - m_zoomerY->GetPageSize());
    m_yEnd.Set(1 - m_zoomerY->GetPosition());
    // The new view has to be stored before this call: UpdateLayout writes the view back into the
    // zoomers, and with the old values still in place it would undo the user's move.
    ContentChanged();
    for (YGraph* graph : m_graphs) graph->UpdateTransform(*this);
    Invalidate();
}

void YGraphEditor::OnStyleChanged() { UpdateLayout(); }

void YGraphEditor::ContentChanged() {
    Invalidate();
    UpdateLayout();
}

YPointF YGraphEditor::PixelToView(YPoint point) const {
    const double width = m_plot.right - m_plot.left;
    const double height = m_plot.bottom - m_plot.top;
    // A plot of one pixel maps every pixel onto the view's start.
    const double fx = width != 0 ? (point.x - m_plot.left) / width : 0;
    // Pixel rows grow downwards and the view grows upwards, so the distance is measured from the
    // bottom of the plot. A point outside the plot is not clamped: with a plot from 0 to 100 and a
    // view from 0 to 0.5, x = 120 gives 0.6.
    const double fy = height != 0 ? (m_plot.bottom - point.y) / height : 0;
    return {GetXStart() + (GetXEnd() - GetXStart()) * fx, GetYStart() + (GetYEnd() - GetYStart()) * fy};
}

double YGraphEditor::Snap(std::vector<double>& positions, bool& prepared, double x) {
    if (positions.empty()) return x;
    // The ends 0 and 1 are added and the list sorted on first use only. Code that refills the list
    // must clear the flag, or the new positions are searched unsorted and without the ends.
    if (!prepared) {
        positions.push_back(0);
        positions.push_back(1);
        std::sort(positions.begin(), positions.end());
        prepared = true;
    }
    size_t i = 0;
    if (positions.size() > 2) {
        // The last position at or below x (within the tolerance), limited to the last interval.
        const auto above = std::upper_bound(positions.begin(), positions.end(), x + 1e-10);
        i = above == positions.begin() ? 0 : static_cast<size_t>(above - positions.begin()) - 1;
        // Keeps i + 1 inside the list. For 0, 0.25, 0.5 and 1, an x of 1 finds index 3, which is
        // limited to 2, and the interval from 0.5 to 1 snaps to 1.
        i = std::min(i, positions.size() - 2);
    }
    const double low = positions[i];
    const double high = positions[i + 1];
    // The nearer end wins and a tie goes to the upper one: between 0.25 and 0.5, an x of 0.3 gives
    // 0.25 and 0.375 gives 0.5.
    return x - low < high - x ? low : high;
}

double YGraphEditor::SnapX(double x) { return Snap(m_snapX, m_snapXPrepared, x); }
double YGraphEditor::SnapY(double y) { return Snap(m_snapY, m_snapYPrepared, y); }

void YGraphEditor::FormatYLabel(YString& text, double y) {
    text = YString();
    if ((flags1 & kLabelsLeftY) && (flags2 & kPointTextLeftY)) leftYLabel(text, *this, y);
    if ((flags2 & kLabelsRightY) && (flags2 & kPointTextRightY)) {
        YString right;
        rightYLabel(right, *this, y);
        // The right axis text stands alone when the left one is empty, and otherwise follows it in
        // brackets. With neither side enabled the text stays empty.
        if (text.IsEmpty()) {
            text = right;
        } else {
            text.Append(YString(" ("));
            text.Append(right);
            text.Append(u')');
        }
    }
}

void YGraphEditor::FormatPointLabel(YString& text, YGraphEditor& editor, const YPointF& point) {
    editor.xLabel(text, editor, point.x);
    YString y;
    editor.FormatYLabel(y, point.y);
    text.Append(u'\n');
    text.Append(y);
}

void YGraphEditor::SetHoverText(const YString& text, YColor color) {
    m_hoverText = text;
    hoverColor = color;
    // Each new text goes back to the mouse, so a caller that wants it at a fixed place has to set
    // hoverPosition after this call.
    hoverPosition = {kAtMouse, kAtMouse};
}

void YGraphEditor::GetContentSize(int32_t& width, int32_t& height) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(left, top, right, bottom);
    YSize largest{0, 0};
    for (YGraph* graph : m_graphs) {
        YSize size;
        graph->GetContentSize(size, *this);
        // The graphs share one plot, so width and height are each the largest asked for, not a
        // sum: 200 by 40 and 100 by 80 need 200 by 80.
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    width = std::max(xLabelSpacing, largest.width) + left + right;
    height = std::max(30, largest.height) + top + bottom;
}

bool YGraphEditor::SaveWindowState(YXMLItem& item) {
    bool saved = YControl::SaveWindowState(item);
    // SaveState stands to the left of the || so that it runs for each graph; the other way round,
    // the first success would skip the graphs after it.
    for (size_t i = 0; i < m_graphs.size(); ++i)
        saved = m_graphs[i]->SaveState(item.GetOrAddSubItem(GraphStateName(i))) || saved;
    return saved;
}

void YGraphEditor::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    for (size_t i = 0; i < m_graphs.size(); ++i)
        if (const YXMLItem* state = item.FindSubItem(GraphStateName(i))) m_graphs[i]->LoadState(*state);
    // Raises the change event, through which OnViewChanged takes the view from the zoomers and
    // lays the editor out again.
    ExecuteOnChange();
}

void YGraphEditor::OnParentStateChanged() {
    YControl::OnParentStateChanged();
    m_parentStateEvent.Fire(*this);
    for (YGraph* graph : m_graphs) graph->OnParentStateChanged(*this);
}

void YGraphEditor::AddDocumentation(YDocumentationContext& context) {
    // The introduction document shows the editor without what its graphs add.
    if (context.mode != 2) {
        // The graphs' sections sit below the editor's; the level comes back even when one throws.
        struct LevelRaise {
            int32_t& level;
            explicit LevelRaise(int32_t& l) : level(++l) {}
            ~LevelRaise() { --level; }
        } raise(context.level);
        for (YGraph* graph : m_graphs) graph->WriteDocumentation(*this, context);
    }
    // This fires in mode 2 as well, and only after the raised level has been restored, so
    // listeners write at the editor's own level.
    m_documentationEvent.Fire(*this);
}

YGraphCompanion::YGraphCompanion(YGraphEditor* editor_, YGraph* graph_)
    : YControl(editor_, YString()), graph(graph_), editor(editor_) {
    SetControlType(kNoBackground);
    tabStop = false;
    // The companion lies over the plot, so hits on it are passed on to the editor.
    hitTestsToParent = true;
}

void YGraphCompanion::PaintContent(YDrawer& drawer) {
    const YRect& area = editor->GetCompanionArea();
    // Shifts the drawing by the area's corner, so that the graph can paint in editor coordinates:
    // with the corner at (30, 5), the editor's point (130, 55) lands on (100, 50) of the
    // companion.
    YOffsetDrawer offset(&drawer, {-area.left, -area.top}, {area.left + area.right + 1, area.top + area.bottom + 1},
                         drawer.GetPaintState(), this, drawer.GetPaintState(), nullptr);
    graph->Paint(*editor, offset);
}

int32_t YGraphCompanion::GetHitArea(YPoint point) {
    // The editor expects its own coordinates: the point (10, 10) in a companion placed at (30, 5)
    // is asked for as (40, 15).
    const YPoint at = GetOffsetInParent();
    return editor->GetHitArea({point.x + at.x, point.y + at.y});
}
