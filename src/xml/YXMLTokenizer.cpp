/*
 * Cuts XML text into words, special characters, collapsed text and quoted values, on demand for a
 * caller that steps through the markup. Input is held one line at a time in m_chars, m_length and
 * m_position, taken from a reader or from one given text. Consuming a line's end only sets
 * m_needLine; the next line is fetched at a later peek, and a failed fetch sets m_end, after which
 * the source is not asked again. Views handed out point into the current line or into m_scratch,
 * so a caller must use or copy them before reading on.
 */
#include "xml/YXMLTokenizer.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "xml/YTextStreamReader.h"
#include "xml/YXMLUnitScan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kContentErrorPrefix = "Invalid file contents. ";

} // namespace

void ThrowXMLContentError(const char* message) {
    YString text = YString::FromCString(kContentErrorPrefix);
    text.Append(YString::FromCString(message));
    throw YException(text, YErrorCode::ReadWrite);
}

// The joined text is itself the format, so the message places the detail with {0}.
void ThrowXMLContentError(const char* message, const YString& detail) {
    YString format = YString::FromCString(kContentErrorPrefix);
    format.Append(YString::FromCString(message));
    throw YException(YFormatter(format).AddText(detail), YErrorCode::ReadWrite);
}

YXMLTokenizer::YXMLTokenizer(YTextStreamReader* source) : m_source(source) {}

// The text is the only line here: with no source to ask, LoadNextLine fails once it is used up and
// the input ends.
YXMLTokenizer::YXMLTokenizer(const YString& text) : m_line(text) { TakeLine(); }

void YXMLTokenizer::TakeLine() {
    // The scans read the characters in place; an 8-bit text is widened once.
    m_line.MakeWritable();
    // m_chars points into m_line's own buffer, so m_line must not change while the scans are using
    // it.
    m_chars = m_line.GetWritableText();
    m_length = m_line.GetLength();
    m_position = 0;
    m_needLine = false;
}

// On failure the position and m_needLine stay as they were; PeekNewLine turns the failure into the
// end of input.
bool YXMLTokenizer::LoadNextLine() {
    if (!m_source || !m_source->ReadLineUnits(m_chars, m_length)) return false;
    m_position = 0;
    m_needLine = false;
    return true;
}

int32_t YXMLTokenizer::PeekNewLine() {
    if (!m_end && !LoadNextLine()) m_end = true;
    if (m_end) return kEndOfInput;
    // An empty line gives 0 at once, so it reads as white space and not as the end of input.
    return m_position < m_length ? m_chars[m_position] : 0;
}

// Goes on across line ends, since they read as blanks, and so may replace the current line. The
// end of input is not a blank, which ends the loop.
int32_t YXMLTokenizer::SkipBlanks() {
    for (;;) {
        const int32_t c = Peek();
        if (!IsBlank(c)) return c;
        Consume();
    }
}

int32_t YXMLTokenizer::PeekNonBlank() { return SkipBlanks(); }

void YXMLTokenizer::SkipCharacter() {
    if (Peek() != kEndOfInput) Consume();
}

// Copies the token, so it outlives the line it came from.
void YXMLTokenizer::ReadToken(YString& out) {
    const char16_t* chars;
    int32_t length;
    ReadTokenUnits(chars, length);
    out = YString(chars, length);
}

void YXMLTokenizer::ReadTokenUnits(const char16_t*& chars, int32_t& length) {
    const int32_t c = SkipBlanks();
    if (c == kEndOfInput) {
        chars = nullptr;
        length = 0;
        return;
    }
    // Not at a line end here: that reads as white space and was skipped.
    const int32_t start = m_position;
    chars = m_chars + start;
    // A special character is handed out but not consumed: the next call gives it again until
    // ReadSpecial or SkipCharacter takes it.
    if (IsSpecial(c)) {
        length = 1;
        return;
    }
    const int32_t end = static_cast<int32_t>(yxml::FindWordEnd(m_chars + start, m_chars + m_length) - m_chars);
    length = end - start;
    m_position = end;
    // A white-space end is part of the token, a special one starts the next. Neither step reads
    // another line, so the characters stay where they are.
    if (!IsSpecial(Peek())) Consume();
}

// Returns 0 and leaves the character in place when the next one is not special; the blanks before
// it are gone either way.
char16_t YXMLTokenizer::ReadSpecial() {
    const int32_t c = SkipBlanks();
    if (!IsSpecial(c)) return 0;
    Consume();
    return static_cast<char16_t>(c);
}

