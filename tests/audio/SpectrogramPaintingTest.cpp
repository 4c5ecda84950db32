// The spectrogram painter: frame sizes, the colour ramp, the logarithmic frequency map and its
// bins, the bands of the worker tasks, the pictures of empty, silent and short buffers, ranges far
// outside the buffer, whole pictures against a numpy computation of the same columns, and a golden.

#include "audio/buffer/YSampleBuffer.h"
#include "audio/painting/YLogFrequencyMapper.h"
#include "audio/painting/YSpectrogramParameters.h"
#include "audio/painting/YSpectrogramTask.h"
#include "AudioTestSupport.h"
#include "gui/drawing/raster/YBitmap.h"
#include "platform/ProcessorTopology.h"
#include "support/BoundedCall.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

namespace {

using audiotest::MessageOf;

constexpr uint32_t kTransparent = 0x00000000;

template <class Value> void FillMono(YSampleBuffer& buffer, double rate, int32_t length, Value value) {
    buffer.SetSize(1, length);
    buffer.SetSampleRate(rate);
    for (int32_t i = 0; i < length; ++i) buffer.GetChannel(0)[i] = value(i);
}

// The graph's parameters: the full view, -140 to 0 dB.
struct GraphParameters : YSpectrogramParameters {
    GraphParameters() {
        levelFloor = -140.0;
        levelCeiling = 0.0;
    }
};

bool AllPixels(const YBitmap& bitmap, uint32_t argb) {
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.PixelAt(x, y).ToArgb() != argb) return false;
    return true;
}

TEST(SpectrogramPainting, FrameSizeIsTheNearestPowerOfTwoToTheRate) {
    const std::pair<double, int32_t> cases[] = {
        {22050, 2048},  {32000, 2048},  {36000, 2048}, // 36000: equal distance, the smaller wins
        {44100, 4096},  {48000, 4096},  {88200, 8192},  {96000, 8192},
        {192000, 16384}, {384000, 32768}, {41.1, 4},   // the least rate with a spectrum
        {40.9, 0},      {0.0, 0},       {-48000, 0},    {NAN, 0},
        {1e12, kLargestSpectrogramFrame}, {INFINITY, 0},
    };
    for (const auto& [rate, size] : cases) EXPECT_EQ(SpectrogramFrameSize(rate), size) << rate;
}

TEST(SpectrogramPainting, RampPositionsGiveTheFiveColoursAndTheirBlends) {
    const YSpectrogramParameters block;
    const std::pair<float, uint32_t> cases[] = {
        {0.0F, 0x00000000},  {-3.0F, 0x00000000}, {NAN, 0x00000000},
        {0.1F, 0x7F0A1E3C},  // weight 128 between colours 0 and 1: red 10, green 30, blue 60, alpha 127
        {0.2F, 0xFF143C78},  {0.4F, 0xFFBE6E00},
        {0.5F, 0xFEDD9500},  // weight 128 between colours 2 and 3: red 221, green 149, alpha 254
        {0.8F, 0xFFFFFFFF},  {7.0F, 0xFFFFFFFF},  {INFINITY, 0xFFFFFFFF},
    };
    for (const auto& [v, argb] : cases)
        EXPECT_EQ(SpectrogramRampColor(block.colors, v).ToArgb(), argb) << v;
}

