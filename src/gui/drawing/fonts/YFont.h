#pragma once

#include <cstdint>

// A font face at one pixel size. The drawing base reads only its line height here; glyphs and the
// face's other metrics come with the font loader.
class YFontFace {
public:
    virtual ~YFontFace();
    int32_t GetAscent() const { return m_ascent; }
    int32_t GetDescent() const { return m_descent; }
    int32_t GetLineHeight() const { return m_lineHeight; }

protected:
    void SetMetrics(int32_t ascent, int32_t descent, int32_t lineHeight) {
        m_ascent = ascent;
        m_descent = descent;
        m_lineHeight = lineHeight;
    }

private:
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_lineHeight = 0;
};

// A font description with its loaded face; without a face the text operations draw nothing.
class YFont {
public:
    YFont() = default;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;
    virtual ~YFont();

    YFontFace* GetFace() const { return m_face; }
    void SetFace(YFontFace* face) { m_face = face; }

    int32_t letterSpacing = 0; // 1/64 pixel
    int32_t baselineShift = 0;
    int32_t lineSpacing = 0;
    uint8_t upperCase = 0;

private:
    YFontFace* m_face = nullptr;
};
