/*
 * Gives a graph's optional hooks neutral defaults, so that a derived class overrides just what it
 * uses: nothing painted, no message handled, no cursor chosen, no state kept. Real work is done
 * only by the destructor, which unlinks the graph, and by GetColor, which mixes the style's colour
 * with the graph's own.
 */
#include "graph/editors/YGraph.h"

#include "graph/editors/YGraphEditor.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <algorithm>

YGraph::~YGraph() {
    // The editor must let go first: its companion control points back at this graph and is deleted
    // in ForgetGraph.
    if (owner) owner->ForgetGraph(*this);
    attached.reset();
    DisconnectAllEvents();
}

bool YGraph::LoadPreset(YXMLItem&, YControl*) { return false; }

YColor YGraph::GetColor(YGraphEditor&, YDrawer& drawer) {
    YColor style;
    drawer.GetColor(style, colorIndex);
    YColor result = style;
    const double opacityFactor = opacity;
    if (explicitColor.alpha != 0) {
        const auto e = static_cast<int32_t>(std::clamp(explicitColor.alpha * opacityFactor, 0.0, 255.0));
        result = explicitColor;
        // The + 1 lets a full alpha keep the style's value exactly: e = 255 gives 256 *
        // style.alpha >> 8. With e = 127 and a style alpha of 255 the result is 128 * 255 >> 8 =
        // 127.
        result.alpha = static_cast<uint8_t>(((e + 1) * style.alpha) >> 8);
    } else {
        result.alpha = static_cast<uint8_t>(std::clamp(style.alpha * opacityFactor, 0.0, 255.0));
    }
    if (result.alpha <= 1) result.alpha = 1;
    return result;
}

void YGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY) {
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void YGraph::Paint(YGraphEditor&, YDrawer&) {}
bool YGraph::PreparePaint(YGraphEditor&, YDrawer&) { return false; }
void YGraph::PaintPrepared(YGraphEditor&, YDrawer&, YRowSpan) const {}
void YGraph::AddRowWeights(YRowWeights&) const {}
void YGraph::GetContentSize(YSize& size, YGraphEditor&) { size = {0, 0}; }
int32_t YGraph::OnMessage(YGraphEditor&, YControlMessage&) { return 0; }
int32_t YGraph::GetCursor(YGraphEditor&, YPoint) { return -1; }
void YGraph::SaveHelpText(YXMLItem&) {}
void YGraph::OnParentStateChanged(YGraphEditor&) {}
void YGraph::WriteDocumentation(YGraphEditor&, YDocumentationContext&) {}
void YGraph::UpdateTransform(YGraphEditor&) {}
bool YGraph::SaveState(YXMLItem&) { return false; }
void YGraph::LoadState(const YXMLItem&) {}
