/*
 * Gives the image readers their common load error, a size check made before pixels are allocated,
 * and ways to take in a stream's bytes. Stream exceptions become -1 or false here, so a reader can
 * clean up and then raise the load error itself. ReadWholeStreamInPlace falls back on
 * ReadWholeStream, which reads through ReadNoThrow.
 */
#include "gui/drawing/images/ImageSupport.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YStream.h"

#include <algorithm>

namespace images {

void ThrowLoadError(const YString& name) {
    throw YException(YFormatter("Could not load image \"{0}\".").AddText(name), YErrorCode::ReadWrite);
}

void ThrowLoadError(YStream& stream) { ThrowLoadError(stream.GetName()); }

int64_t StreamSizeOrUnknown(YStream& stream) {
    try {
        return stream.GetSize();
    } catch (...) {
        return -1;
    }
}

bool IsPlausibleSize(int64_t width, int64_t height, int64_t bytesPresent, int64_t bytesPerInputByte) {
    if (!YBitmap::IsAcceptableSize(width, height)) return false;
    // With an unknown stream size only the bitmap's own limits apply.
    if (bytesPresent < 0) return true;
    constexpr int64_t kSmallPictureBytes = int64_t{16} << 20;
    // At 16384 bytes per input byte, a 1000-byte file gets the 16 MiB floor, enough for 2048 x
    // 2048 pixels, while 2000 bytes allow 32768000.
    const int64_t allowed = std::max(kSmallPictureBytes, bytesPresent * bytesPerInputByte);
    return width * height * 4 <= allowed;
}

int64_t ReadNoThrow(YStream& stream, void* buffer, int64_t count) noexcept {
    try {
        return ReadFully(stream, buffer, count);
    } catch (...) {
        return -1;
    }
}

bool ReadWholeStream(YStream& stream, YPixelBlock& block, int64_t& size, int64_t limit) noexcept {
    size = 0;
    int64_t capacity = 0;
    while (true) {
        if (size == capacity) {
            // A full buffer does not show that the stream has ended, so exactly `limit` bytes fail
            // too.
            if (capacity >= limit) return false;
            const int64_t grown = std::min(limit, std::max<int64_t>(65536, capacity * 2));
            void* bigger = std::realloc(block.Get(), static_cast<std::size_t>(grown));
            if (!bigger) return false;
            // realloc has already disposed of the old block, so it must be released first or Reset
            // would free it twice.
            block.Release();
            block.Reset(bigger);
            capacity = grown;
        }
        const int64_t got = ReadNoThrow(stream, static_cast<uint8_t*>(block.Get()) + size, capacity - size);
        if (got < 0) return false;
        size += got;
        if (size < capacity) return true;
    }
}

bool ReadWholeStreamInPlace(YStream& stream, YPixelBlock& block, const uint8_t*& data, int64_t& size,
                            int64_t limit) noexcept {
    if (auto* memory = dynamic_cast<YMemoryStream*>(&stream)) {
        const int64_t position = memory->GetPosition();
        size = std::max<int64_t>(0, memory->GetSize() - position);
        // Matches ReadWholeStream, which also refuses a size equal to the limit.
        if (size >= limit) return false;
        data = memory->GetData() + position;
        memory->Seek(0, YSeekOrigin::FromEnd);
        return true;
    }
    if (!ReadWholeStream(stream, block, size, limit)) return false;
    data = static_cast<const uint8_t*>(block.Get());
    return true;
}

} // namespace images
