// Truevision TGA: uncompressed and run-length types 1 (colour-mapped), 2 (true colour) and
// 3 (grey) and their compressed forms 9, 10 and 11, at 8, 15/16, 24 and 32 bits, either origin.

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A run packet of 128 one-byte pixels takes two bytes.
constexpr int64_t kTGABytesPerInputByte = 64 * 4;

// Buffers a forward-only walk through the stream, so that the decoding loops can ask for single
// bytes or small pieces without a stream call for each. Bytes from m_position up to m_size are
// still unread; when the two meet, the next request refills. Filling reads ahead, so after
// decoding the stream may stand beyond the last byte of the picture.
class TGAInput {
public:
    explicit TGAInput(YStream& stream) : m_stream(stream) {}
    // Throws the load error when the stream ends first.
    void Read(void* buffer, int64_t count) {
        int64_t done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (done < count) {
            if (m_position == m_size) Refill();
            // A request may span several fills. With 10 bytes left and 18 wanted, the first pass
            // copies 10, the next refills and copies 8. A count of zero never enters the loop, so
            // it cannot trigger a refill at the end of the stream.
            const int64_t step = std::min(count - done, m_size - m_position);
            std::memcpy(out + done, m_buffer + m_position, static_cast<size_t>(step));
            m_position += step;
            done += step;
        }
    }
    uint8_t Byte() {
        if (m_position == m_size) Refill();
        return m_buffer[m_position++];
    }
    // The next count bytes (at most kMaxTake) in one piece: straight from the buffer when they are
    // there, else gathered into a scratch block.
    const uint8_t* Take(int64_t count) {
        // The pointer stays good only until the next call on this object, since a refill
        // overwrites m_buffer and another gathered piece overwrites m_scratch. Callers convert the
        // bytes before they ask for more.
        if (m_size - m_position >= count) {
            const uint8_t* bytes = m_buffer + m_position;
            m_position += count;
            return bytes;
        }
        Read(m_scratch, count);
        return m_scratch;
    }
    [[noreturn]] void Fail() { images::ThrowLoadError(m_stream); }
    // 4096 pixels of four bytes, the largest step DecodePixels takes; raising its step or the
    // widest pixel form means raising this too, or Take would write past m_scratch.
    static constexpr int64_t kMaxTake = 4096 * 4;

private:
    // Replaces the whole buffer, so it may run only once every buffered byte has been used.
    // Getting nothing here is an error, because it is called only when at least one more byte is
    // needed.
    void Refill() {
        m_size = ReadFully(m_stream, m_buffer, sizeof(m_buffer));
        m_position = 0;
        if (m_size <= 0) images::ThrowLoadError(m_stream);
    }

    YStream& m_stream;
    uint8_t m_buffer[65536];
    uint8_t m_scratch[kMaxTake];
    // Equal position and size mean an empty buffer, so the first request fills it.
    int64_t m_position = 0;
    int64_t m_size = 0;
};

// Low byte first, whatever the host's byte order: 0x40 0x01 gives 0x0140, or 320.
uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// 5-bit channels widened to 8 bits by scaling: level * 255 / 31, truncated.
uint8_t Widen5(uint32_t value) { return static_cast<uint8_t>(value * 255 / 31); }

YColor ColorOf(const uint8_t* p, int32_t bytesPerPixel, bool grey) {
    switch (bytesPerPixel) {
    case 1:
        return YColor{p[0], p[0], p[0], 255};
    case 2: {
        if (grey) return YColor{p[0], p[0], p[0], p[1]};
        // Three 5-bit channels from the lowest bits up; the top bit is ignored and the result is
        // opaque. 0x7C00 gives 0, 0 and 31, the last widened to 255.
        const uint32_t v = Word(p);
        return YColor{Widen5(v & 31), Widen5(v >> 5 & 31), Widen5(v >> 10 & 31), 255};
    }
    case 3:
        return YColor{p[0], p[1], p[2], 255};
    default:
        return YColor{p[0], p[1], p[2], p[3]};
    }
}

