/*
 * Reads the pictures and framed shapes of a style's elements from XML, one image per control
 * state, and paints them. Reading goes from a state set to its images and on to their size
 * variants, and each level's attributes are the defaults of the level below. Painting follows the
 * same path: the state bits pick an image and an opacity, the rectangle's size picks a variant,
 * and the framed shape goes on top of the picture. Variants fill their caches of recoloured and
 * laid-out copies while painting, so painting a const image still changes what its variants hold.
 */
#include "gui/style/YStyleImage.h"

#include "core/YException.h"
#include "gui/control/YControl.h"
#include "gui/control/names/YNameTables.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/StyleRecordReading.h"
#include "gui/style/YStyle.h"
#include "resources/YResourceLibrary.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLIterator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

YString Key(const YString& prefix, const char* name) {
    YString key = prefix;
    key.Append(YString::FromCString(name));
    return key;
}

// The index goes last, so "changecolortomain" with 3 ends in "changecolortomain3".
YString IndexedKey(const YString& prefix, const char* name, int32_t i) {
    YString key = Key(prefix, name);
    key.Append(YString::FromInteger(i));
    return key;
}

bool Has(YXMLItem& item, const YString& key) { return item.HasAttribute(YHashedString(key)); }

using stylerecords::Double;
using stylerecords::Int;

// A missing key gives an empty text, so callers treat a missing and an empty attribute alike.
YString TextOf(YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(key), YString());
    return text;
}

// A name of one of the style's lists: the default when the key is missing, the fallback for an
// empty or unknown name.
template <class Names> int32_t ReadName(YXMLItem& item, const YString& key, int32_t defaultValue, int32_t fallback) {
    if (!Has(item, key)) return defaultValue;
    // Takes the attribute that the lookup inside Has has just found, so no other lookup on this
    // item may come between the two lines.
    const int32_t found = Names::Find(item.GetCachedAttribute().ToText());
    return found < 0 ? fallback : found;
}

// An image mode keeps the default for an empty text and becomes "Stretch" for an unknown one.
uint8_t ReadImageMode(YXMLItem& item, const char* key, uint8_t defaultValue) {
    const YString text = TextOf(item, key);
    if (text.IsEmpty()) return defaultValue;
    const int32_t found = YImageModeNames::Find(text);
    return static_cast<uint8_t>(found < 0 ? 0 : found);
}

// The amount reaches Colorize through the source's alpha: alpha 255 and amount 128 give 256 * 128
// / 256 = 128. Only the low eight bits of the amount count, so 256 would act as 0.
YColor Colorized(YColor color, YColor source, int32_t amount, bool keepSaturation, bool brightness, int32_t mode) {
    source.alpha = static_cast<uint8_t>(((source.alpha + 1) * (amount & 255)) / 256);
    color.Colorize(source, keepSaturation, brightness, mode);
    return color;
}

// A driving value inside 0..1; one that is not a number counts as 0.
double ClampedValue(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

// Whether copying a frame out with the placement's fill modes puts down every pixel of the copy:
// the nine cells tile it without a gap, and a stretched or repeated cell is copied over its whole
// rectangle; only a disabled cell leaves pixels unwritten, and a source the drawer cannot prepare
// writes none.
bool LayoutWritesEveryPixel(const YStylePlacement& p, const YBitmap& source) {
    // Relies on the numeric order of the layout modes: a mode that leaves gaps has to be numbered
    // above kLayoutVPattern, or its copies would be made without clearing.
    const auto written = [](uint8_t layout) { return layout <= kLayoutVPattern; };
    return written(p.fill) && written(p.hFill) && written(p.vFill) && YDrawerToYBitmap::PrepareBitmap(source);
}

// The frame of the source laid out over the size into a fresh copy, copied, not blended. A copy
// that the layout covers entirely is not cleared first.
void LayOutCopy(YBitmap& copy, const YBitmap& source, const YRect& frame, const YStylePlacement& p,
                const YSize& size) {
    // A pixel wrongly counted as written would keep whatever the memory held, and the copy would
    // carry it through each later paint.
    if (LayoutWritesEveryPixel(p, source))
        copy.SetSizeUnwritten(size);
    else
        copy.SetSizeZeroed(size);
    YDrawerToYBitmap laying(&copy, false);
    // Laid out at full opacity, so that one copy serves paints of different alpha; the caller's
    // alpha comes in when the copy is blended.
    laying.StretchNineSlice(YRect{0, 0, size.width - 1, size.height - 1}, source, frame, YSize{p.hCorner, p.vCorner},
                            p.fill, p.hFill, p.vFill, 255, kModeCopy, 1.0);
}

} // namespace

// The first frame stands for 0 and the last for 1: 101 frames at 0.25 give 100 * 0.25 = 25. In the
// default rounding mode exact halves go to the even index, so 2 frames at 0.5 give 0. Without
// frames the result is -1, which a caller must test before cutting a frame out.
int32_t FrameIndexForValue(int32_t frames, double value) {
    if (frames <= 0) return -1;
    return static_cast<int32_t>(std::nearbyint((frames - 1) * ClampedValue(value)));
}

