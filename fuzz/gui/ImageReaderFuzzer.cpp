// libFuzzer targets for the image readers, one binary per reader chosen by KW_FUZZ_READER when
// built (png, jpeg, tga, tiff, gif, yimg, mask). A read may fail only with a YException; a picture
// it accepts must have every one of its pixels readable, and a failed read leaves the bitmap as it
// was. Built by scripts/fuzz only.

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef KW_FUZZ_READER
#error "KW_FUZZ_READER names the reader"
#endif

namespace {

constexpr const char* kReader = KW_FUZZ_READER;

bool Is(const char* name) { return std::strcmp(kReader, name) == 0; }

void Read(YBitmap& bitmap, YStream& stream) {
    if (Is("png")) images::ReadPNGImage(bitmap, stream);
    if (Is("jpeg")) images::ReadJPEGImage(bitmap, stream);
    if (Is("tga")) images::ReadTGAImage(bitmap, stream);
    if (Is("tiff")) images::ReadTIFFImage(bitmap, stream);
    if (Is("gif")) images::ReadGIFImage(bitmap, stream);
    if (Is("yimg")) YBitmap::LoadYIMG(bitmap, stream);
}

uint32_t Touch(const uint8_t* bytes, int64_t count) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Is("mask")) {
        YAlphaMask mask;
        try {
            mask.LoadFromMemory(data, static_cast<int64_t>(size), true);
        } catch (const YException&) {
            return 0;
        }
        Touch(mask.GetBytes(), int64_t{mask.GetWidth()} * mask.GetHeight());
        return 0;
    }
    YMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int64_t>(size));
    YBitmap bitmap(1, 1);
    bitmap.Fill(YColor{1, 2, 3, 4});
    try {
        Read(bitmap, stream);
    } catch (const YException&) {
        if (bitmap.GetWidth() != 1 || bitmap.GetHeight() != 1 || !(bitmap.PixelAt(0, 0) == YColor{1, 2, 3, 4}))
            __builtin_trap();
        return 0;
    }
    Touch(reinterpret_cast<const uint8_t*>(bitmap.GetPixels()), int64_t{bitmap.GetWidth()} * bitmap.GetHeight() * 4);
    return 0;
}
