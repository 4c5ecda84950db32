#pragma once

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/Forward.h"
#include "gui/drawing/drawer/YPointArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class YString;
class YLaidText;
class YBlendForm;
class YColorPair;

class YDrawer;

// A span of rows, top and bottom included.
struct YRowSpan {
    // Far enough to hold every row of a drawer, near enough to be moved by a control's place.
    static constexpr int32_t kFar = int32_t{1} << 30;
    static constexpr YRowSpan All() { return {-kFar, kFar}; }

    int32_t top = -kFar;
    int32_t bottom = kFar;
};

// A paint run by YDrawer::PaintInRowBands: through the drawer it is given, which draws the rows given.
using YBandPaint = std::function<void(YDrawer& drawer, YRowSpan rows)>;

// How much painting each row of a banded paint takes, in any unit, row by row from `first` (in the
// drawer's coordinates); rows outside take none. With none given the rows weigh alike.
struct YRowWeights {
    int32_t first = 0;
    std::vector<int64_t> rows;
};

// The pen of the line operations: colour, width in pixels and drawing mode 0..26.
struct YLineStyle {
    YColor color;
    int32_t width = 1;
    int32_t mode = 1;
};
using YPen = YLineStyle;

// One shape of a batch painted in mode 1 (alpha blend): the filled rectangle `box`, or a disc or ring
// of `radius` about `centre` (`box` then holds its bounds, the centre and radius reach).
struct YBlendShape {
    enum Kind : uint8_t { kRectangle, kDisc, kRing };
    YRect box;
    YPoint centre;
    YColor color;
    int32_t radius;
    Kind kind;
};

// Shapes painted in their order under one clip rectangle.
struct YBlendShapeLayer {
    YRect clip;
    const YBlendShape* shapes;
    size_t count;
};

// The drawing modes every operation takes; their names are the texts style files use.
enum YDrawingMode : int32_t {
    kModeNone, kModeAlphaBlend, kModeCombine, kModeModulate, kModeScreen, kModeModulateScreen,
    kModeScreenModulate, kModeColor, kModeColorWithSaturation, kModeColorMulSaturation, kModeCopyS,
    kModeCopyV, kModeCopy, kModeOverlay, kModeInvert, kModeAdd, kModeSubtract, kModeAverage, kModeMin,
    kModeMax, kModeLighten, kModeDarken, kModeDifference, kModeIncContrast, kModeDecContrast,
    kModeLightenByContrast, kModeDarkenByContrast, kModeCount
};
// "None", "AlphaBlend" ... "DarkenByContrast"; null outside 0..26.
const char* GetDrawingModeName(int32_t mode);

// Bitmap layouts of the sliced picture painting ("Stretch", "HPattern", "VPattern", "Pattern",
// "Disabled").
enum YBitmapLayout : uint8_t { kLayoutStretch, kLayoutHPattern, kLayoutVPattern, kLayoutPattern, kLayoutDisabled };

// What a control-bound drawer asks of its control's style: the drawer's style queries with the
// control and its paint state. The style implements it.
class YDrawerStyle {
public:
    virtual YAlphaMask* GetIcon(YControl* control, uint8_t state, int32_t index) = 0;
    virtual YBitmap* GetStdBitmap(YControl* control, uint8_t state, int32_t index) = 0;
    virtual YFont* GetFont(YControl* control, uint8_t state, int32_t index) = 0;
    virtual void GetColor(YControl* control, uint8_t state, YColor& color, int32_t index) = 0;
    virtual void AdjustColor(YControl* control, uint8_t state, YColor& color, YColor source) = 0;
    virtual int32_t GetMetric(YControl* control, uint8_t state, int32_t index) = 0;
    virtual int32_t ScaleX(int32_t value) = 0;
    virtual int32_t ScaleY(int32_t value) = 0;

protected:
    ~YDrawerStyle() = default;
};

// A framed element of the style: a filled shape with an outline.
struct YFramedElement {
    // Corner types ("Normal", "Round", "Round exterior", "Round left line", "Round right line", "Round
    // left & right line", "Round top line", "Round bottom line", "Round top & bottom line",
    // "Triangle", "Triangle exterior").
    enum CornerType : int32_t {
        kNormal, kRound, kRoundExterior, kRoundLeftLine, kRoundRightLine, kRoundLeftRightLine, kRoundTopLine,
        kRoundBottomLine, kRoundTopBottomLine, kTriangle, kTriangleExterior
    };
    YRect rect;
    int32_t outlineMode = 1;
    int32_t fillMode = 1;
    int32_t outlineWidth = 1;
    int32_t cornerSize = 0;
    YColor outlineColor;
    YColor fillColor;
    YColor gradientColor;
    // 0/1 vertical with the fill colour at the top / bottom, 2/3 the same mirrored about the middle,
    // 4 to 7 the same across.
    int32_t gradientType = 0;
    int32_t cornerType = kNormal;
};

