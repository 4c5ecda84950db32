/*
 * Breaks a text into lines inside a rectangle and yields its glyphs one at a time with their pen
 * positions. The constructor measures the text first, because vertical centring and bottom
 * alignment need the total height, and then places the first line. NextGlyph walks the current
 * line and, at its end, measures and places the next one. Measuring and drawing move the position
 * of the same source, so MeasureLine and PlaceLine both seek before anything is read.
 * RenderTextToAlphaMask runs two iterators, one to size a mask and one to fill it.
 */
#include "gui/drawing/text/YTextLineIterator.h"

#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool IsSkipped(uint32_t code) { return code < 32 && code != u'\t'; }
bool IsBreak(uint32_t code) { return code == u' ' || code == u'\t'; }

// Only a to z are raised, by subtracting 32; accented letters keep their code even in an
// upper-case font.
uint32_t DisplayedCode(const YFont& font, uint32_t code) {
    return font.upperCase && code >= u'a' && code <= u'z' ? code - 32 : code;
}

// The spacing is added before the division, so fractions count together: 620 and 30 give 650 / 64
// = 10, while dividing each alone would give 9 + 0.
int32_t AdvanceOf(const YFont& font, const YGlyph& glyph) { return (glyph.advance + font.letterSpacing) / 64; }

} // namespace

void YCharacterSource::NextCharacter(YFont*& font, uint32_t& code) {
    font = &m_font;
    code = m_text.GetAt(m_position);
    ++m_position;
}

YTextLineIterator::YTextLineIterator(const YRect& rect, YCharacterSource& source, uint8_t flags)
    : m_rect(rect), m_source(source), m_flags(flags), m_width(rect.right - rect.left + 1),
      m_height(rect.bottom - rect.top + 1) {
    const int32_t origin = source.GetPosition();
    // The first line, measured here, is the one the iterator starts on: kept for it.
    Line first;
    if (m_flags & kSingleLine) {
        MeasureLine(origin, first);
        m_textWidth = first.width;
        m_textHeight = first.height;
        m_lineCount = 1;
    } else {
        int32_t position = origin;
        int32_t lastAdvance = 0;
        int32_t lastHeight = 0;
        int32_t sum = 0;
        for (;;) {
            Line line;
            MeasureLine(position, line);
            if (position == origin) first = line;
            // A line that consumes nothing means the end of the text. Elsewhere a line takes at
            // least one element, so the loop moves on.
            if (line.next == position) break;
            ++m_lineCount;
            // Each advance is added one line late, so the last line counts without its spacing:
            // three lines of height 12 and spacing 2 give 14 + 14 + 12 = 40.
            sum += lastAdvance;
            lastAdvance = line.advance;
            lastHeight = line.height;
            m_textWidth = std::max(m_textWidth, line.width);
            position = line.next;
        }
        m_textHeight = m_lineCount > 0 ? sum + lastHeight : 0;
    }
    int32_t offset = 0;
    if (m_flags & kVerticalCenter)
        offset = std::max(0, (m_height - m_textHeight) / 2);
    else if (m_flags & kBottom)
        offset = std::max(0, m_height - m_textHeight);
    // The offset is never negative, so a text taller than the rectangle starts at its top and runs
    // out at the bottom.
    m_lineTop = m_rect.top + offset;
    m_line = first;
    PlaceLine(origin);
}

