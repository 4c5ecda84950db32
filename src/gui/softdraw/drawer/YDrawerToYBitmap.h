#pragma once

#include "gui/drawing/drawer/YDrawer.h"

#include <cstdint>
#include <vector>

namespace softdraw {
class YWindowBlender;
class ShapeColumnIndex;
// How a strip of a shape batch paints a shape: not at all (a rectangle without alpha), through the
// blend windows (a translucent rectangle; a circle within the kept radii, a disc inside its
// layer's clip), as a disc cut by its layer's clip, or by the shape's own operation.
enum class YStripPath : uint8_t { kNothing, kWindowRectangle, kWindowCircle, kCutDisc, kOwnOperation };
} // namespace softdraw

// The software drawer: the drawing interface painted pixel by pixel into a target bitmap, normally
// a window's back buffer. Every drawing operation runs guarded (a YException ends it silently,
// anything else is reported with the operation's name), chooses the routine of its drawing mode
// once and lets that routine clip and walk the pixels. The clip rectangle is the target's.
class YDrawerToYBitmap : public YDrawer {
public:
    explicit YDrawerToYBitmap(YBitmap* target = nullptr, bool mayUseGDI = true);

    YBitmap* GetTarget() const { return m_target; }
    void SetTarget(YBitmap* target) { m_target = target; }
    bool MayUseGDI() const { return m_mayUseGDI != 0; }
    int32_t& LineStripCounter() { return m_lineStripCounter; }

    // Brings the source's premultiplied copy up to date when the source was changed by its own
    // operations or lacks one; false (draw nothing) for an empty source or a failed rebuild.
    static bool PrepareBitmap(const YBitmap& source);

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    void GetClipRectangle(YRect& rect) override;
    void SetClipRectangle(const YRect& rect) override;

    void PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) override;
    void BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                int32_t mode) override;
    // At full alpha, a picture is laid out into its form on first use and blended from it, with the
    // pixels BitBlt gives, when the form holds at most kBlendFormPixels pixels (rows that repeat
    // held once: a large panel's stretched middle takes a row); otherwise it is blitted.
    static constexpr int64_t kBlendFormPixels = int64_t{1} << 17;
    void BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm& form, uint8_t alpha) override;
    void AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                   int32_t mode) override;
    void StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha, int32_t mode) override;
    void RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    int32_t mode) override;
    void StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, int32_t mode) override;
    void PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                          int32_t mode) override;
    // Alpha-blended text blends the masks its kept layout holds, in the order and at the places a
    // fresh layout blends them.
    void PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                       int32_t mode, YLaidText& laid) override;

    // Lines and shapes. Each operation orders a rectangle argument in the caller's storage, then
    // runs guarded, picks the routine of its drawing mode once (modes outside 1..26 draw nothing)
    // and hands it the target, the geometry and a copy of the colour.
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
    void PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                              const YPoint& offset) override;
    void PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                      int32_t mode, const YPoint& offset) override;
    void SetPixel(const YPoint& point, const YColor& color) override;
    // Strip by strip of columns, sixteen pixels of a row at a time: the pixels of painting every
    // shape by its own operation.
    void BlendShapeLayers(const YBlendShapeLayer* layers, size_t count) override;
    // From kSharedRowsPixels pixels of clip on, bands of its rows on the painting thread and the
    // paint helpers at once, one per thread, each through a drawer over a view of the target
    // (clip, band and line points of its own) whose style queries are this drawer's.
    void PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights) override;

protected:
    YBitmap* m_target;
    uint8_t m_mayUseGDI;
    int32_t m_lineStripCounter = 0;

private:
    // A batch's shapes strip by strip of columns over the bounds of the layers' clips (as the
    // target takes them), shared with the paint helpers unless a shape is painted by its own
    // operation. `paths` holds each layer's PathInStrip of every shape, worked out once.
    void PaintStrips(const YBlendShapeLayer* layers, size_t count, const YRect* clips, const YRect* shapeClips,
                     const softdraw::ShapeColumnIndex* columns, const std::vector<softdraw::YStripPath>* paths,
                     const YRect& bounds);
    // Marks the strips that a disc cut by its layer's clip reaches; false when some shape is
    // painted by its own operation, and the strips cannot be shared.
    bool MarkCutStrips(const YBlendShapeLayer* layers, size_t count, const YRect* clips,
                       const std::vector<softdraw::YStripPath>* paths, int64_t first, int64_t strips,
                       std::vector<uint8_t>& cut) const;
    softdraw::YStripPath PathInStrip(const YBlendShape& shape, const YRect& layerClip) const;
    void BlendShapeInStrip(softdraw::YWindowBlender& blends, const YBlendShape& shape, softdraw::YStripPath path,
                           const YRect& layerClip, const YRect& clip);
};

// The drawer a control paints (or measures) through: the software drawer over the control's back
// buffer, whose style queries are answered by the control's style with the control and the paint
// state.
class YControlDrawerToYBitmap : public YDrawerToYBitmap {
public:
    YControlDrawerToYBitmap(YBitmap* target, YControl* control, uint8_t paintState, YDrawerStyle* style,
                            bool mayUseGDI, uint8_t textShadowAlpha);

    YAlphaMask* GetIcon(int32_t index) override;
    YBitmap* GetStdBitmap(int32_t index) override;
    YFont* GetFont(int32_t index) override;
    void GetColor(YColor& color, int32_t index) override;
    void AdjustColor(YColor& color, YColor source) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    uint8_t GetPaintState() override { return m_paintState; }
    void SetPaintState(uint8_t state) override { m_paintState = state; }

private:
    YControl* m_control;
    uint8_t m_paintState;
    YDrawerStyle* m_style;
};
