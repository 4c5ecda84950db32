// Pictures decoded from memory take a path of their own for plain eight-bit RGB and RGBA files;
// whatever it makes of a file must be what the stream reader (libpng throughout) makes of it:
// the same verdict and the same pixels.

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/raster/YBitmap.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string BigEndian32(uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

std::string Chunk(const char* type, const std::string& data) {
    const std::string typed = std::string(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return BigEndian32(static_cast<uint32_t>(data.size())) + typed + BigEndian32(static_cast<uint32_t>(crc));
}

// A picture whose zlib stream is cut into IDAT chunks at the given offsets.
std::string Png(uint32_t width, uint32_t height, int channels, const std::string& zlibStream,
                const std::vector<size_t>& cuts = {}) {
    const char colourType = channels == 3 ? 2 : 6;
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                      Chunk("IHDR", BigEndian32(width) + BigEndian32(height) + std::string{8, colourType, 0, 0, 0});
    size_t from = 0;
    for (const size_t cut : cuts) {
        png += Chunk("IDAT", zlibStream.substr(from, cut - from));
        from = cut;
    }
    return png + Chunk("IDAT", zlibStream.substr(from)) + Chunk("IEND", "");
}

// Rows of small steps and some noise (ties for the Paeth filter), row y filtered with filter
// y mod 5 (any bytes are a valid filtered row).
std::string FilteredRows(uint32_t width, uint32_t height, int channels, uint32_t seed) {
    std::mt19937 random(seed);
    std::string rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows += static_cast<char>(y % 5);
        for (uint32_t i = 0; i < width * channels; ++i) rows += static_cast<char>(random() % 9 == 0 ? random() : random() % 3);
    }
    return rows;
}

std::string Compress(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    return packed;
}

// The pixels, or nothing when the file is refused.
std::optional<std::string> FromMemory(const std::string& png) {
    YBitmap bitmap;
    if (!images::DecodePNGMemory(bitmap, png.data(), static_cast<int64_t>(png.size()))) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bitmap.GetPixels()), size_t(bitmap.GetWidth()) * bitmap.GetHeight() * 4);
}

std::optional<std::string> FromStream(const std::string& png) {
    YMemoryStream stream;
    stream.AttachBuffer(png.data(), static_cast<int64_t>(png.size()));
    YBitmap bitmap;
    try {
        images::ReadPNGImage(bitmap, stream);
    } catch (const YException&) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bitmap.GetPixels()), size_t(bitmap.GetWidth()) * bitmap.GetHeight() * 4);
}

// The stream's first two bytes replaced, the check bits made right again unless told not to.
std::string WithHeader(std::string stream, uint8_t method, uint8_t flags, bool fixCheck = true) {
    if (fixCheck) flags = static_cast<uint8_t>((flags & 0xE0) + (31 - ((method << 8) + (flags & 0xE0)) % 31) % 31);
    stream[0] = static_cast<char>(method);
    stream[1] = static_cast<char>(flags);
    return stream;
}

constexpr uint32_t kWidth = 37, kHeight = 23;

} // namespace

// Every filter, both layouts, the stream whole or cut anywhere (a cut inside the two header bytes
// or the four checksum bytes included, and an empty IDAT chunk): decoded, as the stream reader does.
TEST(PNGMemoryDecode, EveryFilterAndEveryCutOfTheStreamDecodesAsTheReader) {
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const std::string stream = Compress(FilteredRows(kWidth, kHeight, channels, 5 + channels));
        const size_t n = stream.size();
        const std::vector<std::vector<size_t>> cutsList = {
            {}, {1}, {2}, {3}, {n / 2, n / 2}, {n - 4}, {n - 2}, {n - 1}, {2, 9, 200, 201, n - 3},
        };
        for (const auto& cuts : cutsList) {
            SCOPED_TRACE(testing::PrintToString(cuts));
            const std::string png = Png(kWidth, kHeight, channels, stream, cuts);
            const auto reader = FromStream(png);
            ASSERT_TRUE(reader.has_value());
            EXPECT_TRUE(FromMemory(png) == reader);
        }
    }
}

// Every filter at widths that leave a part of a row after its whole sixteen bytes (and pictures one
// or two pixels wide), and in a picture tall enough to be inflated in several bands, whose rows of
// every filter then follow a row undone with the band before: decoded, as the stream reader does.
TEST(PNGMemoryDecode, EveryFilterAtEveryWidthDecodesAsTheReader) {
    struct Case {
        uint32_t width;
        uint32_t height;
    } const cases[] = {{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {16, 10}, {17, 10}, {21, 10}, {4000, 100}};
    for (const int channels : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(std::vector<uint32_t>{uint32_t(channels), c.width, c.height}));
            const std::string stream = Compress(FilteredRows(c.width, c.height, channels, c.width + channels));
            const std::string png = Png(c.width, c.height, channels, stream, {stream.size() / 3, stream.size() / 2});
            const auto reader = FromStream(png);
            ASSERT_TRUE(reader.has_value());
            EXPECT_TRUE(FromMemory(png) == reader);
        }
    }
}

// A wrong checksum, a header zlib refuses (check bits, method, window, preset dictionary), a stream
// cut short and an unknown row filter are refused as the reader refuses them. The reader lets
// through what it only meets after the last row (a checksum in a chunk of its own, data after the
// stream, rows too many), and a stream of a smaller window or another level mark; so does this path.
TEST(PNGMemoryDecode, DamagedStreamsGetTheReadersVerdict) {
    const std::string rows = FilteredRows(kWidth, kHeight, 4, 3);
    const std::string stream = Compress(rows);
    const auto method = static_cast<uint8_t>(stream[0]), flags = static_cast<uint8_t>(stream[1]);
    std::string badChecksum = stream;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    std::string badFilter = rows;
    badFilter[(kWidth * 4 + 1) * 7] = 5;
    struct Case {
        const char* name;
        std::string stream;
        bool refused;
    } const cases[] = {
        {"checksum", badChecksum, true},
        {"checksum in the last chunk", badChecksum, false},
        {"check bits", WithHeader(stream, method, static_cast<uint8_t>(flags ^ 1), false), true},
        {"method 7", WithHeader(stream, 0x77, flags), true},
        {"window 8", WithHeader(stream, 0x88, flags), true},
        {"preset dictionary", WithHeader(stream, method, static_cast<uint8_t>(flags | 0x20)), true},
        {"no checksum", stream.substr(0, stream.size() - 4), true},
        {"short checksum", stream.substr(0, stream.size() - 1), true},
        {"data after the checksum", stream + std::string(1, '\0'), false},
        {"one row missing", Compress(rows.substr(0, rows.size() - (kWidth * 4 + 1))), true},
        {"one row too many", Compress(rows + rows.substr(0, kWidth * 4 + 1)), false},
        {"unknown filter", Compress(badFilter), true},
        {"level mark", WithHeader(stream, method, static_cast<uint8_t>(flags ^ 0x40)), false},
        {"window 4 KiB", WithHeader(stream, 0x48, flags), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<size_t> cuts =
            std::string(c.name) == "checksum in the last chunk" ? std::vector<size_t>{c.stream.size() - 4} : std::vector<size_t>{};
        const std::string png = Png(kWidth, kHeight, 4, c.stream, cuts);
        const auto reader = FromStream(png);
        if (c.refused) {
            EXPECT_FALSE(reader.has_value());
        }
        EXPECT_TRUE(FromMemory(png) == reader);
    }
}