// Brings oversampled variants down to factor 1: a 200 by 100 bitmap with factor 2 becomes 100 by
// 50, and its corners and minimum sizes are halved with it. As the factor is then set to 1, a
// second call leaves the variant alone.
void YStyleImage::RemoveOversampling() {
    for (size_t i = 0; i < variants.size(); ++i) {
        YStyleImageVariant& variant = *variants[i];
        const int32_t e = variant.placement.oversampling;
        if (e <= 1) continue;
        // At least one pixel remains in each direction, even when the factor exceeds the bitmap's
        // size.
        const YSize size{std::max(1, variant.bitmap.GetWidth() / e), std::max(1, variant.bitmap.GetHeight() / e)};
        if (variant.bitmap.GetWidth() > 0 && variant.bitmap.GetHeight() > 0)
            variant.bitmap.Resize(size, YBitmap::kBilinear);
        variant.placement.hCorner /= e;
        variant.placement.vCorner /= e;
        variant.placement.minWidth /= e;
        variant.placement.minHeight /= e;
        variant.placement.oversampling = 1;
        // FinishRead took this size from variant 0, so it has to shrink together with that bitmap.
        if (i == 0) firstVariantSize = {firstVariantSize.width / e, firstVariantSize.height / e};
    }
}

// Replaces the largest channel v by 255 - v and scales the other two by the same ratio, which
// keeps the hue: (200, 100, 0) becomes (55, 27, 0). Alpha stays as it is.
YColor InvertBrightness(YColor c) {
    const uint32_t v = std::max({c.red, c.green, c.blue});
    // Black has no channel ratio to scale by, and the divisions below would divide by zero; it
    // turns into white.
    if (v == 0) {
        c.red = c.green = c.blue = 255;
        return c;
    }
    c.red = static_cast<uint8_t>(c.red * (255 - v) / v);
    c.green = static_cast<uint8_t>(c.green * (255 - v) / v);
    c.blue = static_cast<uint8_t>(c.blue * (255 - v) / v);
    return c;
}

int32_t ReadBrightnessMode(YXMLItem& item, const YString& key, int32_t defaultValue) {
    return ReadName<YBrightnessModeNames>(item, key, defaultValue, 0);
}
int32_t ReadGradientType(YXMLItem& item, const YString& key, int32_t defaultValue) {
    return ReadName<YGradientTypeNames>(item, key, defaultValue, 2);
}
int32_t ReadCornerType(YXMLItem& item, const YString& key, int32_t defaultValue) {
    return ReadName<YCornerTypeNames>(item, key, defaultValue, 1);
}
// The fallback 3 sends an unknown name to the default branch of ApplyInversion, which decides by
// brightness.
int32_t ReadInversionKind(YXMLItem& item, const YString& key, int32_t defaultValue) {
    return ReadName<YInversionKindNames>(item, key, defaultValue, 3);
}

// --- Colour changes ---

void YColorChange::Read(YColorChange& target, YXMLItem& item, const YColorChange& defaults, const YString& prefix) {
    // The copy lets a caller pass one object as both target and defaults; otherwise the writes
    // below would change defaults still to be read. The other readers that start with such a copy
    // gain the same.
    const YColorChange base = defaults;
    for (int32_t i = 0; i < 5; ++i) {
        target.mainAmount[i] = static_cast<uint8_t>(Int(item, IndexedKey(prefix, "changecolortomain", i), base.mainAmount[i]));
        target.rectMainAmount[i] =
            static_cast<uint8_t>(Int(item, IndexedKey(prefix, "changerectcolortomain", i), base.rectMainAmount[i]));
    }
    // The control's amount is not inherited. When it is missing or negative, the largest of the
    // first four main amounts takes its place, and the fifth has no say: 0, 40, 10, 0, 200 give
    // 40. The rectangle's amount follows the same rule.
    target.controlAmount = Int(item, Key(prefix, "changecolorbycolorize"), -1);
    if (target.controlAmount < 0)
        target.controlAmount = *std::max_element(target.mainAmount.begin(), target.mainAmount.begin() + 4);
    target.rectControlAmount = Int(item, Key(prefix, "changerectcolorbycolorize"), -1);
    if (target.rectControlAmount < 0)
        target.rectControlAmount = *std::max_element(target.rectMainAmount.begin(), target.rectMainAmount.begin() + 4);
    target.saturation = static_cast<uint8_t>(Int(item, Key(prefix, "colorizewithsaturation"), base.saturation));
    target.controlSaturation = target.saturation;
    // A second flag other than 0 does not set the control's saturation but makes it the opposite
    // of the main colours' one: 1 becomes 0, and 0 becomes 1.
    const int32_t second = Int(item, Key(prefix, "colorizewithsaturation2"), 0);
    if (second != 0) target.controlSaturation = target.saturation ? 0 : 1;
    target.brightness = static_cast<uint8_t>(Int(item, Key(prefix, "colorizewithbrightness"), base.brightness));
    target.algorithm = ReadBrightnessMode(item, Key(prefix, "colorizationalgorithm"), base.algorithm);
}

// Colours in index order, each step working on the result of the one before, so the order of the
// main colours matters. The colour comes in by value and out is written last, which lets
// FinishRead pass the same field for both.
void YColorChange::ApplyMainColors(YColor& out, YColor color, const YStyle& style, int32_t set) const {
    const auto& amounts = set == 0 ? mainAmount : rectMainAmount;
    for (int32_t i = 0; i < 5; ++i) {
        if (amounts[i] == 0) continue;
        YColor source = style.activeMainColors[i];
        // The amount scales the main colour's own alpha: amount 64 with alpha 127 gives 64 * 128 /
        // 256 = 32.
        source.alpha = static_cast<uint8_t>((amounts[i] * (source.alpha + 1)) / 256);
        color.Colorize(source, saturation != 0, brightness != 0, algorithm);
    }
    out = color;
}

// --- Drawing description ---

