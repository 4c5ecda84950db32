/*
 * Holds what a caption shows, a text with an optional icon, and measures and paints it. A markup
 * tree takes precedence over the plain text, and a text provider over the stored string. The size
 * queries and Paint both go through GetContentSize, which joins the picture's size with that of
 * the text block, so that measured and painted layouts agree. Paint then places the joined box by
 * the alignment and splits it again into picture and text. Fonts, colours and style icons are
 * looked up in the drawer by index at each call, and a measure passed by the caller carries
 * results from one call to the next.
 */
#include "gui/drawing/text/YText.h"

#include "core/values/YVariant.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YFormattedText.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <climits>

namespace {

// The index is the column plus four times the row, so "left,bottom" is 1 + 4 * 2 = 9. The entries
// at 3 and 7 fill the unused fourth column, and SplitAlignment treats them as centred.
constexpr const char* kAlignmentNames[] = {"center,center", "left,center", "right,center", "yyy",
                                           "center,top",    "left,top",    "right,top",    "xxx",
                                           "center,bottom", "left,bottom", "right,bottom"};
// A name's position becomes fontIndex, which YDrawer::GetFont takes, so the order here must match
// the drawer's fonts.
constexpr const char* kFontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};

// Style metrics of the text borders.
constexpr int32_t kMetricHorizontalBorder = 2;
constexpr int32_t kMetricVerticalBorder = 3;
// A quarter of the integer range, which leaves room to add borders and pictures without overflow.
constexpr int32_t kUnlimited = YFormattedText::kUnlimitedWidth;

// Ignores case and returns -1 for an unknown name, which callers take as a reason to leave their
// setting alone.
template <size_t N> int32_t FindName(const char* const (&names)[N], const YString& name) {
    for (size_t i = 0; i < N; ++i)
        if (name.CompareNoCase(YString::FromCString(names[i])) == 0) return static_cast<int32_t>(i);
    return -1;
}

// GetCachedAttribute takes no name, so it must directly follow the HasAttribute call that found
// the attribute. Without the attribute, value stays untouched.
bool ReadAttribute(YXMLItem& item, const char* name, YString& value) {
    if (!item.HasAttribute(YHashedString(YString::FromCString(name)))) return false;
    value = item.GetCachedAttribute();
    return true;
}

// Horizontal 0 centre, 1 left, 2 right; vertical 0 centre, 1 top, 2 bottom.
void SplitAlignment(int32_t index, int32_t& horizontal, int32_t& vertical) {
    // Anything outside the name table, or one of its two fillers, becomes centred both ways. Index
    // 9 gives horizontal 1 and vertical 2, left and bottom.
    if (index < 0 || index > 10 || index == 3 || index == 7) index = 0;
    horizontal = index % 4;
    vertical = index / 4 == 0 ? 0 : (index / 4 == 1 ? 1 : 2);
}

// With start 10, room 100 and size 30 this gives 10, 80 or 45 for near, far and centre. Something
// larger than the room sticks out on both sides when centred, and before the start when placed at
// the far end.
int32_t Place(int32_t start, int32_t room, int32_t size, int32_t how) {
    if (how == 1) return start;
    if (how == 2) return start + room - size;
    return start + (room - size) / 2;
}

} // namespace

YText::YText() = default;

// Every field is listed by hand, so a new one has to be added here and to ShowsTheSameAs. An icon
// that is not attached is shared by pointer, whereas the markup tree is copied.
YText::YText(const YText& other)
    : text(other.text), textProvider(other.textProvider), textProviderUser(other.textProviderUser),
      flags(other.flags), changed(other.changed), markup(other.markup), alignmentFlags(other.alignmentFlags),
      alignment(other.alignment), colorIndex(other.colorIndex), color(other.color), textAlpha(other.textAlpha),
      iconAlpha(other.iconAlpha), fontIndex(other.fontIndex), iconKind(other.iconKind), icon(other.icon),
      iconIndex(other.iconIndex), iconColorIndex(other.iconColorIndex), iconAlignment(other.iconAlignment),
      hasIcon(other.hasIcon), borderX(other.borderX), borderY(other.borderY), hasBorderX(other.hasBorderX),
      hasBorderY(other.hasBorderY), spaceBetweenTextAndBitmap(other.spaceBetweenTextAndBitmap),
      singleLine(other.singleLine) {
    if (other.formatted) formatted = std::make_unique<YFormattedText>(*other.formatted);
    if (other.attachment) {
        // The copy keeps its own attached bitmap, so each text deletes only what it owns.
        attachment = std::make_unique<YBitmap>();
        attachment->Assign(*other.attachment);
        // An icon that pointed to the other text's attachment must point to the copy, or it would
        // dangle once the other text is deleted.
        if (icon == other.attachment.get()) icon = attachment.get();
    }
}

