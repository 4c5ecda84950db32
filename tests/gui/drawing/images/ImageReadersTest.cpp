/*
 * Checks image decoding and PNG saving against references made by an external tool, and checks the
 * error texts for bad input. The fixture makes one corpus and its manifest for the suite. The
 * fixture tests read it through PathOf, turn a load into a message with LoadError, and write their
 * altered copies to scratch folders of their own, so the corpus stays the same whatever order they
 * run in. Random damage comes from generators with fixed seeds, so a failing round can be
 * repeated. The bicubic and GIF placement tests need no corpus: one has the tool write its
 * samples, the other builds its files byte by byte.
 */
#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "gui/drawing/images/YPNGData.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/images/ImageTestSupport.h"
#include "system/streams/YFileStream.h"
#include "core/streams/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace imagetest;

namespace {

// The corpus is made once for the suite by the Python imaging library, with its own decoding of
// every file beside it.
class ImageReaders : public testing::Test {
protected:
    // The order matters: the tool writes into the folder, and the manifest can be read only after
    // the tool has finished. The minimum of 30 entries keeps the loops over s_entries from passing
    // without having checked anything.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<YTempFolder>("kw-drawing-corpus");
        ASSERT_EQ(RunTool("corpus " + (*s_folder / "")), 0);
        s_entries = ReadManifest(*s_folder / "manifest.txt");
        ASSERT_GE(s_entries.size(), 30u);
    }
    // Lets go of the folder when the suite ends rather than at program exit. PathOf dereferences
    // s_folder, so it must not be called after this.
    static void TearDownTestSuite() { s_folder.reset(); }

    static std::string PathOf(const std::string& name) { return *s_folder / name; }

    // The message of loading the file, or "" when it loads.
    static std::string LoadError(YBitmap& bitmap, const std::string& path) {
        // Only YException becomes a message. Another kind of exception leaves this method and
        // fails the calling test, so a reader that lets a library's own exception out is noticed.
        try {
            bitmap.LoadFromFile(Utf8Text(path));
        } catch (const YException& e) {
            return Utf8(e.GetMessage());
        }
        return "";
    }

    // Static because googletest builds a new fixture object for each test, while the corpus has to
    // outlive them all. Tests should treat both members as read-only.
    static std::unique_ptr<YTempFolder> s_folder;
    static std::vector<CorpusEntry> s_entries;
};

std::unique_ptr<YTempFolder> ImageReaders::s_folder;
std::vector<CorpusEntry> ImageReaders::s_entries;

// The length is compared first because the subtraction is unsigned: for "png" and ".yimg", 3 - 5
// would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ExpectedError(const std::string& path) {
    return EndsWith(path, ".yimg") ? "YIMG file is corrupt." : "Could not load image \"" + path + "\".";
}

} // namespace

TEST_F(ImageReaders, DecodedPixelsEqualTheReferenceDecoder) {
    for (const CorpusEntry& entry : s_entries) {
        SCOPED_TRACE(entry.file);
        YBitmap bitmap;
        ASSERT_EQ(LoadError(bitmap, PathOf(entry.file)), "");
        ASSERT_EQ(bitmap.GetWidth(), entry.width);
        ASSERT_EQ(bitmap.GetHeight(), entry.height);
        const std::string rgba = ReadBytes(PathOf(entry.reference));
        // Checked before the loop, which reads four bytes per pixel from this buffer without a
        // bounds check of its own.
        ASSERT_EQ(rgba.size(), size_t(entry.width) * entry.height * 4);
        // Counted anew for each file, so one badly decoded picture reports at most five pixels and
        // the next files are still compared.
        int mismatches = 0;
        for (int i = 0; i < entry.width * entry.height && mismatches < 5; ++i) {
            const YColor& p = bitmap.GetPixels()[i];
            const auto* r = reinterpret_cast<const uint8_t*>(rgba.data()) + i * 4;
            // Compared channel by channel because the reference holds red, green, blue, alpha
            // while YColor starts with blue; a plain memcmp would fail on correct pixels.
            if (p.red != r[0] || p.green != r[1] || p.blue != r[2] || p.alpha != r[3]) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i << ": BGRA " << int(p.blue) << "," << int(p.green) << "," << int(p.red)
                              << "," << int(p.alpha) << " against RGBA " << int(r[0]) << "," << int(r[1]) << ","
                              << int(r[2]) << "," << int(r[3]);
            }
        }
    }
}

