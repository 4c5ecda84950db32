/*
 * Maps values to pixels for graphs in an editor and, on top of that, paints and drags a vertical
 * marker line. UpdateTransform has to run after a change of range, view or plot, because painting,
 * hit testing and dragging read the mapping it stored. A left press near the line or on its tag
 * records the pointer in dragPointer; moves of that pointer write through value and fire changed,
 * and its release ends the drag. Painting also stores the tag rectangle that later hit tests use.
 */
#include "graph/editors/YScaleGraph.h"

#include "graph/editors/YCursorCodes.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YPointInRect.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"

#include <algorithm>
#include <cmath>

namespace {

// Factors within 0.01 of 1 leave n as it is; at 1.5 a distance of 8 becomes 12.
int32_t ScaleFor(YGraphEditor& editor, int32_t n) {
    const double factor = editor.GetStyle().GetScaleFactor();
    return std::abs(factor - 1) < 0.01 ? n : static_cast<int32_t>(std::lround(n * factor));
}

} // namespace

YScaleGraph::YScaleGraph() {
    opacity = 0.9f;
}

void YScaleGraph::UpdateTransform(YGraphEditor& editor) {
    const YRect& plot = editor.GetPlotRect();
    const double widthX = rangeX[1] - rangeX[0];
    double startX = rangeX[0];
    double visibleX = widthX;
    if (flags & kFollowViewX) {
        // A range of 0 to 10 viewed from 0.25 to 0.75 starts at 2.5 and shows 5 units. On a plot
        // from pixel 100 to 600 that is 100 pixels per unit, so 5 lands on pixel 350.
        startX = rangeX[0] + editor.GetXStart() * widthX;
        visibleX = (editor.GetXEnd() - editor.GetXStart()) * widthX;
    }
    offsetX = -startX;
    originX = plot.left;
    scaleX = MappingRatio(plot.right - plot.left, visibleX);
    inverseScaleX = MappingRatio(visibleX, plot.right - plot.left);

    const double widthY = rangeY[1] - rangeY[0];
    double startY = rangeY[0];
    double visibleY = widthY;
    if (flags & kFollowViewY) {
        startY = rangeY[0] + editor.GetYStart() * widthY;
        visibleY = (editor.GetYEnd() - editor.GetYStart()) * widthY;
    }
    offsetY = -startY;
    originY = plot.bottom;
    // Top minus bottom is negative, so larger values lie higher up on the screen.
    scaleY = MappingRatio(plot.top - plot.bottom, visibleY);
    inverseScaleY = MappingRatio(visibleY, plot.top - plot.bottom);
    inverseRangeX = MappingRatio(1, widthX);
    inverseRangeY = MappingRatio(1, widthY);
    // Dragging clamps to these copies, so its limits match the stored mapping even if the range
    // has been changed since.
    mappedRangeX[0] = rangeX[0];
    mappedRangeX[1] = rangeX[1];
    mappedRangeY[0] = rangeY[0];
    mappedRangeY[1] = rangeY[1];
}

void YPositionMarker::GetValueText(YString& text, YGraphEditor& editor, double v) { editor.xLabel(text, editor, v); }

void YPositionMarker::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!value) return;
    const YRect& plot = editor.GetPlotRect();
    YDrawerClipSaver clip(drawer, plot);
    YRect now;
    drawer.GetClipRectangle(now);
    if (now.IsEmpty()) return;
    const YColor color = GetColor(editor, drawer);
    const double x = XToPixel(ValueToX(*value));
    const int32_t width = (markerFlags & 1) ? ScaleFor(editor, 3) : 1;
    drawer.LineF({x, static_cast<double>(plot.top)}, {x, static_cast<double>(plot.bottom)}, {color, width, 1});
    if (dragPointer >= 0 && showDragText) {
        YString text;
        GetValueText(text, editor, *value);
        YColor style;
        drawer.GetColor(style, 1);
        editor.SetHoverText(text, style);
    }
    PaintNameTag(editor, drawer, static_cast<int32_t>(std::lround(x)), color);
}