TEST(SpectrogramPainting, MapperPointsAndBinsFollowTheRate) {
    YLogFrequencyMapper mapper;
    mapper.Prepare(4096, 1024, 48000.0, 20.0, 20000.0);
    EXPECT_NEAR(mapper.GetFrequencies()[1], 20.1355, 1e-3);
    EXPECT_NEAR(mapper.GetFrequencies()[1022], 19865.4, 0.1);
    EXPECT_NEAR(mapper.GetFrequencies()[1023], 20000.0, 0.01);
    EXPECT_NEAR(mapper.GetBinPositions()[0], 1.70667, 1e-4);
    EXPECT_EQ(mapper.GetInterpolatedPoints(), 662);
    EXPECT_EQ(mapper.GetBinsNeeded(), 151);
    EXPECT_NEAR(mapper.GetBinPositions()[661], 148.10, 0.01);
    EXPECT_NEAR(mapper.GetBinPositions()[662], 149.11, 0.01);

    mapper.Prepare(4096, 1024, 44100.0, 20.0, 20000.0);
    EXPECT_EQ(mapper.GetInterpolatedPoints(), 649);
    EXPECT_NEAR(mapper.GetFrequencies()[649], 1600.5, 0.5);
    EXPECT_EQ(mapper.GetBinsNeeded(), 150);

    // Point 662 at 48 kHz is the mean of bin 148 alone; with the magnitudes their own bin numbers,
    // the interpolated points below read their bin position back.
    mapper.Prepare(4096, 1024, 48000.0, 20.0, 20000.0);
    float* mag = mapper.GetMagnitudes();
    for (int32_t q = 0; q < 2048; ++q) mag[q] = static_cast<float>(q);
    std::vector<float> out(1024);
    mapper.Map(mag, out.data(), false, true);
    EXPECT_EQ(out[662], 148.0F);
    EXPECT_NEAR(out[300], mapper.GetBinPositions()[300], 1e-3);
}

TEST(SpectrogramPainting, PointsAboveHalfTheRateAreSilence) {
    // At 32000 Hz (N = 2048) point 990 (16005 Hz, limited to 15999 Hz) is the mean of bins 1017 to
    // 1022, and the points from 991 on are 0.
    YLogFrequencyMapper mapper;
    mapper.Prepare(2048, 1024, 32000.0, 20.0, 20000.0);
    float* mag = mapper.GetMagnitudes();
    for (int32_t q = 0; q < 1024; ++q) mag[q] = static_cast<float>(q);
    std::vector<float> out(1024, -1.0F);
    mapper.Map(mag, out.data(), false, false);
    EXPECT_FLOAT_EQ(out[990], (1017 + 1018 + 1019 + 1020 + 1021 + 1022) / 6.0F);
    for (int32_t p = 991; p < 1024; ++p) ASSERT_EQ(out[p], 0.0F) << p;
    mapper.Map(mag, out.data(), true, false);
    EXPECT_EQ(out[990], 1022.0F);
}

TEST(SpectrogramPainting, LowRatesReadNoBinBeyondTheSpectrum) {
    // At 2000 Hz (N = 128) every point lies within a bin of the one before; the top points sit on
    // the highest bin, whose interpolation reads the next one, which must be silence inside the
    // mapper's array. A smaller frame after a larger one must not read the larger one's bins there.
    YLogFrequencyMapper mapper;
    mapper.Prepare(4096, 1024, 48000.0, 20.0, 20000.0);
    float* mag = mapper.GetMagnitudes();
    for (int32_t q = 0; q < 2048; ++q) mag[q] = 1.0F;
    mapper.Prepare(128, 1024, 2000.0, 20.0, 20000.0);
    EXPECT_EQ(mapper.GetInterpolatedPoints(), 1024);
    EXPECT_EQ(mapper.GetBinsNeeded(), 65);
    mag = mapper.GetMagnitudes();
    for (int32_t q = 0; q < 64; ++q) mag[q] = 1.0F;
    std::vector<float> out(1024);
    mapper.Map(mag, out.data(), false, false);
    // The top point lies 0.94 of the way from the last bin to the silent one past it, in logarithms.
    const float t = mapper.GetBinPositions()[1023] - 63.0F;
    EXPECT_NEAR(std::log(out[1023]), t * std::log(1e-15F), 0.01);

    YSampleBuffer buffer;
    FillMono(buffer, 2000.0, 4000, [](int32_t i) { return static_cast<float>(std::sin(i * 0.3)); });
    GraphParameters block;
    YBitmap bitmap(8, 64);
    DrawSampleSpectrogram(block, buffer, bitmap);
    EXPECT_FALSE(AllPixels(bitmap, kTransparent));
}

