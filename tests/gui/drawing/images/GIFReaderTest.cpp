// The GIF reader's own LZW decoder against giflib's: every code stream, sound or damaged, gives the
// pixels that giflib's row-by-row decoding gives, or fails where that fails.

#include "core/YException.h"
#include "gui/drawing/images/GIFPicture.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/images/ImageTestSupport.h"
#include "core/streams/YMemoryStream.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace imagetest;

namespace {

struct Decoded {
    bool loaded = false;
    int32_t width = 0, height = 0;
    std::vector<YColor> pixels;
};

struct MemoryInput {
    const std::string& bytes;
    size_t at = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto& input = *static_cast<MemoryInput*>(gif->UserData);
    const size_t step = std::min(static_cast<size_t>(count), input.bytes.size() - input.at);
    std::memcpy(buffer, input.bytes.data() + input.at, step);
    input.at += step;
    return static_cast<int>(step);
}

// The first picture as giflib decodes it, line by line through DGifGetLine after the same records
// and colours as the reader's, and placed on its screen as the reader places it.
bool GiflibPicture(GifFileType* gif, const std::string& bytes, Decoded& result) {
    images::YGIFPictureHead head;
    if (!images::ReadGIFPictureHead(gif, static_cast<int64_t>(bytes.size()), head)) return false;
    const GifImageDesc& desc = gif->Image;
    result.width = head.width;
    result.height = head.height;
    const YColor* palette = head.palette;
    result.pixels.assign(static_cast<size_t>(result.width) * result.height, YColor{0, 0, 0, 0});
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (desc.Interlace ? 4 : 1); ++pass)
        for (int row = desc.Interlace ? kStart[pass] : 0; row < desc.Height; row += desc.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            for (int x = 0; x < desc.Width; ++x) {
                const int64_t sx = int64_t{desc.Left} + x, sy = int64_t{desc.Top} + row;
                if (sx >= 0 && sx < result.width && sy >= 0 && sy < result.height)
                    result.pixels[static_cast<size_t>(sy * result.width + sx)] = palette[line[static_cast<size_t>(x)]];
            }
        }
    return true;
}

Decoded WithGiflib(const std::string& bytes) {
    MemoryInput input{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    Decoded result;
    if (gif) {
        result.loaded = GiflibPicture(gif, bytes, result);
        DGifCloseFile(gif, &error);
    }
    if (!result.loaded) result = Decoded{};
    return result;
}

Decoded WithReader(const std::string& bytes) {
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YBitmap bitmap;
    Decoded result;
    try {
        images::ReadGIFImage(bitmap, stream);
    } catch (const YException&) {
        return result;
    }
    result.loaded = true;
    result.width = bitmap.GetWidth();
    result.height = bitmap.GetHeight();
    result.pixels.assign(bitmap.GetPixels(), bitmap.GetPixels() + static_cast<size_t>(result.width) * result.height);
    return result;
}

// Whether the reader and giflib agree on the bytes; the outcome, for the callers' counts.
bool ExpectGiflibDecoding(const std::string& bytes, bool& loaded) {
    const Decoded expected = WithGiflib(bytes);
    const Decoded got = WithReader(bytes);
    loaded = expected.loaded;
    EXPECT_EQ(got.loaded, expected.loaded);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    if (got.pixels.size() != expected.pixels.size()) return false;
    const bool same = got.pixels.empty() || std::memcmp(got.pixels.data(), expected.pixels.data(), got.pixels.size() * 4) == 0;
    EXPECT_TRUE(same);
    return same && got.loaded == expected.loaded;
}

// A GIF of one width x height picture of the given LZW data on a 256-colour table, with colour 3
// transparent.
std::string GIFOf(int width, int height, int rootBits, const std::string& data, bool interlaced) {
    const auto word = [](int value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; };
    std::string gif = "GIF89a" + word(width) + word(height) + std::string("\xF7\0\0", 3);
    for (int i = 0; i < 256; ++i) gif += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    gif += std::string("!\xF9\x04\x01\0\0\x03\0", 8);
    gif += "," + word(0) + word(0) + word(width) + word(height) + static_cast<char>(interlaced ? 0x40 : 0);
    gif += static_cast<char>(rootBits);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        gif += static_cast<char>(block.size()) + block;
    }
    return gif + std::string("\0;", 2);
}

// A random code stream packed at the widths a decoder reads it with (one bit over the root size
// after each clear code, one more as the count of codes read since passes each power of two, up to
// 12). Most codes are what an encoder writes: pixels, entries made, the entry that the code itself
// makes; `damage` in a thousand are not: entries not made yet, early clear and end codes, any
// value. Long stretches without a clear code fill the table.
struct CodeStream {
    std::string data;
    size_t pixels = 0;    // indices of the sound codes
    bool damaged = false; // whether it holds a damaged code
};