YText::~YText() = default;

namespace {
bool SameUnits(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}
} // namespace

bool YText::ShowsTheSameAs(const YText& other) const {
    if (this == &other) return true;
    // Trees and attachments are not compared by content, so texts that have them count as
    // different, even a text and its exact copy. The answer may therefore be a needless
    // "different".
    if (formatted || other.formatted || attachment || other.attachment) return false;
    // A provider is compared by its function and user pointer, not by the text it would return
    // now. The changed mark is left out, as it does not affect what is shown.
    return SameUnits(text, other.text) && textProvider == other.textProvider &&
           textProviderUser == other.textProviderUser && flags == other.flags && markup == other.markup &&
           alignmentFlags == other.alignmentFlags && alignment == other.alignment &&
           colorIndex == other.colorIndex && color == other.color && textAlpha == other.textAlpha &&
           iconAlpha == other.iconAlpha && fontIndex == other.fontIndex && iconKind == other.iconKind &&
           icon == other.icon && iconIndex == other.iconIndex && iconColorIndex == other.iconColorIndex &&
           iconAlignment == other.iconAlignment && hasIcon == other.hasIcon && borderX == other.borderX &&
           borderY == other.borderY && hasBorderX == other.hasBorderX && hasBorderY == other.hasBorderY &&
           spaceBetweenTextAndBitmap == other.spaceBetweenTextAndBitmap && singleLine == other.singleLine;
}

// Resets the content and its colours by index, font and alphas. Borders, spacing, alignment,
// iconAlignment, color and singleLine keep their values, and an attached bitmap stays owned though
// it is no longer shown.
void YText::Clear() {
    text.Clear();
    textProvider = nullptr;
    textProviderUser = nullptr;
    flags = 0;
    alignmentFlags = kDefaultAlignmentFlags;
    textAlpha = 255;
    iconAlpha = 255;
    colorIndex = 0;
    fontIndex = -1;
    iconColorIndex = 1;
    iconKind = kIconBitmap;
    icon = nullptr;
    iconIndex = -1;
    hasIcon = false;
    formatted.reset();
    markup = false;
}

int32_t YText::FindAlignment(const YString& name) { return FindName(kAlignmentNames, name); }
int32_t YText::FindFont(const YString& name) { return FindName(kFontNames, name); }

// Translates flag bits into an index of kAlignmentNames. The low two bits give 1 for centre and 2
// for right, anything else is left; bit 8 centres vertically and wins over bit 4 for bottom. Flags
// 6 give 2 + 8 = 10, "right,bottom", and flags 0 give 1 + 4 = 5, "left,top".
int32_t YText::AlignmentOfFlags(uint8_t alignmentFlags) {
    const uint8_t across = alignmentFlags & 3;
    const int32_t horizontal = across == 1 ? 0 : (across == 2 ? 2 : 1);
    const int32_t vertical = (alignmentFlags & 8) ? 0 : ((alignmentFlags & 4) ? 8 : 4);
    return horizontal + vertical;
}

// Changes only what the item names: a missing attribute or an unknown name leaves the present
// setting, so a description can be laid over existing values.
void YText::LoadDescription(YXMLItem& item) {
    YString value;
    if (ReadAttribute(item, "text", value)) SetText(value);
    if (ReadAttribute(item, "icon", value)) {
        const int32_t index = FindStdIcon(value);
        if (index >= 0) SetIcon(index);
    }
    // Read after "icon", so a known bitmap replaces the icon when both are given.
    if (ReadAttribute(item, "bitmap", value)) {
        const int32_t index = FindStdBitmap(value);
        if (index >= 0) {
            iconKind = kIconStdBitmap;
            iconIndex = index;
            hasIcon = true;
            flags |= 2;
        }
    }
    if (ReadAttribute(item, "font", value)) {
        const int32_t index = FindFont(value);
        if (index >= 0) fontIndex = index;
    }
    if (ReadAttribute(item, "alignment", value)) {
        const int32_t index = FindAlignment(value);
        if (index >= 0) alignment = index;
    }
    if (ReadAttribute(item, "borderx", value)) {
        borderX = static_cast<int32_t>(value.ToInteger());
        // The mark is needed because a border of 0 is a valid setting, distinct from using the
        // style's metric.
        hasBorderX = true;
    }
    if (ReadAttribute(item, "bordery", value)) {
        borderY = static_cast<int32_t>(value.ToInteger());
        hasBorderY = true;
    }
    if (ReadAttribute(item, "spacebetweentextandbitmap", value))
        spaceBetweenTextAndBitmap = static_cast<int32_t>(value.ToInteger());
}

