// The framework's own picture files: "YIMG", a 32-bit type, width and height (little-endian), then
// for type 0 the BGRA pixels as one zlib stream, for type 1 a 32-bit length, a JPEG of the colours
// and the alpha bytes as one zlib stream.

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStream.h"
#include "core/streams/YZLIBStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Deflate tops out near 1032 output bytes per input byte, so 1100 lies just above what a zlib
// stream can reach.
constexpr int64_t kZlibBytesPerInputByte = 1100;

[[noreturn]] void ThrowCorrupt() { throw YException("YIMG file is corrupt.", YErrorCode::ReadWrite); }

uint32_t ReadUInt32LE(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads exactly count bytes into memory that grows as they arrive; a short stream is corrupt.
void ReadExactly(YStream& stream, std::vector<uint8_t>& bytes, int64_t count) {
    bytes.clear();
    while (static_cast<int64_t>(bytes.size()) < count) {
        const int64_t have = static_cast<int64_t>(bytes.size());
        // The first piece is at most 64 KiB and later ones at most double what has arrived, so a
        // false length in the file fails before much memory is taken. For count = 200000 the
        // pieces are 65536, 65536 and 68928.
        const int64_t piece = std::min(count - have, std::max<int64_t>(65536, have));
        bytes.resize(static_cast<size_t>(have + piece));
        if (ReadFully(stream, bytes.data() + have, piece) != piece) ThrowCorrupt();
    }
}

void Inflate(YStream& stream, std::vector<uint8_t>& bytes, int64_t count) {
    YZLIBStream inflater;
    inflater.Init(&stream, false, 0);
    ReadExactly(inflater, bytes, count);
}

void LoadYIMGStream(YBitmap& bitmap, YStream& stream) {
    uint8_t header[16];
    if (ReadFully(stream, header, sizeof(header)) != static_cast<int64_t>(sizeof(header)) ||
        std::memcmp(header, "YIMG", 4) != 0)
        ThrowCorrupt();
    const uint32_t type = ReadUInt32LE(header + 4);
    const auto width = static_cast<int32_t>(ReadUInt32LE(header + 8));
    const auto height = static_cast<int32_t>(ReadUInt32LE(header + 12));
    // Tested before the size, so a file of a newer type gets this message and not the one for a
    // corrupt file.
    if (type > 1)
        throw YException("Unknown YIMG file type. Please update the software.", YErrorCode::ReadWrite);
    if (!images::IsPlausibleSize(width, height, images::StreamSizeOrUnknown(stream), kZlibBytesPerInputByte))
        ThrowCorrupt();
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than an int32_t holds.
    const int64_t count = int64_t{width} * height;
    std::vector<uint8_t> bytes;
    // Decoding goes into a local bitmap, so a file that fails halfway leaves the caller's bitmap
    // unchanged until the Assign at the end.
    YBitmap decoded;
    if (type == 0) {
        Inflate(stream, bytes, count * 4);
        decoded.SetSize(width, height);
        std::memcpy(static_cast<void*>(decoded.GetPixels()), bytes.data(), bytes.size());
    } else {
        uint8_t lengthBytes[4];
        if (ReadFully(stream, lengthBytes, 4) != 4) ThrowCorrupt();
        ReadExactly(stream, bytes, ReadUInt32LE(lengthBytes));
        // The JPEG carries its own size, which must equal the header's: the alpha loop below
        // writes width x height pixels and would run past a smaller picture.
        if (!images::DecodeJPEGMemory(decoded, bytes.data(), static_cast<int64_t>(bytes.size())) ||
            decoded.GetWidth() != width || decoded.GetHeight() != height)
            ThrowCorrupt();
        // ReadExactly took the JPEG's bytes and no more, so the stream now stands at the alpha
        // data. The buffer can be reused because the JPEG is already decoded.
        Inflate(stream, bytes, count);
        YColor* pixels = decoded.GetPixels();
        for (int64_t i = 0; i < count; ++i) pixels[i].alpha = bytes[static_cast<size_t>(i)];
    }
    bitmap.Assign(decoded);
}

} // namespace

void YBitmap::LoadYIMG(YBitmap& bitmap, YStream& stream) {
    try {
        LoadYIMGStream(bitmap, stream);
    } catch (const YException& error) {
        // The unknown type is told apart by its message alone, so this text and the one thrown in
        // LoadYIMGStream must be changed together.
        if (error.GetMessage().CompareNoCase("Unknown YIMG file type. Please update the software.") == 0) throw;
        // Inflate and stream failures inside the file are the file's fault.
        ThrowCorrupt();
    }
}

void YBitmap::LoadYIMGData(YBitmap& bitmap, const void* data, int32_t size) {
    LoadYIMGFromMemory(bitmap, data, size);
}

void YBitmap::LoadYIMGFromMemory(YBitmap& bitmap, const void* data, int64_t size) {
    YMemoryStream stream;
    // A negative size is taken as empty, and the header read then fails as corrupt.
    stream.AttachBuffer(data, std::max<int64_t>(size, 0));
    LoadYIMG(bitmap, stream);
}
