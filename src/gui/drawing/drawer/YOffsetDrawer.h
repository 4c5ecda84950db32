/*
 * Declares a drawer that lets a control paint from 0, 0 while another drawer does the drawing. The
 * painting overrides mostly convert their coordinates, with the Moved helpers or by shifting the
 * caller's rectangle, and then call the same operation on m_inner. The inner drawer, origin and
 * size sit in the base class; the members here hold the control and style side. Since the paint
 * state can change between calls, the order of SetPaintState and the style queries matters.
 */
#pragma once

#include "gui/drawing/drawer/YDrawer.h"

// The drawer through which a control paints in its own coordinates: every destination gets the
// origin added and goes on to the inner drawer; style queries go to the stored style with the
// stored control and its state. Without an inner drawer (a drawer made for measuring) nothing is
// drawn.
class YOffsetDrawer : public YDrawer {
public:
    // Stores the pointers without taking them over. style may be null, and the lookups then use
    // the base class; a size of 0 in either direction follows the inner drawer.
    YOffsetDrawer(YDrawer* inner, const YPoint& origin, const YSize& size, uint8_t styleState, YControl* control,
                  uint8_t controlState, YDrawerStyle* style);

    YControl* GetControl() const { return m_control; }
    YDrawerStyle* GetStyle() const { return m_style; }
    uint8_t GetStyleState() const { return m_styleState; }
    // The size as it was given: a 0 stays 0 here, where GetWidth and GetHeight work out a value
    // from the inner drawer.
    const YSize& GetSize() const { return m_size; }

    int32_t GetWidth() override;
    // Each direction falls back on its own, so a size of 80 by 0 has a fixed width and a height
    // that follows the inner drawer.
    int32_t GetHeight() override;
    YAlphaMask* GetIcon(int32_t index) override;
    YBitmap* GetStdBitmap(int32_t index) override;
    YFont* GetFont(int32_t index) override;
    void GetColor(YColor& color, int32_t index) override;
    void AdjustColor(YColor& color, YColor source) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    uint8_t GetPaintState() override { return m_controlState; }
    // Takes effect from the next style lookup on, and band drawers made afterwards start with the
    // new state. The inner drawer isn't told.
    void SetPaintState(uint8_t state) override { m_controlState = state; }
    void GetClipRectangle(YRect& rect) override;
    // Does nothing without an inner drawer, and GetClipRectangle then goes on reporting the whole
    // area.
    void SetClipRectangle(const YRect& rect) override;

    void PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) override;
    void BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                int32_t mode) override;
    void BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm& form, uint8_t alpha) override;
    void AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                   int32_t mode) override;
    // dest comes back moved by the origin, as it does from StretchBltH, StretchBltV, RotatedBlt,
    // StretchBltArc and RoundRectangle.
    void StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                     const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    int32_t mode) override;
    void StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, int32_t mode) override;
    // AlignedTextOut has already moved the rectangle by this drawer's origin: passed on unchanged.
    void PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                          int32_t mode) override;
    void PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                       int32_t mode, YLaidText& laid) override;

    // This class keeps no current point; only the new end is moved and passed on.
    void LineTo(const YPoint& point, const YLineStyle& pen) override;
    void Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) override;
    void LineToF(const YPointF& point, const YLineStyle& pen) override;
    void LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) override;
    void EndLineToF() override;
    void Rectangle(YRect& rect, const YColor& color, int32_t mode) override;
    void FillRectangle(YRect& rect, const YColor& color, int32_t mode) override;
    void FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                               int32_t mode) override;
    void RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) override;
    void Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override;
    void FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) override;
    void PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) override;
    void PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override;
    void FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) override;
    void FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode, const YPoint& offset) override;
    void PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) override;
    // baseline is handed on without the origin; only offset is moved.
    void PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                              const YPoint& offset) override;
    void PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                      int32_t mode, const YPoint& offset) override;
    void SetPixel(const YPoint& point, const YColor& color) override;
    // The layers moved by the origin, handed on whole.
    void BlendShapeLayers(const YBlendShapeLayer* layers, size_t count) override;
    // The inner drawer's bands, each seen through an offset drawer like this one.
    void PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights) override;

private:
    YPoint Moved(const YPoint& point) const { return {point.x + m_origin.x, point.y + m_origin.y}; }
    YPointF Moved(const YPointF& point) const { return {point.x + m_origin.x, point.y + m_origin.y}; }
    // Offsets a copy, so the argument is left alone; overrides that change the caller's rectangle
    // call Offset on it instead.
    YRect Moved(const YRect& rect) const {
        YRect moved = rect;
        moved.Offset(m_origin.x, m_origin.y);
        return moved;
    }

    YControl* m_control = nullptr;
    // Passed to the style with the control in each lookup except the two scaling ones.
    uint8_t m_controlState = 0;
    // Takes no part in the style lookups here: it is stored for GetStyleState and handed on to the
    // band drawers.
    uint8_t m_styleState = 0;
    YDrawerStyle* m_style = nullptr;
};
