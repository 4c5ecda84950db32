#pragma once

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/raster/YRaster.h"
#include "gui/drawing/raster/YSystemBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class YStream;
class YString;

// A colour transform for YBitmap::TransformColors: the identity, or the style's colourising towards
// a colour (as YColor::Colorize).
struct YColorTransform {
    static constexpr int32_t kIdentity = 0;
    static constexpr int32_t kColorize = 1;

    int32_t kind = kIdentity;
    YColor color;
    bool keepSaturation = false;
    bool adjustBrightness = false;
    int32_t brightnessMode = 0;
};

// The pen of a mark line: its colour and the mark, the least alpha every pixel it touches keeps,
// so that a picture painted into a transparent bitmap tells painted pixels from empty ones.
struct YMarkPen {
    YColor color;
    uint8_t mark = 240;
};

// Mixes a colour into a pixel at a weight of 0 to 255: an empty pixel (alpha 0) takes the colour
// with the weight as its alpha; a painted one moves towards the mean of itself and the colour, so
// that two pictures painted over each other both stay visible. The alpha of a painted pixel is
// left to the caller.
void MarkBlend(YColor& pixel, const YColor& color, int32_t weight);

// A 32-bit image: width x height BGRA pixels in top-down rows whose stride is the width, so that
// pixel (x, y) is element y * width + x. A new bitmap of a size is opaque white. The bitmap's own
// pixel-changing operations set the modified mark; the drawers writing into it do not.
class YBitmap : public YRaster {
public:
    // Resampling filters.
    static constexpr int32_t kNearest = 0;
    static constexpr int32_t kBilinear = 1;
    static constexpr int32_t kBicubic = 2;
    static constexpr int32_t kDefaultFilter = kBilinear;

    // Refused sizes: a side above this or more than kMaxPixelBytes of pixels.
    static constexpr int32_t kMaxSide = 32768;
    static constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;

    YBitmap();
    YBitmap(int32_t width, int32_t height);
    ~YBitmap() override;

    YColor* GetPixels() { return m_pixels.get(); }
    const YColor* GetPixels() const { return m_pixels.get(); }
    YColor& PixelAt(int32_t x, int32_t y) { return m_pixels[static_cast<int64_t>(y) * GetWidth() + x]; }
    const YColor& PixelAt(int32_t x, int32_t y) const {
        return m_pixels[static_cast<int64_t>(y) * GetWidth() + x];
    }

    int32_t GetMode() const { return m_mode; }
    int32_t GetSizeDivisor() const { return m_sizeDivisor; }
    void SetSizeDivisor(int32_t divisor) { m_sizeDivisor = divisor; }
    uint8_t GetDrawingMark() const { return m_drawingMark; }
    void SetDrawingMark(uint8_t mark) { m_drawingMark = mark; }
    // The floating-point line of the "Add" drawing mode: the colour added, saturating, to the pixels
    // the line covers, cut to the clip. It is built with the software drawer's line routines and
    // defined with them.
    void DrawSmoothLine(YPointF start, YPointF end, const YColor& color);
    // An antialiased line of one pixel from start to end, both drawn, clipped to the clip
    // rectangle: each pixel is mark-blended at its share of the pen and keeps that share of the
    // pen's mark as its least alpha.
    void DrawMarkLine(YPoint start, YPoint end, const YMarkPen& pen);
    // The current points of the software drawer's line strips.
    YPoint& CurrentPoint() { return m_currentPoint; }
    YPointF& CurrentPointF() { return m_currentPointF; }

    YSystemBitmap* GetSystemBitmap() const { return m_systemBitmap.get(); }
    YSystemBitmap* GetAlphaSystemBitmap() const { return m_alphaSystemBitmap.get(); }

    // Storage.
    void SetSize(const YSize& size);
    void SetSize(int32_t width, int32_t height) { SetSize(YSize{width, height}); }
    // Fresh pixels of the size, all transparent black (zero), written once; marks the bitmap
    // modified as a fill does.
    void SetSizeZeroed(const YSize& size);
    // Fresh pixels of the size, left as the allocator gives them, for a caller that writes every
    // one before anything reads them; marks the bitmap modified as SetSizeZeroed does.
    void SetSizeUnwritten(const YSize& size);
    // Pixels shared with a system bitmap; a side below 1 leaves an empty bitmap.
    void SetSizeWithSystemBitmap(const YSize& size);
    // The same over zeroed pixels that `holder` owns (memory the display reads in place); the
    // holder is kept until the bitmap lets go of them.
    void SetSizeWithSystemBitmap(const YSize& size, YColor* pixels, std::shared_ptr<void> holder);
    void Clear();
    void Assign(const YBitmap& other);
    // Draws into the other bitmap's pixels, with a clip rectangle, band of rows, line points and
    // system bitmap of its own (at first the other's clip and band): for painting rows of one
    // buffer on two threads at once. The other bitmap keeps its pixels while this one lasts.
    void ViewPixelsOf(YBitmap& other);
    // Takes over a block from malloc holding width x height pixels.
    void AdoptPixels(YColor* pixels, int32_t width, int32_t height);
    // Takes the other bitmap's pixels and system bitmaps without a copy (a picture decoded and
    // premultiplied on another thread); the other is left empty.
    void TakeOver(YBitmap& other);
    // Checks a size an image file declares: a side above kMaxSide or more than kMaxPixelBytes of
    // pixels is refused.
    static bool IsAcceptableSize(int64_t width, int64_t height);