void YStyleDrawing::Read(YStyleDrawing& target, YXMLItem& item, const YStyle& style, const YStyleDrawing& defaults) {
    const YStyleDrawing base = defaults;
    target.width = Int(item, "width", base.width);
    target.height = Int(item, "height", base.height);
    target.minimalSizeByCorners = static_cast<uint8_t>(Int(item, "minimalsizebycorners", base.minimalSizeByCorners));
    target.cornerSize = Int(item, "cornersize", base.cornerSize);
    target.lineWidth = Int(item, "linewidth", base.lineWidth);
    const YString op = TextOf(item, "op");
    // A missing or empty op keeps the default mode, while a name that is not in the list gives
    // mode 1.
    if (op.IsEmpty())
        target.mode = base.mode;
    else {
        const int32_t found = YDrawingModeNames::Find(op);
        target.mode = found < 0 ? 1 : found;
    }
    target.alpha = static_cast<uint8_t>(Int(item, "alpha", base.alpha));
    target.color = base.color;
    target.rectangleColor = base.rectangleColor;
    const YString color = TextOf(item, "color");
    if (!color.IsEmpty()) HexTextToColor(target.color, color);
    const YString rectangle = TextOf(item, "rectanglecolor");
    if (!rectangle.IsEmpty()) HexTextToColor(target.rectangleColor, rectangle);
    if (style.invertColors) {
        target.color = InvertBrightness(target.color);
        target.rectangleColor = InvertBrightness(target.rectangleColor);
    }
    target.rectangleBorderX = Int(item, "rectangleborderx", base.rectangleBorderX);
    target.rectangleBorderY = Int(item, "rectanglebordery", base.rectangleBorderY);
    target.rectangleOffsetX = Int(item, "rectangleofsx", base.rectangleOffsetX);
    target.rectangleOffsetY = Int(item, "rectangleofsy", base.rectangleOffsetY);
    target.gradient = Int(item, "gradient", base.gradient);
    target.gradientType = ReadGradientType(item, YString("gradienttype"), base.gradientType);
    target.cornerType = ReadCornerType(item, YString("cornertype"), base.cornerType);
    target.inversion = ReadInversionKind(item, YString("inversion"), base.inversion);
}

void ReadPlacement(YStylePlacement& target, YColorChange& change, YXMLItem& item, const YStylePlacement& defaults,
                   const YColorChange& defaultChange) {
    const YStylePlacement base = defaults;
    target.minWidth = Int(item, "minw", base.minWidth);
    target.minHeight = Int(item, "minh", base.minHeight);
    target.hCorner = Int(item, "hcorner", base.hCorner);
    target.vCorner = Int(item, "vcorner", base.vCorner);
    // A missing factor means 1 and is not taken from the defaults, so a factor given on the
    // element or the state does not reach the variants; each has to name its own.
    target.oversampling = Int(item, "Oversampling", 1);
    target.vFill = ReadImageMode(item, "vfill", base.vFill);
    target.hFill = ReadImageMode(item, "hfill", base.hFill);
    target.fill = ReadImageMode(item, "fill", base.fill);
    YColorChange::Read(change, item, defaultChange, YString());
}

// --- Variants ---

void YStyleImageVariant::Read(YXMLItem& item, YStyle& style, const YStyleImage& image) {
    // The image's placement and colour change serve as defaults, so YStyleImage::Read must have
    // filled them before it reads its variants.
    ReadPlacement(placement, colorChange, item, image.placement, image.colorChange);
    // Leaves at least one column between the two corners: with hcorner 10, a minw of 20 is raised
    // to 21. The rows get the same treatment.
    if (placement.minWidth <= 2 * placement.hCorner) placement.minWidth = 2 * placement.hCorner + 1;
    if (placement.minHeight <= 2 * placement.vCorner) placement.minHeight = 2 * placement.vCorner + 1;
    const YString id = item.GetRequiredAttribute(YHashedString("id")).ToText();
    style.LoadBitmap(bitmap, id, false);
    const int32_t compression = Int(item, "knobcompression", 0);
    // The width is passed because the frames of a strip are square, as Paint cuts them.
    if (compression == 1 && bitmap.GetWidth() > 0) bitmap.DecodeFrameDeltas(bitmap.GetWidth());
    // With compression 2 the alpha lies in a resource of its own, named by the bitmap's id
    // followed by "alpha".
    if (compression == 2 && bitmap.GetWidth() > 0) {
        YString alphaId = id;
        alphaId.Append(YString("alpha"));
        bitmap.ReadAlphaFrames(bitmap.GetWidth(), style.GetResources().GetResource(alphaId).GetStream());
    }
    // The decoding has to be finished by now, since this and the colour changes below work on the
    // final pixels.
    if (style.invertColors) bitmap.InvertBrightness();
    bool changed = false;
    const double contrast = Double(item, "changecontrast", 1.0);
    const double brightness = Double(item, "changebrightness", 0.0);
    if (std::fabs(contrast - 1) >= 1e-10 || std::fabs(brightness) >= 1e-10) {
        // Contrast becomes a factor in 255ths and brightness an offset around the middle value
        // 127. With contrast 1.5 and brightness 0, l is 382 and b is 127, so a channel of 200
        // gives 73 * 382 / 255 + 127 = 236. A channel of 27 gives -149 + 127 = -22, which the
        // clamp raises to 0.
        const int32_t l = static_cast<int32_t>(contrast * 255);
        const int32_t b = static_cast<int32_t>(brightness * 255 + 127);
        const YRect clip = bitmap.GetClip();
        for (int32_t y = clip.top; y <= clip.bottom; ++y)
            for (int32_t x = clip.left; x <= clip.right; ++x) {
                YColor& p = bitmap.PixelAt(x, y);
                for (uint8_t* c : {&p.red, &p.green, &p.blue})
                    *c = static_cast<uint8_t>(std::clamp(((*c - 127) * l) / 255 + b, 0, 255));
            }
        changed = true;
    }
    const double addSaturation = Double(item, "changesaturation", 0.0);
    const double multiplySaturation = Double(item, "multiplysaturation", 1.0);
    if (std::fabs(addSaturation) >= 1e-10 || std::fabs(multiplySaturation - 1) >= 1e-10) {
        bitmap.ChangeSaturation(static_cast<int32_t>(addSaturation), static_cast<float>(multiplySaturation));
        changed = true;
    }
    // The main colours go into the pixels at load time, so the style's active main colours must be
    // set before reading. A control's own colour comes on top later, in Recoloured.
    for (int32_t i = 0; i < 5; ++i) {
        const uint8_t amount = colorChange.mainAmount[i];
        if (amount == 0) continue;
        YColorTransform transform;
        transform.kind = YColorTransform::kColorize;
        transform.color = style.activeMainColors[i];
        transform.color.alpha = static_cast<uint8_t>((amount * (transform.color.alpha + 1)) / 256);
        transform.keepSaturation = colorChange.saturation != 0;
        transform.adjustBrightness = colorChange.brightness != 0;
        transform.brightnessMode = colorChange.algorithm;
        bitmap.TransformColors(transform);
        changed = true;
    }
    if (changed) bitmap.MarkModified();
}

