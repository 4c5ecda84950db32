#pragma once

#include "core/values/YColor.h"

#include <cstdint>
#include <cstdlib>

class YBitmap;
class YStream;
class YString;

namespace images {

// Throws "Could not load image "{0}"." (code 256) with the name.
[[noreturn]] void ThrowLoadError(const YString& name);
// The load error named after the stream (a file stream's name is its path).
[[noreturn]] void ThrowLoadError(YStream& stream);

// The stream's size, or -1 when the stream cannot tell.
int64_t StreamSizeOrUnknown(YStream& stream);

// Whether a declared picture may be decoded: sides and total size within the bitmap's limits, and
// its 32-bit pixels no more than the format's best compression ratio times the bytes present (with
// a floor for small files), so that a tiny hostile header cannot make the reader reserve gigabytes.
bool IsPlausibleSize(int64_t width, int64_t height, int64_t bytesPresent, int64_t bytesPerInputByte);

// Reads at most count bytes, catching every failure: -1 when the stream threw. For the callbacks
// that the C libraries call, which must never let an exception through their frames.
int64_t ReadNoThrow(YStream& stream, void* buffer, int64_t count) noexcept;

// A block from malloc, freed unless released: what a reader decodes into before the bitmap takes it.
class YPixelBlock {
public:
    YPixelBlock() = default;
    explicit YPixelBlock(void* pixels) : m_pixels(pixels) {}
    YPixelBlock(const YPixelBlock&) = delete;
    YPixelBlock& operator=(const YPixelBlock&) = delete;
    ~YPixelBlock() { std::free(m_pixels); }
    void Reset(void* pixels) {
        std::free(m_pixels);
        m_pixels = pixels;
    }
    void* Get() const { return m_pixels; }
    YColor* Release() {
        void* pixels = m_pixels;
        m_pixels = nullptr;
        return static_cast<YColor*>(pixels);
    }

private:
    void* m_pixels = nullptr;
};

// The whole rest of a stream in one malloc block (grown as bytes arrive, never by a size the data
// only claims); false when the stream fails or holds more than the limit.
bool ReadWholeStream(YStream& stream, YPixelBlock& block, int64_t& size, int64_t limit) noexcept;

// The rest of a stream's bytes in one piece, as ReadWholeStream takes them, but a memory stream's
// bytes are used where they lie (the stream is left at its end, as after reading them); any other
// stream's are read into the block. `data` points at the bytes while the block and stream live.
bool ReadWholeStreamInPlace(YStream& stream, YPixelBlock& block, const uint8_t*& data, int64_t& size,
                            int64_t limit) noexcept;

} // namespace images
