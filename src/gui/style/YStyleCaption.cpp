/*
 * Reads the caption records of background elements and paints those elements with their caption
 * band and text. The element's own images are read first, because their oversampling decides how
 * its three caption records turn file pixels into display sizes. Painting picks a record by the
 * control's caption type, draws band and background in the order backgroundUnderCaption asks for,
 * and writes the text last. The text goes into the caption bar's text area, either as a plain line
 * or through the control's text object. Right and bottom edges of rectangles are inclusive.
 */
#include "gui/style/YStyleCaption.h"

#include "core/YLockGuard.h"
#include "gui/control/RectGeometry.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YText.h"
#include "gui/style/StyleRecordReading.h"
#include "gui/style/YCaptionBar.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleKnob.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {

using stylerecords::Int;
using stylerecords::Sub;

// The oversampling of the first variant of the normal image, 1 without one.
int32_t FirstOversampling(const YStyleElementStates& states) {
    // A stored factor of 0 or less also counts as 1, so YStyleCaption::Read then takes its branch
    // for images that are not oversampled.
    const auto& variants = states.Normal().variants;
    return variants.empty() ? 1 : std::max(1, variants.front()->placement.oversampling);
}

using rectgeometry::Intersect;

} // namespace

// Resets only the images and the sizes. The font, the text offset and the flags keep their values
// until the next Read, which assigns each of them.
void YStyleCaption::Clear() {
    states.Clear();
    captionHeight = topBorder = captionImageHeight = 0;
    contentTopBorder = contentBottomBorder = contentLeftBorder = contentRightBorder = 0;
}

// The images come first because the branch without oversampling takes the inset from the normal
// image's drawing. The caption height is read before the image height, for which it is the
// default.
void YStyleCaption::Read(YXMLItem& item, YStyle& style, int32_t a) {
    states.Read(item, style, a >= 2 ? 1 : 0);
    captionTextColorBW = static_cast<uint8_t>(Int(item, "captiontextcolorbw", 1));
    captionFont = ReadStyleFontIndex(item, "captionfont", 0);
    captionHeight = Int(item, "captionheight", 0);
    topBorder = Int(item, "topborder", 0);
    captionImageHeight = Int(item, "captionimageheight", captionHeight);
    contentTopBorder = Int(item, "contenttopborder", 0);
    contentBottomBorder = Int(item, "contentbottomborder", 0);
    contentLeftBorder = Int(item, "contentleftborder", 0);
    contentRightBorder = Int(item, "contentrightborder", 0);
    if (a >= 2) {
        // Scaling before dividing loses less to integer rounding. If ScaleY turns 25 into 50, a
        // factor of 2 gives 25, while dividing first would give 24.
        captionHeight = style.ScaleY(captionHeight) / a;
        topBorder = style.ScaleY(topBorder) / a;
        captionImageHeight = style.ScaleY(captionImageHeight) / a;
        contentTopBorder = style.ScaleY(contentTopBorder) / a;
        contentBottomBorder = style.ScaleY(contentBottomBorder) / a;
        contentLeftBorder = style.ScaleX(contentLeftBorder) / a;
        contentRightBorder = style.ScaleX(contentRightBorder) / a;
    } else {
        // The part of a border inside the image's inset stays in file pixels and only the rest is
        // scaled. With offset 2, border 10 and a left border of 20, the inset is 12; a scale of 2
        // turns the remaining 8 into 16, giving 28. On the right the offset is subtracted, so the
        // inset is 8. A border smaller than its inset is left as read.
        const YStyleDrawing& d = states.Normal().drawing;
        const int32_t rbx = d.rectangleBorderX, rby = d.rectangleBorderY;
        const int32_t rox = d.rectangleOffsetX, roy = d.rectangleOffsetY;
        if (Int(item, "resizeleftborder", 1) != 0 && contentLeftBorder - (rox + rbx) >= 0)
            contentLeftBorder = (rox + rbx) + style.ScaleX(contentLeftBorder - (rox + rbx));
        if (Int(item, "resizerightborder", 1) != 0 && contentRightBorder - (rbx - rox) >= 0)
            contentRightBorder = (rbx - rox) + style.ScaleX(contentRightBorder - (rbx - rox));
        // Both values are taken before the lines below rescale their sources. With image height
        // 24, caption height 30, k 10 and a scale of 2, the image becomes 10 + 28 = 38 and the
        // caption 38 + 12 = 50. A caption height below the image height adds nothing.
        const int32_t imageHeightAsRead = captionImageHeight;
        const int32_t k = contentTopBorder + contentBottomBorder;
        if (captionImageHeight - k >= 0) captionImageHeight = k + style.ScaleY(captionImageHeight - k);
        captionHeight = captionImageHeight + style.ScaleY(std::max(captionHeight - imageHeightAsRead, 0));
        if (Int(item, "resizetopborder", 0) != 0 && contentTopBorder - (roy + rby) >= 0)
            contentTopBorder = (roy + rby) + style.ScaleY(contentTopBorder - (roy + rby));
        if (Int(item, "resizebottomborder", 0) != 0) contentBottomBorder = style.ScaleY(contentBottomBorder);
        topBorder = style.ScaleY(topBorder);
    }
    captionTextOffset = Int(item, "captiontextoffset", 0);
    backgroundUnderCaption = static_cast<uint8_t>(Int(item, "backgroundundercaption", 0));
    paintHighCaption = static_cast<uint8_t>(Int(item, "painthighcaption", 1));
    centerText = static_cast<uint8_t>(Int(item, "centertext", 1));
}