void YTextLineIterator::MeasureLine(int32_t start, Line& line) {
    line = Line{};
    line.start = start;
    const bool single = (m_flags & kSingleLine) != 0;
    m_source.Seek(start);
    int32_t breakAt = -1;
    Line atBreak;
    int32_t lastAdvance = 0;
    uint32_t lastCode = 0;
    int32_t lineSpacing = m_source.GetFont().lineSpacing;
    auto takeFace = [&line](const YFontFace* face) {
        line.height = std::max(line.height, face->GetLineHeight());
        line.ascent = std::max(line.ascent, face->GetAscent());
    };
    int32_t position = start;
    for (;;) {
        if (m_source.IsAtEnd()) {
            line.drawEnd = line.next = position;
            break;
        }
        YFont* font = nullptr;
        uint32_t code = 0;
        m_source.NextCharacter(font, code);
        if (code == u'\n') {
            line.drawEnd = position;
            line.next = position + 1;
            ++line.elements;
            break;
        }
        int32_t advance = 0;
        YFontFace* face = font ? font->GetFace() : nullptr;
        // Control characters and characters without a face get no width here but still count as
        // elements of the line.
        if (!IsSkipped(code) && face) advance = AdvanceOf(*font, face->GetGlyph(DisplayedCode(*font, code)));
        // The test on elements lets the first character stay even when it is wider than the
        // rectangle; without it such a line would be empty and the text would end there.
        if (!single && line.elements > 0 && line.width + advance > m_width) {
            if (IsBreak(code)) {
                // The blank that passes the width ends the line itself and is consumed.
                line.drawEnd = position;
                line.next = position + 1;
                ++line.elements;
            } else if (breakAt >= 0) {
                // The copy was taken before the blank was counted, hence the added one, while the
                // width leaves the blank out. With ten-pixel characters and a width of 35, "ab cd"
                // overflows at c: the line keeps width 20 and three elements, and the next one
                // starts at c.
                const int32_t elements = atBreak.elements + 1;
                line.width = atBreak.width;
                line.spaces = atBreak.spaces;
                line.height = atBreak.height;
                line.ascent = atBreak.ascent;
                line.elements = elements;
                line.drawEnd = breakAt;
                line.next = breakAt + 1;
            } else {
                line.drawEnd = line.next = position;
            }
            line.wrapped = true;
            break;
        }
        if (face) {
            takeFace(face);
            lineSpacing = font->lineSpacing;
        }
        if (IsBreak(code)) {
            breakAt = position;
            atBreak = line;
        }
        line.width += advance;
        ++line.elements;
        if (IsBreak(code)) ++line.spaces;
        lastAdvance = advance;
        lastCode = code;
        ++position;
    }
    // A single line leaves out a trailing blank or control character from its width.
    if (single && line.drawEnd > start && lastCode >= 1 && lastCode <= 32) line.width -= lastAdvance;
    // A line without characters that have a face, such as an empty one, borrows its height from
    // the source's own font.
    if (line.height == 0 && m_source.GetFont().GetFace()) takeFace(m_source.GetFont().GetFace());
    line.advance = line.height + lineSpacing;
}

void YTextLineIterator::SetUpLine(int32_t start) {
    MeasureLine(start, m_line);
    PlaceLine(start);
}

void YTextLineIterator::PlaceLine(int32_t start) {
    if (m_line.next == start) {
        m_done = true;
        return;
    }
    m_position = start;
    m_source.Seek(start);
    m_penY = m_lineTop;
    m_extraPerElement = 0;
    m_justifyRest = 0;
    m_justifySpaces = 0;
    const int32_t spare = m_width - m_line.width;
    // Justify is the centre and right bits together, so it must be tested before either of them.
    if ((m_flags & kJustify) == kJustify) {
        m_penX = m_rect.left;
        // A line that ended by itself, at a line feed or the end of the text, stays left-aligned.
        if (m_line.wrapped) {
            const int32_t n = m_line.elements;
            // Whole pixels go behind each element and the rest to the blanks: 15 spare pixels and
            // five elements give 3 each and a rest of 3. A single element would divide by zero.
            m_extraPerElement = n >= 2 ? spare / (n - 1) : 0;
            m_justifyRest = spare - m_extraPerElement * (n - 1);
            m_justifySpaces = m_line.spaces;
        }
    } else if (m_flags & kCenter) {
        m_penX = m_rect.left + ((spare + 1) >> 1);
    } else if (m_flags & kRight) {
        m_penX = m_rect.left + spare;
    } else {
        m_penX = m_rect.left;
    }
}

