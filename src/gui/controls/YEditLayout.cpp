// The edit's line table: word-wrapped or split at newlines, rebuilt whole or, after an edit, from
// the changed line until the lines meet the old table again; the scroll bars, keeping the caret in
// view and the character under a point.

#include "gui/controls/YEdit.h"

#include "gui/drawing/fonts/YFont.h"

#include <algorithm>

namespace {

using Line = YEdit::Line;

// The characters of the line that starts at pos when wrapped at the width: at least one, so that
// the layout ends even in a rectangle narrower than a character. The face measures a piece of the
// text at a time, a longer one only while the whole piece fits.
int32_t WrappedCount(const YString& text, YFontFace& face, int32_t pos, int32_t width) {
    const int32_t remaining = text.GetLength() - pos;
    for (int32_t chunk = 256;; chunk *= 2) {
        const int32_t length = std::min(remaining, chunk);
        const YString piece = text.Mid(pos, length);
        int32_t used = 0;
        const int32_t taken = face.GetWrappedLength(piece, width, used);
        if (taken < length || length == remaining || piece.GetAt(length - 1) == u'\n') return std::max(taken, 1);
    }
}

// Appends the lines from `from` (a line start) on, and their widths when widths is given. Before
// each line after the first, sync(start) may answer that the old table goes on unchanged from
// there: the layout then stops and answers that start; otherwise it answers -1.
template <class Sync>
int32_t ProduceLines(const YString& text, YFontFace* face, int32_t width, bool wrap, int32_t from,
                     std::vector<Line>& lines, std::vector<int32_t>* widths, Sync sync) {
    const int32_t n = text.GetLength();
    bool first = true;
    auto emit = [&](int32_t start, int32_t length) {
        if (!first && sync(start)) return false;
        first = false;
        lines.push_back({start, length});
        if (widths) widths->push_back(face ? face->GetTextWidth(text.Mid(start, length)) : 0);
        return true;
    };
    int32_t pos = from;
    if (pos >= n) {
        // Only the empty line after a final newline starts at the end.
        if (n > 0 && text.GetAt(n - 1) == u'\n' && !emit(n, 0)) return n;
        return -1;
    }
    while (pos < n) {
        int32_t taken = 0;
        if (wrap) {
            taken = WrappedCount(text, *face, pos, width);
        } else {
            while (pos + taken < n && text.GetAt(pos + taken) != u'\n') ++taken;
            if (pos + taken < n) ++taken;
        }
        const bool newline = text.GetAt(pos + taken - 1) == u'\n';
        if (!emit(pos, taken - (newline ? 1 : 0))) return pos;
        pos += taken;
        if (pos == n && newline) {
            if (!emit(n, 0)) return n;
            break;
        }
    }
    return -1;
}

int32_t LineHeightOf(YFontFace* face) { return face ? std::max(1, face->GetLineHeight()) : 1; }

int32_t WidthOf(YFontFace* face, const YString& text, int32_t start, int32_t count) {
    return face && count > 0 ? face->GetTextWidth(text.Mid(start, count)) : 0;
}

} // namespace

void YEdit::UpdateLines() {
    ++m_layoutPasses;
    m_linesStale = false;
    if (!IsMultiLine()) {
        m_lines.clear();
        m_lineWidths.clear();
        UpdateScrollBars();
        return;
    }
    m_lines.clear();
    m_lineWidths.clear();
    m_widestLine = 0;
    const YRect r = GetTextRect();
    const int32_t width = r.right - r.left;
    if (width < 0) return;
    YFontFace* face = GetFace();
    m_layoutFace = face;
    const bool wrap = (m_flags & kWrapLines) && face;
    ProduceLines(m_text.Get(), face, width, wrap, 0, m_lines, wrap ? nullptr : &m_lineWidths,
                 [](int32_t) { return false; });
    if (m_lines.empty()) {
        m_lines.push_back({0, 0});
        if (!wrap) m_lineWidths.push_back(0);
    }
    if (!wrap)
        for (int32_t w : m_lineWidths) m_widestLine = std::max(m_widestLine, w);
    m_firstLine = std::clamp(m_firstLine, 0, static_cast<int32_t>(m_lines.size()) - 1);
    m_visibleLines = r.GetHeight() / LineHeightOf(face);
    UpdateScrollBars();
}

