/*
 * Gives the drawer its shared behaviour: resource and metric queries are passed on to an inner
 * drawer, and composite drawing is broken down into a few basic operations such as FillRectangle,
 * BitBlt, StretchBlt, AlphaMask and PolyLine. Gradients become stripes one pixel wide, fitted
 * pictures become a plain or stretching copy, and framed elements become filled runs followed by
 * an outline. Rectangles include their right and bottom edges, which explains the many +1 and -1
 * terms. Several of these paths read the current clip rectangle to skip invisible stripes, and
 * YDrawerClipSaver narrows that clip and puts it back.
 */
#include "gui/drawing/drawer/YDrawer.h"

#include "core/YException.h"
#include "core/YCachedCast.h"
#include "core/YLockGuard.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// The mode number is the index into this table, so the names must stay in the order of the modes.
// Too few names would still compile and leave null entries at the end.
constexpr const char* kModeNames[kModeCount] = {
    "None", "AlphaBlend", "Combine", "Modulate", "Screen", "ModulateScreen", "ScreenModulate", "Color",
    "ColorWithSaturation", "ColorMulSaturation", "CopyS", "CopyV", "Copy", "Overlay", "Invert", "Add",
    "Subtract", "Average", "Min", "Max", "Lighten", "Darken", "Difference", "IncContrast", "DecContrast",
    "LightenByContrast", "DarkenByContrast"};

// lrint in the default rounding mode, with 0 for values that have no int32 result.
int32_t RoundCoordinate(double value) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, because converting a value outside int32 is undefined.
    if (!std::isfinite(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return 0;
    return static_cast<int32_t>(rounded);
}

// The weight runs from 0 (first) to 255 (second). The mix divides by 256, so it would darken the
// ends slightly; they are returned unmixed for that reason. Channels 100 and 200 at weight 128
// give (200 * 128 + 100 * 127) >> 8 = 149.
YColor GradientColor(const YColor& first, const YColor& second, int32_t weight) {
    if (weight == 255) return second;
    if (weight == 0) return first;
    const auto mix = [weight](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>((b * weight + a * (weight ^ 255)) >> 8);
    };
    return YColor{mix(first.blue, second.blue), mix(first.green, second.green), mix(first.red, second.red),
                  mix(first.alpha, second.alpha)};
}

// The rectangle of a picture of the given size fitted into the target by the layout flags.
YRect FitRectangle(const YRect& target, int32_t width, int32_t height, uint8_t flags) {
    // Pictures smaller than the target keep their size; larger ones are reduced. A 400 x 200
    // picture in a 100 x 100 target compares 40000 with 20000, so the width decides and the result
    // is 100 x 50, centred in rows 25 to 74 when no flag is set. The lower limit of 1 keeps very
    // thin pictures from vanishing. The products are 64-bit so that they cannot overflow.
    const int64_t targetWidth = target.GetWidth();
    const int64_t targetHeight = target.GetHeight();
    int64_t w = width;
    int64_t h = height;
    if (w > targetWidth || h > targetHeight) {
        // Reduce with the aspect ratio kept: the tighter side decides.
        if (w * targetHeight > h * targetWidth) {
            h = std::max<int64_t>(1, h * targetWidth / w);
            w = targetWidth;
        } else {
            w = std::max<int64_t>(1, w * targetHeight / h);
            h = targetHeight;
        }
    }
    // Flags 4 and 0x20 stretch the width or the height to the full target after the reduction,
    // which gives up the aspect ratio.
    if (flags & 4) w = targetWidth;
    if (flags & 0x20) h = targetHeight;
    YRect out;
    // Flags 1 and 2 align left and right, 8 and 0x10 top and bottom. Without either flag of a pair
    // the picture is centred, and with both the left or top one wins.
    if (flags & 1)
        out.left = target.left;
    else if (flags & 2)
        out.left = static_cast<int32_t>(target.right - w + 1);
    else
        out.left = static_cast<int32_t>(target.left + (targetWidth - w) / 2);
    if (flags & 8)
        out.top = target.top;
    else if (flags & 0x10)
        out.top = static_cast<int32_t>(target.bottom - h + 1);
    else
        out.top = static_cast<int32_t>(target.top + (targetHeight - h) / 2);
    out.right = static_cast<int32_t>(out.left + w - 1);
    out.bottom = static_cast<int32_t>(out.top + h - 1);
    return out;
}

// The nominal picture size: the source rectangle's, or scaled so its longer side is sourceSize.
YSize NominalSize(const YRect& sourceRect, int32_t sourceSize) {
    // A source of 200 x 50 with sourceSize 64 becomes 64 x 16. A sourceSize of 0 or less keeps the
    // source's own size.
    const int32_t w = sourceRect.GetWidth();
    const int32_t h = sourceRect.GetHeight();
    if (sourceSize <= 0 || w <= 0 || h <= 0) return {w, h};
    const int32_t longer = std::max(w, h);
    return {std::max(1, static_cast<int32_t>(int64_t{w} * sourceSize / longer)),
            std::max(1, static_cast<int32_t>(int64_t{h} * sourceSize / longer))};
}

} // namespace