TEST(SpectrogramPainting, EmptySilentAndUnreadableBuffersPaintNothingButTransparency) {
    GraphParameters block;
    YSampleBuffer empty;
    YBitmap none;
    EXPECT_EQ(MessageOf([&] { DrawSampleSpectrogram(block, empty, none); }), "Bitmap is not initialized.");
    YBitmap flat(0, 10);
    EXPECT_EQ(MessageOf([&] { DrawSampleSpectrogram(block, empty, flat); }), "Bitmap is not initialized.");

    YBitmap bitmap(16, 32);
    DrawSampleSpectrogram(block, empty, bitmap);
    EXPECT_TRUE(AllPixels(bitmap, kTransparent));
    EXPECT_EQ(block.tasks.GetCount(), 0);

    // No channel, and a rate too low for any spectrum.
    YSampleBuffer noChannel;
    noChannel.SetSize(0, 100);
    bitmap.Fill(YColor::FromArgb(0xFF123456));
    DrawSampleSpectrogram(block, noChannel, bitmap);
    EXPECT_TRUE(AllPixels(bitmap, kTransparent));
    YSampleBuffer slow;
    FillMono(slow, 10.0, 100, [](int32_t i) { return i % 2 ? 1.0F : -1.0F; });
    bitmap.Fill(YColor::FromArgb(0xFF123456));
    DrawSampleSpectrogram(block, slow, bitmap);
    EXPECT_TRUE(AllPixels(bitmap, kTransparent));
    EXPECT_EQ(block.tasks.GetCount(), 0);

    // Every level of silence sits at the floor.
    YSampleBuffer silent;
    FillMono(silent, 48000.0, 10000, [](int32_t) { return 0.0F; });
    bitmap.Fill(YColor::FromArgb(0xFF123456));
    DrawSampleSpectrogram(block, silent, bitmap);
    EXPECT_TRUE(AllPixels(bitmap, kTransparent));
    const int32_t threads = platform::HardwareThreadCount();
    EXPECT_EQ(block.tasks.GetCount(), threads >= 3 ? threads - 1 : 1);
}

TEST(SpectrogramPainting, TasksTakeContiguousBandsOfColumns) {
    YSampleBuffer buffer;
    FillMono(buffer, 48000.0, 2000, [](int32_t i) { return static_cast<float>(std::sin(i * 0.2)); });
    GraphParameters block;
    // Two columns: two tasks of one column each, the others not given any.
    YBitmap narrow(2, 8);
    DrawSampleSpectrogram(block, buffer, narrow);
    const int32_t count = block.tasks.GetCount();
    ASSERT_GE(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        const YSpectrogramTask& task = *block.tasks[i];
        if (i < 2 && count >= 2) {
            EXPECT_EQ(task.GetFirstColumn(), i);
            EXPECT_EQ(task.GetEndColumn(), i + 1);
        } else if (i >= 2) {
            EXPECT_EQ(task.GetEndColumn(), task.GetFirstColumn()) << i;
        }
    }
    // Ten columns share out as (i x T) / c; vertically the columns are the rows.
    for (const bool vertical : {false, true}) {
        block.vertical = vertical ? 1 : 0;
        YBitmap bitmap(vertical ? 4 : 10, vertical ? 10 : 4);
        DrawSampleSpectrogram(block, buffer, bitmap);
        const int32_t used = std::min(count, 10);
        for (int32_t i = 0; i < used; ++i) {
            EXPECT_EQ(block.tasks[i]->GetFirstColumn(), i * 10 / used);
            EXPECT_EQ(block.tasks[i]->GetEndColumn(), (i + 1) * 10 / used);
        }
    }
    // Tasks keep their plans from paint to paint.
    EXPECT_EQ(block.tasks[0]->GetPlan().GetPreparationCount(), 1);
}

TEST(SpectrogramPainting, APaintAfterTheWorkerPoolStoppedStillEnds) {
    YSampleBuffer buffer;
    FillMono(buffer, 48000.0, 5000, [](int32_t i) { return static_cast<float>(std::sin(i * 0.2)); });
    GraphParameters block;
    YBitmap first(8, 16);
    DrawSampleSpectrogram(block, buffer, first);
    YThreadPool& pool = GetSystem().GetGeneralPool();
    pool.Stop();
    YBitmap second(8, 16);
    kwtest::EndsWithin(
        std::chrono::seconds(60), [&] { DrawSampleSpectrogram(block, buffer, second); },
        [&] { pool.Create(false, -1); }, "a paint on the stopped pool");
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(second.PixelAt(x, y), first.PixelAt(x, y)) << x << "," << y;
}

