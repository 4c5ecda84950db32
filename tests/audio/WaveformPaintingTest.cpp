// The waveform painter: column spans and joined lines of each channel, the scale modes, the mark
// blend of overlapping channels, the clip rectangle, ranges and value scales far outside the
// buffer, and goldens of the three kinds of picture.

#include "audio/buffer/YSampleBuffer.h"
#include "audio/painting/WaveformPainting.h"
#include "AudioTestSupport.h"
#include "gui/drawing/raster/YBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using audiotest::MessageOf;

constexpr YColor kRed = YColor::FromArgb(0xFFFF0000);
constexpr YColor kBlue = YColor::FromArgb(0xFF0000FF);
constexpr YColor kEmpty = YColor::FromArgb(0x00FFFFFF);

// A buffer of channels filled by value(channel, index).
template <class Value> void Fill(YSampleBuffer& buffer, int32_t channels, int32_t length, Value value) {
    buffer.SetSize(channels, length);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i) buffer.GetChannel(c)[i] = value(c, i);
}

// A bitmap of transparent white, as the sample graph prepares it.
struct Blank : YBitmap {
    Blank(int32_t width, int32_t height) : YBitmap(width, height) { Fill(kEmpty); }
};

// The painted rows of a column (alpha above 0), first and last; -1 when none.
std::pair<int32_t, int32_t> PaintedRows(const YBitmap& bitmap, int32_t x) {
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        if (bitmap.PixelAt(x, y).alpha == 0) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

int32_t PaintedCount(const YBitmap& bitmap) {
    int32_t count = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) count += bitmap.PixelAt(x, y).alpha != 0;
    return count;
}

TEST(WaveformPainting, RefusesBitmapsWithoutPixelsAndSkipsEmptyBuffers) {
    YSampleBuffer buffer;
    Fill(buffer, 1, 10, [](int32_t, int32_t) { return 0.5F; });
    YBitmap none;
    EXPECT_EQ(MessageOf([&] { DrawSampleWaveform(buffer, none, false, 0, 9, -1, 1, kRed, kBlue, 0); }),
              "Bitmap is not initialized.");
    YBitmap flat(10, 0);
    EXPECT_EQ(MessageOf([&] { DrawSampleWaveform(buffer, flat, false, 0, 9, -1, 1, kRed, kBlue, 0); }),
              "Bitmap is not initialized.");

    YSampleBuffer empty;
    Blank bitmap(8, 8);
    EXPECT_EQ(MessageOf([&] { DrawSampleWaveform(empty, bitmap, false, 0, 9, -1, 1, kRed, kBlue, 0); }), "");
    EXPECT_EQ(PaintedCount(bitmap), 0);
}

TEST(WaveformPainting, ColumnSpansJoinTheirNeighboursAndMagnitudesReachTheBottom) {
    // A constant 0.5 over bottom -1, top 1 and 100 rows: the first column is joined to 0.0 (rows
    // 25 to 50), the others are the single row 25.
    YSampleBuffer constant;
    Fill(constant, 1, 400, [](int32_t, int32_t) { return 0.5F; });
    Blank bitmap(40, 100);
    DrawSampleWaveform(constant, bitmap, false, 0, 399, -1.0, 1.0, kRed, kBlue, 0);
    EXPECT_EQ(PaintedRows(bitmap, 0), std::make_pair(25, 50));
    for (int32_t x = 1; x < 40; ++x) ASSERT_EQ(PaintedRows(bitmap, x), std::make_pair(25, 25)) << x;
    EXPECT_EQ(bitmap.PixelAt(5, 25), YColor::FromArgb(0xFFFF0000));

    // In scale mode 1 a column running from -0.8 to 0.3 is drawn from row(0.8) to the bottom row;
    // in mode 0 from row(0.3) to row(-0.8).
    YSampleBuffer mixed;
    Fill(mixed, 1, 100, [](int32_t, int32_t i) { return i % 2 ? 0.3F : -0.8F; });
    Blank magnitude(10, 100);
    DrawSampleWaveform(mixed, magnitude, false, 0, 99, 0.0, 1.0, kRed, kBlue, 1);
    EXPECT_EQ(PaintedRows(magnitude, 5), std::make_pair(static_cast<int32_t>((1.0 - 0.8F) * 100), 99));
    Blank linear(10, 100);
    DrawSampleWaveform(mixed, linear, false, 0, 99, -1.0, 1.0, kRed, kBlue, 0);
    EXPECT_EQ(PaintedRows(linear, 5),
              std::make_pair(static_cast<int32_t>((1.0 - 0.3F) * 50), static_cast<int32_t>((1.0 + 0.8F) * 50)));
}