// Returns the bitmap coloured with the control's colour, from a list kept with the latest used
// first. The key is that colour alone; the image's amounts and flags are not part of it, so kept
// copies would not follow a later change of them. The reference holds until a later call drops the
// entry from the back of the list.
const YBitmap& YStyleImageVariant::Recoloured(YColor color, const YStyleImage& image) {
    const uint32_t key = color.ToArgb();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first != key) continue;
        // Splicing moves the node without copying it, so the bitmap stays where it is and earlier
        // references to it remain valid.
        cache.splice(cache.begin(), cache, it);
        return *cache.front().second;
    }
    while (cache.size() > kCacheLimit) cache.pop_back();
    auto copy = std::make_unique<YBitmap>();
    copy->Assign(bitmap);
    YColorTransform transform;
    transform.kind = YColorTransform::kColorize;
    transform.color = color;
    // Strength comes from the control colour's alpha and the image's controlAmount together: alpha
    // 127 with amount 128 gives 128 * 128 / 256 = 64.
    transform.color.alpha = static_cast<uint8_t>(((color.alpha + 1) * (image.colorChange.controlAmount & 255)) / 256);
    transform.keepSaturation = image.colorChange.controlSaturation != 0;
    transform.adjustBrightness = image.colorChange.brightness != 0;
    transform.brightnessMode = image.colorChange.algorithm;
    copy->TransformColors(transform);
    cache.emplace_front(key, std::move(copy));
    return *cache.front().second;
}

