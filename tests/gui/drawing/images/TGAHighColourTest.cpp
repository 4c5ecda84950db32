// 15- and 16-bit TGA pictures (true colour, run-length coded and colour-mapped through 16-bit
// palette entries) against the Python imaging library's decoding of the same bytes.

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/ImageTestSupport.h"
#include "gui/drawing/raster/YBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace imagetest;

namespace {

void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

std::string Header(int type, int width, int height, int depth, int mapLength = 0) {
    std::string h;
    h.push_back(0);                            // no id
    h.push_back(static_cast<char>(mapLength ? 1 : 0));
    h.push_back(static_cast<char>(type));
    Put16(h, 0);                               // first map entry
    Put16(h, static_cast<uint32_t>(mapLength));
    h.push_back(static_cast<char>(mapLength ? 16 : 0));
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, static_cast<uint32_t>(width));
    Put16(h, static_cast<uint32_t>(height));
    h.push_back(static_cast<char>(depth));
    h.push_back(0x20); // top-left origin
    return h;
}

// Every 5-bit level in every channel, with blue, green and red apart from each other, and the
// top bit set on every other pixel (it is not an alpha bit: the descriptor gives no alpha bits).
std::vector<uint16_t> Words() {
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t blue = i % 32, green = (i * 7 + 3) % 32, red = (31 - i % 32);
        words.push_back(static_cast<uint16_t>(blue | green << 5 | red << 10 | (i % 2) << 15));
    }
    return words;
}

struct Picture {
    std::string name;
    std::string bytes;
};

std::vector<Picture> Pictures() {
    const std::vector<uint16_t> words = Words();
    std::vector<Picture> pictures;
    for (const int depth : {15, 16}) {
        std::string plain = Header(2, 16, 4, depth);
        for (uint16_t w : words) Put16(plain, w);
        pictures.push_back({"plain" + std::to_string(depth), plain});
    }
    // Run-length coded, packets within rows: a run, raw packets, a short run.
    std::string rle = Header(10, 16, 4, 16);
    const auto run = [&](int n, uint16_t word) {
        rle.push_back(static_cast<char>(0x80 | (n - 1)));
        Put16(rle, word);
    };
    const auto raw = [&](int n, int from) {
        rle.push_back(static_cast<char>(n - 1));
        for (int i = 0; i < n; ++i) Put16(rle, words[static_cast<size_t>(from + i)]);
    };
    run(16, words[21]);
    raw(16, 16);
    run(4, words[45]);
    raw(12, 36);
    raw(16, 48);
    pictures.push_back({"rle16", rle});
    // Colour-mapped through 64 palette entries of 16 bits, indices of 8 bits.
    std::string mapped = Header(1, 16, 4, 8, 64);
    for (uint16_t w : words) Put16(mapped, w);
    for (int i = 0; i < 64; ++i) mapped.push_back(static_cast<char>((i * 5) % 64));
    pictures.push_back({"mapped", mapped});
    return pictures;
}

// The imaging library's RGBA bytes of the file (it takes no depth 15: the same bytes are given to
// it as depth 16, which lays the pixels out alike).
std::string Reference(const std::string& folder, const std::string& name) {
    const std::string script = folder + "/decode.py";
    WriteBytes(script,
               "import io, sys\n"
               "from PIL import Image\n"
               "data = bytearray(open(sys.argv[1], 'rb').read())\n"
               "if data[16] == 15: data[16] = 16\n"
               "image = Image.open(io.BytesIO(bytes(data))).convert('RGBA')\n"
               "open(sys.argv[2], 'wb').write(image.tobytes())\n");
    const std::string command = std::string(KW_PYTHON) + " " + script + " " + folder + "/" + name + ".tga " + folder +
                                "/" + name + ".rgba";
    if (std::system(command.c_str()) != 0) return {};
    return ReadBytes(folder + "/" + name + ".rgba");
}

} // namespace

TEST(TGAHighColour, FiveBitChannelsMatchTheImagingLibrary) {
    YTempFolder folder("kw-tga16");
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        WriteBytes(folder / (picture.name + ".tga"), picture.bytes);
        const std::string reference = Reference(folder.Path(), picture.name);
        ASSERT_EQ(reference.size(), 16u * 4 * 4) << "the imaging library could not read " << picture.name;
        YMemoryStream stream;
        stream.AttachBuffer(picture.bytes.data(), static_cast<int64_t>(picture.bytes.size()));
        YBitmap bitmap;
        images::ReadTGAImage(bitmap, stream);
        ASSERT_EQ(bitmap.GetSize(), (YSize{16, 4}));
        int mismatches = 0;
        for (int i = 0; i < 64 && mismatches < 5; ++i) {
            const YColor& got = bitmap.GetPixels()[i];
            const auto want = [&](int channel) { return static_cast<uint8_t>(reference[static_cast<size_t>(i * 4 + channel)]); };
            // A 5-bit level widens to 8 bits by scaling (level * 255 / 31), as the library does.
            const int channels[][2] = {{got.red, want(0)}, {got.green, want(1)}, {got.blue, want(2)}};
            for (const auto& [ours, theirs] : channels)
                if (ours != theirs) ++mismatches;
            if (got.alpha != 255 || want(3) != 255) ++mismatches;
            EXPECT_EQ(mismatches, 0) << "pixel " << i << ": ours " << int(got.red) << "," << int(got.green) << ","
                                     << int(got.blue) << "," << int(got.alpha) << " theirs " << int(want(0)) << ","
                                     << int(want(1)) << "," << int(want(2)) << "," << int(want(3));
        }
    }
}