TEST_F(ImageReaders, CutAndDamagedFilesGiveTheLoadErrorAndLeaveTheBitmapAlone) {
    YTempFolder scratch("kw-drawing-damaged");
    std::mt19937 random(7);
    for (const CorpusEntry& entry : s_entries) {
        SCOPED_TRACE(entry.file);
        const std::string bytes = ReadBytes(PathOf(entry.file));
        // The cuts give an empty file, a bare beginning, half the file, and one that lacks its
        // end. A PNG's closing IEND chunk takes 12 bytes, so losing 30 also reaches into the chunk
        // before it. The last cut needs files longer than 30 bytes, as the subtraction is
        // unsigned.
        for (size_t keep : {size_t(0), size_t(12), bytes.size() / 2, bytes.size() - 30}) {
            // The original name comes last so that the extension survives; both the loader and
            // ExpectedError go by it.
            const std::string path = scratch / ("cut_" + std::to_string(keep) + "_" + entry.file);
            WriteBytes(path, bytes.substr(0, keep));
            // A known size and four different channel values show whether a failed load resized
            // the bitmap or wrote to its pixel.
            YBitmap bitmap(1, 1);
            bitmap.Fill(YColor{1, 2, 3, 4});
            EXPECT_EQ(LoadError(bitmap, path), ExpectedError(path)) << keep;
            EXPECT_EQ(bitmap.GetSize(), (YSize{1, 1}));
            EXPECT_EQ(bitmap.PixelAt(0, 0), (YColor{1, 2, 3, 4}));
        }
        // Damage inside the data either still decodes or gives the load error; it never does more.
        for (int round = 0; round < 8; ++round) {
            std::string damaged = bytes;
            // The mask runs from 1 to 255 and is never 0, so each hit changes the byte it lands
            // on. Two hits on the same byte may still cancel out.
            for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
            const std::string path = scratch / ("damaged_" + entry.file);
            WriteBytes(path, damaged);
            YBitmap bitmap;
            const std::string error = LoadError(bitmap, path);
            // The unknown-type message is accepted too, since a hit on byte 4 of a YIMG file can
            // change its kind; the next test provokes that on purpose.
            if (!error.empty() && error != "Unknown YIMG file type. Please update the software.") {
                EXPECT_EQ(error, ExpectedError(path));
            }
        }
    }
    YBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, scratch / "missing.png"), ExpectedError(scratch / "missing.png"));
    EXPECT_EQ(LoadError(bitmap, scratch / "missing.yimg"), "Could not load image \"" + (scratch / "missing.yimg") + "\".");
}

TEST_F(ImageReaders, AbsurdDeclaredSizesAreRefusedBeforeAnyPixelMemory) {
    YTempFolder scratch("kw-drawing-absurd");
    // PNG: a valid header of 30000 x 30000 (under libpng's own limits) with nothing after it.
    std::string png = ReadBytes(PathOf("rgb.png"));
    // Bytes 16 to 23 of a PNG hold the width and the height, high byte first: 00 00 75 30 is
    // 30000. The explicit length 8 is needed because the literal begins with a zero byte, where a
    // plain C string would end.
    std::string big = png.substr(0, 16) + std::string("\x00\x00\x75\x30\x00\x00\x75\x30", 8) + png.substr(24, 9);
    WriteBytes(scratch / "big.png", big);
    // TGA: 65535 x 65535 true colour.
    std::string tga(18, '\0');
    tga[2] = 2;
    // A TGA header keeps the width in bytes 12 and 13 and the height in 14 and 15. At 32 bits a
    // pixel this declares about 17 GB, while only 64 bytes of data follow.
    tga[12] = tga[13] = tga[14] = tga[15] = '\xFF';
    tga[16] = 32;
    WriteBytes(scratch / "big.tga", tga + std::string(64, 'x'));
    // YIMG: 40000 x 2 is above the side limit.
    std::string yimg = "YIMG" + std::string("\0\0\0\0", 4) + std::string("\x40\x9c\0\0\x02\0\0\0", 8);
    WriteBytes(scratch / "big.yimg", yimg);
    for (const char* name : {"big.png", "big.tga", "big.yimg"}) {
        YBitmap bitmap;
        EXPECT_EQ(LoadError(bitmap, scratch / name), ExpectedError(scratch / name)) << name;
    }
    std::string unknown = yimg;
    // Byte 4 belongs to the kind field after the "YIMG" mark. The width is still 40000, yet the
    // expected message is the one about the type, so the kind has to be judged before the size.
    unknown[4] = 7;
    WriteBytes(scratch / "kind.yimg", unknown);
    YBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, scratch / "kind.yimg"), "Unknown YIMG file type. Please update the software.");
}