// Drops the provider, which would otherwise still win over the new text. A markup tree is left in
// place and goes on being shown instead.
void YText::SetText(const YString& newText) {
    text = newText;
    textProvider = nullptr;
    textProviderUser = nullptr;
    changed = true;
    flags |= 1;
}

void YText::SetIcon(int32_t stdIconIndex) {
    iconKind = kIconStyle;
    iconIndex = stdIconIndex;
    // Style icons are fetched from the drawer by index whenever they are needed, so no pointer is
    // kept.
    icon = nullptr;
    hasIcon = true;
    flags |= 2;
}

// The bitmap is not owned here and has to outlive its use by this text. Null takes the icon away.
void YText::SetBitmap(const YBitmap* bitmap) {
    iconKind = kIconBitmap;
    icon = bitmap;
    hasIcon = bitmap != nullptr;
    if (hasIcon) flags |= 2;
}

// The kind decides how the pointer is cast later, so a mask must not be given with kIconBitmap,
// which would read it as a YBitmap.
void YText::SetMask(const YAlphaMask* mask, uint8_t kind) {
    iconKind = kind;
    icon = mask;
    hasIcon = mask != nullptr;
    if (hasIcon) flags |= 2;
}

void YText::SetMarkup(const YString& markupText) {
    auto parsed = std::make_unique<YFormattedText>();
    parsed->SetText(markupText);
    SetFormattedText(std::move(parsed));
}

// Takes ownership of the tree. Null brings the plain text back.
void YText::SetFormattedText(std::unique_ptr<YFormattedText> newFormatted) {
    formatted = std::move(newFormatted);
    changed = true;
}

void YText::SetBorders(int32_t x, int32_t y) {
    borderX = x;
    borderY = y;
    hasBorderX = hasBorderY = true;
}

void YText::AttachBitmap(std::unique_ptr<YBitmap> bitmap) {
    // Storing the new bitmap deletes the one attached before, and the next line at once moves icon
    // off it.
    attachment = std::move(bitmap);
    SetBitmap(attachment.get());
}

// Ignores the markup tree and asks the provider anew at each call, so two calls may return
// different texts.
YString YText::GetShownText() const { return textProvider ? textProvider(textProviderUser) : text; }

int32_t YText::GetHorizontalBorder(YDrawer& drawer) const {
    return hasBorderX ? borderX : drawer.GetMetric(kMetricHorizontalBorder);
}

int32_t YText::GetVerticalBorder(YDrawer& drawer) const {
    return hasBorderY ? borderY : drawer.GetMetric(kMetricVerticalBorder);
}

// Gives an empty size when there is no icon or the drawer does not have it, which the layout takes
// as no picture and no gap.
YSize YText::GetPictureSize(YDrawer& drawer) const {
    if (!hasIcon) return {};
    switch (iconKind) {
    case kIconBitmap:
        if (const auto* bitmap = static_cast<const YBitmap*>(icon)) {
            // The lower bound keeps a divisor of 0 from dividing by zero. A bitmap 64 pixels wide
            // with divisor 2 counts as 32 units, which are then scaled.
            const int32_t divisor = std::max(1, bitmap->GetSizeDivisor());
            if (divisor == 1) return {bitmap->GetWidth(), bitmap->GetHeight()};
            // A picture made at a higher resolution counts in design units: scaled with the window.
            return {drawer.ScaleX(bitmap->GetWidth() / divisor), drawer.ScaleY(bitmap->GetHeight() / divisor)};
        }
        return {};
    case kIconMask:
        if (const auto* mask = static_cast<const YAlphaMask*>(icon)) return {mask->GetWidth(), mask->GetHeight()};
        return {};
    case kIconStyle:
        if (const YAlphaMask* mask = drawer.GetIcon(iconIndex)) return {mask->GetWidth(), mask->GetHeight()};
        return {};
    default:
        if (const YBitmap* bitmap = drawer.GetStdBitmap(iconIndex)) return {bitmap->GetWidth(), bitmap->GetHeight()};
        return {};
    }
}