TEST(WaveformPainting, ScaleModesPlaceASampleOnItsRow) {
    // One sample (first = last) is a horizontal line across the bitmap at row(f(v)) for
    // top 1, bottom 0 and 1000 rows; the rows come from the formulas in double.
    struct Case {
        int32_t mode;
        float sample;
        int32_t row;
    };
    const double db80 = 1.0 + 20.0 * std::log10(0.5) * 0.0125; // 0.92474
    const double db120 = 1.0 + 20.0 * std::log10(0.5) / 120.0;
    // Levels of the float samples 0.1 (a hair above -20 dB) and 0.001 (a hair above -60 dB).
    const auto level80 = [](float v) { return 1.0 + 20.0 * std::log10(static_cast<double>(v)) * 0.0125; };
    const auto level120 = [](float v) { return 1.0 + 20.0 * std::log10(static_cast<double>(v)) / 120.0; };
    const Case cases[] = {
        {0, 0.5F, 500},
        {7, 0.25F, 750}, // modes outside 1..4 are mode 0
        {1, -0.5F, 500},
        {2, -0.5F, 750},
        {3, 0.5F, static_cast<int32_t>((1.0 - db80) * 1000)},
        {3, 5e-5F, 1000}, // below 1e-4: level 0, the row below the bitmap
        {3, 0.1F, static_cast<int32_t>((1.0 - level80(0.1F)) * 1000)},   // 249
        {3, 0.001F, static_cast<int32_t>((1.0 - level80(0.001F)) * 1000)}, // 749
        {4, 0.001F, static_cast<int32_t>((1.0 - level120(0.001F)) * 1000)}, // 499
        {4, -0.5F, static_cast<int32_t>((1.0 - db120) * 1000)},
        {4, 5e-7F, 1000},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        Fill(buffer, 1, 4, [&](int32_t, int32_t) { return c.sample; });
        Blank bitmap(20, 1000);
        DrawSampleWaveform(buffer, bitmap, false, 2, 2, 0.0, 1.0, kRed, kBlue, c.mode);
        for (int32_t x = 0; x < 20; ++x) {
            const auto rows = PaintedRows(bitmap, x);
            if (c.row >= 1000) {
                ASSERT_EQ(rows.first, -1) << "mode " << c.mode << " column " << x;
            } else {
                ASSERT_EQ(rows, std::make_pair(c.row, c.row)) << "mode " << c.mode << " column " << x;
            }
        }
    }
    EXPECT_NEAR(db80, 0.92474, 1e-5);
}

TEST(WaveformPainting, OverlappingChannelsAverageAndEveryPaintedPixelKeepsTheMark) {
    // Channel 0 opaque red, channel 1 opaque blue over the same pixels: (127, 0, 127), alpha 255.
    YSampleBuffer two;
    Fill(two, 2, 50, [](int32_t, int32_t) { return 0.0F; });
    Blank bitmap(10, 10);
    DrawSampleWaveform(two, bitmap, false, 0, 49, -1.0, 1.0, kRed, kBlue, 0);
    EXPECT_EQ(bitmap.PixelAt(4, 5), (YColor{127, 0, 127, 255}));

    // An empty pixel painted once with a colour of alpha 128 ends with alpha 240.
    YSampleBuffer one;
    Fill(one, 1, 50, [](int32_t, int32_t) { return 0.0F; });
    Blank half(10, 10);
    DrawSampleWaveform(one, half, false, 0, 49, -1.0, 1.0, YColor::FromArgb(0x8000FF00), kBlue, 0);
    EXPECT_EQ(half.PixelAt(4, 5), (YColor{0, 255, 0, 240}));

    // The blend rule itself at a partial weight: (P x (255 - a) + mean x a) / 256.
    YColor pixel{100, 200, 0, 255};
    MarkBlend(pixel, YColor{200, 0, 0, 255}, 64);
    EXPECT_EQ(pixel, (YColor{(100 * 191 + 150 * 64) / 256, (200 * 191 + 100 * 64) / 256, 0, 255}));
    MarkBlend(pixel, YColor{0, 0, 0, 255}, 0);
    EXPECT_EQ(pixel, (YColor{(100 * 191 + 150 * 64) / 256, (200 * 191 + 100 * 64) / 256, 0, 255}));
}