void YEdit::UpdateLinesAfterEdit(int32_t start, int32_t removed, int32_t inserted) {
    if (!IsMultiLine() || m_linesStale || m_lines.empty()) return UpdateLines();
    const YRect r = GetTextRect();
    const int32_t width = r.right - r.left;
    if (width < 0) return UpdateLines();
    YFontFace* face = GetFace();
    if (face != m_layoutFace) return UpdateLines();
    const bool wrap = (m_flags & kWrapLines) && face;
    if (!wrap && m_lineWidths.size() != m_lines.size()) return UpdateLines();
    ++m_layoutPasses;

    // The line that held the change. A wrapped line's break can depend on the first characters
    // of the two lines after it, so wrapped lines are laid out again from two lines earlier.
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), start,
                                        [](int32_t value, const Line& line) { return value < line.start; });
    const int32_t changed = std::max(0, static_cast<int32_t>(after - m_lines.begin()) - 1);
    const int32_t from = wrap ? std::max(0, changed - 2) : changed;
    const int32_t delta = inserted - removed;
    const int32_t changeEnd = start + inserted;

    std::vector<Line> fresh;
    std::vector<int32_t> freshWidths;
    int32_t meet = static_cast<int32_t>(m_lines.size());
    ProduceLines(m_text.Get(), face, width, wrap, m_lines[from].start, fresh, wrap ? nullptr : &freshWidths,
                 [&](int32_t newStart) {
                     // Beyond the change the text is the old one moved by delta: where a new line
                     // starts at an old line's start, the rest of the old table still holds.
                     if (newStart < changeEnd) return false;
                     const int32_t oldStart = newStart - delta;
                     const auto found = std::lower_bound(
                         m_lines.begin() + from + 1, m_lines.end(), oldStart,
                         [](const Line& line, int32_t value) { return line.start < value; });
                     if (found == m_lines.end() || found->start != oldStart) return false;
                     meet = static_cast<int32_t>(found - m_lines.begin());
                     return true;
                 });

    bool widestReplaced = false;
    if (!wrap)
        for (int32_t i = from; i < meet; ++i) widestReplaced |= m_lineWidths[i] == m_widestLine;
    for (int32_t i = meet; i < static_cast<int32_t>(m_lines.size()); ++i) m_lines[i].start += delta;
    m_lines.erase(m_lines.begin() + from, m_lines.begin() + meet);
    m_lines.insert(m_lines.begin() + from, fresh.begin(), fresh.end());
    if (m_lines.empty()) m_lines.push_back({0, 0});
    if (!wrap) {
        m_lineWidths.erase(m_lineWidths.begin() + from, m_lineWidths.begin() + meet);
        m_lineWidths.insert(m_lineWidths.begin() + from, freshWidths.begin(), freshWidths.end());
        if (m_lineWidths.size() < m_lines.size()) m_lineWidths.resize(m_lines.size(), 0);
        int32_t freshWidest = 0;
        for (int32_t w : freshWidths) freshWidest = std::max(freshWidest, w);
        if (widestReplaced && freshWidest < m_widestLine) {
            m_widestLine = 0;
            for (int32_t w : m_lineWidths) m_widestLine = std::max(m_widestLine, w);
        } else {
            m_widestLine = std::max(m_widestLine, freshWidest);
        }
    }
    m_firstLine = std::clamp(m_firstLine, 0, static_cast<int32_t>(m_lines.size()) - 1);
    m_visibleLines = r.GetHeight() / LineHeightOf(face);
    UpdateScrollBars();
}

