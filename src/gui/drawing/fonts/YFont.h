#pragma once

#include "core/text/YString.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "system/module/YSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class YStream;
namespace yfreetype {
class YFreeTypeFace;
class YFreeTypeFile;
}

// One rendered glyph of a face. A glyph the face lacks has neither mask nor metrics.
struct YGlyph {
    std::unique_ptr<YAlphaMask> mask; // null for glyphs without pixels
    int32_t leftBearing = 0;          // pixels from the pen to the mask's left column
    int32_t topBearing = 0;           // pixels from the baseline up to the mask's top row
    int32_t advance = 0;              // 1/64 pixel
    int32_t verticalAdvance = 0;      // pixels
};

// The glyphs of codes from 256 up: each bucket (code AND bucket mask) is an array sorted by code.
class YGlyphMapBucket {
public:
    struct Entry {
        uint32_t code = 0;
        std::unique_ptr<YGlyph> glyph;
    };
    YGlyph* Find(uint32_t code) const;
    // Inserts in code order and gives the position.
    int32_t Insert(uint32_t code, std::unique_ptr<YGlyph> glyph);
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};

// A face found among the system fonts: its family, style and where it lives.
struct YSystemFontDescriptor {
    YString family;
    uint8_t bold = 0;
    uint8_t italic = 0;
    YString path;
    int32_t index = 0; // face index within the file
};

// A font face at one pixel size with its glyph cache. Glyphs are rendered on first use and kept
// for the face's life; look-ups take the face's lock, so faces may be shared between threads.
class YFontFace : public YSystemObject {
public:
    // Reads the whole file (faces are opened from memory) unless a face of another size has it open;
    // throws when it is no usable font.
    YFontFace(const YSystemFontDescriptor& descriptor, int32_t height, int32_t width, bool shear = false);
    // Face `index` of the font bytes.
    YFontFace(std::vector<uint8_t> bytes, int32_t index, int32_t height, int32_t width, bool shear = false);
    ~YFontFace() override;

    int32_t GetAscent() const { return m_ascent; }
    int32_t GetDescent() const { return m_descent; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetWidth() const { return m_width; }
    bool IsSheared() const { return m_shear; }
    // Names the face's metrics: unique among faces and renewed whenever they change, so that a
    // text measured under one stamp measures the same while the face keeps it.
    uint64_t GetMetricsStamp() const { return m_metricsStamp; }
    const YString& GetPath() const { return m_path; }
    int32_t GetIndex() const { return m_index; }

    // The glyph of the code, rendered now when first asked for; never null.
    const YGlyph& GetGlyph(uint32_t code);
    // The advance of the code in whole pixels (upper-cased a-z with the flag).
    int32_t GetAdvance(char16_t code, bool upperCase = false);

    // Width in pixels of the text as one line (control characters other than tab add nothing).
    int32_t GetTextWidth(const YString& text, bool upperCase = false);
    // Width of the widest line and the height of all lines, the text cut at its line feeds.
    void MeasureText(YSize& size, const YString& text, bool upperCase = false);
    // Characters of the first line that fit into the width; a line feed ends the line and is
    // counted. The width of what fits goes to `usedWidth`.
    int32_t GetFittingLength(const YString& text, int32_t width, int32_t& usedWidth, bool upperCase = false);
    // The same, breaking after the last blank or tab that fits (inside a word when there is none).
    int32_t GetWrappedLength(const YString& text, int32_t width, int32_t& usedWidth, bool upperCase = false);

protected:
    // A face without font data (every glyph empty) with the given metrics, for stand-ins.
    YFontFace();
    void SetMetrics(int32_t ascent, int32_t descent, int32_t lineHeight) {
        m_ascent = ascent;
        m_descent = descent;
        m_lineHeight = lineHeight;
        m_metricsStamp = NextMetricsStamp();
    }

private:
    void Open(std::shared_ptr<yfreetype::YFreeTypeFile> file);
    std::unique_ptr<YGlyph> Render(uint32_t code);
    static uint64_t NextMetricsStamp();
    int32_t PixelAdvance(char16_t code);
    int32_t MeasureAdvance(char16_t code);
    void ForgetAdvances();

    static constexpr uint32_t kBucketMask = 63;

    std::unique_ptr<yfreetype::YFreeTypeFace> m_face;
    std::mutex m_lock;
    std::unique_ptr<YGlyph> m_direct[256];
    // The rendered glyphs of m_direct, published for reading without the lock: a caption paint
    // asks for each of its glyphs several times (measured, placed, drawn), and a glyph stays until
    // the face goes.
    std::atomic<const YGlyph*> m_ready[256] = {};
    // The whole-pixel advances of the codes below 256 as GetAdvance gives them (control
    // characters other than tab none), kUnknownAdvance until first asked for: measuring a caption
    // reads one entry per character.
    static constexpr int32_t kUnknownAdvance = -1;
    std::atomic<int32_t> m_pixelAdvances[256];
    YGlyphMapBucket m_buckets[kBucketMask + 1];
    YString m_path;
    int32_t m_index = 0;
    int32_t m_height = 0;
    int32_t m_width = 0;
    bool m_shear = false;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_lineHeight = 0;
    uint64_t m_metricsStamp = NextMetricsStamp();
};

// What a font asks for: the face name, style and pixel size.
struct YFontDescription {
    YString faceName;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t flag = 1;
    int32_t height = 0;
    int32_t width = 0;
};

// A font description with its loaded face; without a face the text operations draw nothing.
class YFont {
public:
    YFont() = default;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;
    virtual ~YFont();

    YFontFace* GetFace() const { return m_face; }
    // Refers to a face owned elsewhere (the system's face list or the caller).
    void SetFace(YFontFace* face);

    // Releases the face.
    void Clear();
    // A face of its own from a font file stream.
    void LoadFromStream(YStream& stream, bool bold, bool italic, int32_t height, int32_t width);
    // Looks the face up among the system fonts and loads it; nothing happens when the same
    // description is loaded. Throws "Could not find font "{0}"." or "Could not load font "{0}".".
    void SetDescription(const YFontDescription& description);
    // Scans the system fonts again and rewrites the font cache files.
    static void ReScanSystemFonts();

    YString faceName;
    uint8_t bold = 0;
    uint8_t italic = 0;
    int32_t letterSpacing = 0; // 1/64 pixel
    int32_t baselineShift = 0;
    int32_t lineSpacing = 0;
    uint8_t upperCase = 0;

private:
    YFontFace* m_face = nullptr;
    std::unique_ptr<YFontFace> m_ownedFace;
    YFontDescription m_loaded;
    bool m_hasDescription = false;
};