TEST(WaveformPainting, MarkLinesShareCoverageBetweenNeighboursAndDrawBothEnds) {
    // From (0, 0) to (4, 2): the minor step every other pixel; the pixels half-way between two rows
    // give 127 of their weight to their own row and 128 to the row they come from. Both ends are
    // drawn at full weight. An empty pixel's alpha is the weight it got (the mark's share, 240 x
    // 127 / 256 and so on, lies below it).
    Blank bitmap(6, 4);
    bitmap.DrawMarkLine(YPoint{0, 0}, YPoint{4, 2}, YMarkPen{YColor::FromArgb(0xFFFF0000), 240});
    const uint8_t expected[4][6] = {
        {255, 128, 0, 0, 0, 0},
        {0, 127, 255, 128, 0, 0},
        {0, 0, 0, 127, 255, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const YColor& p = bitmap.PixelAt(x, y);
            ASSERT_EQ(p.alpha, expected[y][x]) << x << "," << y;
            if (expected[y][x] != 0) {
                ASSERT_EQ(p, (YColor{0, 0, 255, expected[y][x]})) << x << "," << y;
            }
        }
    // A pen of alpha 128 keeps the mark: the walked pixels reach 240 x share, the end point 240.
    Blank faint(6, 4);
    faint.DrawMarkLine(YPoint{0, 1}, YPoint{5, 1}, YMarkPen{YColor::FromArgb(0x80FF0000), 240});
    for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(faint.PixelAt(x, 1).alpha, 240) << x;
}

TEST(WaveformPainting, DrawsOnlyInsideTheClipRectangle) {
    YSampleBuffer buffer;
    Fill(buffer, 2, 1000, [](int32_t c, int32_t i) { return static_cast<float>(std::sin(i * 0.05 + c)); });
    for (int32_t last : {999, 20}) { // column mode and line mode
        Blank bitmap(64, 48);
        bitmap.SetClipRectangle(YRect{10, 5, 40, 30});
        DrawSampleWaveform(buffer, bitmap, false, 0, last, -1.0, 1.0, kRed, kBlue, 0);
        int32_t inside = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool in = x >= 10 && x <= 40 && y >= 5 && y <= 30;
                if (!in) {
                    ASSERT_EQ(bitmap.PixelAt(x, y), kEmpty) << x << "," << y << " last " << last;
                }
                inside += in && bitmap.PixelAt(x, y).alpha != 0;
            }
        EXPECT_GT(inside, 20) << last;
    }
}

TEST(WaveformPainting, RangesAndScalesFarOutsideTheBufferNeitherCrashNorLoop) {
    // The sample graph limits its range to the buffer; a caller that does not gets silence for the
    // samples outside, and the work stays one pass over the columns.
    YSampleBuffer buffer;
    Fill(buffer, 1, 100, [](int32_t, int32_t i) { return i < 50 ? 0.9F : -0.9F; });
    struct Case {
        int32_t first, last;
        double bottom, top;
    };
    const Case cases[] = {
        {0, INT32_MAX, -1.0, 1.0},          // a huge zoom-out: columns of 2^31 / width samples
        {INT32_MIN, INT32_MAX, -1.0, 1.0},  // a range wider than 32 bits
        {-40, 60, -1.0, 1.0},               // lines reaching before the buffer
        {INT32_MAX - 3, INT32_MAX, -1.0, 1.0},
        {5, 1, -1.0, 1.0},                  // backwards: nothing
        {0, 99, 0.5, 0.5},                  // no value range: infinite scale
        {0, 10, 1e300, -1e300},
        {0, 99, -1e-300, 1e-300},
    };
    for (const Case& c : cases) {
        Blank bitmap(64, 32);
        EXPECT_EQ(MessageOf([&] {
                      DrawSampleWaveform(buffer, bitmap, false, c.first, c.last, c.bottom, c.top, kRed, kBlue, 3);
                      DrawSampleWaveform(buffer, bitmap, false, c.first, c.last, c.bottom, c.top, kRed, kBlue, 0);
                  }),
                  "")
            << c.first << ".." << c.last;
    }
    // The huge zoom-out puts the whole buffer into the first column: +0.9 and -0.9, joined to 0.
    Blank zoomed(64, 32);
    DrawSampleWaveform(buffer, zoomed, false, 0, INT32_MAX, -1.0, 1.0, kRed, kBlue, 0);
    EXPECT_EQ(PaintedRows(zoomed, 0), std::make_pair(static_cast<int32_t>((1.0 - 0.9F) * 16),
                                                     static_cast<int32_t>((1.0 + 0.9F) * 16)));
    EXPECT_EQ(PaintedRows(zoomed, 63), std::make_pair(16, 16));
}