void YEdit::UpdateScrollBars() {
    if (!IsMultiLine()) {
        m_horizontalBar->GetControl().Show(false);
        m_verticalBar->GetControl().Show(false);
        return;
    }
    const bool wrap = (m_flags & kWrapLines) != 0;
    // Showing a bar lays the window out again, which rebuilds the lines and sets the bars itself.
    const std::weak_ptr<char> alive = m_liveness;
    const int32_t passes = m_layoutPasses;
    m_horizontalBar->GetControl().Show(!wrap);
    if (alive.expired()) return;
    m_verticalBar->GetControl().Show(true);
    if (alive.expired() || passes != m_layoutPasses) return;
    if (!wrap) {
        const int32_t widthOfRect = GetTextRect().GetWidth();
        const int32_t page = std::max(1, std::min(m_widestLine + 1, widthOfRect));
        const int32_t position = std::max(0, std::min(m_widestLine + 1 - page, m_horizontalOffset));
        m_horizontalBar->SetRange(0, m_widestLine, position, page);
        m_horizontalOffset = m_horizontalBar->GetPosition();
    }
    const auto count = static_cast<int32_t>(m_lines.size());
    const int32_t page = std::max(1, std::min(m_visibleLines, count));
    const int32_t position = std::max(0, std::min(count - page, m_firstLine));
    m_verticalBar->SetRange(0, count - 1, position, page);
    m_firstLine = m_verticalBar->GetPosition();
}

int32_t YEdit::GetCaretLine() const {
    if (m_lines.empty()) return -1;
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), m_caret,
                                        [](int32_t value, const Line& line) { return value < line.start; });
    auto qualifies = [&](int32_t i) {
        const Line& line = m_lines[i];
        return m_caret >= line.start && m_caret - line.start <= line.length;
    };
    int32_t index = static_cast<int32_t>(after - m_lines.begin()) - 1;
    if (index < 0) return qualifies(0) ? 0 : static_cast<int32_t>(m_lines.size()) - 1;
    // A caret at the end of a wrapped line belongs to that line, not to the next one's start.
    while (index > 0 && qualifies(index - 1)) --index;
    if (qualifies(index)) return index;
    for (int32_t i = index + 1; i < static_cast<int32_t>(m_lines.size()); ++i)
        if (qualifies(i)) return i;
    return static_cast<int32_t>(m_lines.size()) - 1;
}

void YEdit::EnsureCaretVisible() {
    if (!IsMultiLine()) return;
    const int32_t k = GetCaretLine();
    if (k < 0) return;
    if (k < m_firstLine) {
        m_firstLine = k;
        UpdateScrollBars();
        Invalidate();
    } else if (k >= m_firstLine + m_visibleLines) {
        m_firstLine = k - m_visibleLines + 1;
        UpdateScrollBars();
        Invalidate();
    }
    if (m_flags & kWrapLines) return;
    const Line& line = m_lines[k];
    const int32_t c = WidthOf(GetFace(), m_text.Get(), line.start, m_caret - line.start);
    const int32_t visibleWidth = GetTextRect().GetWidth() + 1;
    const int32_t before = m_horizontalOffset;
    if (c < m_horizontalOffset)
        m_horizontalOffset = std::max(c, 0);
    else if (c >= m_horizontalOffset + visibleWidth)
        m_horizontalOffset = c - visibleWidth + 1;
    if (m_horizontalOffset != before) {
        UpdateScrollBars();
        Invalidate();
    }
}

int32_t YEdit::CharIndexAtPoint(int32_t x, int32_t y) {
    if (m_flags & kCenterText) return m_caret;
    YString text;
    GetDisplayText(text);
    YFontFace* face = GetFace();
    const YRect r = GetTextRect();
    if (IsMultiLine()) {
        if (m_lines.empty()) return 0;
        const int32_t height = LineHeightOf(face);
        const int32_t index = std::clamp((y + height * m_firstLine - r.top) / height, 0,
                                         static_cast<int32_t>(m_lines.size()) - 1);
        const Line& line = m_lines[index];
        int32_t used = 0;
        const int32_t fitting =
            face ? face->GetFittingLength(text.Mid(line.start, line.length), x + m_horizontalOffset - r.left, used) : 0;
        return std::max(0, line.start + fitting);
    }
    int32_t offsetX = x - r.left;
    if (offsetX >= 0) {
        int32_t used = 0;
        const YString shown = text.Mid(m_horizontalOffset, text.GetLength() - m_horizontalOffset);
        return m_horizontalOffset + (face ? face->GetFittingLength(shown, offsetX, used) : 0);
    }
    // Left of the text: step back over the characters scrolled out until the point is reached.
    for (int32_t c = m_horizontalOffset;; --c) {
        const int32_t candidate = c - 1;
        if (c <= 1) return candidate;
        offsetX += face ? face->GetAdvance(text.GetAt(c - 1)) : 0;
        if (offsetX >= 0) return candidate;
    }
}