void YPositionMarker::PaintNameTag(YGraphEditor& editor, YDrawer& drawer, int32_t x, YColor color) {
    YFont* font = drawer.GetFont(-1);
    if (!(flags & kShowName) || name.IsEmpty() || !font || !font->GetFace()) {
        // No point lies inside this rectangle, so a hidden tag cannot be grabbed.
        labelRect = {0, 0, -1, -1};
        return;
    }
    const YRect& plot = editor.GetPlotRect();
    YSize size;
    font->GetFace()->MeasureText(size, name);
    const int32_t w = size.width;
    const int32_t h = size.height;
    YRect tag;
    if (labelSide == 0) {
        // With a text 40 wide and the line at 100 the tag spans 79 to 120 when centred, 58 to 100
        // on the left side and 100 to 142 on the right.
        tag.left = x - (w + 2) / 2;
        tag.right = tag.left + w + 1;
    } else if (labelSide == 255) {
        tag.left = x - (w + 2);
        tag.right = x;
    } else {
        tag.left = x;
        tag.right = x + w + 2;
    }
    if (labelPosition == 0) {
        tag.top = plot.top;
        tag.bottom = tag.top + h + 7;
    } else if (labelPosition == 1) {
        tag.bottom = plot.bottom;
        tag.top = tag.bottom - h - 7;
    } else {
        tag.top = plot.top + static_cast<int32_t>(std::lround(labelPosition * (plot.bottom - plot.top + 1))) - (h + 8) / 2;
        tag.bottom = tag.top + h + 7;
    }
    YRect fill{tag.left - 2, tag.top - 1, tag.right + 2, tag.bottom + 1};
    drawer.FillRectangle(fill, color, 1);
    labelRect = tag;
    // The weights add up to 65535, so the shift tests for a brightness of roughly 128: grey 128
    // still gets white text, grey 129 gets black.
    const bool dark = ((19595 * color.red + 38469 * color.green + 7471 * color.blue) >> 23) == 0;
    const YColor text = dark ? YColor{255, 255, 255, color.alpha} : YColor{0, 0, 0, color.alpha};
    YRect textRect = tag;
    drawer.AlignedTextOut(*font, textRect, name, 25, text, 1);
}

int32_t YPositionMarker::GrabDistance(YGraphEditor& editor) { return ScaleFor(editor, 8); }

// Reads value without a check, so callers test it for null first.
bool YPositionMarker::IsNearLine(YGraphEditor& editor, YPoint point) {
    if (Inside(labelRect, point)) return true;
    const auto line = static_cast<int32_t>(XToPixel(ValueToX(*value)));
    return std::abs(line - point.x) < GrabDistance(editor);
}

int32_t YPositionMarker::OnMessage(YGraphEditor& editor, YControlMessage& message) {
    if (!value) return 0;
    const YPoint point = editor.WindowToControl(message.position);
    const int32_t pointer = message.finger;
    switch (message.type) {
    case YControlMessage::kLeftDown:
        if (!IsNearLine(editor, point)) return 0;
        pressPoint = point;
        // Keeps the line from jumping to the pointer: with the line at 300 and the press at 304
        // this is -4, so a move to 320 puts the line at 316.
        grabOffset = static_cast<int32_t>(std::lround(XToPixel(ValueToX(*value)))) - point.x;
        dragPointer = pointer;
        return 1;
    case YControlMessage::kLeftUp:
        if (dragPointer < 0 || pointer != dragPointer) return 0;
        dragPointer = -1;
        return 1;
    case YControlMessage::kMove: {
        if (dragPointer < 0 || pointer != dragPointer) return 0;
        if (message.inputState & YControlMessage::kControl) {
            const double x = std::clamp(ValueToX(*value) + (point.x - pressPoint.x) * 0.0002, 0.0, 1.0);
            *value = XToValue(x);
            // The mouse goes back to where the drag holds it, so that each pixel counts once; a
            // touch pointer cannot be moved and counts from its last position instead.
            if (point != pressPoint) pressPoint = editor.SetMousePosition(pressPoint, point, pointer > 0);
        } else {
            // The range may run downwards, and std::clamp needs its limits in order.
            const double lo = std::min(mappedRangeX[0], mappedRangeX[1]);
            const double hi = std::max(mappedRangeX[0], mappedRangeX[1]);
            *value = XToValue(std::clamp(PixelToX(point.x + grabOffset), lo, hi));
            // If Ctrl is pressed later in the drag, fine movement counts from here and not from
            // the first press.
            pressPoint = point;
        }
        editor.Invalidate();
        // Fires after the value is written, and also for a move that clamping leaves without
        // effect.
        changed.ExecuteImmediately(YNotifyEventArgs{nullptr, this, 0});
        return 1;
    }
    default: return 0;
    }
}

int32_t YPositionMarker::GetCursor(YGraphEditor& editor, YPoint point) {
    if (!value) return -1;
    // A held marker keeps its drag cursor even when the pointer is far from the line.
    if (dragPointer >= 0) return (editor.GetInputState() & YControlMessage::kControl) ? kCursorHollow : kCursorArrowLeftRight;
    return IsNearLine(editor, point) ? kCursorArrowLeftRight : -1;
}
