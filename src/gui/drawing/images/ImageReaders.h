#pragma once

#include <cstdint>

class YBitmap;
class YStream;
class YString;

namespace images {

class YPixelBlock;

// Each reader decodes the stream's picture into 32-bit BGRA pixels and hands them to the bitmap
// only when the whole picture decoded; any failure throws "Could not load image "{0}"." with the
// stream's name and leaves the bitmap as it was.
void ReadPNGImage(YBitmap& bitmap, YStream& stream);
void ReadJPEGImage(YBitmap& bitmap, YStream& stream);
void ReadTGAImage(YBitmap& bitmap, YStream& stream);
void ReadTIFFImage(YBitmap& bitmap, YStream& stream);
void ReadGIFImage(YBitmap& bitmap, YStream& stream);
// Any of the formats above or YIMG, recognised by its first bytes (TGA, which has no signature,
// when nothing else matches). The stream must be able to go back to its start.
void ReadAnyImage(YBitmap& bitmap, YStream& stream);
// JPEG and PNG bytes in memory; false when they do not decode (the bitmap is then unchanged).
bool DecodeJPEGMemory(YBitmap& bitmap, const void* data, int64_t size);
bool DecodePNGMemory(YBitmap& bitmap, const void* data, int64_t size);

// The bitmap as a PNG file in memory; false when libpng fails.
bool EncodePNGImage(const YBitmap& bitmap, YPixelBlock& out, int64_t& size);

} // namespace images

// The readers by the names the style code uses.
inline void ReadTGAImage(YBitmap& bitmap, YStream& stream) { images::ReadTGAImage(bitmap, stream); }
inline void ReadJPEGImage(YBitmap& bitmap, YStream& stream) { images::ReadJPEGImage(bitmap, stream); }