namespace {
// The width belongs to the key because it decides where lines wrap. The text is compared last, as
// that costs most. The font must have a face, which MeasureTextBlock checks first.
bool MeasureHolds(const YTextMeasure& measure, const YString& shown, const YFont& font, int32_t width,
                  uint8_t layout) {
    return measure.faceStamp == font.GetFace()->GetMetricsStamp() && measure.width == width &&
           measure.layout == layout && measure.letterSpacing == font.letterSpacing &&
           measure.lineSpacing == font.lineSpacing && measure.upperCase == font.upperCase &&
           SameUnits(measure.text, shown);
}

void KeepMeasure(YTextMeasure& measure, const YString& shown, const YFont& font, int32_t width, uint8_t layout,
                 YSize size) {
    // The text is copied, since a provider may return another one next time. The kept coverage in
    // measure.laid has a key of its own and is left alone.
    measure.text = shown;
    measure.faceStamp = font.GetFace()->GetMetricsStamp();
    measure.width = width;
    measure.layout = layout;
    measure.letterSpacing = font.letterSpacing;
    measure.lineSpacing = font.lineSpacing;
    measure.upperCase = font.upperCase;
    measure.size = size;
}
} // namespace

YSize YText::GetTextBlockSize(YDrawer& drawer, int32_t width, YTextMeasure* measure) {
    const bool oneLine = singleLine || (alignmentFlags & YTextLineIterator::kSingleLine);
    // The tree is measured anew each time; the caller's measure serves plain text only.
    if (formatted) return formatted->GetSize(drawer, width, oneLine);
    return UseShownText([&](const YString& shown) { return MeasureTextBlock(drawer, shown, width, measure); });
}

YSize YText::MeasureTextBlock(YDrawer& drawer, const YString& shown, int32_t width, YTextMeasure* measure) {
    if (shown.IsEmpty()) return {};
    YFont* font = drawer.GetFont(fontIndex);
    if (!font || !font->GetFace()) return {};
    // Only the single-line bit reaches the key and the iterator, so one kept measure serves every
    // alignment of the same text.
    const uint8_t layout = singleLine ? YTextLineIterator::kSingleLine : (alignmentFlags & YTextLineIterator::kSingleLine);
    if (measure && MeasureHolds(*measure, shown, *font, width, layout)) return measure->size;
    YCharacterSource source(shown, *font);
    // Rectangles include their right and bottom edges, so a width of 100 runs from 0 to 99. The
    // bottom is set so far off that height is no limit.
    YTextLineIterator iterator(YRect{0, 0, width - 1, kUnlimited}, source, layout);
    const YSize size{iterator.GetTextWidth(), iterator.GetTextHeight()};
    if (measure) KeepMeasure(*measure, shown, *font, width, layout, size);
    return size;
}

// An iconAlignment of 0 or 1 puts the picture left or right of the text, 2 or 3 below or above it.
// In a width of 100, a 16 by 16 picture and a gap of 4 leave 80 for the text. A block of 50 by 12
// then gives 70 by 16 side by side, or 50 by 32 stacked.
YSize YText::GetContentSize(YDrawer& drawer, int32_t width, YTextMeasure* measure) {
    const YSize picture = GetPictureSize(drawer);
    const bool stacked = iconAlignment >= 2;
    const bool gap = picture.width > 0 && (formatted || HasShownText());
    // An unlimited width is passed on undiminished, as a smaller one would no longer count as
    // unlimited in YFormattedText.
    const int32_t textWidth = stacked || width >= kUnlimited
                                  ? width
                                  : width - picture.width - (gap ? spaceBetweenTextAndBitmap : 0);
    // A picture wider than the given width would leave nothing or less, so the text is measured in
    // at least one pixel.
    const YSize block = GetTextBlockSize(drawer, std::max(1, textWidth), measure);
    const int32_t space = gap ? spaceBetweenTextAndBitmap : 0;
    if (stacked) return {std::max(block.width, picture.width), block.height + picture.height + space};
    return {block.width + picture.width + space, std::max(block.height, picture.height)};
}