TEST(SpectrogramPainting, LargeFramesWorkInTheTasksOwnArray) {
    // 384000 Hz gives N = 32768, beyond the stack frame: 33792 elements, capacity 65536.
    YSampleBuffer buffer;
    FillMono(buffer, 384000.0, 40000, [](int32_t i) { return static_cast<float>(std::sin(i * 0.01)); });
    GraphParameters block;
    YBitmap bitmap(1, 32);
    DrawSampleSpectrogram(block, buffer, bitmap);
    const YSpectrogramTask& task = *block.tasks[0];
    EXPECT_EQ(task.GetLargeFrame().GetCount(), 33792);
    EXPECT_EQ(task.GetLargeFrame().GetCapacity(), 65536);
    EXPECT_EQ(task.GetPlan().GetSize(), 32768);
    EXPECT_FALSE(AllPixels(bitmap, kTransparent));
}

TEST(SpectrogramPainting, RangesFarOutsideTheBufferAreSilenceWithoutOverflow) {
    YSampleBuffer buffer;
    FillMono(buffer, 48000.0, 100, [](int32_t i) { return static_cast<float>(std::sin(i * 0.5)); });
    struct Case {
        int32_t first, last;
        double viewLow, viewHigh;
    };
    const Case cases[] = {
        {0, INT32_MAX, 0.0, 1.0},        {INT32_MIN, INT32_MAX, 0.0, 1.0}, {INT32_MAX, INT32_MIN, 0.0, 1.0},
        {0, 99, -5.0, 7.0},              {0, 99, NAN, NAN},                {0, 99, 1e300, -1e300},
    };
    for (const Case& c : cases) {
        GraphParameters block;
        block.firstSample = c.first;
        block.lastSample = c.last;
        block.viewLow = c.viewLow;
        block.viewHigh = c.viewHigh;
        YBitmap bitmap(16, 16);
        EXPECT_EQ(MessageOf([&] { DrawSampleSpectrogram(block, buffer, bitmap); }), "") << c.first << ".." << c.last;
    }
    // Zoomed out to 2^31 samples, only the first column's frame reaches the buffer.
    GraphParameters block;
    block.lastSample = INT32_MAX;
    YBitmap bitmap(16, 16);
    DrawSampleSpectrogram(block, buffer, bitmap);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 1; x < 16; ++x) ASSERT_EQ(bitmap.PixelAt(x, y).ToArgb(), kTransparent) << x << "," << y;
}

// --- Against numpy ------------------------------------------------------------------------------

struct OracleCase {
    const char* name;
    double rate;
    int32_t width, height;
    uint8_t vertical;
    int32_t first, last;
    double viewLow, viewHigh, floor, ceiling;
    bool ramp; // whether the levels spread over the ramp's inner colours
};

// Tones at three levels over a quiet noise floor, with a short burst in the middle.
void TestSignal(YSampleBuffer& buffer, double rate, int32_t length) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1e-4F, 1e-4F);
    FillMono(buffer, rate, length, [&](int32_t i) {
        const double t = i / rate;
        double v = 0.5 * std::sin(2 * std::numbers::pi * 110.0 * t) + 0.05 * std::sin(2 * std::numbers::pi * 1234.5 * t) +
                   0.005 * std::sin(2 * std::numbers::pi * 7000.0 * t);
        if (i > length / 2 && i < length / 2 + 300) v += 0.3 * std::sin(2 * std::numbers::pi * 3000.0 * t);
        return static_cast<float>(v) + noise(random);
    });
}