// Every run of white space becomes one space, also at either end, so two blanks, "a", a line end
// and "b" before the terminator give " a b". The terminator is consumed but not stored. Trimming
// is left to the caller.
void YXMLTokenizer::ReadCollapsed(YString& out, char16_t terminator, bool requireTerminator) {
    // Each line is scanned in place; the end of a line reads as white space (a 0, which no caller
    // uses as a terminator).
    m_scratch.clear();
    bool blank = false;
    bool terminated = false;
    while (!terminated && Peek() != kEndOfInput) {
        // The line's part up to the terminator is found first, then taken a run of words joined by
        // single spaces at a time.
        const char16_t* chars = m_chars + m_position;
        const char16_t* end = m_chars + m_length;
        const char16_t* stop = yxml::FindUnit(chars, end, terminator);
        while (chars < stop) {
            if (IsBlank(*chars)) {
                blank = true;
                ++chars;
                continue;
            }
            const char16_t* word = chars;
            chars = yxml::FindCollapsedRunEnd(chars, stop);
            if (blank) m_scratch.push_back(u' ');
            blank = false;
            m_scratch.append(word, chars);
        }
        terminated = stop != end;
        m_position = static_cast<int32_t>(stop - m_chars) + (terminated ? 1 : 0);
        if (terminated) break;
        if (terminator == 0) {
            terminated = true;
        } else {
            // The line end separates words: it is held back as a pending blank and merges with
            // blanks that start the next line.
            blank = true;
        }
        m_needLine = true; // the line end is consumed
    }
    if (blank) m_scratch.push_back(u' ');
    // The one blank between the tags of an indented document comes again and again.
    const bool sameBlank = m_scratch.size() == 1 && out.GetLength() == 1 && out.GetAt(0) == m_scratch[0];
    if (!sameBlank) out.AssignUnits(m_scratch.data(), static_cast<int32_t>(m_scratch.size()));
    // Checked last, so out already holds the text read when this throws.
    if (requireTerminator && !terminated) ThrowXMLContentError("No ending delimiter found.");
}

// The end of input closes the text as well as the terminator does, without an error.
void YXMLTokenizer::ReadTextUntil(YString& out, char16_t terminator) {
    ReadCollapsed(out, terminator, false);
}

// Once m_end is set the result is empty without an error; an end met while searching for the
// delimiter throws. Without collapse, blanks are kept and line ends dropped.
void YXMLTokenizer::ReadUntilCharacter(YString& out, char16_t delimiter, bool collapse) {
    if (m_end) {
        out = YString();
        return;
    }
    if (collapse) {
        ReadCollapsed(out, delimiter, true);
        return;
    }
    const std::u16string_view units = ReadRawUntilCharacter(delimiter);
    out = YString(units.data(), static_cast<int32_t>(units.size()));
}

std::u16string_view YXMLTokenizer::ReadRawUntilCharacter(char16_t delimiter) {
    bool ampersand = false;
    return ReadRaw<false>(delimiter, ampersand);
}

std::u16string_view YXMLTokenizer::ReadRawUntilCharacter(char16_t delimiter, bool& ampersand) {
    ampersand = false;
    return ReadRaw<true>(delimiter, ampersand);
}

template <bool kFindAmpersand> std::u16string_view YXMLTokenizer::ReadRaw(char16_t delimiter, bool& ampersand) {
    if (m_end) return {};
    // The line ends vanish, each line's part is taken in one piece. A value on one line, nearly
    // every one, is handed out where it stands.
    m_scratch.clear();
    for (bool first = true;; first = false) {
        if (Peek() == kEndOfInput) ThrowXMLContentError("No ending delimiter found.");
        const char16_t* start = m_chars + m_position;
        const char16_t* end = m_chars + m_length;
        const char16_t* found;
        if constexpr (kFindAmpersand) {
            found = yxml::FindEitherUnit(start, end, delimiter, u'&');
            // An ampersand came before the delimiter, so it is noted and the search resumes behind
            // it. In a&amp;b" the first scan stops at index 1, the second at the quote.
            if (found != end && *found != delimiter) {
                ampersand = true;
                found = yxml::FindUnit(found + 1, end, delimiter);
            }
        } else {
            found = yxml::FindUnit(start, end, delimiter);
        }
        if (found != end) {
            m_position = static_cast<int32_t>(found - m_chars) + 1;
            // Only a value that began on this line can be handed out in place; a later line must
            // first join the parts in m_scratch, where "ab" and "cd" become "abcd".
            if (first) return {start, static_cast<std::size_t>(found - start)};
            m_scratch.append(start, found);
            break;
        }
        m_scratch.append(start, found);
        m_position = m_length;
        m_needLine = true;
    }
    return m_scratch;
}