void YStyleBackgroundElement::Clear() {
    states.Clear();
    for (YStyleCaption& caption : captions) caption.Clear();
}

void YStyleBackgroundElement::Read(YXMLItem& item, YStyle& style) {
    states.Read(Sub(item, "image"), style, 0);
    const int32_t a = FirstOversampling(states);
    const char* names[3] = {"smallcaption", "normalcaption", "largecaption"};
    for (int32_t i = 0; i < 3; ++i) captions[static_cast<size_t>(i)].Read(Sub(item, names[i]), style, a);
}

// Caption types 1 to 3 select the small, normal and large record; with other types only the
// element itself is painted. The caller's rect is changed only when the background is kept out of
// the band and the control is not collapsed.
void YStyleBackgroundElement::Paint(YControl& control, YDrawer& drawer, YTexturedStyle& style, YRect& rect,
                                    uint8_t state) const {
    const int32_t kind = control.GetCaptionType();
    if (kind < 1 || kind > 3) {
        states.Paint(&control, drawer, rect, state, true);
        return;
    }
    const YStyleCaption& caption = captions[static_cast<size_t>(kind - 1)];
    const int32_t h = caption.captionImageHeight;
    if (!caption.backgroundUnderCaption) {
        states.Paint(&control, drawer, rect, state, true);
        YDrawerClipSaver clip(drawer);
        // Intersecting with the clip already in force keeps the band from painting outside what
        // the caller allowed.
        const YRect band = Intersect(clip.GetSavedClip(), YRect{rect.left, rect.top, rect.right, h - 1});
        if (!band.IsEmpty()) {
            // The clip must be set before painting: with paintHighCaption the image is laid out
            // down to rect.top + 256, and only the clip holds it to the band.
            drawer.SetClipRectangle(band);
            // A tall caption image shows its top part rather than being squeezed into the band.
            const int32_t bottom = caption.paintHighCaption ? rect.top + 256 : h - 1;
            caption.states.Paint(&control, drawer, YRect{rect.left, rect.top, rect.right, bottom}, state, true);
        }
    } else {
        caption.states.Paint(&control, drawer, YRect{rect.left, rect.top, rect.right, h - 1}, state, true);
        // A collapsed control shows just its band, so the background is skipped and rect.top stays
        // put.
        if (!control.IsCollapsed()) {
            rect.top = h;
            states.Paint(&control, drawer, YRect{rect.left, h, rect.right, rect.bottom}, state, true);
        }
    }
    PaintCaption(style, control, drawer);
}

bool ShowsCaptionText(const YControl& control, const YSharedText& caption) {
    const YText* text = caption.Get();
    if (!text) return false;
    if (text->hasIcon || text->icon || text->markup || text->formatted || text->textProvider || text->attachment)
        return true;
    const YString& plain = control.GetCaption();
    // Comparing lengths first keeps the index valid for both strings in the loop. The comparison
    // is by character, so "Ok" against "OK" counts as different text.
    if (text->text.GetLength() != plain.GetLength()) return true;
    for (int32_t i = 0; i < plain.GetLength(); ++i)
        if (text->text.GetAt(i) != plain.GetAt(i)) return true;
    return false;
}