TEST(SpectrogramPainting, PicturesEqualNumpysComputationOfTheSameColumns) {
    const OracleCase cases[] = {
        {"horizontal", 48000.0, 40, 96, 0, 0, 23999, 0.0, 1.0, -140.0, 0.0, true},
        {"vertical zoomed", 44100.0, 80, 24, 1, 3000, 15000, 0.25, 0.75, -100.0, -20.0, true},
        {"one column", 32000.0, 1, 64, 0, 500, 9000, 0.0, 1.0, -140.0, -150.0, false}, // ceiling -139
    };
    YTempFolder dir;
    for (const OracleCase& c : cases) {
        YSampleBuffer buffer;
        TestSignal(buffer, c.rate, 24000);
        GraphParameters block;
        block.vertical = c.vertical;
        block.firstSample = c.first;
        block.lastSample = c.last;
        block.viewLow = c.viewLow;
        block.viewHigh = c.viewHigh;
        block.levelFloor = c.floor;
        block.levelCeiling = c.ceiling;
        YBitmap bitmap(c.width, c.height);
        DrawSampleSpectrogram(block, buffer, bitmap);

        const std::string in = dir.Path() + "/in.f32";
        const std::string out = dir.Path() + "/out.bgra";
        audiotest::WriteBytes(in, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(buffer.GetChannel(0)),
                                                       reinterpret_cast<const uint8_t*>(buffer.GetChannel(0) + 24000)));
        char arguments[512];
        std::snprintf(arguments, sizeof arguments, " %.17g %d %d %d %d %d %.17g %.17g %.17g %.17g ", c.rate, c.width,
                      c.height, c.vertical, c.first, c.last, c.viewLow, c.viewHigh, c.floor, c.ceiling);
        int status = -1;
        audiotest::RunCommand(std::string(KW_PYTHON) + " " + KW_TEST_DATA_DIR + "/spectrogram_oracle.py " + in +
                                  arguments + out,
                              &status);
        ASSERT_EQ(status, 0) << c.name;
        const std::vector<uint8_t> expected = audiotest::ReadBytes(out);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.width * c.height * 4)) << c.name;
        // 32-bit floats against doubles: a channel may differ by one step of the ramp's weight.
        int32_t off = 0, colourful = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const YColor& p = bitmap.PixelAt(x, y);
                const uint8_t* e = &expected[static_cast<size_t>((y * c.width + x) * 4)];
                const uint8_t got[4] = {p.blue, p.green, p.red, p.alpha};
                bool same = true;
                for (int32_t k = 0; k < 4; ++k) same = same && std::abs(got[k] - e[k]) <= 2;
                if (!same && off++ < 5)
                    ADD_FAILURE() << c.name << " pixel " << x << "," << y << ": " << std::hex << p.ToArgb() << " numpy "
                                  << (e[3] << 24 | e[2] << 16 | e[1] << 8 | e[0]);
                colourful += p.ToArgb() != kTransparent && p.ToArgb() != 0xFFFFFFFF;
            }
        EXPECT_EQ(off, 0) << c.name;
        if (c.ramp) {
            EXPECT_GT(colourful, c.width * c.height / 8) << c.name;
        }
    }
}

// --- Golden -------------------------------------------------------------------------------------

// A logarithmic sweep from 30 Hz to 18 kHz with its third harmonic at a tenth of its level, over
// 2 s at 48 kHz, as the sample graph paints it. The picture depends on the FFT's rounding only
// through the ramp weights, so each channel may differ from the kept one by 2.
TEST(SpectrogramPainting, GoldenSweep) {
    const int32_t length = 96000;
    YSampleBuffer buffer;
    FillMono(buffer, 48000.0, length, [&](int32_t i) {
        const double t = i / 48000.0, seconds = 2.0, k = std::log(18000.0 / 30.0) / seconds;
        const double phase = 2 * std::numbers::pi * 30.0 * (std::exp(k * t) - 1.0) / k;
        return static_cast<float>(0.5 * std::sin(phase) + 0.05 * std::sin(3 * phase));
    });
    GraphParameters block;
    block.lastSample = length - 1;
    YBitmap bitmap(160, 100);
    DrawSampleSpectrogram(block, buffer, bitmap);

    const std::string path = std::string(KW_TEST_DATA_DIR) + "/spectrogram_sweep.png";
    if (!std::filesystem::exists(path)) {
        YBitmap::SaveToPNGFile(bitmap, YString::FromCString(path.c_str()));
        FAIL() << "wrote the picture " << path << "; look at it and keep it";
    }
    YBitmap golden;
    golden.LoadFromFile(YString::FromCString(path.c_str()));
    ASSERT_EQ(golden.GetSize(), bitmap.GetSize());
    int32_t different = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            const YColor& a = bitmap.PixelAt(x, y);
            const YColor& b = golden.PixelAt(x, y);
            different += std::abs(a.blue - b.blue) > 2 || std::abs(a.green - b.green) > 2 ||
                         std::abs(a.red - b.red) > 2 || std::abs(a.alpha - b.alpha) > 2;
        }
    EXPECT_EQ(different, 0) << path;
}

} // namespace