TEST_F(ImageReaders, StreamReadersAndSignaturesServeCallersWithoutFileNames) {
    YTempFolder scratch("kw-drawing-streams");
    // An unknown extension: the reader is chosen by the first bytes.
    WriteBytes(scratch / "picture.directoryicon", ReadBytes(PathOf("rgba.png")));
    // TGA has no signature at its start, so neither the extension nor the first bytes name a
    // format here and the load must still end at the TGA reader. The same bytes under .png fail
    // further down, because there the extension does name a reader.
    WriteBytes(scratch / "plain.dat", ReadBytes(PathOf("rgb.tga")));
    YBitmap png, tga;
    EXPECT_EQ(LoadError(png, scratch / "picture.directoryicon"), "");
    EXPECT_EQ(png.GetSize(), (YSize{37, 23}));
    EXPECT_EQ(LoadError(tga, scratch / "plain.dat"), "");
    EXPECT_EQ(tga.GetSize(), (YSize{37, 23}));
    // A picture under another format's extension is read by its first bytes and decodes the same.
    struct Renamed {
        const char* file;
        const char* as;
    };
    for (const Renamed& r : {Renamed{"rgba.png", "rgba.jpg"}, Renamed{"baseline.jpg", "baseline.png"},
                             Renamed{"interlaced.gif", "interlaced.tif"}, Renamed{"grey.tif", "grey.gif"}}) {
        SCOPED_TRACE(r.as);
        WriteBytes(scratch / r.as, ReadBytes(PathOf(r.file)));
        YBitmap right, renamed;
        ASSERT_EQ(LoadError(right, PathOf(r.file)), "");
        ASSERT_EQ(LoadError(renamed, scratch / r.as), "");
        ASSERT_EQ(renamed.GetSize(), right.GetSize());
        EXPECT_EQ(std::memcmp(renamed.GetPixels(), right.GetPixels(),
                              static_cast<size_t>(right.GetWidth()) * right.GetHeight() * 4), 0);
    }
    // Bytes without a signature stay an error of the reader the extension names.
    WriteBytes(scratch / "tga.png", ReadBytes(PathOf("rgb.tga")));
    YBitmap notPng;
    EXPECT_EQ(LoadError(notPng, scratch / "tga.png"), ExpectedError(scratch / "tga.png"));

    const std::string jpeg = ReadBytes(PathOf("baseline.jpg"));
    YMemoryStream stream;
    stream.AttachBuffer(jpeg.data(), static_cast<int64_t>(jpeg.size()));
    YBitmap fromStream, fromFile;
    ReadJPEGImage(fromStream, stream);
    fromFile.LoadFromFile(Utf8Text(PathOf("baseline.jpg")));
    ASSERT_EQ(fromStream.GetSize(), fromFile.GetSize());
    // The fixed length fits a picture of 37 x 23. The assertion above only proves that the two
    // bitmaps are the same size, so this number must follow the corpus picture if that changes.
    EXPECT_EQ(std::memcmp(fromStream.GetPixels(), fromFile.GetPixels(), 37 * 23 * 4), 0);
    YMemoryStream notTga;
    notTga.AttachBuffer(jpeg.data(), 30);
    // Called directly, the reader gets no help from signature detection. Byte 2 of a TGA is its
    // image type, and a JPEG has 0xFF there, which is no TGA type.
    EXPECT_THROW(ReadTGAImage(fromStream, notTga), YException);

    const std::string yimg = ReadBytes(PathOf("picture0.yimg"));
    YBitmap fromMemory;
    YBitmap::LoadYIMGFromMemory(fromMemory, yimg.data(), static_cast<int64_t>(yimg.size()));
    EXPECT_EQ(fromMemory.GetSize(), (YSize{37, 23}));
    // The mark, kind, width and height take 16 bytes, so 20 bytes give a complete header with only
    // four bytes after it.
    EXPECT_THROW(YBitmap::LoadYIMGData(fromMemory, yimg.data(), 20), YException);

    YBitmap viaTGA;
    YBitmap::LoadTGA(viaTGA, Utf8Text(PathOf("rgba_rle.tga")), true);
    EXPECT_EQ(viaTGA.GetSize(), (YSize{37, 23}));
    EXPECT_THROW(YBitmap::LoadTGA(viaTGA, Utf8Text(scratch / "none.tga"), false), YException);
}