// Numbers outside the table give a null pointer, which callers must expect.
const char* GetDrawingModeName(int32_t mode) { return mode >= 0 && mode < kModeCount ? kModeNames[mode] : nullptr; }

YDrawer::~YDrawer() = default;

// Without an inner drawer the resource queries return null, the metric and the paint state are 0,
// and ScaleX and ScaleY return their value unscaled.
YAlphaMask* YDrawer::GetIcon(int32_t index) { return m_inner ? m_inner->GetIcon(index) : nullptr; }
YBitmap* YDrawer::GetStdBitmap(int32_t index) { return m_inner ? m_inner->GetStdBitmap(index) : nullptr; }
YFont* YDrawer::GetFont(int32_t index) { return m_inner ? m_inner->GetFont(index) : nullptr; }
// Without an inner drawer the colour is left as it was, so the caller should set a usable value
// first.
void YDrawer::GetColor(YColor& color, int32_t index) {
    if (m_inner) m_inner->GetColor(color, index);
}
void YDrawer::AdjustColor(YColor& color, YColor source) {
    if (m_inner)
        m_inner->AdjustColor(color, source);
    else
        color = source;
}
int32_t YDrawer::GetMetric(int32_t index) { return m_inner ? m_inner->GetMetric(index) : 0; }
int32_t YDrawer::ScaleX(int32_t value) { return m_inner ? m_inner->ScaleX(value) : value; }
int32_t YDrawer::ScaleY(int32_t value) { return m_inner ? m_inner->ScaleY(value) : value; }
uint8_t YDrawer::GetPaintState() { return m_inner ? m_inner->GetPaintState() : 0; }
void YDrawer::SetPaintState(uint8_t state) {
    if (m_inner) m_inner->SetPaintState(state);
}

// Every edge is rounded by itself: 0.4 to 10.6 becomes 0 to 11. An edge that is not finite or does
// not fit becomes 0.
void YDrawer::StretchBltF(double left, double top, double right, double bottom, const YBitmap& source,
                          const YRect& sourceRect, uint8_t alpha, int32_t mode) {
    YRect dest{RoundCoordinate(left), RoundCoordinate(top), RoundCoordinate(right), RoundCoordinate(bottom)};
    StretchBlt(dest, source, sourceRect, alpha, mode);
}

// The rectangle is taken by value, so whatever AlphaMask does to it stays out of the caller's
// copy. BitBltCopy does the same for BitBlt.
void YDrawer::AlphaMaskCopy(YRect dest, const YAlphaMask& mask, const YPoint& maskPoint, YColor color, int32_t mode) {
    AlphaMask(dest, mask, maskPoint, color, mode);
}

void YDrawer::BitBltCopy(YRect dest, const YBitmap& source, const YPoint& sourcePoint, uint8_t alpha, int32_t mode) {
    BitBlt(dest, source, sourcePoint, alpha, mode);
}

// This version makes no use of the kept form and blends the picture directly from its top left
// corner.
void YDrawer::BlendKeptPicture(const YRect& dest, const YBitmap& picture, YBlendForm&, uint8_t alpha) {
    BitBlt(dest, picture, YPoint{0, 0}, alpha, kModeAlphaBlend);
}

