// GIF through giflib: the first picture of the file on its logical screen, colour-mapped by its
// local or the global colour table, with the transparent index of the graphic control block before
// it. Pixels of the screen outside the picture stay transparent.

#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YStream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A 12-bit code can stand for up to 4096 pixels.
constexpr int64_t kGIFBytesPerInputByte = 4096 * 4;

int ReadGIFData(GifFileType* gif, GifByteType* buffer, int count) {
    const int64_t got = images::ReadNoThrow(*static_cast<YStream*>(gif->UserData), buffer, count);
    return got < 0 ? 0 : static_cast<int>(got);
}

struct GIFCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Colours of a line's indices, eight pixels for each word of indices read.
void MapLine(const GifPixelType* indices, YColor* out, const YColor* palette, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t word;
        std::memcpy(&word, indices + x, 8);
        for (int i = 0; i < 8; ++i, word >>= 8) out[x + i] = palette[word & 0xFF];
    }
    for (; x < count; ++x) out[x] = palette[indices[x]];
}

bool DecodeGIF(GifFileType* gif, int64_t fileSize, images::YPixelBlock& block, int32_t& width, int32_t& height) {
    int transparent = -1;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (true) {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) break;
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* extension = nullptr;
        if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return false;
        while (extension) {
            if (code == GRAPHICS_EXT_FUNC_CODE && extension[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return false;
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    width = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    height = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    if (!images::IsPlausibleSize(width, height, fileSize, kGIFBytesPerInputByte) || desc.Width <= 0 ||
        desc.Height <= 0 || desc.Width > YBitmap::kMaxSide || desc.Height > YBitmap::kMaxSide)
        return false;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    YColor palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = YColor{0, 0, 0, 255};
        if (map && i < map->ColorCount)
            palette[i] = YColor{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 255};
    }
    if (transparent >= 0 && transparent < 256) palette[transparent].alpha = 0;

    // Only a screen that the picture leaves partly uncovered needs its pixels cleared first.
    const bool covered = desc.Left <= 0 && desc.Top <= 0 && int64_t{desc.Left} + desc.Width >= width &&
                         int64_t{desc.Top} + desc.Height >= height;
    const size_t count = static_cast<size_t>(width) * height;
    block.Reset(covered ? std::malloc(count * 4) : std::calloc(count, 4));
    if (!block.Get()) return false;
    auto* pixels = static_cast<YColor*>(block.Get());
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Interlaced pictures come in four passes of rows.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    // The picture's columns that lie on the screen.
    const int firstColumn = static_cast<int>(std::max<int64_t>(0, -int64_t{desc.Left}));
    const int endColumn = static_cast<int>(std::min<int64_t>(desc.Width, int64_t{width} - desc.Left));
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int row = start; row < desc.Height; row += step) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            const int64_t y = int64_t{desc.Top} + row;
            if (y < 0 || y >= height) continue;
            MapLine(line.data() + firstColumn, pixels + y * width + desc.Left + firstColumn, palette,
                    endColumn - firstColumn);
        }
    }
    return true;
}

} // namespace

namespace images {

void ReadGIFImage(YBitmap& bitmap, YStream& stream) {
    int error = 0;
    std::unique_ptr<GifFileType, GIFCloser> gif(DGifOpen(&stream, ReadGIFData, &error));
    if (!gif) ThrowLoadError(stream);
    YPixelBlock pixels;
    int32_t width = 0, height = 0;
    if (!DecodeGIF(gif.get(), StreamSizeOrUnknown(stream), pixels, width, height)) ThrowLoadError(stream);
    bitmap.AdoptPixels(pixels.Release(), width, height);
}

} // namespace images
