#pragma once

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/raster/YRaster.h"

#include <cstdint>
#include <memory>
#include <vector>

class YStream;
class YBitmap;
class YTextLineIterator;

// A run of covered pixels of a glyph mask: one row, first and last column inclusive.
struct YMaskSpan {
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = 0;
};

// An 8-bit coverage raster: width x height bytes in top-down rows whose stride is the width, 0 no
// coverage to 255 full. Glyph masks may carry the runs of their covered pixels so that drawing them
// skips the empty parts. A new mask is empty and marked draw-scaled.
class YAlphaMask : public YRaster {
public:
    static constexpr int32_t kNearest = 0;
    static constexpr int32_t kBilinear = 1;
    static constexpr int32_t kBicubic = 2;
    static constexpr int32_t kDefaultFilter = kBilinear;

    YAlphaMask();
    ~YAlphaMask() override;

    uint8_t* GetBytes() { return m_bytes.get(); }
    const uint8_t* GetBytes() const { return m_bytes.get(); }
    uint8_t& ByteAt(int32_t x, int32_t y) { return m_bytes[static_cast<int64_t>(y) * GetWidth() + x]; }
    uint8_t ByteAt(int32_t x, int32_t y) const { return m_bytes[static_cast<int64_t>(y) * GetWidth() + x]; }

    // The covered runs, in ascending row order; empty when the mask has none.
    const std::vector<YMaskSpan>& GetSpans() const { return m_spans; }
    void SetSpans(std::vector<YMaskSpan> spans) { m_spans = std::move(spans); }

    // The bitmap made from the mask in one colour, kept with that colour (-1 = none).
    YBitmap* GetColorBitmap(int64_t& colorKey) const {
        colorKey = m_colorKey;
        return m_colorBitmap.get();
    }
    void SetColorBitmap(std::unique_ptr<YBitmap> bitmap, int64_t colorKey);

    // Size 0 x 0 without bytes or derived data.
    void Clear();
    // width x height bytes that are not cleared; drops the old bytes and derived data.
    void SetSize(const YSize& size);
    void Fill(uint8_t value);
    // Drops the cached derived objects and the attached texture.
    void DropDerivedData();

    // Reads a "MASK" stream: the four letters, width, height and two further 32-bit words (all
    // little-endian; the two words are ignored), then the coverage bytes.
    void LoadFromStream(YStream& stream);
    // Reads a "MASK" stream from memory, inflated first when compressed; when inflating or reading
    // fails, the block is read again as an uncompressed stream.
    void LoadFromMemory(const void* data, int64_t length, bool compressed);
    // Resamples to the size unless it is unchanged (nearest, bilinear or bicubic by the filter).
    void Resize(const YSize& size, int32_t filter = kDefaultFilter);

    // Adds the source's coverage into the rectangle, scaled by level + 1 and saturating at 255;
    // with invert the source counts as 255 - s.
    void AddMask(YRect& dest, const YAlphaMask& source, YPoint sourcePoint, uint8_t level, bool invert);
    // Scales the source region (pixel centres at whole coordinates, corner to corner) into the
    // rectangle, replacing its pixels with (level * (sample + 1)) >> 8.
    // Adds every glyph of the laid-out text into the mask, each scaled by level + 1.
    void DrawGlyphs(YTextLineIterator& iterator, uint8_t level);
    void StretchFrom(YRect& dest, const YAlphaMask& source, float sourceLeft, float sourceTop, float sourceRight,
                     float sourceBottom, uint8_t level, int32_t sampling);

private:
    void HalveFrom(const YAlphaMask& source);

    std::unique_ptr<uint8_t[]> m_bytes;
    std::vector<YMaskSpan> m_spans;
    std::unique_ptr<YBitmap> m_colorBitmap;
    int64_t m_colorKey = -1;
};