// The laid text is ignored here, so the text is laid out again by PaintAlignedText at each call.
void YDrawer::PaintLaidText(const YFont& font, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                            int32_t mode, YLaidText&) {
    PaintAlignedText(font, rect, text, flags, color, mode);
}

void PaintBlendShape(YDrawer& drawer, const YBlendShape& shape) {
    switch (shape.kind) {
    case YBlendShape::kRectangle: {
        // FillRectangle gets a copy, because the shape is const and may be painted again.
        YRect rect = shape.box;
        drawer.FillRectangle(rect, shape.color, kModeAlphaBlend);
        break;
    }
    case YBlendShape::kDisc: drawer.FillCircle(shape.centre, shape.radius, shape.color, kModeAlphaBlend); break;
    case YBlendShape::kRing: drawer.Circle(shape.centre, shape.radius, shape.color, kModeAlphaBlend); break;
    }
}

// Layers are painted in array order, each under its own clip. The last layer's clip is still set
// on return, so a caller that needs its former clip must save it.
void YDrawer::BlendShapeLayers(const YBlendShapeLayer* layers, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SetClipRectangle(layers[i].clip);
        for (size_t k = 0; k < layers[i].count; ++k) PaintBlendShape(*this, layers[i].shapes[k]);
    }
}

// Here the whole picture is painted in one call, so the row weights have no influence.
void YDrawer::PaintInRowBands(const YBandPaint& paint, const YRowWeights& /*weights*/) { paint(*this, YRowSpan::All()); }

void YDrawer::AlignedTextOut(const YFont& font, YRect& rect, const YString& text, uint8_t flags,
                             const YColor& color, int32_t mode, YLaidText* laid) {
    RunGuarded("YDrawer::AlignedTextOut", [&] {
        if (color.alpha == 0 || !font.GetFace()) return;
        // The origin is added to the caller's own rectangle, which therefore comes back moved.
        rect.Offset(m_origin.x, m_origin.y);
        const auto paint = [&](YRect& at, const YColor& colour) {
            if (laid)
                PaintLaidText(font, at, text, flags, colour, mode, *laid);
            else
                PaintAlignedText(font, at, text, flags, colour, mode);
        };
        // The shadow's alpha is scaled by the text's: text alpha 255 with shadow alpha 100 gives
        // 25600, and 25600 >> 8 = 100; text alpha 127 gives 50. Below 256 the result would be 0,
        // so no shadow is painted, and neither is one for fonts with a line height of 10 or less.
        const int32_t shadow = (color.alpha + 1) * m_textShadowAlpha;
        if (font.GetFace()->GetLineHeight() > 10 && shadow >= 256) {
            // The shadow is painted first, one pixel right and down in the inverted colour, so
            // that the text covers it.
            YRect moved = rect;
            moved.Offset(1, 1);
            const YColor inverted{static_cast<uint8_t>(255 - color.blue), static_cast<uint8_t>(255 - color.green),
                                  static_cast<uint8_t>(255 - color.red), static_cast<uint8_t>(shadow >> 8)};
            paint(moved, inverted);
        }
        paint(rect, color);
    });
}

void YDrawer::BitmapLayoutBlt(const YRect& dest, const YBitmap& source, const YRect& sourceRect, uint8_t layout,
                              uint8_t alpha, int32_t mode) {
    // The disabled bit is tested before the switch, so a disabled layout with further bits draws
    // nothing instead of throwing.
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || (layout & kLayoutDisabled)) return;
    YRect target = dest;
    YRect from = sourceRect;
    // The layout must equal one of the four values; combinations throw. The pattern layouts pair
    // crosswise: kLayoutHPattern uses StretchBltV and kLayoutVPattern uses StretchBltH.
    switch (layout) {
    case kLayoutStretch:
        StretchBlt(target, source, from, alpha, mode);
        break;
    case kLayoutHPattern:
        StretchBltV(target, source, from, alpha, mode);
        break;
    case kLayoutVPattern:
        StretchBltH(target, source, from, alpha, mode);
        break;
    case kLayoutPattern:
        PatBlt(target, source, from, alpha, mode);
        break;
    default: throw YException("Invalid bitmap layout flags specified for processing.", YErrorCode::General);
    }
}