CodeStream RandomCodes(std::mt19937& random, int rootBits, int count, int damage, bool clears) {
    const int clear = 1 << rootBits;
    int running = clear + 2, bits = rootBits + 1, limit = 1 << bits, last = -1;
    std::vector<size_t> length(4096, 1);
    CodeStream stream;
    uint64_t held = 0;
    int heldBits = 0;
    for (int i = 0; i < count; ++i) {
        const int slot = std::min(running + 1, 4097) - 2;
        const int roll = static_cast<int>(random() % 1000);
        int code = static_cast<int>(random() % clear);
        if (roll < damage) {
            stream.damaged = true;
            const int kind = static_cast<int>(random() % 4);
            code = kind == 0 ? clear + 1 : kind == 1 ? static_cast<int>(random() % 4096) : slot + 1 + static_cast<int>(random() % 8);
            if (kind == 3) code = clear;
        } else if (roll < 560 && slot > clear + 2) {
            code = clear + 2 + static_cast<int>(random() % static_cast<unsigned>(slot - clear - 2));
        } else if (roll < 680 && last >= 0) {
            code = slot;
        } else if (roll < 682 && clears) {
            code = clear;
        }
        code &= (1 << bits) - 1;
        held |= uint64_t(code) << heldBits;
        for (heldBits += bits; heldBits >= 8; heldBits -= 8, held >>= 8) stream.data += static_cast<char>(held & 0xFF);
        if (running < 4097 && ++running > limit && bits < 12) {
            limit <<= 1;
            ++bits;
        }
        if (code == clear) {
            running = clear + 2;
            bits = rootBits + 1;
            limit = 1 << bits;
            last = -1;
            continue;
        }
        const size_t made = code < clear ? 1 : code == slot ? length[static_cast<size_t>(std::max(last, 0))] + 1
                                                             : length[static_cast<size_t>(std::min(code, 4095))];
        if (last >= 0 && slot < 4096) length[static_cast<size_t>(slot)] = length[static_cast<size_t>(last)] + 1;
        stream.pixels += made;
        last = code;
    }
    if (heldBits > 0) stream.data += static_cast<char>(held & 0xFF);
    return stream;
}

} // namespace

// Random streams of every root size, sound and damaged, in pictures that use up their codes or
// want more than the codes give.
TEST(GIFReader, CodeStreamsDecodeAsGiflibDecodesThem) {
    std::mt19937 random(11);
    int loaded = 0, damagedLoaded = 0, failed = 0;
    for (int rootBits = 0; rootBits <= 8; ++rootBits)
        for (int damage : {0, 2, 20}) {
            for (int round = 0; round < 12; ++round) {
                SCOPED_TRACE(testing::Message() << "root " << rootBits << " damage " << damage << " round " << round);
                const int count = round % 3 == 0 ? 5000 + static_cast<int>(random() % 3000) : 1 + static_cast<int>(random() % 600);
                const CodeStream stream = RandomCodes(random, rootBits, count, damage, round % 3 != 0);
                const int width = 1 + static_cast<int>(random() % 70);
                const int height = std::max<int>(1, static_cast<int>(stream.pixels / static_cast<size_t>(width))) + (round % 4 == 1);
                bool ok = false;
                if (!ExpectGiflibDecoding(GIFOf(width, height, rootBits, stream.data, round % 2 == 1), ok)) return;
                loaded += ok;
                damagedLoaded += ok && stream.damaged;
                failed += !ok;
            }
        }
    // Root sizes over eight bits are refused.
    for (int rootBits : {9, 12}) {
        bool ok = true;
        ASSERT_TRUE(ExpectGiflibDecoding(GIFOf(4, 4, rootBits, std::string(40, '\x55'), false), ok));
        EXPECT_FALSE(ok);
    }
    // The streams reach both outcomes, and damage that giflib reads through is read through alike.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(failed, 40);
    EXPECT_GT(damagedLoaded, 10);
}

// The corpus's GIF files (written by the Python imaging library: interlaced, transparent, of
// several frames, with the picture's own colour table, one large enough for clear codes), whole,
// cut at every length step and with damaged bytes.
TEST(GIFReader, CutAndDamagedFilesDecodeAsGiflibDecodesThem) {
    YTempFolder folder("kw-drawing-gif-corpus");
    ASSERT_EQ(RunTool("corpus " + (folder / "")), 0);
    std::mt19937 random(3);
    int files = 0, loaded = 0;
    for (const auto& file : fs::directory_iterator(folder.Path())) {
        if (file.path().extension() != ".gif") continue;
        SCOPED_TRACE(file.path().filename().string());
        ++files;
        const std::string bytes = ReadBytes(file.path().string());
        bool ok = false;
        ASSERT_TRUE(ExpectGiflibDecoding(bytes, ok));
        ASSERT_TRUE(ok);
        const size_t step = std::max<size_t>(1, bytes.size() / 97);
        for (size_t keep = 0; keep < bytes.size(); keep += step) {
            SCOPED_TRACE(keep);
            ASSERT_TRUE(ExpectGiflibDecoding(bytes.substr(0, keep), ok));
        }
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(round);
            std::string damaged = bytes;
            for (int i = 0; i <= round % 4; ++i)
                damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
            ASSERT_TRUE(ExpectGiflibDecoding(damaged, ok));
            loaded += ok;
        }
    }
    EXPECT_GE(files, 5);
    EXPECT_GT(loaded, 30);
}