// The pictures have rows that suit each row filter (gradients, noise, flat runs, translucent
// stripes), in sizes with a single row or column, rows of a pixel count that is not a multiple of
// four, and one large enough to be compressed in several pieces side by side.
TEST_F(ImageReaders, SavedPNGReadsBackEqualInTheReferenceDecoder) {
    YTempFolder scratch("kw-drawing-save");
    std::mt19937 random(5);
    // A picture one row high gets only the gradient pattern, since the row number modulo four
    // picks the pattern; noise needs at least four rows.
    const std::pair<int32_t, int32_t> sizes[] = {{29, 17}, {1, 1}, {1, 9}, {13, 1}, {5, 6}, {700, 400}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        YBitmap bitmap(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int i = y * width + x;
                YColor& pixel = bitmap.GetPixels()[i];
                if (y % 4 == 3) {
                    pixel = YColor{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                   static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
                } else if (y % 4 == 2) {
                    // The alpha changes every eight pixels: columns 0 to 7 get 96, 8 to 15 get
                    // 255, and so on.
                    pixel = YColor{40, 90, 200, static_cast<uint8_t>(x / 8 % 2 ? 255 : 96)};
                } else {
                    // The casts keep the low eight bits, so the channels wrap at different rates:
                    // i = 40 gives 40, 24, 215 and 8. Pixel 0 has alpha 0 but red 255, so a writer
                    // that drops the colour of transparent pixels is caught.
                    pixel = YColor{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i),
                                   static_cast<uint8_t>(i * 13)};
                }
            }
        }
        const std::string path = scratch / "saved.png";
        YBitmap::SaveToPNGFile(bitmap, Utf8Text(path));
        // The tool decodes the file independently before the project's own reader does. With the
        // reader alone, a mistake shared by writer and reader would cancel out unseen.
        ASSERT_EQ(RunTool("dump " + path + " " + (scratch / "saved.rgba") + " > /dev/null"), 0);
        const std::string rgba = ReadBytes(scratch / "saved.rgba");
        const int pixels = width * height;
        ASSERT_EQ(rgba.size(), size_t(pixels) * 4);
        for (int i = 0; i < pixels; ++i) {
            const YColor& p = bitmap.GetPixels()[i];
            const auto* r = reinterpret_cast<const uint8_t*>(rgba.data()) + i * 4;
            ASSERT_TRUE(p.red == r[0] && p.green == r[1] && p.blue == r[2] && p.alpha == r[3]) << i;
        }
        YBitmap back;
        back.LoadFromFile(Utf8Text(path));
        ASSERT_EQ(back.GetSize(), bitmap.GetSize());
        EXPECT_EQ(std::memcmp(back.GetPixels(), bitmap.GetPixels(), size_t(pixels) * 4), 0);
    }
    YBitmap bitmap(29, 17);
    YBitmap empty;
    EXPECT_THROW(YBitmap::SaveToPNGFile(empty, Utf8Text(scratch / "empty.png")), YException);
    // The path lies in folders that don't exist, so this bitmap's unset pixels play no part; it
    // only has to be non-empty to differ from the case above.
    EXPECT_THROW(YBitmap::SaveToPNGFile(bitmap, Utf8Text(scratch / "no/such/folder.png")), YException);
}