// Direction 1 runs from left to right, other values from top to bottom. The loops cover the
// visible stripes, but weights are measured from the rectangle's own edge, so clipping does not
// shift the colours.
void YDrawer::FillGradientStripes(const YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                                  int32_t mode) {
    if (rect.IsEmpty()) return;
    YRect clip;
    GetClipRectangle(clip);
    if (direction == 1) {
        // The span is the width minus one, so the last column gets the full second colour: in
        // columns 0 to 100, column 50 has weight 127 and column 100 has 255. A single column uses
        // the divisor 1 and shows the first colour.
        const int64_t span = int64_t{rect.right} - rect.left;
        const int64_t d = span >= 2 ? span : 1;
        for (int32_t x = std::max(rect.left, clip.left), last = std::min(rect.right, clip.right); x <= last; ++x) {
            const auto weight = static_cast<int32_t>((int64_t{x} - rect.left) * 255 / d);
            YRect stripe{x, rect.top, x, rect.bottom};
            FillRectangle(stripe, GradientColor(first, second, weight), mode);
            // Going past INT32_MAX would overflow x and the loop would not end properly.
            if (x == INT32_MAX) break;
        }
        return;
    }
    const int64_t span = int64_t{rect.bottom} - rect.top;
    const int64_t d = span >= 2 ? span : 1;
    for (int32_t y = std::max(rect.top, clip.top), last = std::min(rect.bottom, clip.bottom); y <= last; ++y) {
        const auto weight = static_cast<int32_t>((int64_t{y} - rect.top) * 255 / d);
        YRect stripe{rect.left, y, rect.right, y};
        FillRectangle(stripe, GradientColor(first, second, weight), mode);
        if (y == INT32_MAX) break;
    }
}

// Directions 2 (vertical) and 3 (horizontal) run to the second colour and back; others pass
// straight on. Rows 0 to 9 split into 0 to 4 and 5 to 9, with rows 4 and 5 both in the second
// colour. A single row or column has no second half.
void YDrawer::FillMirroredGradient(const YRect& rect, const YColor& first, const YColor& second, int32_t direction,
                                   int32_t mode) {
    if (rect.IsEmpty()) return;
    if (direction == 2) {
        const int32_t middle = static_cast<int32_t>((int64_t{rect.top} + rect.bottom) / 2);
        FillGradientStripes(YRect{rect.left, rect.top, rect.right, middle}, first, second, 0, mode);
        if (middle < rect.bottom)
            FillGradientStripes(YRect{rect.left, middle + 1, rect.right, rect.bottom}, second, first, 0, mode);
    } else if (direction == 3) {
        const int32_t middle = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
        FillGradientStripes(YRect{rect.left, rect.top, middle, rect.bottom}, first, second, 1, mode);
        if (middle < rect.right)
            FillGradientStripes(YRect{middle + 1, rect.top, rect.right, rect.bottom}, second, first, 1, mode);
    } else {
        FillGradientStripes(rect, first, second, direction, mode);
    }
}

