/*
 * Tests an eight-bit mask: sizing, saturating addition, stretching, loading from memory and
 * resizing. MaskOf builds small masks from literal bytes, so results can be compared byte by byte,
 * while MaskStream and Deflate produce the stored form, plain or packed, for the loader.
 * Rectangles include their right and bottom edges, and the drawing calls take them by reference
 * because clipping may shrink them.
 */
#include "core/YException.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The copy takes its length from the vector, so the bytes must not outnumber w * h or they run
// past the mask's buffer.
std::unique_ptr<YAlphaMask> MaskOf(int32_t w, int32_t h, std::vector<uint8_t> bytes) {
    auto m = std::make_unique<YAlphaMask>();
    m->SetSize(YSize{w, h});
    std::memcpy(m->GetBytes(), bytes.data(), bytes.size());
    return m;
}

// Builds a 20-byte header, the four letters and then width, height and two zeros as 32-bit values
// with the low byte first, followed by the mask bytes. Negative sizes pass through as their two's
// complement bits.
std::vector<uint8_t> MaskStream(int32_t w, int32_t h, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out = {'M', 'A', 'S', 'K'};
    for (int32_t v : {w, h, 0, 0})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    YMemoryStream packed;
    YZLIBStream deflater;
    deflater.Init(&packed, true, 90);
    deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Deflate holds output back until it is finished, so the packed bytes may be read only after
    // this call.
    deflater.FinishDeflate();
    deflater.End();
    return std::vector<uint8_t>(packed.GetData(), packed.GetData() + packed.GetSize());
}

} // namespace

TEST(YAlphaMask, NewMaskIsEmptyAndDrawScaled) {
    YAlphaMask m;
    EXPECT_EQ(m.GetSize(), (YSize{0, 0}));
    // With inclusive edges a right edge of -1 means no columns; width 3 gives a right edge of 2.
    EXPECT_EQ(m.GetClip(), (YRect{0, 0, -1, -1}));
    EXPECT_EQ(m.GetFlags(), YRaster::kDrawScaled);
    EXPECT_EQ(m.GetOversampling(), 1);
    m.SetSize(YSize{3, 2});
    EXPECT_EQ(m.GetClip(), (YRect{0, 0, 2, 1}));
    m.Fill(9);
    EXPECT_EQ(m.ByteAt(2, 1), 9);
    m.Clear();
    EXPECT_EQ(m.GetBytes(), nullptr);
}

TEST(YAlphaMask, AddMaskSaturatesScalesByLevelAndHonoursNegativeOrigins) {
    struct Case {
        uint8_t destination, source, level;
        bool invert;
        uint8_t expected;
    };
    // 200 + 255 stops at 255 instead of wrapping, 128 at level 127 adds about half, 64, and an
    // inverted source of 0 counts as 255.
    const Case cases[] = {{200, 255, 255, false, 255}, {0, 128, 127, false, 64}, {10, 0, 255, true, 255},
                          {0, 255, 0, false, 0}, {0, 255, 255, false, 255}};
    for (const Case& c : cases) {
        auto d = MaskOf(1, 1, {c.destination});
        YRect r{0, 0, 0, 0};
        d->AddMask(r, *MaskOf(1, 1, {c.source}), YPoint{0, 0}, c.level, c.invert);
        EXPECT_EQ(d->ByteAt(0, 0), c.expected);
    }
    auto d = MaskOf(6, 1, {0, 0, 0, 0, 0, 0});
    YRect r{0, 0, 5, 0};
    // Destination column x reads source column x - 3, so 10 and 20 land in columns 3 and 4 and the
    // other columns have no source.
    d->AddMask(r, *MaskOf(2, 1, {10, 20}), YPoint{-3, 0}, 255, false);
    EXPECT_EQ(std::vector<uint8_t>(d->GetBytes(), d->GetBytes() + 6), (std::vector<uint8_t>{0, 0, 0, 10, 20, 0}));
}

TEST(YAlphaMask, AddMaskWithSpansAddsOnlyTheRuns) {
    auto glyph = MaskOf(3, 2, {50, 50, 50, 50, 50, 50});
    glyph->SetSpans({{0, 1, 1}, {1, 0, 2}});
    auto d = MaskOf(3, 2, {0, 0, 0, 0, 0, 0});
    YRect r{0, 0, 1, 1};
    // The glyph holds 50 at (0, 0) too, yet that byte stays 0 because no run covers it.
    d->AddMask(r, *glyph, YPoint{0, 0}, 255, false);
    EXPECT_EQ(std::vector<uint8_t>(d->GetBytes(), d->GetBytes() + 6), (std::vector<uint8_t>{0, 50, 0, 50, 50, 0}));
}