    // Clipping.
    void SetClipRectangle(const YRect& rect);
    void ResetClipRectangle();
    // Drawing one band of rows of a paint: nothing is drawn outside the rows, while lines walk the
    // clip rectangle as it was set (GetWholeClip), so that the band gets the whole paint's pixels.
    void SetBandRows(int32_t top, int32_t bottom);
    void ClearBandRows();
    // SetBandRows with the rows that lie in both the band set (if any) and the one given.
    void NarrowBandRows(int32_t top, int32_t bottom);
    const YRect& GetWholeClip() const { return m_banded ? m_wholeClip : GetClip(); }
    // Whether a pixel of the row is drawn: it lies in the band, or no band is set.
    bool DrawsRow(int32_t y) const { return !m_banded || (y >= m_bandTop && y <= m_bandBottom); }

    // Whole-bitmap operations.
    void Fill(const YColor& color);
    void SetAlpha(uint8_t alpha);
    void FlipVertical();
    void Rotate90();
    void InvertColors();
    void InvertBrightness();
    void ChangeSaturation(int32_t addend, float factor);
    void TransformColors(const YColorTransform& transform);
    void DecodeFrameDeltas(int32_t frameHeight);
    void ReadAlphaFrames(int32_t frameHeight, YStream& stream);
    void CreateAlphaSystemBitmap();

    // Rectangles and lines.
    void CopyRectangle(const YRect& dest, const YBitmap& source, YPoint sourcePoint);
    void FillRectangle(YRect& rect, const YColor& color);
    void BlendVerticalLine(int32_t x, int32_t y1, int32_t y2, const YColor& color);
    void BlendHorizontalLine(int32_t x1, int32_t x2, int32_t y, const YColor& color);
    void DrawFrame(const YRect& rect, const YColor& color);

    // Sampling and scaling.
    YColor GetPixelBilinear(float x, float y) const;
    YColor GetPixelBicubic(float x, float y) const;
    void StretchFrom(YRect& dest, const YBitmap& source, float x0, float y0, float x1, float y1,
                     const YColor& color, int32_t sampling);
    void CopyRotated(YRect& dest, const YBitmap& source, float sourceLeft, float sourceTop, float sourceRight,
                     float sourceBottom, float angle, const YColor& color);
    void ResampleFrom(const YBitmap& source, const YSize& size, int32_t filter);
    void Resize(const YSize& size, int32_t filter = kDefaultFilter);

    // Image files (see images/YImageFiles.h for the readers).
    void LoadFromFile(const YString& path);
    static void LoadTGA(YBitmap& bitmap, const YString& path, bool flag);
    static void LoadYIMG(YBitmap& bitmap, YStream& stream);
    static void LoadYIMGData(YBitmap& bitmap, const void* data, int32_t size);
    static void LoadYIMGFromMemory(YBitmap& bitmap, const void* data, int64_t size);
    static void SaveToPNGFile(const YBitmap& bitmap, const YString& path);

private:
    // Frees a block from malloc, or keeps the owner of pixels that are not the bitmap's own while
    // it holds them.
    struct FreeDeleter {
        std::shared_ptr<void> holder;
        void operator()(YColor* pixels) const {
            if (!holder) std::free(pixels);
        }
    };
    // The bitmap reduced to half its size, each pixel the rounded mean of a 2 x 2 block.
    void HalveFrom(const YBitmap& source);
    void DropSystemBitmaps();
    // The system bitmap over the pixels; throws when the platform refuses one.
    void AttachSystemBitmap();

    std::unique_ptr<YColor[], FreeDeleter> m_pixels;
    int32_t m_mode = 0;
    int32_t m_sizeDivisor = 1;
    uint8_t m_drawingMark = 1;
    YPoint m_currentPoint;
    YPointF m_currentPointF;
    std::unique_ptr<YSystemBitmap> m_systemBitmap;
    std::unique_ptr<YSystemBitmap> m_alphaSystemBitmap;
    // The band of rows drawn in, while m_banded, and the clip rectangle as set.
    bool m_banded = false;
    int32_t m_bandTop = 0;
    int32_t m_bandBottom = -1;
    YRect m_wholeClip;
};