// The structure check never refuses what the file reader reads, refuses every cut file, and
// decodes from memory exactly what the reader decodes; damage it lets through fails in decoding
// exactly when the reader fails.
TEST_F(ImageReaders, CheckedPNGDataAgreesWithTheFileReader) {
    YTempFolder scratch("kw-drawing-pngdata");
    std::mt19937 random(11);
    // Gives the pixels as one string. The callers compare with == inside EXPECT_TRUE, so a
    // mismatch doesn't print whole pictures.
    const auto pixelsOf = [](const YBitmap& bitmap) {
        return std::string(reinterpret_cast<const char*>(bitmap.GetPixels()),
                           static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight() * 4);
    };
    for (const CorpusEntry& entry : s_entries) {
        if (!EndsWith(entry.file, ".png")) continue;
        SCOPED_TRACE(entry.file);
        const std::string bytes = ReadBytes(PathOf(entry.file));
        YPNGData data;
        ASSERT_TRUE(data.LoadFromFile(Utf8Text(PathOf(entry.file))));
        EXPECT_EQ(data.GetWidth(), entry.width);
        EXPECT_EQ(data.GetHeight(), entry.height);
        YBitmap fromFile, fromData;
        fromFile.LoadFromFile(Utf8Text(PathOf(entry.file)));
        ASSERT_TRUE(data.Decode(fromData));
        ASSERT_EQ(fromData.GetSize(), fromFile.GetSize());
        EXPECT_TRUE(pixelsOf(fromData) == pixelsOf(fromFile));

        // 8 bytes are the signature alone, 33 the signature and the complete IHDR chunk, and size
        // - 1 loses just the last byte of the final checksum. On the first cut, data still holds
        // the file loaded above, so IsEmpty also shows that a refused Assign drops the earlier
        // contents.
        for (size_t keep : {size_t(0), size_t(8), size_t(33), bytes.size() / 2, bytes.size() - 1}) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_FALSE(data.Assign(std::move(cut))) << keep;
            EXPECT_TRUE(data.IsEmpty());
        }
        for (int round = 0; round < 40; ++round) {
            std::string damaged = bytes;
            for (int i = 0; i < 1 + round % 3; ++i)
                damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
            const std::string path = scratch / ("damaged_" + entry.file);
            WriteBytes(path, damaged);
            YBitmap reader;
            const bool read = LoadError(reader, path).empty();
            const bool passed = data.LoadFromFile(Utf8Text(path));
            // The demand goes one way: what the reader loads must pass the check, but the check
            // may pass what the reader refuses. In that second case Decode below has to return
            // false, as it is compared with read.
            if (read) {
                EXPECT_TRUE(passed) << round;
            }
            if (!passed) continue;
            YBitmap decoded;
            ASSERT_EQ(data.Decode(decoded), read) << round;
            if (read) {
                EXPECT_TRUE(pixelsOf(decoded) == pixelsOf(reader)) << round;
            }
        }
    }
    // A damaged ancillary chunk, which the reader skips, passes too.
    const std::string rgb = ReadBytes(PathOf("rgb.png"));
    // Inserted right after IHDR: a length of 4, the type tEXt, the four data bytes "a", zero, "b",
    // "c", and four zero bytes where the checksum belongs, 16 in all.
    const std::string text = rgb.substr(0, 33) + std::string("\0\0\0\4tEXta\0bc\0\0\0\0", 16) + rgb.substr(33);
    WriteBytes(scratch / "text.png", text);
    YBitmap reader;
    ASSERT_EQ(LoadError(reader, scratch / "text.png"), "");
    YPNGData data;
    EXPECT_TRUE(data.LoadFromFile(Utf8Text(scratch / "text.png")));
}

TEST(YBitmapSampling, BicubicSampleEqualsTheSinglePrecisionReference) {
    YTempFolder scratch("kw-drawing-bicubic");
    ASSERT_EQ(RunTool("bicubic " + (scratch / "bicubic.txt")), 0);
    std::ifstream in(scratch / "bicubic.txt");
    YBitmap bitmap(5, 4);
    auto* bytes = reinterpret_cast<uint8_t*>(bitmap.GetPixels());
    // The reference lists the channels in the order of the pixel bytes.
    for (int i = 0; i < 5 * 4 * 4; ++i) {
        // Read through an int because extracting into a uint8_t would take a single character
        // instead of a number.
        int v = 0;
        in >> v;
        bytes[i] = static_cast<uint8_t>(v);
    }
    int samples = 0;
    float x = 0, y = 0;
    // After the 80 channel values the file holds groups of a position and four expected channels.
    // The loop ends quietly at the first position it can't read, so the count of 7 below is what
    // catches a missing or short file.
    while (in >> x >> y) {
        int c[4];
        in >> c[0] >> c[1] >> c[2] >> c[3];
        const YColor s = bitmap.GetPixelBicubic(x, y);
        EXPECT_EQ((std::vector<int>{s.blue, s.green, s.red, s.alpha}), (std::vector<int>{c[0], c[1], c[2], c[3]}))
            << x << "," << y;
        ++samples;
    }
    EXPECT_EQ(samples, 7);
}

