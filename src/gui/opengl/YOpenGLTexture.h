#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/values/YRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBitmap;
class YAlphaMask;
class YRaster;
class YDrawerOpenGL;

// A GL texture made from a bitmap or an alpha mask, cached on the raster it was made from (the
// raster's attached object) and uploaded again after the raster was modified. A raster's own texture
// keeps the sub-textures of rectangles that need one of their own (repeated parts, and parts of
// rasters too large for one texture), sorted by their rectangles.
class YOpenGLTexture final : public YSlotObject {
public:
    static constexpr uint8_t kUploaded = 1;
    static constexpr uint8_t kSmooth = 2;

    YOpenGLTexture();
    ~YOpenGLTexture() override;
    YOpenGLTexture(const YOpenGLTexture&) = delete;
    YOpenGLTexture& operator=(const YOpenGLTexture&) = delete;

    // The texture for a rectangle of the bitmap; a separate sub-texture rewrites the rectangle to its
    // own coordinates unless repeat is set. Null when there is none.
    static YOpenGLTexture* Get(const YBitmap& bitmap, YRect& rect, YDrawerOpenGL* drawer, bool repeat);
    static YOpenGLTexture* CreateTexture(const YBitmap& bitmap, YDrawerOpenGL* drawer, bool repeat);
    static YOpenGLTexture* GetAlphaMaskTexture(const YAlphaMask& mask, YDrawerOpenGL* drawer);
    // Finds or makes the raster's own texture; true when it must be uploaded.
    static bool CreateDescriptor(const YRaster& raster, YDrawerOpenGL* drawer, YOpenGLTexture*& texture);
    static void Upload(YOpenGLTexture& texture, const YBitmap& bitmap, bool repeat);
    static void UploadAlphaMask(YOpenGLTexture& texture, const YAlphaMask& mask);
    static void FinishUpload(YOpenGLTexture& texture, bool repeat);
    // Bisection over [first, last] of the sorted list; -1 when the key is not there.
    static int32_t FindSubTexture(int32_t first, int32_t last, const std::vector<std::unique_ptr<YOpenGLTexture>>& list,
                                  const YRect& key);
    int32_t InsertSubTexture(std::unique_ptr<YOpenGLTexture> texture);

    const YBitmap* sourceBitmap = nullptr;
    const YAlphaMask* sourceMask = nullptr;
    uint32_t name = 0;
    uint8_t flags = 0;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    double texScaleX = 1.0;
    double texScaleY = 1.0;
    YRect key{0, 0, -1, -1};
    std::vector<std::unique_ptr<YOpenGLTexture>> subTextures;
};

// Key order: left, then top, right, bottom, as signed 32-bit values.
bool KeyBelow(const YRect& a, const YRect& b);
// A value above 2 rounded up to the next power of two; 1 and 2 stay.
int32_t RoundUpToPowerOfTwo(int32_t value);