// Reads name="value" in one step if it lies wholly on the current line, with no blanks around '='.
// Otherwise it returns false with the position and the outputs untouched, so the caller can read
// the same characters in single steps.
bool YXMLTokenizer::ReadPlainAttribute(std::u16string_view& name, std::u16string_view& value, bool& ampersand) {
    if (m_needLine) return false;
    const char16_t* end = m_chars + m_length;
    const char16_t* start = m_chars + m_position;
    while (start < end && IsBlank(*start)) ++start;
    const char16_t* nameEnd = yxml::FindWordEnd(start, end);
    if (nameEnd == start || end - nameEnd < 2 || nameEnd[0] != u'=' || nameEnd[1] != u'"') return false;
    if (nameEnd - start == 1 && *start == u'?') return false;
    const char16_t* valueStart = nameEnd + 2;
    bool references = false;
    const char16_t* quote = FindValueEnd(valueStart, references);
    if (!quote) return false;
    name = {start, static_cast<std::size_t>(nameEnd - start)};
    value = {valueStart, static_cast<std::size_t>(quote - valueStart)};
    ampersand = references;
    m_position = static_cast<int32_t>(quote - m_chars) + 1;
    return true;
}

// Tests for one expected name without scanning for its end. The size is in bytes: "id" has size 4
// and length 2, so at least 4 units must remain for id=" to fit. The '=' right after the name
// rules out longer ones such as idx. On false nothing has moved.
bool YXMLTokenizer::ReadPlainAttributeNamed(const void* spelling, std::size_t size, std::u16string_view& value,
                                            bool& ampersand) {
    if (m_needLine) return false;
    const std::size_t length = size / sizeof(char16_t);
    // The name "?" ends a declaration, which the single steps read.
    if (length == 0 || (length == 1 && std::memcmp(spelling, u"?", sizeof(char16_t)) == 0)) return false;
    const char16_t* end = m_chars + m_length;
    const char16_t* start = m_chars + m_position;
    while (start < end && IsBlank(*start)) ++start;
    // The name, then '=', which ends the name's word, and the quote.
    if (static_cast<std::size_t>(end - start) < length + 2 || start[length] != u'=' || start[length + 1] != u'"' ||
        std::memcmp(start, spelling, size) != 0)
        return false;
    const char16_t* valueStart = start + length + 2;
    bool references = false;
    const char16_t* quote = FindValueEnd(valueStart, references);
    if (!quote) return false;
    value = {valueStart, static_cast<std::size_t>(quote - valueStart)};
    ampersand = references;
    m_position = static_cast<int32_t>(quote - m_chars) + 1;
    return true;
}

// Returns null when the closing quote is not on this line. The flag may be set even then, which is
// why callers pass a local and copy it only on success.
const char16_t* YXMLTokenizer::FindValueEnd(const char16_t* start, bool& ampersand) const {
    const char16_t* end = m_chars + m_length;
    const char16_t* quote = yxml::FindEitherUnit(start, end, u'"', u'&');
    ampersand = quote != end && *quote == u'&';
    if (ampersand) quote = yxml::FindUnit(quote + 1, end, u'"');
    return quote != end ? quote : nullptr;
}

// Collects words joined by single spaces until one contains the delimiter, ignoring case. Each
// word is searched alone, so a delimiter with a blank in it would never match. With "]]>" as
// delimiter, "a  b]]>c" gives "a b" and leaves the position at "c".
void YXMLTokenizer::ReadUntilSequence(YString& out, const YString& delimiter) {
    out = YString();
    if (m_end) return;
    YString result;
    for (;;) {
        if (SkipBlanks() == kEndOfInput) {
            out = std::move(result);
            ThrowXMLContentError("No ending delimiter found.");
        }
        const int32_t start = m_position;
        int32_t end = start;
        while (end < m_length && !IsBlank(m_chars[end])) ++end;
        const YString word(m_chars + start, end - start);
        const int32_t found = word.FindNoCase(delimiter);
        const int32_t kept = found >= 0 ? found : word.GetLength();
        // Nothing is kept when the delimiter starts the word, so no space is left at the end of
        // the result.
        if (kept > 0) {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(m_chars + start, kept);
        }
        if (found >= 0) {
            m_position = start + found + delimiter.GetLength();
            out = std::move(result);
            return;
        }
        m_position = end;
    }
}