TEST(WaveformPainting, TheVerticalLayoutIsTheHorizontalOneTransposed) {
    YSampleBuffer buffer;
    Fill(buffer, 2, 300, [](int32_t c, int32_t i) { return static_cast<float>(std::sin(i * 0.1) * (c ? 0.5 : 0.9)); });
    for (int32_t last : {299, 30}) {
        Blank across(40, 40);
        Blank down(40, 40);
        DrawSampleWaveform(buffer, across, false, 0, last, -1.0, 1.0, kRed, kBlue, 0);
        DrawSampleWaveform(buffer, down, true, 0, last, -1.0, 1.0, kRed, kBlue, 0);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(down.PixelAt(x, y), across.PixelAt(y, x)) << x << "," << y;
    }
}

// --- Goldens ----------------------------------------------------------------------------------

std::string GoldenPath(const std::string& name) { return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png"; }

// Every pixel, alpha included, equals the kept picture. A missing picture is written to be looked
// at, and the test fails.
void ExpectGolden(const YBitmap& picture, const std::string& name) {
    const std::string path = GoldenPath(name);
    if (!std::filesystem::exists(path)) {
        YBitmap::SaveToPNGFile(picture, YString::FromCString(path.c_str()));
        FAIL() << "wrote the picture " << path << "; look at it and keep it";
    }
    YBitmap golden;
    golden.LoadFromFile(YString::FromCString(path.c_str()));
    ASSERT_EQ(picture.GetSize(), golden.GetSize()) << path;
    int32_t different = 0;
    for (int32_t y = 0; y < picture.GetHeight(); ++y)
        for (int32_t x = 0; x < picture.GetWidth(); ++x) different += !(picture.PixelAt(x, y) == golden.PixelAt(x, y));
    EXPECT_EQ(different, 0) << path;
}

// Two channels: a decaying 440 Hz tone and a slower, quieter sweep, 48000 Hz.
void GoldenSignal(YSampleBuffer& buffer) {
    Fill(buffer, 2, 4800, [](int32_t c, int32_t i) {
        const double t = i / 48000.0;
        if (c == 0) return static_cast<float>(0.9 * std::exp(-t * 30.0) * std::sin(2 * std::numbers::pi * 440 * t));
        return static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * (50 + 2000 * t) * t));
    });
}

// The picture composited over opaque white, as a viewer would show it, is the one to look at; the
// comparison is of the painted pixels themselves.
TEST(WaveformPainting, GoldenColumns) {
    YSampleBuffer buffer;
    GoldenSignal(buffer);
    Blank bitmap(240, 80);
    DrawSampleWaveform(buffer, bitmap, false, 0, 4799, -1.0, 1.0, YColor::FromArgb(0xFF1E5AC8),
                       YColor::FromArgb(0xC0E07814), 0);
    ExpectGolden(bitmap, "waveform_columns");
}

TEST(WaveformPainting, GoldenLines) {
    YSampleBuffer buffer;
    GoldenSignal(buffer);
    Blank bitmap(240, 80);
    DrawSampleWaveform(buffer, bitmap, false, 0, 150, -1.0, 1.0, YColor::FromArgb(0xFF1E5AC8),
                       YColor::FromArgb(0xC0E07814), 0);
    ExpectGolden(bitmap, "waveform_lines");
}

TEST(WaveformPainting, GoldenLevels) {
    YSampleBuffer buffer;
    GoldenSignal(buffer);
    Blank bitmap(240, 80);
    DrawSampleWaveform(buffer, bitmap, false, 0, 4799, 0.0, 1.0, YColor::FromArgb(0xFF1E5AC8),
                       YColor::FromArgb(0xC0E07814), 4);
    ExpectGolden(bitmap, "waveform_levels");
}

} // namespace
