/*
 * Walks a GIF's records up to the first picture and gathers the size and colours needed to draw
 * it, decoding no pixels. ReadGIFPictureHead first lets SkipToPicture consume the extensions, then
 * reads the descriptor, which leaves the giflib handle at the picture's code data. A caller must
 * therefore pass a freshly opened handle and read the codes next.
 */
#include "gui/drawing/images/GIFPicture.h"

#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"

namespace {

// A 12-bit code can stand for up to 4096 pixels.
constexpr int64_t kGIFBytesPerInputByte = 4096 * 4;

// Walks the records before the first picture, keeping the transparent index of a graphic control
// block among them.
bool SkipToPicture(GifFileType* gif, int& transparent) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (true) {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) return true;
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* extension = nullptr;
        if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return false;
        while (extension) {
            // The first byte of a sub-block is its length, so shorter ones are passed over. A
            // later control block replaces an earlier one's index, even with -1 when it declares
            // no transparency.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return false;
        }
    }
}

} // namespace

namespace images {

bool ReadGIFPictureHead(GifFileType* gif, int64_t fileSize, YGIFPictureHead& head) {
    if (!SkipToPicture(gif, head.transparent) || DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    head.width = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    head.height = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    // The plausibility test covers the screen only; the picture's sides need their own, since its
    // descriptor may differ from the screen.
    if (!IsPlausibleSize(head.width, head.height, fileSize, kGIFBytesPerInputByte) || desc.Width <= 0 ||
        desc.Height <= 0 || desc.Width > YBitmap::kMaxSide || desc.Height > YBitmap::kMaxSide)
        return false;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    for (int i = 0; i < 256; ++i) {
        // Filling all 256 entries lets any byte index be looked up without a range check.
        head.palette[i] = YColor{0, 0, 0, 255};
        if (map && i < map->ColorCount)
            head.palette[i] = YColor{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 255};
    }
    if (head.transparent >= 0 && head.transparent < 256) head.palette[head.transparent].alpha = 0;
    return true;
}

} // namespace images
