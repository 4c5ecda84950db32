// The edit's painting: the text, the selection and the caret (both drawn by inverting pixels, so
// they show on any background), the placeholder, and the horizontal scrolling of a single line.

#include "gui/controls/YEdit.h"

#include "gui/control/RectGeometry.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"

#include <algorithm>

namespace {
constexpr uint8_t kOneLine = 0x10;
constexpr uint8_t kCentred = 0x01;
constexpr uint8_t kVerticallyCentred = 0x08;
constexpr int32_t kItalicFont = 2;
const YColor kInvertColor = YColor::FromArgb(0xFFFFFFFFu);

using rectgeometry::Intersect;

// A count of zero or less measures as 0, so callers may pass a plain difference such as caret
// minus start without checking its sign.
int32_t Width(YFontFace& face, const YString& text, int32_t start, int32_t count) {
    return count > 0 ? face.GetTextWidth(text.Mid(start, count)) : 0;
}

// The right and bottom edges are inclusive, hence the "- 1" in the callers' sums. Inverting the
// same pixels twice restores them, so a caret drawn over a selection still stands out.
void Invert(YDrawer& drawer, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    YRect rect{left, top, right, bottom};
    drawer.FillRectangle(rect, kInvertColor, kModeInvert);
}

void CaretLine(YDrawer& drawer, int32_t x, int32_t top, int32_t bottom) {
    YLineStyle pen;
    pen.color = kInvertColor;
    pen.width = 1;
    pen.mode = kModeInvert;
    drawer.Line({x, top}, {x, bottom}, pen);
}
} // namespace

// Brings the state up to date before drawing: an empty text ends the selection, and a stale line
// table is rebuilt because PaintMultiLine walks m_lines. Without a font face nothing is drawn.
void YEdit::PaintContent(YDrawer& drawer) {
    YString text;
    GetDisplayText(text);
    if (text.IsEmpty()) EndSelection();
    if (m_linesStale) UpdateLines();
    YFont* font = drawer.GetFont(GetFontIndex());
    if (!font || !font->GetFace()) return;
    YColor color;
    drawer.GetColor(color, textColor);
    const YRect r = GetTextRect();
    YDrawerClipSaver saver(drawer);
    // The text rectangle is cut with the clip already in force, so text scrolled out to the left
    // or right stays inside the edit without widening the area the caller allowed.
    const YRect clip = Intersect(saver.GetSavedClip(), r);
    if (clip.IsEmpty()) return;
    drawer.SetClipRectangle(clip);
    // An empty edit with the focus takes the text path too: there the caret is drawn and the
    // placeholder stays hidden.
    if (!text.IsEmpty() || HasFocus()) {
        if (IsMultiLine())
            PaintMultiLine(drawer, *font, color, r, text);
        else
            PaintSingleLine(drawer, *font, color, r, text);
    } else if (!m_placeholder.IsEmpty()) {
        YFont* italic = drawer.GetFont(kItalicFont);
        if (!italic) italic = font;
        YRect rect = r;
        const uint8_t flags = kOneLine | kVerticallyCentred | ((m_flags & kCenterText) ? kCentred : 0);
        drawer.AlignedTextOut(*italic, rect, m_placeholder, flags, color, kModeAlphaBlend);
    }
}

void YEdit::PaintMultiLine(YDrawer& drawer, YFont& font, const YColor& color, const YRect& r, const YString& text) {
    YFontFace& face = *font.GetFace();
    const int32_t height = std::max(1, face.GetLineHeight());
    // In a multi-line edit m_horizontalOffset counts pixels; in a single-line one it is the index
    // of the first character shown.
    const int32_t x0 = r.left - m_horizontalOffset;
    const bool selection = HasSelection();
    int32_t first = 0;
    int32_t last = -1;
    if (selection) GetSelectionRange(first, last);
    const uint8_t flags = kOneLine | ((m_flags & kCenterText) ? kCentred : 0);
    const auto count = static_cast<int32_t>(m_lines.size());
    int32_t y = r.top;
    // Lines below the rectangle would be clipped away whole: the painting stops at its bottom.
    for (int32_t i = std::max(0, m_firstLine); i < count && y <= r.bottom; ++i, y += height) {
        const Line& line = m_lines[i];
        const YString shown = text.Mid(line.start, line.length);
        YRect rect{x0, y, r.right, r.bottom};
        drawer.AlignedTextOut(font, rect, shown, flags, color, kModeAlphaBlend);
        if (selection) {
            // The selection's inclusive range is cut to this line. For a line starting at 10 with
            // length 5, a selection of 8 to 12 gives s = 0 and e = 2, three characters; one of 20
            // to 25 gives s = 10 and e = 4 and is skipped.
            const int32_t s = std::max(first - line.start, 0);
            const int32_t e = std::min(last - line.start, line.length - 1);
            if (e >= s) {
                const int32_t left = x0 + Width(face, shown, 0, s);
                Invert(drawer, left, y, left + Width(face, shown, s, e - s + 1) - 1, y + height - 1);
            }
        }
        const int32_t c = m_caret - line.start;
        if (c >= 0 && (c <= line.length || i == count - 1) && m_caretShown && !IsReadOnly()) {
            const int32_t x = x0 + Width(face, shown, 0, c);
            CaretLine(drawer, x, y, y + height - 1);
        }
    }
}

void YEdit::PaintSingleLine(YDrawer& drawer, YFont& font, const YColor& color, const YRect& r, const YString& text) {
    YFontFace& face = *font.GetFace();
    const int32_t width = r.right - r.left;
    const int32_t length = text.GetLength();
    const int32_t caret = std::min(m_caret, length);
    int32_t start = m_horizontalOffset;
    // A text narrower than the rectangle is shown from its beginning, which undoes earlier
    // scrolling after a deletion. Otherwise the start moves only as far as the caret needs: back
    // to the caret, or forward until the text up to it fits. With characters 10 wide, a width of
    // 95, start 0 and the caret at 12, the widths 120, 110 and 100 are too large and start ends at
    // 3 with 90.
    if (face.GetTextWidth(text) < width) {
        start = 0;
    } else if (caret < m_horizontalOffset) {
        start = std::max(caret, 0);
    } else {
        while (Width(face, text, start, caret - start) > width && start < length) ++start;
    }
    // The new start is stored because CharIndexAtPoint counts from it: a click must be resolved
    // against the text as painted.
    if (start != m_horizontalOffset) {
        m_horizontalOffset = start;
        UpdateScrollBars();
    }
    const YString shown = text.Mid(start, length - start);
    YRect rect = r;
    const uint8_t flags = kOneLine | kVerticallyCentred | ((m_flags & kCenterText) ? kCentred : 0);
    drawer.AlignedTextOut(font, rect, shown, flags, color, kModeAlphaBlend);
    if (HasSelection()) {
        int32_t first = 0;
        int32_t last = -1;
        GetSelectionRange(first, last);
        const int32_t s = std::max(first - start, 0);
        const int32_t e = std::max(last - start, 0);
        if (e >= s && last >= first) {
            const int32_t left = r.left + Width(face, shown, 0, s);
            Invert(drawer, left, r.top, left + Width(face, shown, s, e - s + 1) - 1, r.bottom);
        }
    }
    if (m_caretShown && !IsReadOnly()) CaretLine(drawer, r.left + Width(face, shown, 0, caret - start), r.top, r.bottom);
}
