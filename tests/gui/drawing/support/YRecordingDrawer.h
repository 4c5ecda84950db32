/*
 * Stands in for a real drawing surface: nothing is painted, and a drawing call becomes text that a
 * test can compare as a plain string. A drawing method turns its arguments into text through the
 * static Text, Size and Points helpers, puts them behind its own name and hands the result to Log,
 * which appends it to the shared list in order of arrival. Queries for colours, metrics, size,
 * clip and paint state read public fields, so a test sets those before it runs the code that
 * draws. Reading the size, clip or paint state, setting the paint state and scaling leave no
 * entry, so these calls cannot be checked through the log.
 */
#pragma once

// A drawer for tests: every interface call is logged as one line of text with its arguments, and
// the style queries answer from small tables the test fills. Clip and size are kept as plain state.

#include "core/codecs/YUTF8.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Numbers in an entry carry a one-letter prefix: a for alpha, m for mode, f for flags, r for
// radius, d for direction, b for baseline, w for pen width. A test that compares whole entries
// depends on this exact wording and spacing, so a change to a helper changes the expected text of
// all methods that use it.
class YRecordingDrawer : public YDrawer {
public:
    // Grows in call order and is not emptied by anything in this class; a test that wants to look
    // at one step alone clears it first.
    std::vector<std::string> calls;
    // Right and bottom are inclusive, so 0 to 99 covers the default size of 100 pixels. Changing
    // width or height does not move the clip; a test that resizes the drawer sets both.
    YRect clip{0, 0, 99, 99};
    int32_t width = 100;
    int32_t height = 100;
    uint8_t paintState = 0;
    // Keyed by the index passed to GetColor. An index without an entry yields a
    // default-constructed YColor, so a test fills in just the ones it cares about.
    std::map<int32_t, YColor> colors;
    std::map<int32_t, int32_t> metrics;