// The abstract drawing interface. Painting code draws through it in the target's coordinates; the
// base record holds the inner drawer (a window drawer's style delegate, or the drawer an offset
// drawer wraps), the origin offset, the offset drawer's size and the text-shadow alpha.
//
// Operations that must not fail (every drawing operation of a real drawer) swallow their errors
// themselves; the interface passes rectangles by reference where an operation cuts or moves them.
class YDrawer {
public:
    YDrawer() = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;
    virtual ~YDrawer();

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;

    // Style queries; the base forwards each unchanged to the inner drawer, and answers nothing
    // (null, 0, the value unchanged) without one.
    virtual YAlphaMask* GetIcon(int32_t index);
    virtual YBitmap* GetStdBitmap(int32_t index);
    // -1 = the control's own font.
    virtual YFont* GetFont(int32_t index);
    // Index 1 = the shape colour.
    virtual void GetColor(YColor& color, int32_t index);
    virtual void AdjustColor(YColor& color, YColor source);
    virtual int32_t GetMetric(int32_t index);
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    // The paint-state byte: 1 enabled, 2 focused, 4 highlighted, 8 clicked.
    virtual uint8_t GetPaintState();
    virtual void SetPaintState(uint8_t state);

    virtual void GetClipRectangle(YRect& rect) = 0;
    virtual void SetClipRectangle(const YRect& rect) = 0;