void YDrawer::DrawFittedBitmap(YRect& drawn, const YRect& target, const YBitmap& bitmap, const YRect& sourceRect,
                               uint8_t flags, uint8_t alpha, int32_t mode, int32_t sourceSize) {
    // The result is cleared first, so an early return reports an empty rectangle.
    drawn = YRect{};
    if (target.IsEmpty() || sourceRect.IsEmpty() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return;
    const YSize size = NominalSize(sourceRect, sourceSize);
    drawn = FitRectangle(target, size.width, size.height, flags);
    // The blits get a copy, which keeps the rectangle reported to the caller as it was computed.
    YRect dest = drawn;
    if (dest.GetWidth() == sourceRect.GetWidth() && dest.GetHeight() == sourceRect.GetHeight())
        BitBlt(dest, bitmap, YPoint{sourceRect.left, sourceRect.top}, alpha, mode);
    else
        StretchBlt(dest, bitmap, sourceRect, alpha, mode);
}

void YDrawer::DrawBitmapKeepAspect(YRect& drawn, const YRaster& raster, const YRect& target, const YRect& sourceRect,
                                   uint8_t flags, const YColor& color, uint8_t alpha, int32_t sourceSize) {
    // Bitmaps bring their own colours, so the colour argument is used for masks alone. Other
    // rasters leave the result empty and draw nothing.
    if (const auto* bitmap = CachedCast<const YBitmap>(&raster)) {
        DrawFittedBitmap(drawn, target, *bitmap, sourceRect, flags, alpha, kModeAlphaBlend, sourceSize);
        return;
    }
    drawn = YRect{};
    const auto* mask = CachedCast<const YAlphaMask>(&raster);
    if (!mask || target.IsEmpty() || sourceRect.IsEmpty() || mask->GetWidth() <= 0 || mask->GetHeight() <= 0) return;
    const YSize size = NominalSize(sourceRect, sourceSize);
    drawn = FitRectangle(target, size.width, size.height, flags);
    YColor ink = color;
    // Adding 1 before the shift makes alpha 255 neutral: a colour alpha of 127 gives (128 * 255)
    // >> 8 = 127. Alpha 0 gives 0.
    ink.alpha = static_cast<uint8_t>(((color.alpha + 1) * alpha) >> 8);
    if (drawn.GetWidth() == sourceRect.GetWidth() && drawn.GetHeight() == sourceRect.GetHeight()) {
        AlphaMask(drawn, *mask, YPoint{sourceRect.left, sourceRect.top}, ink, kModeAlphaBlend);
        return;
    }
    // Masks have no stretching blit: scale the part into a mask of the drawn size first.
    YAlphaMask scaled;
    scaled.SetSize(YSize{drawn.GetWidth(), drawn.GetHeight()});
    scaled.Fill(0);
    YRect whole{0, 0, drawn.GetWidth() - 1, drawn.GetHeight() - 1};
    scaled.StretchFrom(whole, *mask, static_cast<float>(sourceRect.left), static_cast<float>(sourceRect.top),
                       static_cast<float>(sourceRect.right), static_cast<float>(sourceRect.bottom), 255,
                       YAlphaMask::kBilinear);
    AlphaMask(drawn, scaled, YPoint{0, 0}, ink, kModeAlphaBlend);
}

void YDrawer::StretchNineSlice(const YRect& target, const YBitmap& bitmap, const YRect& sourceRect,
                               const YSize& cornerSize, uint8_t fillLayout, uint8_t horizontalLayout,
                               uint8_t verticalLayout, uint8_t alpha, int32_t mode, double scale) {
    if (target.IsEmpty() || sourceRect.IsEmpty() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return;
    // Source corners at their own size, reduced to less than half the source; target corners scaled,
    // reduced to less than half the target.
    const int32_t scx = std::clamp(cornerSize.width, 0, (sourceRect.GetWidth() - 1) / 2);
    const int32_t scy = std::clamp(cornerSize.height, 0, (sourceRect.GetHeight() - 1) / 2);
    // A scale that is zero, negative or not finite counts as 1. The limit of 1.0e6 below keeps the
    // rounded size within int32 before it is clamped to the target.
    const double factor = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    const int32_t tcx = std::clamp(static_cast<int32_t>(std::lround(std::min(scx * factor, 1.0e6))), 0,
                                   (target.GetWidth() - 1) / 2);
    const int32_t tcy = std::clamp(static_cast<int32_t>(std::lround(std::min(scy * factor, 1.0e6))), 0,
                                   (target.GetHeight() - 1) / 2);
    // Entries 1 and 2 are the first and last pixel of the middle part. A source of columns 0 to 9
    // with corner width 3 gives {0, 3, 6, 9}, so the cells are 0 to 2, 3 to 6 and 7 to 9. The
    // limits above leave the middle part at least one pixel.
    const int32_t sx[4] = {sourceRect.left, sourceRect.left + scx, sourceRect.right - scx, sourceRect.right};
    const int32_t sy[4] = {sourceRect.top, sourceRect.top + scy, sourceRect.bottom - scy, sourceRect.bottom};
    const int32_t tx[4] = {target.left, target.left + tcx, target.right - tcx, target.right};
    const int32_t ty[4] = {target.top, target.top + tcy, target.bottom - tcy, target.bottom};
    // Cell (i, j) of the 3 x 3 grid: column i, row j.
    const auto cell = [&](int32_t i, int32_t j, uint8_t layout, bool corner) {
        const YRect from{i == 0 ? sx[0] : (i == 1 ? sx[1] : sx[2] + 1), j == 0 ? sy[0] : (j == 1 ? sy[1] : sy[2] + 1),
                         i == 0 ? sx[1] - 1 : (i == 1 ? sx[2] : sx[3]), j == 0 ? sy[1] - 1 : (j == 1 ? sy[2] : sy[3])};
        const YRect to{i == 0 ? tx[0] : (i == 1 ? tx[1] : tx[2] + 1), j == 0 ? ty[0] : (j == 1 ? ty[1] : ty[2] + 1),
                       i == 0 ? tx[1] - 1 : (i == 1 ? tx[2] : tx[3]), j == 0 ? ty[1] - 1 : (j == 1 ? ty[2] : ty[3])};
        // A corner size of 0 on either side makes the outer cells empty there, and these are
        // skipped.
        if (from.IsEmpty() || to.IsEmpty()) return;
        // Corners are stretched whatever the layouts say, because the scaled target corner can
        // differ in size from the source corner.
        if (corner) {
            YRect dest = to;
            StretchBlt(dest, bitmap, from, alpha, mode);
        } else {
            BitmapLayoutBlt(to, bitmap, from, layout, alpha, mode);
        }
    };
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            const bool corner = i != 1 && j != 1;
            // The centre uses the fill layout, the top and bottom edges the horizontal one, the
            // left and right edges the vertical one.
            const uint8_t layout = i == 1 && j == 1 ? fillLayout : (j != 1 ? horizontalLayout : verticalLayout);
            cell(i, j, layout, corner);
        }
}

// The drawer is held by pointer and must outlive the saver.
YDrawerClipSaver::YDrawerClipSaver(YDrawer& drawer) : m_drawer(&drawer) { drawer.GetClipRectangle(m_saved); }

// The old clip is saved by the other constructor before it is narrowed. The new clip is the
// intersection, so a saver cannot widen it: columns 0 to 99 with 50 to 150 give 50 to 99.
YDrawerClipSaver::YDrawerClipSaver(YDrawer& drawer, const YRect& rect) : YDrawerClipSaver(drawer) {
    const YRect narrowed{std::max(m_saved.left, rect.left), std::max(m_saved.top, rect.top),
                         std::min(m_saved.right, rect.right), std::min(m_saved.bottom, rect.bottom)};
    drawer.SetClipRectangle(narrowed);
}

YDrawerClipSaver::~YDrawerClipSaver() {
    if (m_active) m_drawer->SetClipRectangle(m_saved);
}

// Puts the clip back before the end of the scope. Afterwards the destructor and further calls do
// nothing, so a clip set later is not overwritten. Nested savers have to be restored in reverse
// order.
void YDrawerClipSaver::Restore() {
    if (m_active) m_drawer->SetClipRectangle(m_saved);
    m_active = false;
}

namespace {

// How far the shape's edge lies inside the rectangle at distance d (0 at the corner row) from a
// rounded or cut corner of size r.
int32_t CornerInset(int32_t cornerType, int32_t r, int32_t d) {
    if (r <= 0 || d >= r) return 0;
    // For r = 4 and distances 0 to 3 the cut corner gives 4, 3, 2, 1, the round one 2, 1, 0, 0 and
    // the round exterior one 4, 4, 3, 2. The added half measures at the middle of the pixel row.
    // The line variants fall into the default case, so their fill is rounded.
    switch (cornerType) {
    case YFramedElement::kNormal:
        return 0;
    case YFramedElement::kTriangle:
    case YFramedElement::kTriangleExterior:
        return r - d;
    case YFramedElement::kRoundExterior: {
        // The corner is bitten out by a circle around the corner point itself.
        const double dy = d + 0.5;
        return static_cast<int32_t>(std::lround(std::sqrt(std::max(0.0, double(r) * r - dy * dy))));
    }
    default: {
        const double dy = r - d - 0.5;
        return static_cast<int32_t>(std::lround(r - std::sqrt(std::max(0.0, double(r) * r - dy * dy))));
    }
    }
}

// The outline's corner points around a corner at (x, y) whose neighbours lie in directions dx, dy.
void AddCorner(YPointArray& points, int32_t cornerType, int32_t r, int32_t x, int32_t y, int32_t dx, int32_t dy,
               bool clockwiseFromVertical) {
    const bool exterior = cornerType == YFramedElement::kRoundExterior || cornerType == YFramedElement::kTriangleExterior;
    if (r <= 0 || cornerType == YFramedElement::kNormal) {
        points.Add(YPoint{x, y});
        return;
    }
    const bool cut = cornerType == YFramedElement::kTriangle || cornerType == YFramedElement::kTriangleExterior;
    // Exterior corners are cut by a circle around the corner point itself.
    const double cx = exterior ? x : x + dx * r;
    const double cy = exterior ? y : y + dy * r;
    // A cut corner needs just its two end points. An arc gets r / 2 segments, between 2 and 8: r =
    // 10 gives 5 segments and 6 points.
    const int32_t steps = cut ? 1 : std::clamp(r / 2, 2, 8);
    for (int32_t i = 0; i <= steps; ++i) {
        // The flag picks the direction in which the points are added. For a top left corner at (0,
        // 0) with r = 4, t = 0 gives (0, 4) on the left edge and t = pi / 2 gives (4, 0) on the
        // top edge, for interior and exterior corners alike.
        const double t = (clockwiseFromVertical ? i : steps - i) * (M_PI / 2) / steps;
        // From the vertical edge (t = 0) to the horizontal one (t = pi / 2).
        const double ex = exterior ? dx * r * std::sin(t) : -dx * r * std::cos(t);
        const double ey = exterior ? dy * r * std::cos(t) : -dy * r * std::sin(t);
        points.Add(YPoint{static_cast<int32_t>(std::lround(cx + ex)), static_cast<int32_t>(std::lround(cy + ey))});
    }
}

} // namespace

// Paints the fill first and the outline over it. Either may be missing: the fill when both of its
// colours are transparent, the outline when its colour is transparent or its width is not
// positive.
void YDrawer::PaintFramedElement(const YFramedElement& element) {
    const YRect& rect = element.rect;
    if (rect.IsEmpty()) return;
    // Half the shorter side is the limit, so opposite corners cannot overlap: a 20 x 10 element
    // allows at most 5.
    const int32_t r = std::clamp(element.cornerSize, 0, std::min(rect.GetWidth(), rect.GetHeight()) / 2);
    const int32_t type = element.cornerType;
    // The fill, one stripe per row or column, each cut to the shape at the corners.
    if (element.fillColor.alpha != 0 || element.gradientColor.alpha != 0) {
        const bool gradient = !(element.fillColor == element.gradientColor);
        // Gradient types from 4 up run from left to right, lower ones from top to bottom. The two
        // low bits choose the course: bit 1 mirrors it around the middle and bit 0 swaps the two
        // colours.
        const bool across = gradient && element.gradientType >= 4;
        const int32_t kind = element.gradientType & 3;
        const int32_t first = across ? rect.left : rect.top;
        const int32_t last = across ? rect.right : rect.bottom;
        const int64_t span = int64_t{last} - first;
        const int32_t middle = static_cast<int32_t>((int64_t{first} + last) / 2);
        YRect clip;
        GetClipRectangle(clip);
        // Neighbouring stripes of one colour and one inset (all of the middle of a plain fill) go
        // in one rectangle.
        YColor runColor;
        // A run with runLast below runFirst is empty. It starts that way, and flush returns to
        // that state after painting, so a second flush paints nothing.
        int32_t runInset = -1, runFirst = 0, runLast = -1;
        const auto flush = [&] {
            if (runLast < runFirst) return;
            YRect block = across ? YRect{runFirst, rect.top + runInset, runLast, rect.bottom - runInset}
                                       : YRect{rect.left + runInset, runFirst, rect.right - runInset, runLast};
            if (!block.IsEmpty()) FillRectangle(block, runColor, element.fillMode);
            runLast = runFirst - 1;
        };
        for (int32_t p = std::max(first, across ? clip.left : clip.top), end = std::min(last, across ? clip.right : clip.bottom);
             p <= end; ++p) {
            YColor color = element.fillColor;
            if (gradient) {
                int64_t weight;
                if (kind >= 2) {
                    // Each half gets its own length, so both reach the full weight: for 0 to 9 the
                    // middle is 4, positions 4 and 5 both get 255, and 0 and 9 get 0.
                    const int64_t half = std::max<int64_t>(1, p <= middle ? middle - first : last - middle - 1);
                    weight = p <= middle ? (int64_t{p} - first) * 255 / half : (int64_t{last} - p) * 255 / half;
                } else {
                    weight = (int64_t{p} - first) * 255 / std::max<int64_t>(1, span);
                }
                weight = std::clamp<int64_t>(weight, 0, 255);
                if (kind == 1 || kind == 3) weight = 255 - weight;
                color = GradientColor(element.fillColor, element.gradientColor, static_cast<int32_t>(weight));
            }
            if (color.alpha == 0) {
                // A transparent stripe ends the run, or the next visible stripe could be joined
                // across the gap.
                flush();
                continue;
            }
            // The distance to the nearer end selects the corner row. Once it reaches r the inset
            // is 0, and a plain fill can jump: for 0 to 99 with r = 10, position 10 extends the
            // run to 89 and the loop goes on at 90.
            const int32_t distance = static_cast<int32_t>(std::min<int64_t>(int64_t{p} - first, int64_t{last} - p));
            const int32_t inset = CornerInset(type, r, distance);
            if (runLast >= runFirst && inset == runInset && color == runColor) {
                runLast = p;
            } else {
                flush();
                runColor = color;
                runInset = inset;
                runFirst = runLast = p;
            }
            // One colour between the corners: every stripe up to the far corner's first joins the run.
            if (!gradient && distance >= r) p = runLast = std::min(end, static_cast<int32_t>(int64_t{last} - r));
        }
        // The last run is still waiting when the loop ends.
        flush();
    }
    if (element.outlineColor.alpha == 0 || element.outlineWidth <= 0) return;
    const YLineStyle pen{element.outlineColor, element.outlineWidth, element.outlineMode};
    const YPoint zero;
    // The line variants draw only their named edges, each an open line with rounded ends.
    const auto edge = [&](YPoint a, YPoint b) {
        YPointArray points;
        points.Add(a);
        points.Add(b);
        PolyLine(points, pen, zero);
    };
    const bool left = type == YFramedElement::kRoundLeftLine || type == YFramedElement::kRoundLeftRightLine;
    const bool right = type == YFramedElement::kRoundRightLine || type == YFramedElement::kRoundLeftRightLine;
    const bool top = type == YFramedElement::kRoundTopLine || type == YFramedElement::kRoundTopBottomLine;
    const bool bottom = type == YFramedElement::kRoundBottomLine || type == YFramedElement::kRoundTopBottomLine;
    if (left || right || top || bottom) {
        // The edges stop r short of the corners at both ends, and no corner is drawn for these
        // types.
        if (left) edge(YPoint{rect.left, rect.top + r}, YPoint{rect.left, rect.bottom - r});
        if (right) edge(YPoint{rect.right, rect.top + r}, YPoint{rect.right, rect.bottom - r});
        if (top) edge(YPoint{rect.left + r, rect.top}, YPoint{rect.right - r, rect.top});
        if (bottom) edge(YPoint{rect.left + r, rect.bottom}, YPoint{rect.right - r, rect.bottom});
        return;
    }
    YPointArray points;
    // The corners follow clockwise from the top left. The flag alternates because the path enters
    // the top left and bottom right corners from a vertical edge and the other two from a
    // horizontal one; a wrong flag would make the outline cross itself.
    AddCorner(points, type, r, rect.left, rect.top, 1, 1, true);
    AddCorner(points, type, r, rect.right, rect.top, -1, 1, false);
    AddCorner(points, type, r, rect.right, rect.bottom, -1, -1, true);
    AddCorner(points, type, r, rect.left, rect.bottom, 1, -1, false);
    // PolyLine draws an open line, so the first point is repeated to close the outline.
    points.Add(points[0]);
    PolyLine(points, pen, zero);
}
