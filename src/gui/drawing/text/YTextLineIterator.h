#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"

#include <cstdint>

class YFont;
class YFontFace;
class YAlphaMask;
struct YGlyph;

// Where the characters of a laid-out text come from. The plain source reads one text in one font:
// a 16-bit text gives its code units, an 8-bit text its bytes as Latin-1 codes.
class YCharacterSource {
public:
    YCharacterSource(const YString& text, YFont& font) : m_text(text), m_font(font) {}
    virtual ~YCharacterSource() = default;

    virtual bool IsAtEnd() const { return m_position >= m_text.GetLength(); }
    virtual bool IsCharacter() const { return true; }
    // Gives the font and the code of the character at the position and moves past it.
    virtual void NextCharacter(YFont*& font, uint32_t& code);
    virtual void Seek(int32_t position) { m_position = position; }
    int32_t GetPosition() const { return m_position; }
    // The font of lines that hold no character.
    YFont& GetFont() const { return m_font; }

private:
    YString m_text;
    YFont& m_font;
    int32_t m_position = 0;
};

// One element of a laid-out line.
struct YGlyphRecord {
    enum Kind : uint8_t { kCharacter = 0, kObject = 1 };
    Kind kind = kCharacter;
    uint32_t code = 0;
    YFont* font = nullptr;
    const YGlyph* glyph = nullptr;
    const YAlphaMask* mask = nullptr; // null for glyphs without pixels
    int32_t x = 0;                    // the mask's top-left pixel
    int32_t y = 0;
    YRect cell;
};

// Lays a text out in a rectangle line by line and yields its glyphs in drawing order.
// Flags: 0x01 centred, 0x02 right, both justified; 0x08 vertically centred, 0x04 bottom;
// 0x10 a single line up to the first line feed.
class YTextLineIterator {
public:
    static constexpr uint8_t kCenter = 0x01;
    static constexpr uint8_t kRight = 0x02;
    static constexpr uint8_t kJustify = 0x03;
    static constexpr uint8_t kBottom = 0x04;
    static constexpr uint8_t kVerticalCenter = 0x08;
    static constexpr uint8_t kSingleLine = 0x10;

    YTextLineIterator(const YRect& rect, YCharacterSource& source, uint8_t flags);

    bool NextGlyph(YGlyphRecord& record);

    // The measured text: the widest line and the height of all lines.
    int32_t GetTextWidth() const { return m_textWidth; }
    int32_t GetTextHeight() const { return m_textHeight; }
    int32_t GetLineCount() const { return m_lineCount; }

private:
    struct Line {
        int32_t start = 0;
        int32_t drawEnd = 0; // first position not drawn
        int32_t next = 0;    // where the next line starts
        int32_t width = 0;
        int32_t height = 0;
        int32_t ascent = 0;
        int32_t advance = 0; // height plus the font's extra line spacing
        int32_t elements = 0;
        int32_t spaces = 0;
        bool wrapped = false;
    };
    void MeasureLine(int32_t start, Line& line);
    void SetUpLine(int32_t start);
    // Starts drawing the line in m_line, measured from `start`.
    void PlaceLine(int32_t start);

    YRect m_rect;
    YCharacterSource& m_source;
    uint8_t m_flags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_textWidth = 0;
    int32_t m_textHeight = 0;
    int32_t m_lineCount = 0;

    Line m_line;
    bool m_done = false;
    int32_t m_position = 0;
    int32_t m_lineTop = 0;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    int32_t m_extraPerElement = 0;
    int32_t m_justifyRest = 0;
    int32_t m_justifySpaces = 0;
};

// Renders the text (lines cut at line feeds) with the face into a zeroed mask of its measured
// size, which replaces the target's content; with trim, empty border rows and columns are cut.
void RenderTextToAlphaMask(YFontFace& face, const YString& text, YAlphaMask& target, bool trim);