// Paints a frame either straight from the source or by blending a kept copy that is already laid
// out at this size. Kept copies are matched by recolouring, colour, frame and size; alpha is not
// compared because it only enters at the blend. The corners and fills are not compared either, as
// they belong to this variant.
void YStyleImageVariant::PaintNineSlice(YDrawer& drawer, const YBitmap& source, bool recoloured, uint32_t colorKey,
                                        const YRect& rect, const YRect& frame, uint8_t alpha, int32_t mode) {
    const YStylePlacement& p = placement;
    const YSize corners{p.hCorner, p.vCorner};
    const YSize size{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
    // Ready pixels stand for the sampled ones only where the two give the same result: blended
    // (a copy at part alpha is not a blend) and without a pattern anchored to the target.
    bool cacheable = mode == kModeAlphaBlend && p.fill != 3 && p.hFill != 3 && p.vFill != 3 &&
                     int64_t{size.width} * size.height <= kSlicedPixelLimit;
    // A picture that is not recoloured looks the same under different control colours, so a common
    // key lets one copy serve them.
    if (!recoloured) colorKey = 0;
    const auto same = [&](const Sliced& entry) {
        return entry.recoloured == recoloured && entry.colorKey == colorKey && entry.frame == frame &&
               entry.size == size;
    };
    auto it = cacheable ? std::find_if(sliced.begin(), sliced.end(), same) : sliced.end();
    // A large size is laid out only on its second request: the first is noted in seenLarge and
    // painted directly, and the next one that matches the note makes the copy. A control being
    // resized thus does not fill the list with sizes seen once. Another large miss in between
    // replaces the note.
    if (cacheable && it == sliced.end() && int64_t{size.width} * size.height > kSlicedAtOnceLimit && !same(seenLarge)) {
        seenLarge = {recoloured, colorKey, frame, size, nullptr, false, {}};
        cacheable = false;
    }
    if (!cacheable) {
        drawer.StretchNineSlice(rect, source, frame, corners, p.fill, p.hFill, p.vFill, alpha, mode, 1.0);
        return;
    }
    if (it != sliced.end()) {
        // Either branch leaves the wanted copy at the front, where the blend below takes it from.
        sliced.splice(sliced.begin(), sliced, it);
    } else {
        // Starts with the new copy's pixels, so the budget counts it along with those already
        // kept. The widening to 64 bits comes before the multiplication, which could otherwise
        // overflow.
        int64_t held = int64_t{size.width} * size.height;
        for (const Sliced& entry : sliced) held += int64_t{entry.size.width} * entry.size.height;
        // Drops the least recently used copies first. The loop also ends on an empty list, so the
        // new copy goes in even if it exceeds the budget by itself.
        while (!sliced.empty() && (sliced.size() >= kSlicedLimit || held > kSlicedPixelBudget)) {
            held -= int64_t{sliced.back().size.width} * sliced.back().size.height;
            sliced.pop_back();
        }
        auto bitmap = std::make_unique<YBitmap>();
        LayOutCopy(*bitmap, source, frame, placement, size);
        const YColor* pixels = bitmap->GetPixels();
        // The scan runs once per copy, and its answer is kept for later paints. It walks the
        // pixels as one block, which requires rows without padding.
        const bool transparent = std::all_of(pixels, pixels + int64_t{size.width} * size.height,
                                             [](const YColor& pixel) { return pixel.alpha == 0; });
        sliced.push_front({recoloured, colorKey, frame, size, std::move(bitmap), transparent, {}});
    }
    // Only AlphaBlend reaches here. The copy is only ever blended: one with nothing to show (a
    // splitter's bar in most looks) is not put down at all.
    Sliced& ready = sliced.front();
    if (!ready.transparent) drawer.BlendKeptPicture(rect, *ready.bitmap, ready.form, alpha);
}

// --- State images ---

int32_t YStyleImage::Read(YXMLItem& item, YStyle& style, const YStyleImage& defaults, int32_t scaleMode) {
    YStyleDrawing::Read(drawing, item, style, defaults.drawing);
    ReadPlacement(placement, colorChange, item, defaults.placement, defaults.colorChange);
    variants.clear();
    int32_t result = 1;
    for (YXMLSubItemIterator it(item, YString("image")); it.Next();) {
        variants.push_back(std::make_unique<YStyleImageVariant>());
        YStyleImageVariant& variant = *variants.back();
        variant.Read(*it.GetCurrent(), style, *this);
        // A damaged file may say 0 or less: such a bitmap is taken at its stored size.
        const int32_t e = std::max(1, variant.placement.oversampling);
        variant.placement.oversampling = e;
        if (scaleMode == 1 || (scaleMode == 0 && e >= 2)) {
            // The division comes first, to get back to the nominal size: a bitmap 300 wide with
            // factor 3 enters ScaleX as 100. A side that would come out as 0 stays at 1.
            const YSize size{std::max(1, style.ScaleX(variant.bitmap.GetWidth() / e)),
                             std::max(1, style.ScaleY(variant.bitmap.GetHeight() / e))};
            if (size.width != variant.bitmap.GetWidth() || size.height != variant.bitmap.GetHeight())
                variant.bitmap.Resize(size, YBitmap::kBicubic);
            // Corners are measured in the bitmap's own pixels, so they are divided by the factor
            // too; the drawing's lengths below are not.
            variant.placement.hCorner = style.ScaleX(variant.placement.hCorner / e);
            variant.placement.vCorner = style.ScaleY(variant.placement.vCorner / e);
            result = e;
        }
    }
    if (scaleMode != 0 || result >= 2) {
        drawing.width = style.ScaleX(drawing.width);
        drawing.height = style.ScaleY(drawing.height);
        drawing.rectangleBorderX = style.ScaleX(drawing.rectangleBorderX);
        drawing.rectangleBorderY = style.ScaleY(drawing.rectangleBorderY);
        drawing.rectangleOffsetX = style.ScaleX(drawing.rectangleOffsetX);
        drawing.rectangleOffsetY = style.ScaleY(drawing.rectangleOffsetY);
        drawing.lineWidth = style.ScaleX(drawing.lineWidth);
        drawing.cornerSize = style.ScaleX(drawing.cornerSize);
    }
    // Comes last because it takes sizes from the bitmaps, which must have their final scale by
    // then.
    FinishRead(style);
    return result;
}

void YStyleImage::FinishRead(YStyle& style) {
    if (!variants.empty()) {
        firstVariantSize = variants.front()->bitmap.GetSize();
        // Only the last variant can raise the size here; the ones before it have no say.
        drawing.width = std::max(drawing.width, variants.back()->bitmap.GetWidth());
        drawing.height = std::max(drawing.height, variants.back()->bitmap.GetHeight());
    }
    present = 1;
    // The stored colours are overwritten with their coloured form, so a second call on the same
    // image would colour them twice.
    colorChange.ApplyMainColors(drawing.color, drawing.color, style, 0);
    colorChange.ApplyMainColors(drawing.rectangleColor, drawing.rectangleColor, style, 1);
    // Here the corners decide: the size from the keys and the bitmap is discarded for the largest
    // minimum among the variants, so minimum widths of 21 and 31 give 31.
    if (!variants.empty() && drawing.minimalSizeByCorners) {
        drawing.width = variants.front()->placement.minWidth;
        drawing.height = variants.front()->placement.minHeight;
        for (const auto& variant : variants) {
            drawing.width = std::max(drawing.width, variant->placement.minWidth);
            drawing.height = std::max(drawing.height, variant->placement.minHeight);
        }
    }
    const double scale = style.GetScaleFactor();
    // The smoothing flag is for a lone variant without corners whose fill is 0, and only when the
    // style's scale is at least a fifth away from 1.
    if (variants.size() == 1 && (scale >= 1.2 || scale <= 0.8)) {
        const YStyleImageVariant& only = *variants.front();
        if (only.placement.fill == 0 && only.placement.hCorner == 0 && only.placement.vCorner == 0)
            variants.front()->bitmap.SetFlag(YRaster::kSmooth, true);
    }
}

void YStyleImage::GetColors(YControl* control, YColor& fill, YColor& outline) const {
    fill = drawing.color;
    outline = drawing.rectangleColor;
    if (!control) return;
    const YColor c = YColor::FromArgb(control->GetColor());
    // A control colour with alpha 0 counts as none and leaves the stored colours, just as a null
    // control does.
    if (c.alpha == 0) return;
    const bool brightnessFlag = colorChange.brightness != 0;
    if (colorChange.controlAmount > 0)
        fill = Colorized(fill, c, colorChange.controlAmount, colorChange.controlSaturation != 0, brightnessFlag,
                         colorChange.algorithm);
    if (colorChange.rectControlAmount > 0)
        outline = Colorized(outline, c, colorChange.rectControlAmount, colorChange.controlSaturation != 0,
                            brightnessFlag, colorChange.algorithm);
}

// Draws the picture first and the framed shape over it. Without valueDrive the whole bitmap is
// fitted into the rectangle. With it, the bitmap is turned when rotation is set, laid out whole
// when there is no frameValue, and otherwise treated as a strip from which the value picks a
// frame. An empty rectangle paints nothing.
void YStyleImage::Paint(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t alpha, bool valueDrive) const {
    if (rect.right < rect.left || rect.bottom < rect.top) return;
    const YColor c = control ? YColor::FromArgb(control->GetColor()) : YColor{};
    // Joins the caller's opacity with the drawing's own for the picture: 128 with 127 gives 128 *
    // 128 >> 8 = 64.
    const uint8_t a = static_cast<uint8_t>((alpha * (drawing.alpha + 1)) >> 8);
    const int32_t width = rect.right - rect.left + 1;
    const int32_t height = rect.bottom - rect.top + 1;
    YStyleImageVariant* variant = nullptr;
    // A lone variant is used at any size, its minimums ignored. Among several, the first that fits
    // wins, so larger ones have to stand before smaller ones. If none fits, only the framed shape
    // is drawn.
    if (variants.size() == 1) {
        variant = variants.front().get();
    } else {
        for (const auto& candidate : variants)
            if (width >= candidate->placement.minWidth && height >= candidate->placement.minHeight) {
                variant = candidate.get();
                break;
            }
    }
    if (variant && variant->bitmap.GetWidth() > 0 && variant->bitmap.GetHeight() > 0) {
        const YBitmap& source =
            (c.alpha != 0 && colorChange.controlAmount > 0) ? variant->Recoloured(c, *this) : variant->bitmap;
        const int32_t w = source.GetWidth();
        const int32_t h = source.GetHeight();
        if (!valueDrive) {
            YRect drawn;
            drawer.DrawFittedBitmap(drawn, rect, source, YRect{0, 0, w - 1, h - 1}, 0, a, drawing.mode, -1);
        } else if (rotation) {
            YRect target = rect;
            const double value = frameValue ? ClampedValue(*frameValue) : 0.0;
            // baseAngle is left out at both ends of the turn: with pi/4 the full sweep is 3/2 pi,
            // so a value of 0.5 turns by -3/4 pi and a value of 0 not at all.
            const auto angle = static_cast<float>(-(2 * std::numbers::pi - 2 * baseAngle) * value);
            drawer.RotatedBlt(target, source, YRect{0, 0, w - 1, h - 1}, angle, a, drawing.mode);
        } else if (!frameValue) {
            // Comparing addresses tells whether the source came from the recolouring cache or is
            // the variant's own bitmap.
            variant->PaintNineSlice(drawer, source, &source != &variant->bitmap, c.ToArgb(), rect,
                                    YRect{0, 0, w - 1, h - 1}, a, drawing.mode);
        } else if (const int32_t index = FrameIndexForValue(h / w, *frameValue); index >= 0) {
            // A strip of square frames; a bitmap lower than wide holds none and shows nothing.
            const double value = ClampedValue(*frameValue);
            // Frames lie one below the other, each as high as the strip is wide: a strip 40 by 400
            // holds 10, and value 1 picks index 9, the rows 360 to 399.
            const YRect frame{0, index * w, w - 1, index * w + w - 1};
            if (arc) {
                const double span = 2 * std::numbers::pi - 2 * baseAngle;
                const double start = arcStartValue ? *arcStartValue : 0.0;
                YRect target = rect;
                // With baseAngle pi/4, start 0 and value 0.5, the arc runs from pi/4 to 3/4 pi +
                // pi/4 = pi. A range that is complete within the small tolerance takes the whole
                // frame instead, without cutting at baseAngle.
                if (start >= 0.0001 || value <= 0.9999)
                    drawer.StretchBltArc(target, source, frame, start * span + baseAngle, value * span + baseAngle, a,
                                         drawing.mode);
                else
                    drawer.StretchBlt(target, source, frame, a, drawing.mode);
            } else {
                variant->PaintNineSlice(drawer, source, &source != &variant->bitmap, c.ToArgb(), rect, frame, a,
                                        drawing.mode);
            }
        }
    }
    if (drawing.color.alpha == 0 && drawing.rectangleColor.alpha == 0) return;
    YColor fill, outline;
    GetColors(control, fill, outline);
    // The shape takes only the caller's opacity; drawing.alpha applies to the picture alone.
    fill.alpha = static_cast<uint8_t>(((fill.alpha + 1) * alpha) / 256);
    outline.alpha = static_cast<uint8_t>(((outline.alpha + 1) * alpha) / 256);
    YColor gradient = fill;
    // The second gradient colour is the fill with its largest channel moved by the gradient
    // amount, darker from 128 up and lighter below. A fill of (200, 100, 50) with gradient 50
    // gives t = 150 and so (150, 75, 37). Black has no ratio to keep and becomes the grey of value
    // t.
    if (drawing.gradient >= 1) {
        const int32_t v = std::max({fill.red, fill.green, fill.blue});
        const int32_t g = drawing.gradient & 255;
        const int32_t t = v >= 128 ? std::max(v - g, 0) : std::min(v + g, 255);
        for (uint8_t* ch : {&gradient.red, &gradient.green, &gradient.blue})
            *ch = static_cast<uint8_t>(v == 0 ? t : (*ch * t) / v);
    }
    YFramedElement element;
    // The border pulls in both sides while the offset shifts them together: 0 to 99 with border 2
    // and offset 1 becomes 3 to 98.
    element.rect = {rect.left + drawing.rectangleOffsetX + drawing.rectangleBorderX,
                    rect.top + drawing.rectangleOffsetY + drawing.rectangleBorderY,
                    rect.right - drawing.rectangleBorderX + drawing.rectangleOffsetX,
                    rect.bottom - drawing.rectangleBorderY + drawing.rectangleOffsetY};
    element.outlineMode = drawing.mode;
    element.fillMode = drawing.mode;
    // Over an image with variants, mode 12 stays only for a colour of alpha 255, and outline and
    // fill are judged separately. The caller's opacity is already in these alphas, so fading the
    // element also switches the mode to 1.
    if (drawing.mode == 12 && !variants.empty()) {
        element.outlineMode = outline.alpha == 255 ? 12 : 1;
        element.fillMode = fill.alpha == 255 ? 12 : 1;
    }
    element.outlineWidth = drawing.lineWidth;
    element.cornerSize = drawing.cornerSize;
    element.outlineColor = outline;
    element.fillColor = fill;
    element.gradientColor = gradient;
    element.gradientType = drawing.gradientType;
    element.cornerType = drawing.cornerType;
    drawer.PaintFramedElement(element);
}

void YStyleImage::ApplyInversion(YControl& control, YStyle& style) const {
    switch (drawing.inversion) {
    case 0: control.invertedContent = false; break;
    case 1: control.invertedContent = true; break;
    // Takes over the parent's flag as it stands now, so the parent has to be handled before its
    // children. A control with no parent, or one directly under the root, is not inverted.
    case 2: control.invertedContent = control.GetParent() && !control.GetParent()->IsRoot() &&
                                      control.GetParent()->invertedContent;
        break;
    default: {
        YColor fill, outline;
        GetColors(&control, fill, outline);
        // Metric 28 chooses between weighted brightness and the largest channel. Pure green gives
        // 255 * 38469 / 65536 = 149 in the first case and 255 in the second. A result equal to
        // metric 27 already inverts the content.
        const int32_t brightness = style.GetMetric(28) != 0
                                       ? (fill.red * 19595 + fill.green * 38469 + fill.blue * 7471) / 65536
                                       : std::max({fill.red, fill.green, fill.blue});
        control.invertedContent = style.GetMetric(27) <= brightness;
    }
    }
}

// --- State sets ---

void YStyleElementStates::Clear() {
    // Only the variants and the present flag go; the images' drawings and placements and the
    // alphas keep their values until the next Read.
    for (YStyleImage& image : images) {
        image.variants.clear();
        image.present = 0;
    }
    borderX = borderY = contentOffsetX = contentOffsetY = defLayoutBorderX = defLayoutBorderY = 0;
    invertClicked = 0;
}

void YStyleElementStates::Assign(const YStyleElementStates& source) {
    // Without this exit, clearing the target's variants below would empty the source as well.
    if (&source == this) return;
    for (int32_t i = 0; i < kStateCount; ++i) {
        YStyleImage& target = images[static_cast<size_t>(i)];
        const YStyleImage& from = source.images[static_cast<size_t>(i)];
        target.variants.clear();
        target.colorChange = from.colorChange;
        target.placement = from.placement;
        target.drawing = from.drawing;
        target.present = from.present;
        target.firstVariantSize = from.firstVariantSize;
        target.frameValue = from.frameValue;
        target.arcStartValue = from.arcStartValue;
        target.arc = from.arc;
        target.rotation = from.rotation;
        target.baseAngle = from.baseAngle;
        for (const auto& variant : from.variants) {
            auto copy = std::make_unique<YStyleImageVariant>();
            copy->colorChange = variant->colorChange;
            copy->placement = variant->placement;
            copy->bitmap.Assign(variant->bitmap);
            // Recoloured copies are taken along in the same order, which keeps the latest used
            // first. Laid-out copies are not taken; painting makes them anew.
            for (const auto& [color, bitmap] : variant->cache) {
                auto cached = std::make_unique<YBitmap>();
                cached->Assign(*bitmap);
                copy->cache.emplace_back(color, std::move(cached));
            }
            target.variants.push_back(std::move(copy));
        }
    }
    alphas = source.alphas;
    borderX = source.borderX;
    borderY = source.borderY;
    contentOffsetX = source.contentOffsetX;
    contentOffsetY = source.contentOffsetY;
    defLayoutBorderX = source.defLayoutBorderX;
    defLayoutBorderY = source.defLayoutBorderY;
    invertClicked = source.invertClicked;
}

void YStyleElementStates::Read(YXMLItem& item, YStyle& style, int32_t scaleMode) {
    static const char* const kStates[kStateCount] = {"normal", "focused", "hl", "focusedhl",
                                                      "clicked", "clickedhl", "disabled"};
    static const char* const kAlphas[kStateCount] = {"normalalpha", "Focusedalpha", "HLalpha", "FocusedHLalpha",
                                                      "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};
    // The element's own attributes are read over the built-in values and then serve as defaults
    // for its states, so a value common to the states needs to be written only once.
    const YStyleImage builtIn;
    YStyleImage defaults;
    ReadPlacement(defaults.placement, defaults.colorChange, item, builtIn.placement, builtIn.colorChange);
    YStyleDrawing::Read(defaults.drawing, item, style, builtIn.drawing);
    // The normal state is added to the item when missing, so images[0] is present after reading;
    // ChooseImage counts on that as its last resort.
    const int32_t b = images[0].Read(item.GetOrAddSubItem(YString::FromCString(kStates[0])), style, defaults, scaleMode);
    alphas[0] = static_cast<uint8_t>(Int(item, kAlphas[0], 255));
    for (int32_t i = 1; i < kStateCount; ++i) {
        if (YXMLItem* state = item.FindSubItem(YString::FromCString(kStates[i])))
            images[i].Read(*state, style, defaults, scaleMode);
        else {
            // Emptied explicitly, because a set that is read again would otherwise keep the state
            // from before.
            images[i].variants.clear();
            images[i].present = 0;
        }
        alphas[i] = static_cast<uint8_t>(Int(item, kAlphas[i], 255));
    }
    borderX = Int(item, "borderx", 2);
    borderY = Int(item, "bordery", 2);
    contentOffsetX = Int(item, "contentoffsetx", 0);
    contentOffsetY = Int(item, "contentoffsety", 0);
    defLayoutBorderX = Int(item, "deflayoutborderx", 0);
    defLayoutBorderY = Int(item, "deflayoutbordery", 0);
    // For an oversampled normal image these lengths count in its larger pixels: a border of 8 with
    // factor 2 comes to ScaleX(8) / 2. Scaling before dividing loses less to rounding. With factor
    // 1 they stay as read, while the defLayout borders below are scaled in either case and not
    // divided.
    if (b >= 2) {
        borderX = style.ScaleX(borderX) / b;
        borderY = style.ScaleY(borderY) / b;
        contentOffsetX = style.ScaleX(contentOffsetX) / b;
        contentOffsetY = style.ScaleY(contentOffsetY) / b;
    }
    defLayoutBorderX = style.ScaleX(defLayoutBorderX);
    defLayoutBorderY = style.ScaleY(defLayoutBorderY);
    invertClicked = static_cast<uint8_t>(Int(item, "invertclicked", 0));
}

// Turns a horizontal element into a vertical one by rotating the bitmaps and exchanging the paired
// lengths, so that they still fit the turned picture: corners of 10 and 4 become 4 and 10.
void YStyleElementStates::TurnToVertical() {
    for (YStyleImage& image : images) {
        for (auto& variant : image.variants) {
            variant->bitmap.Rotate90();
            std::swap(variant->placement.minWidth, variant->placement.minHeight);
            std::swap(variant->placement.hCorner, variant->placement.vCorner);
        }
        std::swap(image.placement.minWidth, image.placement.minHeight);
        std::swap(image.placement.hFill, image.placement.vFill);
        std::swap(image.drawing.width, image.drawing.height);
        std::swap(image.drawing.rectangleBorderX, image.drawing.rectangleBorderY);
        std::swap(image.drawing.rectangleOffsetX, image.drawing.rectangleOffsetY);
    }
    std::swap(borderX, borderY);
    std::swap(contentOffsetX, contentOffsetY);
    std::swap(defLayoutBorderX, defLayoutBorderY);
}

// The bits are 1 enabled, 2 focused, 4 highlighted and 8 clicked. Clicked outranks focused, which
// outranks highlighted, and a missing image falls through to the next weaker state. For example,
// 13 (enabled, highlighted, clicked) in a set with only the normal and highlighted images gives
// images[2].
const YStyleImage& YStyleElementStates::ChooseImage(uint8_t state) const {
    const bool highlighted = (state & 4) != 0;
    // A disabled control ignores the other bits and goes straight to the normal image when it has
    // none of its own.
    if (!(state & 1)) return images[6].present ? images[6] : images[0];
    if (state & 8) {
        if (highlighted && images[5].present) return images[5];
        if (images[4].present) return images[4];
    }
    if (state & 2) {
        if (highlighted && images[3].present) return images[3];
        if (images[1].present) return images[1];
    }
    if (highlighted && images[2].present) return images[2];
    return images[0];
}

uint8_t YStyleElementStates::ChooseAlpha(uint8_t state) const {
    // The alpha follows the bits alone, whether or not the matching image is present: a disabled
    // control without a disabled image paints the normal one with alphas[6].
    if (!(state & 1)) return alphas[6];
    const bool highlighted = (state & 4) != 0;
    if (state & 8) return highlighted ? alphas[5] : alphas[4];
    const bool focused = (state & 2) != 0;
    if (focused) return highlighted ? alphas[3] : alphas[1];
    return highlighted ? alphas[2] : alphas[0];
}

void YStyleElementStates::Paint(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t state,
                                bool valueDrive) const {
    ChooseImage(state).Paint(control, drawer, rect, ChooseAlpha(state), valueDrive);
}