// Temporarily changes the control's font index and upper-case flag and puts both back at the end.
// The return inside the guarded block leaves only the lambda, so the restoring lines still run.
void PaintCaption(YTexturedStyle& style, YControl& control, YDrawer& drawer) {
    const YStyleCaption* caption = style.GetCaptionRecord(control.GetControlType(), control.GetCaptionType());
    YCaptionBar* bar = YCaptionBar::Find(control);
    if (!caption || !bar) return;
    YControl* panel = bar->GetPanel();
    YControl* area = bar->GetTextArea();
    if (!panel || !area || !panel->IsVisible()) return;
    // The text area in the control's coordinates: the panel stands at its position over the control.
    const YPoint panelAt = panel->GetPosition();
    const YPoint areaAt = area->GetOffsetInParent();
    const YSize areaSize = area->GetSize();
    YRect t{panelAt.x + areaAt.x, panelAt.y + areaAt.y + caption->captionTextOffset,
            panelAt.x + areaAt.x + areaSize.width - 1,
            panelAt.y + areaAt.y + caption->captionTextOffset + areaSize.height - 1};
    if (t.IsEmpty()) return;
    YDrawerClipSaver clip(drawer);
    const YRect narrowed = Intersect(clip.GetSavedClip(), t);
    if (narrowed.IsEmpty()) return;
    drawer.SetClipRectangle(narrowed);
    const int32_t savedFont = control.GetFontIndex();
    // The caption is written under the control's caption case, not the case of its other texts.
    const bool savedUpperCase = control.enableUpperCase;
    control.enableUpperCase = control.upperCaseCaption;
    RunGuarded(YString("PaintCaption"), [&] {
        const uint8_t s = control.GetPaintState();
        // Comes before the color is chosen, because both ways of choosing it look at the panel.
        caption->states.ChooseImage(s).ApplyInversion(*panel, style);
        YColor color;
        if (!caption->captionTextColorBW) {
            style.GetColor(color, 0, panel, panel->GetPaintState());
        } else {
            color = YColor::FromArgb(style.IsInverted(*panel, s) ? 0xFF000000u : 0xFFFFFFFFu);
        }
        color = style.ApplyStateAlpha(color, s);
        control.SetFontIndex(caption->captionFont);
        YSharedText text;
        control.GetCaptionText(text);
        if (!ShowsCaptionText(control, text)) {
            const YString line = control.GetCaption();
            YFont& font = style.GetFont(caption->captionFont, nullptr, 0);
            if (caption->centerText)
                if (YFontFace* face = font.GetFace()) {
                    // Centers by narrowing the rectangle equally on both sides. An area 100 wide
                    // and a text 61 wide leave a slack of 39, so each side moves in by 19.
                    const int32_t slack = (t.right - t.left + 1) - face->GetTextWidth(line, font.upperCase != 0);
                    // A caption wider than its area starts at the area's left edge and is cut at its right.
                    if (slack > 0) {
                        t.left += slack / 2;
                        t.right -= slack / 2;
                    }
                }
            drawer.AlignedTextOut(font, t, line, 24, color, 1);
            return;
        }
        YText& own = text.Edit();
        own.fontIndex = caption->captionFont;
        own.colorIndex = -1;
        own.color = color;
        own.alignment = 1;
        int32_t w = 0, h = 0;
        own.GetSize(&control, drawer, w, h);
        const int32_t height = t.bottom - t.top + 1;
        // A text taller than its area grows the rectangle around the middle: rows 10 to 29 with a
        // text 30 high become rows 5 to 34. The clip set above still cuts it to the area.
        if (h > height) {
            t.top -= (h - height) / 2;
            t.bottom = t.top + h - 1;
        }
        if (caption->centerText) {
            const int32_t slack = (t.right - t.left + 1) - w;
            if (slack > 0) {
                t.left += slack / 2;
                t.right -= slack / 2;
            }
        }
        own.Paint(&control, drawer, t, -1, 255);
    });
    control.enableUpperCase = savedUpperCase;
    control.SetFontIndex(savedFont);
}
