/*
 * Shifts painting calls from an area's own coordinates into those of the drawer beneath. A call
 * gets m_origin added and goes on to m_inner, while clip queries come back with the origin taken
 * off; text rectangles pass through as they are. Icons, fonts, colours and metrics come from
 * m_style when there is one, else from the base class. Shape batches are rewritten in per-thread
 * buffers first, and row bands are painted through this drawer or a temporary one like it.
 */
#include "gui/drawing/drawer/YOffsetDrawer.h"

#include <memory>
#include <vector>

YOffsetDrawer::YOffsetDrawer(YDrawer* inner, const YPoint& origin, const YSize& size, uint8_t styleState,
                             YControl* control, uint8_t controlState, YDrawerStyle* style)
    : m_control(control), m_controlState(controlState), m_styleState(styleState), m_style(style) {
    // Assigned in the body because these three are inherited, and an initialiser list can't name a
    // base's members. The inner drawer is only pointed at and must outlive its use here.
    m_inner = inner;
    m_origin = origin;
    m_size = size;
}

int32_t YOffsetDrawer::GetWidth() {
    // A stored width of 0 means whatever the inner drawer has right of the origin: an inner width
    // of 200 and an origin x of 30 give 170.
    if (m_size.width != 0) return m_size.width;
    return m_inner ? m_inner->GetWidth() - m_origin.x : 0;
}

int32_t YOffsetDrawer::GetHeight() {
    if (m_size.height != 0) return m_size.height;
    return m_inner ? m_inner->GetHeight() - m_origin.y : 0;
}

YAlphaMask* YOffsetDrawer::GetIcon(int32_t index) {
    // The qualified call reaches the base version directly; a plain GetIcon here would dispatch
    // back to this method and recurse without end.
    return m_style ? m_style->GetIcon(m_control, m_controlState, index) : YDrawer::GetIcon(index);
}
YBitmap* YOffsetDrawer::GetStdBitmap(int32_t index) {
    return m_style ? m_style->GetStdBitmap(m_control, m_controlState, index) : YDrawer::GetStdBitmap(index);
}
YFont* YOffsetDrawer::GetFont(int32_t index) {
    return m_style ? m_style->GetFont(m_control, m_controlState, index) : YDrawer::GetFont(index);
}
void YOffsetDrawer::GetColor(YColor& color, int32_t index) {
    if (m_style)
        m_style->GetColor(m_control, m_controlState, color, index);
    else
        YDrawer::GetColor(color, index);
}
void YOffsetDrawer::AdjustColor(YColor& color, YColor source) {
    if (m_style)
        m_style->AdjustColor(m_control, m_controlState, color, source);
    else
        YDrawer::AdjustColor(color, source);
}
int32_t YOffsetDrawer::GetMetric(int32_t index) {
    return m_style ? m_style->GetMetric(m_control, m_controlState, index) : YDrawer::GetMetric(index);
}
int32_t YOffsetDrawer::ScaleX(int32_t value) { return m_style ? m_style->ScaleX(value) : YDrawer::ScaleX(value); }
int32_t YOffsetDrawer::ScaleY(int32_t value) { return m_style ? m_style->ScaleY(value) : YDrawer::ScaleY(value); }

void YOffsetDrawer::GetClipRectangle(YRect& rect) {
    if (!m_inner) {
        // The edges are inclusive, hence the minus 1: a size of 100 by 50 gives 0, 0, 99, 49.
        rect = YRect{0, 0, GetWidth() - 1, GetHeight() - 1};
        return;
    }
    m_inner->GetClipRectangle(rect);
    // The inner drawer answers in its own coordinates. Subtracting undoes the addition in
    // SetClipRectangle, so a caller can read the clip and put it back without drift.
    rect.Offset(-m_origin.x, -m_origin.y);
}

void YOffsetDrawer::SetClipRectangle(const YRect& rect) {
    if (m_inner) m_inner->SetClipRectangle(Moved(rect));
}

void YOffsetDrawer::PatBlt(YRect& dest, const YBitmap& pattern, YRect& source, uint8_t alpha, int32_t mode) {
    if (!m_inner) return;
    // The inner call takes a non-const rectangle, so it gets a moved copy and dest stays as it
    // was. source is handed on directly and unmoved.
    YRect moved = Moved(dest);
    m_inner->PatBlt(moved, pattern, source, alpha, mode);
}

void YOffsetDrawer::BitBlt(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha,
                           int32_t mode) {
    if (m_inner) m_inner->BitBlt(Moved(dest), source, sourcePoint, alpha, mode);
}

void YOffsetDrawer::BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm& form, uint8_t alpha) {
    if (m_inner) m_inner->BlendKeptPicture(Moved(dest), picture, form, alpha);
}

void YOffsetDrawer::AlphaMask(const YRect& dest, const YAlphaMask& mask, const YPoint& maskPoint, const YColor& color,
                              int32_t mode) {
    if (m_inner) m_inner->AlphaMask(Moved(dest), mask, maskPoint, color, mode);
}

