// libFuzzer target for the software drawer's lines and shapes: lines, polylines, rectangle
// outlines and fills, gradients, polygons, triangles, graphs and pixels with coordinates, modes,
// colours and clip rectangles taken from the input, extremes and non-finite values included. A
// shape may only write inside its target's clip rectangle; AddressSanitizer checks the accesses,
// and the pixels outside the clip are compared afterwards. Built by scripts/fuzz only.

#include "FuzzInput.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Paints one small bitmap filled with a single colour, using up to sixteen drawing calls decoded
// from the input. Input turns raw bytes into coordinates, colours and modes, and each Draw call
// takes what one operation needs from the same reader. One drawer serves the whole run, so any
// line state it keeps carries over between shapes. The uniform background lets the final scan spot
// stray pixels without a saved copy.
class Input : public fuzzgui::InputBytes {
public:
    using InputBytes::InputBytes;
    // Mostly near the bitmap, sometimes any 32-bit value.
    int32_t Coordinate() { return SmallOrWord(); }
    double CoordinateF() {
        const uint8_t kind = Byte();
        // Signed 16-bit value in steps of 1/256, so 0x0180 gives 1.5 and the range is -128 to just
        // under 128.
        if (kind < 200) return static_cast<int16_t>(Byte() << 8 | Byte()) / 256.0;
        // Magnitudes reach about 2.1e12, far past what a 32-bit integer coordinate can hold.
        if (kind < 230) return static_cast<double>(static_cast<int32_t>(Word())) * 1e3;
        return AnyDouble();
    }
    YPoint Point() { return YPoint{Coordinate(), Coordinate()}; }
    YPointF PointF() { return YPointF{CoordinateF(), CoordinateF()}; }
    YColor Color() { return YColor::FromArgb(Word()); }
    int32_t Mode() {
        const uint8_t m = Byte();
        // Bytes below 250 give modes 0 to 26, so 30 becomes 3; the other six take a whole word,
        // negative values included.
        return m < 250 ? m % 27 : static_cast<int32_t>(Word());
    }
};

void Draw(YDrawerToYBitmap& drawer, Input& input) {
    const uint8_t operation = input.Byte() % 14;
    const YColor color = input.Color();
    const int32_t mode = input.Mode();
    const YPen pen{color, 1, mode};
    switch (operation) {
    case 0: drawer.Line(input.Point(), input.Point(), pen); break;
    case 1: drawer.LineTo(input.Point(), pen); break;
    case 2: drawer.LineF(input.PointF(), input.PointF(), pen); break;
    case 3: drawer.LineToF(input.PointF(), pen); break;
    case 4: {
        // Braces evaluate left to right, which fixes the order of the reads. The edges are not
        // sorted, so inverted rectangles reach the drawer too.
        YRect rect{input.Coordinate(), input.Coordinate(), input.Coordinate(), input.Coordinate()};
        drawer.Rectangle(rect, color, mode);
        break;
    }
    case 5: {
        YRect rect{input.Coordinate(), input.Coordinate(), input.Coordinate(), input.Coordinate()};
        drawer.FillRectangle(rect, color, mode);
        break;
    }
    case 6: {
        YRect rect{input.Coordinate(), input.Coordinate(), input.Coordinate(), input.Coordinate()};
        drawer.FillRectangleGradient(rect, color, input.Color(), input.Byte() % 3, mode);
        break;
    }
    case 7: drawer.FillTriangle(input.Point(), input.Point(), input.Point(), &color, mode); break;
    case 8:
    case 9: {
        YPointArray points;
        // Gives 0 to 11 points, so empty and single-point lists are drawn as well.
        for (int n = input.Byte() % 12; n > 0; --n) points.Add(input.Point());
        const YPoint offset = input.Point();
        if (operation == 8)
            drawer.FillPolygon(points, color, mode, offset);
        else
            drawer.PolyLine(points, pen, offset);
        break;
    }
    case 10:
    case 11: {
        YPointArrayF points;
        for (int n = input.Byte() % 12; n > 0; --n) points.Add(input.PointF());
        const YPoint offset = input.Point();
        if (operation == 10)
            drawer.FillPolygonF(points, color, mode, offset);
        else
            drawer.PolyLineF(points, pen, offset);
        break;
    }
    case 12: {
        YPointArrayF upper, lower;
        for (int n = input.Byte() % 40; n > 0; --n) upper.Add(input.PointF());
        // Counted separately from the upper list, so the two lengths can differ; these points are
        // read even when the plain graph is chosen.
        for (int n = input.Byte() % 8; n > 0; --n) lower.Add(input.PointF());
        YColorPair pair(color, input.Color());
        if (input.Byte() & 1)
            drawer.PaintHorizontalGraph(upper, input.Coordinate(), pair, mode, input.Point());
        else
            drawer.PaintHorizontalIntervalGraph(upper, lower, color, mode, input.Point());
        break;
    }
    default: drawer.SetPixel(input.Point(), color); break;
    }
    // Runs after whichever operation was drawn, when the byte's low three bits are zero, so chains
    // of LineToF calls end at varying lengths.
    if (input.Byte() % 8 == 0) drawer.EndLineToF();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const int32_t width = 1 + input.Byte() % 48, height = 1 + input.Byte() % 48;
    YBitmap target(width, height);
    const YColor background = input.Color();
    target.Fill(background);
    const YRect clip{input.Coordinate(), input.Coordinate(), input.Coordinate(), input.Coordinate()};
    target.SetClipRectangle(clip);
    // The scan relies on the clip as the bitmap reports it, not on the raw input rectangle.
    const YRect kept = target.GetClip();
    YDrawerToYBitmap drawer(&target);
    for (int shapes = 0; shapes < 16 && input.More(); ++shapes) Draw(drawer, input);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Right and bottom are inclusive. An inverted clip contains no pixel, so the whole
            // bitmap must then keep its background.
            if (x >= kept.left && x <= kept.right && y >= kept.top && y <= kept.bottom) continue;
            if (!(target.PixelAt(x, y) == background)) std::abort();
        }
    return 0;
}
