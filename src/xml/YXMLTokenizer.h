#pragma once

#include "core/text/YString.h"
#include "xml/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>

// Throws the YException (code 256) of malformed XML text: "Invalid file contents. " and the
// message, whose "{0}" is filled with the detail when one is given.
[[noreturn]] void ThrowXMLContentError(const char* message);
[[noreturn]] void ThrowXMLContentError(const char* message, const YString& detail);

// The character source of the XML text parser: lines decoded by a text reader, or one given text.
// Lines never reach the parser as characters: the end of a line separates words like white space
// and vanishes inside raw text. Only the current line is held, and only the texts that an
// operation returns are copied out of it.
//
// Characters fall into three classes: white space (codes 0 to 32), special ('!', '"', '/', '<',
// '=', '>') and word characters (everything else, the apostrophe, '?', '&' and every code from
// 128 up included).
class YXMLTokenizer {
public:
    static constexpr int32_t kEndOfInput = -1;

    // Reads the reader's lines as they are needed; the reader is not owned.
    explicit YXMLTokenizer(YTextStreamReader* source);
    // Reads only the given text.
    explicit YXMLTokenizer(const YString& text);
    YXMLTokenizer(const YXMLTokenizer&) = delete;
    YXMLTokenizer& operator=(const YXMLTokenizer&) = delete;

    YTextStreamReader* GetSource() const { return m_source; }
    // Set once an operation found no further line.
    bool IsAtEnd() const { return m_end; }

    static bool IsBlank(int32_t c) { return c >= 0 && c <= 32; }
    static bool IsSpecial(int32_t c) { return c >= 0 && c < 64 && ((kSpecials >> c) & 1) != 0; }

    // Skips white space; a special character is returned as a one-character text and left in the
    // input; otherwise the run of word characters, of which a white-space end is consumed and a
    // special end left. Empty at the end of the input.
    void ReadToken(YString& out);
    // The same token as characters in place, valid until the next operation (none at the end of
    // the input: null and 0).
    void ReadTokenUnits(const char16_t*& chars, int32_t& length);
    // Skips white space; consumes and returns a special character. Anything else (also the end of
    // the input) gives 0 and is left.
    char16_t ReadSpecial();
    // Skips white space across lines and returns the next character without consuming it, or
    // kEndOfInput.
    int32_t PeekNonBlank();
    // Consumes the character that PeekNonBlank returned.
    void SkipCharacter();

    // Text up to the terminator, which is consumed. Every run of white space, line ends included,
    // becomes one space, at the ends too. The end of the input ends the text without error.
    void ReadTextUntil(YString& out, char16_t terminator);
    // Text up to the delimiter, which is consumed: collapsed as ReadTextUntil, or raw, the lines
    // joined with nothing between them. Empty when the input had already ended; the input ending
    // before the delimiter throws "No ending delimiter found.".
    void ReadUntilCharacter(YString& out, char16_t delimiter, bool collapse);
    // The raw form of ReadUntilCharacter without a string of its own: the units stay valid until
    // the next read.
    std::u16string_view ReadRawUntilCharacter(char16_t delimiter);
    // The same, and whether the units hold an '&' (a reference to decode), found in the same pass.
    std::u16string_view ReadRawUntilCharacter(char16_t delimiter, bool& ampersand);
    // An attribute in its usual form, name="value", after white space, all in the line at hand,
    // read in one step: the name's units and the value's as ReadToken and ReadRawUntilCharacter
    // would give them (valid until the next read), and whether the value holds an '&'. False, with
    // nothing consumed, for anything else (the name "?" included), which the single steps read.
    bool ReadPlainAttribute(std::u16string_view& name, std::u16string_view& value, bool& ampersand);
    // The same for an attribute of the name spelled by the given bytes (UTF-16 units as they lie
    // in memory): false, with nothing consumed, when the attribute at hand is not in that form or
    // has another name.
    bool ReadPlainAttributeNamed(const void* spelling, std::size_t size, std::u16string_view& value,
                                 bool& ampersand);
    // The white-space separated words up to the first that contains the delimiter (found without
    // regard to ASCII case), joined by single spaces; the part of that word before the delimiter
    // is the last word, the delimiter is consumed and the rest of the word stays. Empty when the
    // input had already ended; the input ending before the delimiter throws as above.
    void ReadUntilSequence(YString& out, const YString& delimiter);

private:
    // The bits of the special characters, by code.
    static constexpr uint64_t kSpecials = (uint64_t{1} << '!') | (uint64_t{1} << '"') | (uint64_t{1} << '/') |
                                          (uint64_t{1} << '<') | (uint64_t{1} << '=') | (uint64_t{1} << '>');

    // The current character, a new line read when the last one is used up; the end of a line
    // reads as 0 (white space). kEndOfInput once no line follows.
    int32_t Peek() {
        // A line in hand means the input has not ended.
        if (!m_needLine) return m_position < m_length ? m_chars[m_position] : 0;
        return PeekNewLine();
    }
    int32_t PeekNewLine();
    void Consume() {
        if (m_position < m_length)
            ++m_position;
        else
            m_needLine = true;
    }
    template <bool kFindAmpersand> std::u16string_view ReadRaw(char16_t delimiter, bool& ampersand);
    // The end of a quoted value that starts in the line at the given place, and whether it holds
    // an '&'; null when the line holds no closing quote.
    const char16_t* FindValueEnd(const char16_t* start, bool& ampersand) const;
    bool AtLineEnd() const { return !m_needLine && m_position >= m_length; }
    bool LoadNextLine();
    void TakeLine();
    // Peek after skipping white space.
    int32_t SkipBlanks();
    void ReadCollapsed(YString& out, char16_t terminator, bool requireTerminator);

    YTextStreamReader* m_source = nullptr;
    YString m_line;
    const char16_t* m_chars = nullptr;
    int32_t m_length = 0;
    int32_t m_position = 0;
    bool m_needLine = true; // the current line, its end included, has been consumed
    bool m_end = false;
    std::u16string m_scratch; // the text being gathered, kept for its room
};