// The pixel forms: each reads its bytes and gives the colour.
struct GreyPixel {
    static constexpr int32_t kBytes = 1;
    YColor operator()(const uint8_t* p) const { return YColor{p[0], p[0], p[0], 255}; }
};
struct GreyAlphaPixel {
    static constexpr int32_t kBytes = 2;
    YColor operator()(const uint8_t* p) const { return YColor{p[0], p[0], p[0], p[1]}; }
};
struct Pixel15 {
    static constexpr int32_t kBytes = 2;
    YColor operator()(const uint8_t* p) const { return ColorOf(p, 2, false); }
};
struct Pixel24 {
    static constexpr int32_t kBytes = 3;
    YColor operator()(const uint8_t* p) const { return YColor{p[0], p[1], p[2], 255}; }
};
struct Pixel32 {
    static constexpr int32_t kBytes = 4;
    YColor operator()(const uint8_t* p) const { return YColor{p[0], p[1], p[2], p[3]}; }
};
// Borrows the palette, which must stay alive and unresized while pixels are decoded. An index
// beyond its end gives opaque black instead of reading outside it.
template <int32_t Bytes> struct MappedPixel {
    static constexpr int32_t kBytes = Bytes;
    const YColor* palette;
    size_t size;
    YColor operator()(const uint8_t* p) const {
        const uint32_t index = Bytes == 1 ? p[0] : Word(p);
        return index < size ? palette[index] : YColor{0, 0, 0, 255};
    }
};

// Reads count pixels, plain or in run-length packets (which may run across rows; a packet running
// past the picture is a broken file).
template <class Form> void DecodePixels(TGAInput& input, YColor* pixels, int64_t count, bool rle, Form form) {
    constexpr int32_t kBytes = Form::kBytes;
    if (!rle) {
        for (int64_t done = 0; done < count;) {
            const int64_t step = std::min<int64_t>(count - done, 4096);
            const uint8_t* in = input.Take(step * kBytes);
            for (int64_t i = 0; i < step; ++i) pixels[done + i] = form(in + i * kBytes);
            done += step;
        }
        return;
    }
    for (int64_t done = 0; done < count;) {
        const uint8_t packet = input.Byte();
        // The low seven bits hold the length less one: 0x83 is a run of 4 pixels sharing one
        // stored colour, 0x03 is 4 pixels stored in full.
        const int64_t length = (packet & 0x7F) + 1;
        // Checked before anything is written, as pixels has room for exactly count entries.
        if (done + length > count) input.Fail();
        if (packet & 0x80) {
            const YColor color = form(input.Take(kBytes));
            std::fill_n(pixels + done, length, color);
        } else {
            const uint8_t* in = input.Take(length * kBytes);
            for (int64_t i = 0; i < length; ++i) pixels[done + i] = form(in + i * kBytes);
        }
        done += length;
    }
}

} // namespace