    static std::string Text(const YRect& r) {
        return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    }
    static std::string Text(const YPoint& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
    // %g drops trailing zeros and keeps six significant digits: 2.0 and 0.5 give "(2,0.5)", while
    // 1234567 gives 1.23457e+06. Coordinates that differ beyond the sixth digit therefore look the
    // same in the log.
    static std::string Text(const YPointF& p) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "(%g,%g)", p.x, p.y);
        return buffer;
    }
    // Padded to eight hex digits in ARGB order, so a zero alpha stays visible: 0x00FF0000 is
    // logged as 00FF0000.
    static std::string Text(const YColor& c) {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned>(c.ToArgb()));
        return buffer;
    }
    static std::string Text(const YLineStyle& pen) {
        return "pen " + Text(pen.color) + " w" + std::to_string(pen.width) + " m" + std::to_string(pen.mode);
    }
    // Rasters are logged by size alone, such as 16x8. Two bitmaps of equal size cannot be told
    // apart in an entry, so a test that must distinguish them gives them different dimensions.
    static std::string Size(const YRaster& raster) {
        return std::to_string(raster.GetWidth()) + "x" + std::to_string(raster.GetHeight());
    }
    // The byte count is passed along, so a zero character inside the text does not cut it short.
    // The null check is needed because std::string must not be built from a null pointer; such a
    // buffer gives an empty string.
    static std::string Text(const YString& text) {
        const YBuffer bytes = EncodeUTF8(text, false);
        return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()) : "";
    }
    // Works for integer and floating-point arrays alike, since the element type picks the Text
    // overload. Points (1,2) and (3,4) give "[(1,2) (3,4)]", and an empty array gives "[]".
    template <class List> static std::string Points(const List& points) {
        std::string out = "[";
        for (int32_t i = 0; i < points.GetCount(); ++i) out += (i ? " " : "") + Text(points[i]);
        return out + "]";
    }
    void Log(std::string line) { calls.push_back(std::move(line)); }

    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    // Returns null after logging, as the bitmap and font getters below do, so code under test that
    // asks for one of these resources has to cope with getting none.
    YAlphaMask* GetIcon(int32_t index) override {
        Log("GetIcon " + std::to_string(index));
        return nullptr;
    }
    YBitmap* GetStdBitmap(int32_t index) override {
        Log("GetStdBitmap " + std::to_string(index));
        return nullptr;
    }
    YFont* GetFont(int32_t index) override {
        Log("GetFont " + std::to_string(index));
        return nullptr;
    }
    // The count check comes first because operator[] on a map inserts missing keys; without it a
    // mere query would add entries to the test's table.
    void GetColor(YColor& color, int32_t index) override {
        Log("GetColor " + std::to_string(index));
        color = colors.count(index) ? colors[index] : YColor{};
    }
    // Hands the source colour back unchanged, so later entries show the colour the caller started
    // from.
    void AdjustColor(YColor& color, YColor source) override {
        Log("AdjustColor " + Text(source));
        color = source;
    }
    int32_t GetMetric(int32_t index) override {
        Log("GetMetric " + std::to_string(index));
        return metrics.count(index) ? metrics[index] : 0;
    }
    // Scaling is the identity on both axes, so coordinates in the log equal the unscaled values
    // the code worked with.
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }
    uint8_t GetPaintState() override { return paintState; }
    void SetPaintState(uint8_t state) override { paintState = state; }
    void GetClipRectangle(YRect& rect) override { rect = clip; }
    // The rectangle replaces the old clip as given, with no intersection with the former clip or
    // the drawer's size. A later GetClipRectangle returns exactly this value, so code that saves
    // and restores the clip can be followed in the log.
    void SetClipRectangle(const YRect& rect) override {
        Log("SetClipRectangle " + Text(rect));
        clip = rect;
    }

    // The rectangles are non-const in the signature but are left untouched here, so the caller
    // keeps its own values after the call. Alpha is an 8-bit number that to_string promotes to
    // int, so 255 is logged as a255 and not as a character.
    void PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) override {
        Log("PatBlt " + Text(dest) + " " + Size(pattern) + " " + Text(source) + " a" + std::to_string(alpha) + " m" +
            std::to_string(mode));
    }
    void BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                int32_t mode) override {
        Log("BitBlt " + Text(dest) + " " + Size(source) + " " + Text(sourcePoint) + " a" + std::to_string(alpha) +
            " m" + std::to_string(mode));
    }
    void AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                   int32_t mode) override {
        Log("AlphaMask " + Text(dest) + " " + Size(mask) + " " + Text(maskPoint) + " " + Text(color) + " m" +
            std::to_string(mode));
    }
    void StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override {
        Log("StretchBlt " + Text(dest) + " " + Size(source) + " " + Text(sourceRect) + " a" + std::to_string(alpha) +
            " m" + std::to_string(mode));
    }
    void StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override {
        Log("StretchBltH " + Text(dest) + " " + Size(source) + " " + Text(sourceRect) + " a" + std::to_string(alpha) +
            " m" + std::to_string(mode));
    }
    void StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override {
        Log("StretchBltV " + Text(dest) + " " + Size(source) + " " + Text(sourceRect) + " a" + std::to_string(alpha) +
            " m" + std::to_string(mode));
    }
    // The angle is wrapped in a point to reuse the %g format, so 45 appears as "(45,0)"; the
    // second number is a constant filler.
    void RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    int32_t mode) override {
        Log("RotatedBlt " + Text(dest) + " " + Size(source) + " " + Text(sourceRect) + " " +
            Text(YPointF{angle, 0}) + " a" + std::to_string(alpha) + " m" + std::to_string(mode));
    }
    // Both angles share one pair, start first: 0 and 90 give "(0,90)".
    void StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle, double endAngle,
                       uint8_t alpha, int32_t mode) override {
        Log("StretchBltArc " + Text(dest) + " " + Size(source) + " " + Text(sourceRect) + " " +
            Text(YPointF{startAngle, endAngle}) + " a" + std::to_string(alpha) + " m" + std::to_string(mode));
    }
    // The font argument is not logged, so an entry does not show which font was chosen. The text
    // stands in quotes without escaping, which keeps leading and trailing blanks visible.
    void PaintAlignedText(const YFont&, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                          int32_t mode) override {
        Log("PaintAlignedText " + Text(rect) + " \"" + Text(text) + "\" f" + std::to_string(flags) + " " +
            Text(color) + " m" + std::to_string(mode));
    }
    // Just the end point is known here; no current position is tracked. The start of the segment
    // has to be read from the entries before it.
    void LineTo(const YPoint& point, const YLineStyle& pen) override { Log("LineTo " + Text(point) + " " + Text(pen)); }
    void Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) override {
        Log("Line " + Text(from) + " " + Text(to) + " " + Text(pen));
    }
    void LineToF(const YPointF& point, const YLineStyle& pen) override {
        Log("LineToF " + Text(point) + " " + Text(pen));
    }
    void LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) override {
        Log("LineF " + Text(from) + " " + Text(to) + " " + Text(pen));
    }
    // Takes no arguments, so its bare name marks the place in the log where it was called relative
    // to the LineToF entries.
    void EndLineToF() override { Log("EndLineToF"); }
    void Rectangle(YRect& rect, const YColor& color, int32_t mode) override {
        Log("Rectangle " + Text(rect) + " " + Text(color) + " m" + std::to_string(mode));
    }
    void FillRectangle(YRect& rect, const YColor& color, int32_t mode) override {
        Log("FillRectangle " + Text(rect) + " " + Text(color) + " m" + std::to_string(mode));
    }
    void FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                               int32_t mode) override {
        Log("FillRectangleGradient " + Text(rect) + " " + Text(first) + " " + Text(second) + " d" +
            std::to_string(direction) + " m" + std::to_string(mode));
    }
    void RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override {
        Log("RoundRectangle " + Text(rect) + " r" + std::to_string(radius) + " " + Text(color) + " m" +
            std::to_string(mode));
    }
    void FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override {
        Log("FillRoundRectangle " + Text(rect) + " r" + std::to_string(radius) + " " + Text(color) + " m" +
            std::to_string(mode));
    }
    void Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override {
        Log("Circle " + Text(centre) + " r" + std::to_string(radius) + " " + Text(color) + " m" + std::to_string(mode));
    }
    void FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override {
        Log("FillCircle " + Text(centre) + " r" + std::to_string(radius) + " " + Text(color) + " m" +
            std::to_string(mode));
    }
    // The colour comes as a pointer and may be null; that is logged as "null" instead of being
    // dereferenced.
    void FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) override {
        Log("FillTriangle " + Text(a) + " " + Text(b) + " " + Text(c) + " " + (color ? Text(*color) : "null") + " m" +
            std::to_string(mode));
    }
    // The offset is logged on its own and not added to the points: (1,2) with offset (10,0) stays
    // "[(1,2)]" followed by the pen and "(10,0)". The other point-array methods below do the same.
    void PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) override {
        Log("PolyLine " + Points(points) + " " + Text(pen) + " " + Text(offset));
    }
    void PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override {
        Log("PolyLineF " + Points(points) + " " + Text(pen) + " " + Text(offset));
    }
    void FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) override {
        Log("FillPolygon " + Points(points) + " " + Text(color) + " m" + std::to_string(mode) + " " + Text(offset));
    }
    void FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode, const YPoint& offset) override {
        Log("FillPolygonF " + Points(points) + " " + Text(color) + " m" + std::to_string(mode) + " " + Text(offset));
    }
    void PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override {
        Log("PaintHorizontalPolyLine " + Points(points) + " " + Text(pen) + " " + Text(offset));
    }
    // Of the colour pair, just the second colour reaches the log; a change in the first one leaves
    // the entry the same.
    void PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                              const YPoint& offset) override {
        YColor second;
        colors.GetSecond(second);
        Log("PaintHorizontalGraph " + Points(points) + " b" + std::to_string(baseline) + " " + Text(second) + " m" +
            std::to_string(mode) + " " + Text(offset));
    }
    // Both outlines are logged as separate lists, upper before lower, so a swap of the two shows
    // up in the entry.
    void PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color, int32_t mode,
                                      const YPoint& offset) override {
        Log("PaintHorizontalIntervalGraph " + Points(upper) + " " + Points(lower) + " " + Text(color) + " m" +
            std::to_string(mode) + " " + Text(offset));
    }
    void SetPixel(const YPoint& point, const YColor& color) override {
        Log("SetPixel " + Text(point) + " " + Text(color));
    }
};