// The stretching blits move the caller's rectangle itself, as their callers expect.
void YOffsetDrawer::StretchBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               int32_t mode) {
    // The move comes before the test for an inner drawer, so dest is shifted even when nothing is
    // drawn. Passing the same rectangle twice shifts it twice: with an origin of 10, 5 a corner at
    // 0, 0 goes to 10, 5 and then to 20, 10.
    dest.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->StretchBlt(dest, source, sourceRect, alpha, mode);
}

void YOffsetDrawer::StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                                const YRect& sourceRect, uint8_t alpha, int32_t mode) {
    if (!m_inner) return;
    // Both x edges get the same amount, so the fractional size is kept: 1.5 to 4.25 with an origin
    // x of 10 becomes 11.5 to 14.25.
    const double x = m_origin.x;
    const double y = m_origin.y;
    m_inner->StretchBltF(left + x, top + y, right + x, bottom + y, source, sourceRect, alpha, mode);
}

void YOffsetDrawer::StretchBltH(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                int32_t mode) {
    dest.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->StretchBltH(dest, source, sourceRect, alpha, mode);
}

void YOffsetDrawer::StretchBltV(YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                int32_t mode) {
    dest.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->StretchBltV(dest, source, sourceRect, alpha, mode);
}

void YOffsetDrawer::RotatedBlt(YRect& dest, const YBitmap& source, const YRect& sourceRect, float angle,
                               uint8_t alpha, int32_t mode) {
    dest.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->RotatedBlt(dest, source, sourceRect, angle, alpha, mode);
}

void YOffsetDrawer::StretchBltArc(YRect& dest, const YBitmap& source, const YRect& sourceRect, double startAngle,
                                  double endAngle, uint8_t alpha, int32_t mode) {
    dest.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->StretchBltArc(dest, source, sourceRect, startAngle, endAngle, alpha, mode);
}

void YOffsetDrawer::PaintAlignedText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                     const YColor& color, int32_t mode) {
    if (m_inner) m_inner->PaintAlignedText(font, rect, text, flags, color, mode);
}

void YOffsetDrawer::PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                                  const YColor& color, int32_t mode, YLaidText& laid) {
    if (m_inner) m_inner->PaintLaidText(font, rect, text, flags, color, mode, laid);
}

void YOffsetDrawer::LineTo(const YPoint& point, const YLineStyle& pen) {
    if (m_inner) m_inner->LineTo(Moved(point), pen);
}

void YOffsetDrawer::Line(const YPoint& from, const YPoint& to, const YLineStyle& pen) {
    if (m_inner) m_inner->Line(Moved(from), Moved(to), pen);
}

void YOffsetDrawer::LineToF(const YPointF& point, const YLineStyle& pen) {
    if (m_inner) m_inner->LineToF(Moved(point), pen);
}

void YOffsetDrawer::LineF(const YPointF& from, const YPointF& to, const YLineStyle& pen) {
    if (m_inner) m_inner->LineF(Moved(from), Moved(to), pen);
}

void YOffsetDrawer::EndLineToF() {
    if (m_inner) m_inner->EndLineToF();
}

void YOffsetDrawer::Rectangle(YRect& rect, const YColor& color, int32_t mode) {
    if (!m_inner) return;
    YRect moved = Moved(rect);
    m_inner->Rectangle(moved, color, mode);
}

void YOffsetDrawer::FillRectangle(YRect& rect, const YColor& color, int32_t mode) {
    if (!m_inner) return;
    YRect moved = Moved(rect);
    m_inner->FillRectangle(moved, color, mode);
}

void YOffsetDrawer::FillRectangleGradient(YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                                          int32_t mode) {
    if (!m_inner) return;
    YRect moved = Moved(rect);
    m_inner->FillRectangleGradient(moved, first, second, direction, mode);
}

void YOffsetDrawer::RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    // After this call rect holds inner coordinates, whereas FillRoundRectangle leaves its rect
    // alone. Code that draws both from one rect has to fill first.
    rect.Offset(m_origin.x, m_origin.y);
    if (m_inner) m_inner->RoundRectangle(rect, radius, color, mode);
}

void YOffsetDrawer::FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    if (!m_inner) return;
    YRect moved = Moved(rect);
    m_inner->FillRoundRectangle(moved, radius, color, mode);
}

void YOffsetDrawer::Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    if (m_inner) m_inner->Circle(Moved(centre), radius, color, mode);
}

void YOffsetDrawer::FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    if (m_inner) m_inner->FillCircle(Moved(centre), radius, color, mode);
}