namespace images {

// Header, identification field, colour map and pixels are consumed in file order, since the input
// cannot go back. Pixels are decoded in stored order first and turned the right way up afterwards,
// which lets packets cross row ends freely.
static void ReadTGA(YBitmap& bitmap, YStream& stream) {
    TGAInput input(stream);
    uint8_t header[18];
    input.Read(header, sizeof(header));
    const int32_t idLength = header[0];
    const int32_t mapType = header[1];
    const int32_t type = header[2];
    const int32_t mapFirst = Word(header + 3);
    const int32_t mapLength = Word(header + 5);
    const int32_t mapDepth = header[7];
    const int32_t width = Word(header + 12);
    const int32_t height = Word(header + 14);
    const int32_t depth = header[16];
    const int32_t descriptor = header[17];
    // Bit 3 marks the run-length forms: type 10 splits into base type 2 and rle.
    const int32_t baseType = type & ~8;
    const bool rle = (type & 8) != 0;
    const bool mapped = baseType == 1;
    const bool grey = baseType == 3;
    const bool depthFits = mapped ? depth == 8 || depth == 16
                                  : (grey ? depth == 8 || depth == 16 : depth == 15 || depth == 16 || depth == 24 || depth == 32);
    if (baseType < 1 || baseType > 3 || type > 11 || !depthFits || (mapped && mapType != 1) ||
        !IsPlausibleSize(width, height, StreamSizeOrUnknown(stream), kTGABytesPerInputByte))
        ThrowLoadError(stream);

    // The length comes from one byte, so at most 255 bytes land here.
    uint8_t skipped[256];
    input.Read(skipped, idLength);
    std::vector<YColor> palette;
    // A map is read even when the pixels don't use it, because its bytes lie before theirs.
    if (mapType == 1) {
        // Rounds up to whole bytes: 15 bits take 2, 24 take 3.
        const int32_t entryBytes = (mapDepth + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) ThrowLoadError(stream);
        std::vector<uint8_t> entries(static_cast<size_t>(mapLength) * entryBytes);
        input.Read(entries.data(), static_cast<int64_t>(entries.size()));
        // The map may begin at a later index. With mapFirst 16 and mapLength 240 the palette has
        // 256 entries, and the first 16 stay opaque black.
        palette.resize(static_cast<size_t>(mapFirst) + mapLength, YColor{0, 0, 0, 255});
        for (int32_t i = 0; i < mapLength; ++i)
            palette[static_cast<size_t>(mapFirst + i)] = ColorOf(&entries[static_cast<size_t>(i) * entryBytes], entryBytes, false);
    }

    const int32_t bytesPerPixel = (depth + 7) / 8;
    // Widened before multiplying: 65535 by 65535 does not fit in 32 bits.
    const int64_t count = int64_t{width} * height;
    // The block owns the memory until Release, so an error thrown during decoding does not leak
    // it.
    YPixelBlock block(std::malloc(static_cast<size_t>(count) * 4));
    if (!block.Get()) ThrowLoadError(stream);
    auto* pixels = static_cast<YColor*>(block.Get());
    // The pixel form is chosen once; the loops run specialised for it.
    if (mapped) {
        if (bytesPerPixel == 1)
            DecodePixels(input, pixels, count, rle, MappedPixel<1>{palette.data(), palette.size()});
        else
            DecodePixels(input, pixels, count, rle, MappedPixel<2>{palette.data(), palette.size()});
    } else if (grey) {
        if (bytesPerPixel == 1)
            DecodePixels(input, pixels, count, rle, GreyPixel{});
        else
            DecodePixels(input, pixels, count, rle, GreyAlphaPixel{});
    } else if (bytesPerPixel == 2) {
        DecodePixels(input, pixels, count, rle, Pixel15{});
    } else if (bytesPerPixel == 3) {
        DecodePixels(input, pixels, count, rle, Pixel24{});
    } else {
        DecodePixels(input, pixels, count, rle, Pixel32{});
    }
    // Rows are stored from the bottom up unless the descriptor says the origin is at the top.
    if (!(descriptor & 0x20))
        for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels + int64_t{top} * width, pixels + int64_t{top + 1} * width,
                             pixels + int64_t{bottom} * width);
    // Bit 4 of the descriptor stores each row from the right.
    if (descriptor & 0x10)
        for (int32_t y = 0; y < height; ++y) std::reverse(pixels + int64_t{y} * width, pixels + int64_t{y + 1} * width);
    // Ownership passes on last, once decoding and reordering are done; a broken file fails before
    // the bitmap is touched.
    bitmap.AdoptPixels(block.Release(), width, height);
}

void ReadTGAImage(YBitmap& bitmap, YStream& stream) {
    try {
        ReadTGA(bitmap, stream);
    } catch (const YException&) {
        ThrowLoadError(stream);
    }
}

} // namespace images