// A memory stream's bytes are read where they lie, from the stream's position on: the picture is
// the one the file gives, the stream ends at its end, and a cut stream is the load error.
TEST_F(ImageReaders, TIFFFromAMemoryStreamDecodesAsFromTheFile) {
    for (const char* name : {"rgba_deflate.tif", "rgb_lzw.tif", "rgba_tiled.tif", "palette.tif"}) {
        SCOPED_TRACE(name);
        // TIFF offsets count from the start of the TIFF data. The six bytes put in front make a
        // reader that counts them from the start of the buffer, instead of the stream's position,
        // go wrong by six.
        const std::string bytes = "prefix" + ReadBytes(PathOf(name));
        YBitmap fromFile, fromMemory;
        fromFile.LoadFromFile(Utf8Text(PathOf(name)));
        YMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(6, YSeekOrigin::FromStart);
        images::ReadTIFFImage(fromMemory, stream);
        EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(bytes.size()));
        ASSERT_EQ(fromMemory.GetSize(), fromFile.GetSize());
        EXPECT_EQ(std::memcmp(fromMemory.GetPixels(), fromFile.GetPixels(),
                              static_cast<size_t>(fromFile.GetWidth()) * fromFile.GetHeight() * 4), 0);
        YMemoryStream cut;
        cut.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size() / 2));
        cut.Seek(6, YSeekOrigin::FromStart);
        EXPECT_THROW(images::ReadTIFFImage(fromMemory, cut), YException);
    }
}

namespace {

// A GIF of one picture in colour 1 of a two-colour table, placed on a larger or smaller screen. Its
// codes are three bits wide throughout: a clear code before every two pixels keeps the table small.
std::string PlacedGIF(int screenWidth, int screenHeight, int left, int top, int width, int height) {
    const auto word = [](int value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; };
    // The flag byte 0x81 announces a global table of four colours, so twelve bytes follow: two
    // colours and six zero bytes of padding. Entry 1 is red 30, green 200, blue 10.
    std::string gif = "GIF89a" + word(screenWidth) + word(screenHeight) + std::string("\x81\0\0", 3);
    gif += std::string("\0\0\0\x1E\xC8\x0A", 6) + std::string(6, '\0');
    gif += "," + word(left) + word(top) + word(width) + word(height) + std::string("\0\x02", 2);
    std::vector<int> codes;
    for (int i = 0; i < width * height; ++i) {
        // With a root size of 2, code 4 clears, 5 ends, and 6 is the first free entry. A third
        // pixel without a clear would fill entry 7, and the next code would be read with four
        // bits.
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(1);
    }
    codes.push_back(5);
    // Rounded up to whole bytes and packed lowest bit first. Three pixels give the codes 4, 1, 1,
    // 4, 1, 5, which are 18 bits in 3 bytes, the first being 0x4C.
    std::string data((codes.size() * 3 + 7) / 8, '\0');
    for (size_t i = 0; i < codes.size() * 3; ++i)
        if ((codes[i / 3] >> (i % 3)) & 1) data[i / 8] = static_cast<char>(data[i / 8] | (1 << (i % 8)));
    // A block's length is stored in one byte, so it can't exceed 255. A block of length 0 ends the
    // data, then ";" ends the file.
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        gif += static_cast<char>(block.size()) + block;
    }
    return gif + std::string("\0;", 2);
}

} // namespace

// The screen's pixels that the picture covers take its colour, all others stay transparent; a
// picture reaching beyond the screen is cut at its edges.
TEST(GIFReader, PicturePlacedOnItsScreen) {
    struct Placement {
        int screenWidth, screenHeight, left, top, width, height;
    };
    // The cases are a picture that fills the screen, one inside it, one that runs over the right
    // and bottom edges, and one larger than the screen both ways. In the third, only columns 3 and
    // 4 of rows 1 to 3 are visible, 6 of its 20 pixels.
    for (const Placement& p : {Placement{5, 4, 0, 0, 5, 4}, Placement{5, 4, 1, 2, 3, 1}, Placement{5, 4, 3, 1, 4, 5},
                               Placement{3, 2, 0, 0, 6, 4}}) {
        SCOPED_TRACE(testing::Message() << p.left << "," << p.top << " " << p.width << "x" << p.height);
        const std::string bytes = PlacedGIF(p.screenWidth, p.screenHeight, p.left, p.top, p.width, p.height);
        YMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        YBitmap bitmap;
        images::ReadGIFImage(bitmap, stream);
        ASSERT_EQ(bitmap.GetSize(), (YSize{p.screenWidth, p.screenHeight}));
        for (int y = 0; y < p.screenHeight; ++y)
            for (int x = 0; x < p.screenWidth; ++x) {
                const bool inside = x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
                // YColor lists blue first, so this is table entry 1 with its channels reversed and
                // full alpha.
                EXPECT_EQ(bitmap.PixelAt(x, y), inside ? (YColor{10, 200, 30, 255}) : (YColor{0, 0, 0, 0})) << x << "," << y;
            }
    }
}