bool YTextLineIterator::NextGlyph(YGlyphRecord& record) {
    for (;;) {
        if (m_done) return false;
        if (m_position >= m_line.drawEnd) {
            const int32_t nextTop = m_lineTop + m_line.advance;
            // A line is given up only when its top lies below the rectangle; one that is cut by
            // the bottom edge is still yielded.
            if ((m_flags & kSingleLine) || nextTop > m_rect.bottom) {
                m_done = true;
                return false;
            }
            m_lineTop = nextTop;
            SetUpLine(m_line.next);
            continue;
        }
        YFont* font = nullptr;
        uint32_t code = 0;
        m_source.NextCharacter(font, code);
        // Moves in step with the source, also for characters skipped below, since drawEnd is
        // compared with this position.
        ++m_position;
        if (IsSkipped(code) || !font || !font->GetFace()) continue;
        const uint32_t shown = DisplayedCode(*font, code);
        const YGlyph& glyph = font->GetFace()->GetGlyph(shown);
        const int32_t advance = AdvanceOf(*font, glyph);
        record = YGlyphRecord{};
        record.kind = YGlyphRecord::kCharacter;
        record.code = shown;
        record.font = font;
        record.glyph = &glyph;
        // A glyph without pixels, such as a blank, is still returned with its cell and moves the
        // pen.
        if (glyph.mask) {
            record.mask = glyph.mask.get();
            record.x = m_penX + glyph.leftBearing;
            record.y = m_penY + m_line.ascent - glyph.topBearing - font->baselineShift;
        }
        record.cell = YRect{m_penX, m_penY, m_penX + advance - 1, m_penY + m_line.height - 1};
        int32_t extra = m_extraPerElement;
        if (m_justifySpaces > 0 && IsBreak(code)) {
            // Dividing what is left by the blanks left uses the rest up exactly: 3 pixels over two
            // blanks give 1, then 2.
            const int32_t share = m_justifyRest / m_justifySpaces;
            m_justifyRest -= share;
            --m_justifySpaces;
            extra += share;
        }
        m_penX += advance + extra;
        m_penY += glyph.verticalAdvance;
        return true;
    }
}

void RenderTextToAlphaMask(YFontFace& face, const YString& text, YAlphaMask& target, bool trim) {
    YFont font;
    font.SetFace(&face);
    YSize size;
    {
        YCharacterSource source(text, font);
        // The huge rectangle keeps lines from wrapping, and half the maximum leaves room for the
        // one added to its width and height.
        YTextLineIterator measure(YRect{0, 0, INT32_MAX / 2, INT32_MAX / 2}, source, 0);
        size = YSize{measure.GetTextWidth(), measure.GetTextHeight()};
    }
    YAlphaMask mask;
    if (size.width > 0 && size.height > 0) {
        mask.SetSize(size);
        mask.Fill(0);
        YCharacterSource source(text, font);
        YTextLineIterator layout(YRect{0, 0, size.width - 1, size.height - 1}, source, 0);
        mask.DrawGlyphs(layout, 255);
    }
    YRect used{0, 0, size.width - 1, size.height - 1};
    if (trim && !used.IsEmpty()) {
        // Starts inside out, so a mask without any set pixel leaves it empty and the target is
        // cleared.
        used = YRect{size.width, size.height, -1, -1};
        for (int32_t y = 0; y < size.height; ++y)
            for (int32_t x = 0; x < size.width; ++x)
                if (mask.ByteAt(x, y) != 0) {
                    used.left = std::min(used.left, x);
                    used.right = std::max(used.right, x);
                    used.top = std::min(used.top, y);
                    used.bottom = std::max(used.bottom, y);
                }
    }
    if (used.IsEmpty()) {
        target.Clear();
        return;
    }
    target.SetSize(YSize{used.GetWidth(), used.GetHeight()});
    for (int32_t y = used.top; y <= used.bottom; ++y)
        std::memcpy(&target.ByteAt(0, y - used.top), &mask.ByteAt(used.left, y), static_cast<size_t>(used.GetWidth()));
}

void YAlphaMask::DrawGlyphs(YTextLineIterator& iterator, uint8_t level) {
    YGlyphRecord record;
    while (iterator.NextGlyph(record)) {
        if (!record.mask) continue;
        YRect dest{record.x, record.y, record.x + record.mask->GetWidth() - 1, record.y + record.mask->GetHeight() - 1};
        AddMask(dest, *record.mask, YPoint{0, 0}, level, false);
    }
}