void YOffsetDrawer::BlendShapeLayers(const YBlendShapeLayer* layers, size_t count) {
    if (!m_inner) return;
    // At the inner drawer's own origin the shapes are where they are already.
    if (m_origin.x == 0 && m_origin.y == 0) {
        m_inner->BlendShapeLayers(layers, count);
        return;
    }
    // The moved copies are kept per thread and nesting depth (an offset drawer over another): a
    // batch of many thousand shapes allocates nothing after the first.
    struct Moves {
        std::vector<YBlendShape> shapes;
        std::vector<YBlendShapeLayer> layers;
    };
    // These belong to the thread, not to one drawer, so they need no lock. The unique_ptr keeps
    // each Moves at a fixed address, since a nested call may grow kept while the outer one still
    // uses m.
    thread_local std::vector<std::unique_ptr<Moves>> kept;
    thread_local size_t depth = 0;
    if (kept.size() <= depth) kept.push_back(std::make_unique<Moves>());
    Moves& m = *kept[depth];
    m.shapes.clear();
    m.layers.clear();
    // The shapes are gathered before a pointer into them is taken: push_back can move the vector's
    // storage, which would leave earlier pointers dangling. The two loops can't be merged for that
    // reason.
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < layers[i].count; ++k) {
            YBlendShape s = layers[i].shapes[k];
            s.box = Moved(s.box);
            s.centre = Moved(s.centre);
            m.shapes.push_back(s);
        }
    // at is where a layer's shapes start in the joined list: layers of 3 and 2 shapes get 0 and 3.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        m.layers.push_back({Moved(layers[i].clip), m.shapes.data() + at, layers[i].count});
        at += layers[i].count;
    }
    // The inner drawer may be an offset drawer too, and without the raised depth it would clear
    // the very buffers it is reading. The destructor lowers depth again even when the call throws.
    struct Deeper {
        size_t& d;
        explicit Deeper(size_t& depth) : d(depth) { ++d; }
        ~Deeper() { --d; }
    } deeper(depth);
    m_inner->BlendShapeLayers(m.layers.data(), m.layers.size());
}

void YOffsetDrawer::PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights) {
    if (!m_inner) {
        paint(*this, YRowSpan::All());
        return;
    }
    // The weights in the inner drawer's rows.
    YRowWeights shifted;
    // Only the first row number moves: with an origin y of 40, a first row of 5 becomes 45.
    if (!weights.rows.empty()) shifted = {weights.first + m_origin.y, weights.rows};
    m_inner->PaintInRowBands([&](YDrawer& band, YRowSpan rows) {
        // The way back for the rows of a band: 100 to 150 become 60 to 110 with the same origin.
        const YRowSpan moved{rows.top - m_origin.y, rows.bottom - m_origin.y};
        if (&band == m_inner) {
            paint(*this, moved);
            return;
        }
        // A band drawer other than m_inner gets a wrapper with this drawer's present state. The
        // wrapper ends with this call, so paint must not keep a reference to it.
        YOffsetDrawer offset(&band, m_origin, m_size, m_styleState, m_control, m_controlState, m_style);
        // The constructor doesn't take the shadow alpha, so it is copied by hand; otherwise a band
        // would not follow this drawer's setting.
        offset.SetTextShadowAlpha(GetTextShadowAlpha());
        paint(offset, moved);
    }, shifted);
}

void YOffsetDrawer::FillTriangle(YPoint a, YPoint b, YPoint c, const YColor* color, int32_t mode) {
    if (!m_inner) return;
    const YColor copy = color ? *color : YColor{};
    // A null color goes on as null. Otherwise the pointer leads to a local copy that ends with
    // this call, so the inner drawer must not keep it.
    m_inner->FillTriangle(Moved(a), Moved(b), Moved(c), color ? &copy : nullptr, mode);
}

void YOffsetDrawer::PolyLine(const YPointArray& points, const YLineStyle& pen, const YPoint& offset) {
    // The points stay untouched and the origin goes into offset, which saves copying the list: an
    // origin of 10, 5 and an offset of 3, 0 give 13, 5. The list operations below do the same.
    if (m_inner) m_inner->PolyLine(points, pen, Moved(offset));
}

void YOffsetDrawer::PolyLineF(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    if (m_inner) m_inner->PolyLineF(points, pen, Moved(offset));
}

void YOffsetDrawer::FillPolygon(const YPointArray& points, const YColor& color, int32_t mode, const YPoint& offset) {
    if (!m_inner) return;
    const YColor copy = color;
    m_inner->FillPolygon(points, copy, mode, Moved(offset));
}

void YOffsetDrawer::FillPolygonF(const YPointArrayF& points, const YColor& color, int32_t mode,
                                 const YPoint& offset) {
    if (!m_inner) return;
    const YColor copy = color;
    m_inner->FillPolygonF(points, copy, mode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalPolyLine(const YPointArrayF& points, const YLineStyle& pen, const YPoint& offset) {
    if (m_inner) m_inner->PaintHorizontalPolyLine(points, pen, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalGraph(YPointArrayF& points, int32_t baseline, YColorPair& colors, int32_t mode,
                                         const YPoint& offset) {
    if (m_inner) m_inner->PaintHorizontalGraph(points, baseline, colors, mode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalIntervalGraph(YPointArrayF& upper, const YPointArrayF& lower, const YColor& color,
                                                 int32_t mode, const YPoint& offset) {
    if (!m_inner) return;
    const YColor copy = color;
    m_inner->PaintHorizontalIntervalGraph(upper, lower, copy, mode, Moved(offset));
}

void YOffsetDrawer::SetPixel(const YPoint& point, const YColor& color) {
    if (!m_inner) return;
    const YColor copy = color;
    m_inner->SetPixel(Moved(point), copy);
}
