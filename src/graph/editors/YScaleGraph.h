#pragma once

#include "graph/editors/YGraph.h"
#include "system/events/YEvent.h"

#include <cstdint>

// A graph that keeps a linear mapping between its own value ranges and the pixels of the editor
// that shows it, following the editor's view on the axes whose flag says so.
class YScaleGraph : public YGraph {
public:
    YScaleGraph();

    void UpdateTransform(YGraphEditor& editor) override;
    double XToPixel(double x) const { return (x + offsetX) * scaleX + originX; }
    double PixelToX(double pixel) const { return (pixel - originX) * inverseScaleX - offsetX; }
    double YToPixel(double y) const { return (y + offsetY) * scaleY + originY; }
    double PixelToY(double pixel) const { return (pixel - originY) * inverseScaleY - offsetY; }

    double rangeX[2] = {0, 1};
    double rangeY[2] = {0, 1};
    // The mapping of the last UpdateTransform.
    double offsetX = 0, scaleX = 1, inverseScaleX = 1, originX = 0;
    double offsetY = 0, scaleY = 1, inverseScaleY = 1, originY = 0;
    double inverseRangeX = 1, inverseRangeY = 1;
    double mappedRangeX[2] = {0, 1};
    double mappedRangeY[2] = {0, 1};
    // The name tag as last painted; empty when none is shown.
    YRect labelRect{0, 0, -1, -1};
    // The pointer index that holds the marker, -1 when none.
    int32_t dragPointer = -1;
    // The owner's value; null means absent.
    double* value = nullptr;
    // Fired after each change by dragging, with the graph as sender.
    YNotifyEvent changed;
    uint8_t showDragText = 1;
    // 0 at the top of the plot, 1 at the bottom, other values centred at that fraction.
    double labelPosition = 0;
    // 0 centred on the line, 255 left of it, other values right of it.
    uint8_t labelSide = 0;
    // Bit 0: a thick line.
    uint8_t markerFlags = 0;
    YPoint pressPoint;
    int32_t grabOffset = 0;
};

// A vertical line at the owner's value with a coloured name tag, dragged with the mouse (finely,
// 0.0002 of the X unit per pixel with the pointer held in place, while Ctrl is held).
class YPositionMarker : public YScaleGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, YControlMessage& message) override;
    int32_t GetCursor(YGraphEditor& editor, YPoint point) override;

    virtual double ValueToX(double v) { return v; }
    virtual double XToValue(double x) { return x; }
    // The editor's X label of the value.
    virtual void GetValueText(YString& text, YGraphEditor& editor, double v);

private:
    void PaintNameTag(YGraphEditor& editor, YDrawer& drawer, int32_t x, YColor color);
    int32_t GrabDistance(YGraphEditor& editor);
    bool IsNearLine(YGraphEditor& editor, YPoint point);
};