void YText::GetSize(YControl*, YDrawer& drawer, int32_t& width, int32_t& height) {
    const YSize content = GetContentSize(drawer, kUnlimited);
    width = content.width + 2 * GetHorizontalBorder(drawer);
    height = content.height + 2 * GetVerticalBorder(drawer);
}

int32_t YText::GetNaturalWidth(YControl* control, YDrawer& drawer) {
    int32_t width = 0;
    int32_t height = 0;
    GetSize(control, drawer, width, height);
    return width;
}

// Relies on the height not growing as the width does. If even the natural width is too high, that
// width is returned. The widths include the borders.
int32_t YText::GetWidthForHeight(YControl* control, YDrawer& drawer, int32_t height) {
    // The narrowest width whose wrapped height fits, found by halving between one pixel and the
    // natural width.
    const int32_t natural = GetNaturalWidth(control, drawer);
    int32_t low = 1;
    int32_t high = natural;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        int32_t used = 0;
        // A width that fits stays a candidate, so high moves onto it; one that does not is
        // excluded by middle + 1. With a natural width of 200 the first try is 100.
        if (GetHeightForWidth(control, drawer, middle, used) <= height)
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

// The width includes both borders: 50 with borders of 5 leaves 40 for the content. usedWidth may
// exceed the width given, for example when the picture is wider.
int32_t YText::GetHeightForWidth(YControl*, YDrawer& drawer, int32_t width, int32_t& usedWidth) {
    const int32_t bx = GetHorizontalBorder(drawer);
    const YSize content = GetContentSize(drawer, std::max(1, width - 2 * bx));
    usedWidth = content.width + 2 * bx;
    return content.height + 2 * GetVerticalBorder(drawer);
}

// Takes the font's line height and not the text's, so an empty caption is still one line high.
int32_t YText::GetOneLineHeight(YControl*, YDrawer& drawer) {
    YFont* font = drawer.GetFont(fontIndex);
    const int32_t line = font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
    return std::max(line, GetPictureSize(drawer).height) + 2 * GetVerticalBorder(drawer);
}

// Measures the plain text up to its first line feed, even when a markup tree is shown. The gap
// counts only when both picture and text have a width.
int32_t YText::GetOneLineWidth(YControl*, YDrawer& drawer) {
    YFont* font = drawer.GetFont(fontIndex);
    int32_t width = 0;
    if (font && font->GetFace()) {
        YString line = GetShownText();
        const int32_t feed = line.Find(YString("\n"));
        if (feed >= 0) line = line.Mid(0, feed);
        width = font->GetFace()->GetTextWidth(line, font->upperCase != 0);
    }
    const int32_t picture = GetPictureSize(drawer).width;
    return width + picture + (picture > 0 && width > 0 ? spaceBetweenTextAndBitmap : 0) +
           2 * GetHorizontalBorder(drawer);
}

void YText::Paint(YControl*, YDrawer& drawer, const YRect& rect, int32_t alignmentOverride, uint8_t alpha,
                  YTextMeasure* measure) {
    const int32_t bx = GetHorizontalBorder(drawer);
    const int32_t by = GetVerticalBorder(drawer);
    const YRect inner{rect.left + bx, rect.top + by, rect.right - bx, rect.bottom - by};
    // Borders can use up a small rectangle, and then nothing is painted.
    if (inner.IsEmpty()) return;
    const YSize content = GetContentSize(drawer, inner.GetWidth(), measure);
    int32_t horizontal = 0;
    int32_t vertical = 0;
    // The caller's override comes first, then the text's own alignment. When both are negative the
    // flags decide.
    const int32_t index =
        alignmentOverride >= 0 ? alignmentOverride : (alignment >= 0 ? alignment : AlignmentOfFlags(alignmentFlags));
    SplitAlignment(index, horizontal, vertical);
    const int32_t left = Place(inner.left, inner.GetWidth(), content.width, horizontal);
    const int32_t top = Place(inner.top, inner.GetHeight(), content.height, vertical);
    // The box has the content's size, not the room's, and may stick out of inner when the content
    // is larger.
    const YRect box{left, top, left + content.width - 1, top + content.height - 1};

    const YSize picture = GetPictureSize(drawer);
    YRect textRect = box;
    YRect pictureRect{};
    const int32_t space = picture.width > 0 ? spaceBetweenTextAndBitmap : 0;
    // The picture is cut from its side of the box and the text gets what lies beyond the gap. With
    // a box from 0 to 69, a picture 16 wide on the right takes 54 to 69, and a gap of 4 leaves the
    // text 0 to 49, the 50 pixels it was measured with.
    if (picture.width > 0) {
        switch (iconAlignment) {
        case 1:
            pictureRect = YRect{box.right - picture.width + 1, box.top, box.right, box.bottom};
            textRect.right = pictureRect.left - space - 1;
            break;
        case 2:
            pictureRect = YRect{box.left, box.bottom - picture.height + 1, box.right, box.bottom};
            textRect.bottom = pictureRect.top - space - 1;
            break;
        case 3:
            pictureRect = YRect{box.left, box.top, box.right, box.top + picture.height - 1};
            textRect.top = pictureRect.bottom + space + 1;
            break;
        default:
            pictureRect = YRect{box.left, box.top, box.left + picture.width - 1, box.bottom};
            textRect.left = pictureRect.right + space + 1;
            break;
        }
        const YRaster* raster = nullptr;
        if (iconKind == kIconBitmap) raster = static_cast<const YBitmap*>(icon);
        if (iconKind == kIconMask) raster = static_cast<const YAlphaMask*>(icon);
        if (iconKind == kIconStyle) raster = drawer.GetIcon(iconIndex);
        if (iconKind == kIconStdBitmap) raster = drawer.GetStdBitmap(iconIndex);
        if (raster) {
            YColor iconColor;
            drawer.GetColor(iconColor, iconColorIndex);
            // Adding 1 lets a full iconAlpha of 255 pass alpha on unchanged, while 127 with an
            // alpha of 255 gives 128 * 255 >> 8 = 127.
            const auto pictureAlpha = static_cast<uint8_t>(((iconAlpha + 1) * alpha) >> 8);
            YRect drawn;
            drawer.DrawBitmapKeepAspect(drawn, *raster, pictureRect,
                                        YRect{0, 0, raster->GetWidth() - 1, raster->GetHeight() - 1}, 0, iconColor,
                                        pictureAlpha, -1);
        }
    }
    if (formatted) {
        // Centred lines centre in the room the text has, not only against each other: a text
        // placed at the left has the room up to the right edge, where no picture stands.
        YRect room = textRect;
        if (horizontal == 1 && !(picture.width > 0 && iconAlignment == 1)) room.right = std::max(room.right, inner.right);
        formatted->Paint(drawer, room, static_cast<uint8_t>(((textAlpha + 1) * alpha) >> 8),
                         singleLine || (alignmentFlags & YTextLineIterator::kSingleLine));
        // The plain text is not painted as well, since the tree stands in for it.
        return;
    }
    UseShownText([&](const YString& shown) { PaintText(drawer, shown, textRect, alpha, measure); });
}

void YText::PaintText(YDrawer& drawer, const YString& shown, YRect rect, uint8_t alpha, YTextMeasure* measure) {
    YFont* font = drawer.GetFont(fontIndex);
    if (shown.IsEmpty() || !font) return;
    YColor textColor = color;
    // A negative index selects the text's own color instead of one from the drawer.
    if (colorIndex >= 0) drawer.GetColor(textColor, colorIndex);
    // Joins three alphas, where 255 leaves the others as they are. An opaque colour with textAlpha
    // 128 and alpha 127 gives 128 after the first step and 128 * 128 >> 8 = 64 after the second.
    textColor.alpha = static_cast<uint8_t>((((textColor.alpha + 1) * textAlpha) >> 8) * (alpha + 1) >> 8);
    // All alignment flags go along here, unlike in measuring, because the lines still have to be
    // aligned within the placed rectangle.
    uint8_t layout = alignmentFlags;
    if (singleLine) layout |= YTextLineIterator::kSingleLine;
    // With a measure, the drawer gets its YLaidText to keep coverage from one paint to the next;
    // without one it gets null.
    drawer.AlignedTextOut(*font, rect, shown, layout, textColor, kModeAlphaBlend,
                          measure ? &measure->laid : nullptr);
}