TEST(YAlphaMask, StretchFromSamplesCornerToCorner) {
    auto d = MaskOf(3, 1, {9, 9, 9});
    YRect r{0, 0, 2, 0};
    // Three columns spread over source columns 0 to 1 sample at 0, 0.5 and 1; the middle one is
    // 127.5, cut to 127.
    d->StretchFrom(r, *MaskOf(2, 2, {0, 255, 0, 255}), 0, 0, 1, 0, 255, YAlphaMask::kBilinear);
    EXPECT_EQ(std::vector<uint8_t>(d->GetBytes(), d->GetBytes() + 3), (std::vector<uint8_t>{0, 127, 255}));

    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    auto copy = MaskOf(16, 16, std::vector<uint8_t>(256, 0));
    YRect whole{0, 0, 15, 15};
    copy->StretchFrom(whole, *MaskOf(16, 16, all), 0, 0, 15, 15, 255, YAlphaMask::kNearest);
    EXPECT_EQ(std::memcmp(copy->GetBytes(), all.data(), 256), 0);

    // A source rectangle beyond the source is cut at its edges, never read outside.
    auto wide = MaskOf(8, 1, std::vector<uint8_t>(8, 0));
    YRect cut{0, 0, 7, 0};
    // Eight source columns, -2 to 5, map one to one onto eight destination columns. Only source
    // columns 0 and 1 exist, so the rectangle shrinks to columns 2 and 3.
    wide->StretchFrom(cut, *MaskOf(2, 1, {100, 200}), -2, 0, 5, 0, 255, YAlphaMask::kNearest);
    EXPECT_EQ(cut, (YRect{2, 0, 3, 0}));
    EXPECT_EQ(wide->ByteAt(2, 0), 100);
    EXPECT_EQ(wide->ByteAt(3, 0), 200);
}

TEST(YAlphaMask, LoadsPlainAndCompressedStreamsAndRefusesShortOrAbsurdOnes) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> plain = MaskStream(3, 2, bytes);
    const std::vector<uint8_t> packed = Deflate(plain);
    // The first pair passes plain data with the compressed flag set: the loader must still accept
    // it.
    for (const auto& [data, compressed] : {std::pair{plain, true}, std::pair{plain, false}, std::pair{packed, true}}) {
        YAlphaMask m;
        m.LoadFromMemory(data.data(), static_cast<int64_t>(data.size()), compressed);
        ASSERT_EQ(m.GetSize(), (YSize{3, 2}));
        EXPECT_EQ(std::memcmp(m.GetBytes(), bytes.data(), 6), 0);
    }
    const auto message = [](const std::vector<uint8_t>& data) {
        YAlphaMask m;
        try {
            m.LoadFromMemory(data.data(), static_cast<int64_t>(data.size()), false);
        } catch (const YException& e) {
            return e.GetMessage();
        }
        // Reached only when loading succeeds, so a stream wrongly accepted fails the message
        // comparison.
        return YString("no error");
    };
    std::vector<uint8_t> truncated = plain;
    truncated.pop_back();
    EXPECT_EQ(message(truncated).CompareNoCase("Could not read the required data from stream."), 0);
    // A header claiming a huge mask over a few bytes fails without reserving the claimed size.
    EXPECT_EQ(message(MaskStream(10000, 10000, bytes)).CompareNoCase("Could not read the required data from stream."), 0);
    EXPECT_EQ(message(MaskStream(-1, 2, bytes)).CompareNoCase("Invalid alpha mask stream."), 0);
    std::vector<uint8_t> wrongMagic = plain;
    wrongMagic[0] = 'N';
    EXPECT_EQ(message(wrongMagic).CompareNoCase("Invalid alpha mask stream."), 0);
}

TEST(YAlphaMask, ResizeKeepsFlagsAndScalesThePicture) {
    std::vector<uint8_t> bytes(64 * 64, 255);
    auto m = MaskOf(64, 64, bytes);
    // A new mask has this flag set, so clearing it first shows that Resize keeps the flags and
    // does not restore the default.
    m->SetFlag(YRaster::kDrawScaled, false);
    m->Resize(YSize{13, 13}, 2);
    EXPECT_EQ(m->GetSize(), (YSize{13, 13}));
    EXPECT_EQ(m->GetFlags() & YRaster::kDrawScaled, 0);
    for (int32_t i = 0; i < 13 * 13; ++i) EXPECT_EQ(m->GetBytes()[i], 255);
}