    // Blits.
    virtual void PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) = 0;
    virtual void BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                        int32_t mode) = 0;
    virtual void AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                           int32_t mode) = 0;
    virtual void StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                            int32_t mode) = 0;
    // Rounds the four coordinates to the nearest integers (halves to even; infinite, not-a-number
    // or out-of-range values give 0) and calls StretchBlt.
    virtual void StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                             const YRect& sourceRect, uint8_t alpha, int32_t mode);
    // Conveniences that pass copies of the rectangle (and colour) on.
    virtual void AlphaMaskCopy(YRect dest, const YAlphaMask& mask, const YPoint& maskPoint, YColor color,
                               int32_t mode);
    virtual void BitBltCopy(YRect dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                            int32_t mode);
    // BitBlt of the whole picture from its corner with AlphaBlend, for a picture that is blended
    // again and again unchanged: `form` is kept beside it by the caller, and a drawer may lay the
    // picture out into it once to blend it faster from then on. The picture must not change while
    // its form is kept. A drawer that keeps nothing blits the picture.
    virtual void BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm& form, uint8_t alpha);
    virtual void StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                             int32_t mode) = 0;
    virtual void StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                             int32_t mode) = 0;
    virtual void RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                            int32_t mode) = 0;
    virtual void StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                               double endAngle, uint8_t alpha, int32_t mode) = 0;
    // The drawer's own text output (its interface slot); painting code calls AlignedTextOut below.
    // Alignment flags: 1 centre, 2 right, 4 bottom, 8 vertical centre, 0x10 one line.
    virtual void PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                  const YColor& color, int32_t mode) = 0;
    // The same output, with the text's layout kept in `laid` from one paint to the next: the software
    // drawer blends the kept coverage where it holds and keeps its new layout otherwise. A drawer
    // that keeps nothing paints as PaintAlignedText.
    virtual void PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                               const YColor& color, int32_t mode, YLaidText& laid);

    // Lines and shapes.
    virtual void LineTo(const YPoint& point, const YLineStyle& pen) = 0;
    virtual void Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) = 0;
    // The first call of a strip sets its start, later calls draw; EndLineToF ends the strip.
    virtual void LineToF(const YPointF& point, const YLineStyle& pen) = 0;
    virtual void LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) = 0;
    virtual void EndLineToF() = 0;
    virtual void Rectangle(YRect& rect, const YColor& color, int32_t mode) = 0;
    virtual void FillRectangle(YRect& rect, const YColor& color, int32_t mode) = 0;
    virtual void FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                                       int32_t mode) = 0;
    virtual void RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) = 0;
    virtual void FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) = 0;
    virtual void Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) = 0;
    virtual void FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) = 0;
    virtual void FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) = 0;
    virtual void PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) = 0;
    virtual void PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) = 0;
    virtual void FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) = 0;
    virtual void FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode,
                              const YPoint& offset) = 0;
    virtual void PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) = 0;
    // The graph fills close the caller's list into a polygon and take the added points off again.
    virtual void PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                                      const YPoint& offset) = 0;
    virtual void PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                              int32_t mode, const YPoint& offset) = 0;
    virtual void SetPixel(const YPoint& point, const YColor& color) = 0;
    // The layers in order, each layer's shapes in order under the layer's clip, as FillRectangle,
    // FillCircle and Circle in mode 1 paint them one by one; the clip is the last layer's afterwards.
    // The software drawer paints them strip by strip, sixteen pixels of a row at a time.
    virtual void BlendShapeLayers(const YBlendShapeLayer* layers, size_t count);
    // Runs `paint` so that it paints what it would paint through this drawer in one go, the
    // drawer's clip as it was afterwards. The software drawer runs it several times at once where
    // the clip is large, on the painting thread and on its helpers, each time through a drawer of
    // its own that draws only a band of the clip's rows, the bands of about equal weight
    // (`weights`, when they weigh anything in the clip; else of about equal height): `paint` must
    // change nothing but pixels and that drawer's state, and read only what does not change
    // meanwhile. The others run it once through themselves. `paint` is told the rows its drawer
    // draws (in the drawer's coordinates; YRowSpan::All in one go), and may leave out what lies
    // wholly outside them.
    virtual void PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights);

    // Base operations, the same for every drawer.

    // Draws the text through PaintAlignedText: nothing for a transparent colour or a font without a
    // face; moves the caller's rectangle by the origin; with a line height above 10 and enough
    // text-shadow alpha, first a shadow one pixel right and down in the inverted colour. With a kept
    // layout, through PaintLaidText.
    void AlignedTextOut(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                        int32_t mode, YLaidText* laid = nullptr);
    // By the layout byte: 0 StretchBlt, 1 StretchBltV, 2 StretchBltH, 3 PatBlt; nothing for an empty
    // bitmap or with bit 4 ("Disabled"); throws "Invalid bitmap layout flags specified for
    // processing." for other values.
    void BitmapLayoutBlt(const YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t layout,
                         uint8_t alpha, int32_t mode);
    // One FillRectangle per column (direction 1) or row (any other direction) inside the clip,
    // blending from the first colour to the second.
    void FillGradientStripes(const YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                             int32_t mode);
    // Direction 2: the upper half from the first colour to the second, the lower half back; 3: the
    // same across (left and right halves); other directions as FillGradientStripes.
    void FillMirroredGradient(const YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                              int32_t mode);
    // Draws the bitmap into the target with its aspect ratio kept, reduced when larger, never
    // enlarged. Flags: 1 left, 2 right, 4 full width, 8 top, 0x10 bottom, 0x20 full height, 0
    // centred. sourceSize > 0 gives the picture's nominal size (its longer side); -1 takes the source
    // rectangle's size.
    void DrawFittedBitmap(YRect& drawn, const YRect& target, const YBitmap& bitmap, const YRect& sourceRect,
                          uint8_t flags, uint8_t alpha, int32_t mode, int32_t sourceSize);
    // The same fitting for a bitmap or an alpha mask; a mask is drawn in the colour.
    void DrawBitmapKeepAspect(YRect& drawn, const YRaster& raster, const YRect& target, const YRect& sourceRect,
                              uint8_t flags, const YColor& color, uint8_t alpha, int32_t sourceSize);
    // Fills the element's shape (a gradient between fill and gradient colour when they differ) and
    // draws its outline as a closed integer PolyLine; transparent colours are not drawn.
    void PaintFramedElement(const YFramedElement& element);
    // Draws the source into the target with fixed corners (cornerSize scaled by scale, reduced to
    // (size - 1) / 2) and the edges and centre by their bitmap layouts.
    void StretchNineSlice(const YRect& target, const YBitmap& bitmap, const YRect& sourceRect, const YSize& cornerSize,
                          uint8_t fillLayout, uint8_t horizontalLayout, uint8_t verticalLayout, uint8_t alpha,
                          int32_t mode, double scale);

    YDrawer* GetInnerDrawer() const { return m_inner; }
    const YPoint& GetOrigin() const { return m_origin; }
    uint8_t GetTextShadowAlpha() const { return m_textShadowAlpha; }
    void SetTextShadowAlpha(uint8_t alpha) { m_textShadowAlpha = alpha; }

protected:
    YDrawer* m_inner = nullptr;
    YPoint m_origin;
    YSize m_size;
    uint8_t m_textShadowAlpha = 0;
};

// One shape of a batch as its single operation: FillRectangle (on a copy of the box), FillCircle or
// Circle, in mode 1.
void PaintBlendShape(YDrawer& drawer, const YBlendShape& shape);

// Keeps a drawer's clip rectangle for a block: optionally narrows it to the intersection with a
// rectangle, and gives the drawer the saved clip back at the end while active.
class YDrawerClipSaver {
public:
    explicit YDrawerClipSaver(YDrawer& drawer);
    YDrawerClipSaver(YDrawer& drawer, const YRect& rect);
    YDrawerClipSaver(const YDrawerClipSaver&) = delete;
    YDrawerClipSaver& operator=(const YDrawerClipSaver&) = delete;
    ~YDrawerClipSaver();

    const YRect& GetSavedClip() const { return m_saved; }
    // Ends the block early: the clip is given back now and not again.
    void Restore();
    // Keeps whatever clip the drawer has at the end.
    void Release() { m_active = false; }

private:
    YDrawer* m_drawer;
    YRect m_saved;
    bool m_active = true;
};
