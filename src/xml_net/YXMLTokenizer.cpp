/*
 * Cuts text, held one line at a time, into the characters, tokens and delimited runs that an XML
 * parser asks for. Peek shows the next character and loads a line when one is due, and Consume
 * moves past it; a line's end appears between them as the character 0. The scans for whole words
 * index the current line directly, but only after SkipBlanks has made sure that a line is loaded.
 * The line, the position in it and the end flag are shared by all the reading methods, so each one
 * continues where the last one stopped.
 */
#include "xml_net/YXMLTokenizer.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "xml_net/YTextStreamReader.h"

namespace {

// Adds characters to a text in chunks, as the tokenizer's texts grow one character at a time.
class YCharacterSink {
public:
    explicit YCharacterSink(YString& target) : m_target(target) {}
    void Add(char16_t c) {
        if (m_count == kCapacity) Flush();
        m_chunk[m_count++] = c;
    }
    // Whoever fills the sink must call this once at the end, before using the target, because
    // nothing else appends the last partial chunk. After 300 characters, 256 are in the target and
    // 44 still wait here.
    void Flush() {
        m_target.Append(m_chunk, m_count);
        m_count = 0;
    }

private:
    static constexpr int32_t kCapacity = 256;
    YString& m_target;
    char16_t m_chunk[kCapacity];
    int32_t m_count = 0;
};

constexpr const char* kContentErrorPrefix = "Invalid file contents. ";

} // namespace

void ThrowXMLContentError(const char* message) {
    YString text = YString::FromCString(kContentErrorPrefix);
    text.Append(YString::FromCString(message));
    throw YException(text, 256);
}

// The message is a format here and needs a {0} where the detail goes; the overload without a
// detail uses its message as plain text.
void ThrowXMLContentError(const char* message, const YString& detail) {
    YString format = YString::FromCString(kContentErrorPrefix);
    format.Append(YString::FromCString(message));
    throw YException(YFormatter(format).AddText(detail), 256);
}

YXMLTokenizer::YXMLTokenizer(YTextStreamReader* source) : m_source(source) {}

// The whole text is taken as a single line, so line breaks inside it stay ordinary characters.
YXMLTokenizer::YXMLTokenizer(const YString& text) : m_line(text) { TakeLine(); }

void YXMLTokenizer::TakeLine() {
    // The scans read the characters in place; an 8-bit text is widened once.
    m_line.MakeWritable();
    // This pointer leads into m_line, so any change to m_line must be followed by TakeLine before
    // the next read.
    m_chars = m_line.GetWritableText();
    m_length = m_line.GetLength();
    m_position = 0;
    m_needLine = false;
}

bool YXMLTokenizer::LoadNextLine() {
    if (!m_source || !m_source->ReadLine(m_line)) return false;
    TakeLine();
    return true;
}

// Loading waits until a character is really asked for. For the line "ab", successive Peek and
// Consume pairs give 'a', 'b' and 0, and the Peek after that fetches the next line; an empty line
// gives a single 0.
int32_t YXMLTokenizer::Peek() {
    if (m_needLine && !m_end && !LoadNextLine()) m_end = true;
    if (m_end) return kEndOfInput;
    return m_position < m_length ? m_chars[m_position] : 0;
}

void YXMLTokenizer::Consume() {
    // Needs a Peek before it: at a line's end a second Consume without one changes nothing, as the
    // next line is not loaded yet.
    if (m_position < m_length)
        ++m_position;
    else
        m_needLine = true;
}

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

void YXMLTokenizer::ReadToken(YString& out) {
    const int32_t c = SkipBlanks();
    if (c == kEndOfInput) {
        out = YString();
        return;
    }
    // A special character is returned but not consumed, so another ReadToken gives it again until
    // ReadSpecial or SkipCharacter moves past it.
    if (IsSpecial(c)) {
        const char16_t special = static_cast<char16_t>(c);
        out = YString(&special, 1);
        return;
    }
    // The scan stops at the line's length, so a token never runs on into the next line.
    const int32_t start = m_position;
    int32_t end = start;
    while (end < m_length && !IsBlank(m_chars[end]) && !IsSpecial(m_chars[end])) ++end;
    out = YString(m_chars + start, end - start);
    m_position = end;
    // A white-space end is part of the token, a special one starts the next.
    if (!IsSpecial(Peek())) Consume();
}

char16_t YXMLTokenizer::ReadSpecial() {
    const int32_t c = SkipBlanks();
    // Returns 0 when something else follows and leaves that character in place, though the blanks
    // before it are already gone.
    if (!IsSpecial(c)) return 0;
    Consume();
    return static_cast<char16_t>(c);
}

void YXMLTokenizer::ReadCollapsed(YString& out, char16_t terminator, bool requireTerminator) {
    YString result;
    YCharacterSink sink(result);
    bool blank = false;
    bool terminated = false;
    for (;;) {
        const int32_t c = Peek();
        if (c == kEndOfInput) break;
        Consume();
        if (c == terminator) {
            terminated = true;
            break;
        }
        // A run of blanks is only remembered here and becomes one space when the next character or
        // the end arrives, so "  a  b " gives " a b ": the outer blanks shrink but are not
        // trimmed.
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (blank) sink.Add(u' ');
        blank = false;
        sink.Add(static_cast<char16_t>(c));
    }
    if (blank) sink.Add(u' ');
    sink.Flush();
    // The text read so far is handed over before the check, so the caller has it even when the
    // missing terminator throws.
    out = std::move(result);
    if (requireTerminator && !terminated) ThrowXMLContentError("No ending delimiter found.");
}

void YXMLTokenizer::ReadTextUntil(YString& out, char16_t terminator) {
    ReadCollapsed(out, terminator, false);
}

void YXMLTokenizer::ReadUntilCharacter(YString& out, char16_t delimiter, bool collapse) {
    if (m_end) {
        out = YString();
        return;
    }
    if (collapse) {
        ReadCollapsed(out, delimiter, true);
        return;
    }
    YString result;
    YCharacterSink sink(result);
    for (;;) {
        const int32_t c = Peek();
        if (c == kEndOfInput) {
            sink.Flush();
            out = std::move(result);
            ThrowXMLContentError("No ending delimiter found.");
        }
        // Asked before Consume, which changes the state it looks at. Line ends are dropped without
        // a space in this mode, so "ab" and "cd" on two lines give "abcd".
        const bool lineEnd = AtLineEnd();
        Consume();
        if (lineEnd) continue;
        if (c == delimiter) break;
        sink.Add(static_cast<char16_t>(c));
    }
    sink.Flush();
    out = std::move(result);
}

// Compares word by word and ignores case, so a delimiter that contains a blank is never found.
// With "-->" the text "a  b-->c" gives "a b" and leaves the position at "c".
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
        // Nothing is added when the delimiter starts the word, which keeps a joining space from
        // trailing the result.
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
