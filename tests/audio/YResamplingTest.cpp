/*
 * Checks the two ways a YSampleBuffer changes its sampling step: Resample, which stretches a whole
 * buffer to a new length by a sinc or a cubic method, and RenderResampled, which writes or mixes a
 * source into a destination with gain, pan, width and an optional envelope. The sinc table is
 * checked first, because the later sinc tests take their expected values from it, either as single
 * taps or through a direct sum over the whole input. The other tests use signals whose value at a
 * fractional position is known: sines, ramps and constants.
 */
#include "audio/buffer/YSampleBuffer.h"
#include "audio/dsp/SincKernel.h"
#include "graph/YEnvelope.h"
#include "graph/YEnvelopeSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The value function gets the channel and the sample index. It is a plain function pointer, so a
// lambda passed here can't capture anything; tests that need local values must repeat them inside
// the lambda.
void FillAt48kHz(YSampleBuffer& buffer, int32_t channels, int32_t length, double (*value)(int32_t, int32_t)) {
    buffer.SetFormat(channels, 48000.0, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i) buffer.GetChannel(c)[i] = static_cast<float>(value(c, i));
}

// The table has 128 rows per input sample of distance, so index 128 * k is the weight of a sample
// k away. For a position with fraction f, the samples at or before it lie f + k away and those
// after it k - f, which makes 19 + 18 = 37 taps. Their sum must stay near one for every f, or a
// constant signal would ripple with the position.
TEST(SincKernel, TableHoldsTheFilterRowsAndItsTapsSumToOne) {
    const double* table = GetSincTable();
    const std::vector<std::pair<int, double>> rows = {
        {0, 0.8314723729548406},        {128, 0.1586992324220288},     {256, -0.13174368939679199},
        {384, 0.09437042038205042},     {512, -0.05514659544968109},   {1024, 0.014894145069194628},
        {2048, -0.0002483677962776488}, {2304, 4.721331043794107e-06}, {2463, 0.0}};
    for (const auto& [index, value] : rows)
        EXPECT_EQ(table[index], value) << index;
    double worst = 0;
    for (int step = 0; step < 1000; ++step) {
        const double f = step / 1000.0;
        double sum = 0;
        for (int k = 0; k <= 18; ++k) sum += SincAt(table, 128 * f + 128 * k);
        for (int k = 1; k <= 18; ++k) sum += SincAt(table, (128 - 128 * f) + 128 * (k - 1));
        worst = std::max(worst, std::fabs(sum - 1));
    }
    EXPECT_LT(worst, 2e-5);
}

// With a step of 0.5, output 1000 + 2 * k falls on input position 500 + k, where only the impulse
// contributes, with the weight at table index 128 * k. For k = 2 that is index 256, or -0.1317.
// The same value at 1000 - 2 * k shows that both halves of the filter agree, and k = 19 shows that
// it ends after 18 samples.
TEST(Resample, AnImpulseDoubledInRateShowsTheFilterTaps) {
    YSampleBuffer buffer;
    FillAt48kHz(buffer, 1, 1000, [](int32_t, int32_t i) { return i == 500 ? 1.0 : 0.0; });
    buffer.Resample(2000, true, false);
    ASSERT_EQ(buffer.GetLength(), 2000);
    const std::vector<std::pair<int, double>> taps = {
        {0, 0.8314723729548406},      {1, 0.1586992324220288},     {2, -0.13174368939679199},
        {3, 0.09437042038205042},     {4, -0.05514659544968109},   {8, 0.014894145069194628},
        {16, -0.0002483677962776488}, {18, 4.721331043794107e-06}, {19, 0.0}};
    for (const auto& [k, value] : taps) {
        EXPECT_EQ(buffer.GetChannel(0)[1000 + 2 * k], static_cast<float>(value)) << k;
        EXPECT_EQ(buffer.GetChannel(0)[1000 - 2 * k], static_cast<float>(value)) << -k;
    }
}

TEST(Resample, SinesKeepTheirShapeAtEveryRate) {
    struct Rate {
        int32_t from, to;
        float sincTolerance, cubicTolerance;
    };
    // 44.1 and 48 kHz both ways, doubling, halving and a third: a sine of 0.05 cycles per input
    // sample must come out as the same sine at the output's positions.
    for (const Rate& rate :
         {Rate{4410, 4800, 3e-4F, 4e-3F}, Rate{4800, 4410, 3e-4F, 4e-3F}, Rate{2000, 4000, 3e-4F, 4e-3F},
          Rate{4000, 2000, 3e-4F, 4e-3F}, Rate{3000, 1000, 3e-4F, 4e-3F}}) {
        for (bool highQuality : {true, false}) {
            SCOPED_TRACE(std::to_string(rate.from) + " to " + std::to_string(rate.to) +
                         (highQuality ? " sinc" : " cubic"));
            YSampleBuffer buffer;
            FillAt48kHz(buffer, 2, rate.from,
                        [](int32_t c, int32_t i) { return std::sin(2 * std::numbers::pi * 0.05 * i + c); });
            buffer.Resample(rate.to, highQuality, false);
            ASSERT_EQ(buffer.GetLength(), rate.to);
            EXPECT_EQ(buffer.GetChannelCount(), 2);
            // Resample changes the length only; the nominal rate stays as it was.
            EXPECT_EQ(buffer.GetSampleRate(), 48000.0);
            const double step = static_cast<double>(rate.from) / rate.to;
            float worst = 0;
            // Leaves out at least 40 input samples at both ends, where the filter would reach past
            // the input. From 3000 to 1000 the step is 3, so the margin is 13 + 4 = 17 outputs, or
            // 51 inputs.
            const int32_t margin = static_cast<int32_t>(40 / step) + 4;
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = margin; i < rate.to - margin; ++i)
                    worst = std::max(
                        worst,
                        std::fabs(buffer.GetChannel(c)[i] -
                                  static_cast<float>(std::sin(2 * std::numbers::pi * 0.05 * i * step + c))));
            EXPECT_LT(worst, highQuality ? rate.sincTolerance : rate.cubicTolerance);
        }
    }
}

// The windowed-sinc sum at one position, taken straight from the table over the whole input.
double DirectSincSum(const std::vector<float>& input, double position) {
    // Serves as a slow reference without blocks or history: samples outside the input count as
    // zero, and the taps are not widened when the step exceeds one, so downsampling uses the same
    // 37 taps.
    const double* table = GetSincTable();
    auto at = [&](int64_t i) { return i < 0 || i >= std::ssize(input) ? 0.0 : static_cast<double>(input[i]); };
    const int64_t n = static_cast<int64_t>(std::floor(position));
    const double f = position - n;
    double sum = 0;
    for (int k = 0; k <= 18; ++k) sum += SincAt(table, 128 * f + 128 * k) * at(n - k);
    for (int k = 1; k <= 18; ++k) sum += SincAt(table, (128 - 128 * f) + 128 * (k - 1)) * at(n + k);
    return sum;
}

TEST(Resample, FractionalPositionsAcrossBlockEdgesEqualTheDirectSum) {
    // Up and down, by ratios whose positions fall between the table's rows, over inputs that span
    // several blocks of 1024 (so the history carried between blocks takes part) and a short one.
    const std::vector<std::pair<int32_t, int32_t>> rates = {{3000, 2222}, {3000, 4100}, {2500, 700},
                                                             {5000, 37},   {1100, 1500}, {300, 5000}};
    for (const auto& [from, to] : rates) {
        std::vector<float> input(static_cast<size_t>(from));
        // Must stay the same formula as the lambda below, since the direct sum reads this copy and
        // Resample reads the buffer. The jump after every seventh sample makes a tap applied to a
        // wrong neighbour visible.
        for (int32_t i = 0; i < from; ++i) input[i] = static_cast<float>(std::sin(i * 0.37) + (i % 7) * 0.1);
        YSampleBuffer buffer;
        FillAt48kHz(buffer, 1, from, [](int32_t, int32_t i) { return std::sin(i * 0.37) + (i % 7) * 0.1; });
        buffer.Resample(to, true, false);
        ASSERT_EQ(buffer.GetLength(), to);
        // From 5000 to 37 the step is about 135 inputs, far more than the filter's reach, so whole
        // stretches of input are passed over between outputs.
        const double step = static_cast<double>(from) / to;
        double position = 0.0;
        for (int32_t i = 0; i < to; ++i, position += step)
            ASSERT_NEAR(buffer.GetChannel(0)[i], DirectSincSum(input, position), 2e-6)
                << from << " to " << to << " at output " << i;
    }
}

TEST(Resample, AConstantStaysConstantAwayFromTheEnds) {
    YSampleBuffer buffer;
    FillAt48kHz(buffer, 1, 3000, [](int32_t, int32_t) { return 1.0; });
    buffer.Resample(4000, true, false);
    const float* out = buffer.GetChannel(0);
    // At position 0 the taps before the start meet zeros. What remains is the centre tap and one
    // side: 0.8315 + (1 - 0.8315) / 2 = 0.916.
    EXPECT_NEAR(out[0], 0.916, 0.01);
    const double step = 0.75;
    for (int32_t i = 0; i < 4000; ++i) {
        const double p = i * step;
        // Within these bounds all 37 taps lie inside the input, so the result differs from 1 only
        // by the error of the tap sum.
        if (p >= 19 && p < 3000 - 19) {
            ASSERT_NEAR(out[i], 1.0F, 2e-5F) << i;
        }
    }
}

TEST(Resample, ScaleGainMultipliesByTheStepInBothModes) {
    for (bool highQuality : {true, false}) {
        YSampleBuffer buffer;
        FillAt48kHz(buffer, 1, 4000, [](int32_t, int32_t) { return 0.25; });
        // The step is 4000 / 1000 = 4, so 0.25 comes out as 1.0.
        buffer.Resample(1000, highQuality, true);
        EXPECT_NEAR(buffer.GetChannel(0)[500], 1.0F, 1e-4F) << highQuality;
    }
    YSampleBuffer same;
    FillAt48kHz(same, 1, 4000, [](int32_t, int32_t i) { return i * 1e-4; });
    // With equal lengths the step and the gain are 1, and the samples must come back exactly. The
    // filter could not promise that, as its taps sum to one only within 2e-5.
    same.Resample(4000, true, true);
    EXPECT_EQ(same.GetChannel(0)[1234], static_cast<float>(1234 * 1e-4));
}

// With a step of 4, output 998 reads position 3992 and the next position, 3996, is still inside.
// Output 999 reads 3996, but the next would be 4000, the input's length, so it stays zero.
TEST(Resample, CubicModeInterpolatesOnlyWhileTheNextPositionStaysInside) {
    YSampleBuffer buffer;
    FillAt48kHz(buffer, 1, 4000, [](int32_t, int32_t i) { return 1.0 + i * 0.001; });
    buffer.Resample(1000, false, false);
    EXPECT_NEAR(buffer.GetChannel(0)[998], 1.0 + 3992 * 0.001, 1e-4);
    EXPECT_EQ(buffer.GetChannel(0)[999], 0.0F);
    EXPECT_EQ(buffer.GetChannel(0)[1000], 0.0F); // the guard of the new block
    for (bool highQuality : {true, false}) {
        YSampleBuffer empty;
        // An empty source makes the step zero; the result must still have the requested length,
        // filled with silence.
        empty.SetSize(2, 0);
        empty.Resample(300, highQuality, false);
        ASSERT_EQ(empty.GetLength(), 300);
        for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(empty.GetChannel(1)[i], 0.0F);
    }
}

// The 9.0 in the destination shows that the silent lead is written, not skipped. Starting at
// -10.5, outputs 0 to 10 lie before the source, and output 12 reads position 1.5 on the ramp. The
// return value is the source position after the last output, so a caller can go on from there.
TEST(RenderResampled, LeadingSilenceAndChannelMapping) {
    YSampleBuffer source;
    FillAt48kHz(source, 2, 3000, [](int32_t c, int32_t i) { return c == 0 ? 0.5 + i * 1e-4 : -0.5; });
    YSampleBuffer destination;
    destination.SetFormat(3, 48000.0, 2500, false);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 2500; ++i) destination.GetChannel(c)[i] = 9.0F;
    const double end = destination.RenderResampled(0, 2500, source, -10.5, 1.0, 1.0F, 0.0F, 1.0F, nullptr, false);
    EXPECT_DOUBLE_EQ(end, -10.5 + 2500);
    for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(destination.GetChannel(0)[i], 0.0F) << i;
    EXPECT_NEAR(destination.GetChannel(0)[12], 0.5 + 1.5e-4, 1e-5);
    EXPECT_EQ(destination.GetChannel(1)[100], -0.5F);
    EXPECT_EQ(destination.GetChannel(2)[100], destination.GetChannel(0)[100]);
    // Mixing leaves the silent lead as it was and adds the rest.
    destination.RenderResampled(0, 2500, source, -10.5, 1.0, 2.0F, 0.0F, 1.0F, nullptr, true);
    EXPECT_EQ(destination.GetChannel(0)[5], 0.0F);
    // The earlier -0.5 plus -0.5 at gain 2 gives -1.5.
    EXPECT_NEAR(destination.GetChannel(1)[100], -1.5F, 1e-6F);
}

TEST(RenderResampled, MonoIntoStereoWithPanAndWidth) {
    YSampleBuffer source;
    FillAt48kHz(source, 1, 500, [](int32_t, int32_t) { return 0.5; });
    YSampleBuffer destination;
    destination.SetFormat(2, 48000.0, 100, true);
    destination.RenderResampled(0, 100, source, 0.0, 1.0, 2.0F, 0.0F, 1.0F, nullptr, false);
    EXPECT_NEAR(destination.GetChannel(0)[50], 1.0F, 1e-6F);
    EXPECT_NEAR(destination.GetChannel(1)[50], 1.0F, 1e-6F);
    // Full pan to the right empties the left channel. Without mixing, the result of the previous
    // call is replaced, so the values don't add up.
    destination.RenderResampled(0, 100, source, 0.0, 1.0, 1.0F, 1.0F, 1.0F, nullptr, false);
    EXPECT_NEAR(destination.GetChannel(0)[50], 0.0F, 1e-6F);
    EXPECT_GT(destination.GetChannel(1)[50], 0.4F);
}

// Renders each layout twice, with and without the envelope but otherwise alike, so the test needs
// no knowledge of how pan and width are applied: the two results may differ only by the envelope's
// gain at each source position.
TEST(RenderResampled, AnEnvelopeGivesEverySampleItsGainInEveryChannelLayout) {
    // A straight gain line over the source positions, read back by its own look-up as the oracle.
    YEnvelope line;
    line.MinX = 0;
    line.MaxX = 3000;
    for (const auto& [x, y] : {std::pair{0.0, 0.2}, std::pair{3000.0, 1.0}}) {
        auto* point = new YEnvelopePoint(x, y, 0.0);
        point->type = 1;
        line.AppendPoint(point);
    }
    line.Validate();
    YEnvelopeSegments envelope;
    envelope.Update(line, false, false);
    struct Layout {
        int32_t to, from;
        float pan, width;
    };
    const Layout layouts[] = {{1, 1, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}, {2, 1, 0.5F, 1}, {2, 2, -0.3F, 0.5F}, {3, 2, 0, 1}};
    constexpr int32_t kCount = 2500;
    constexpr double kStep = 0.9;
    constexpr double kStart = 7.25;
    for (const Layout& layout : layouts)
        for (bool add : {false, true}) {
            YSampleBuffer source;
            FillAt48kHz(source, layout.from, 3000,
                        [](int32_t c, int32_t i) { return (c + 1) * 0.25 * std::sin(i * 0.01); });
            YSampleBuffer plain, shaped;
            for (YSampleBuffer* b : {&plain, &shaped}) {
                // Both buffers are refilled for each run, so the content before mixing is known
                // exactly.
                FillAt48kHz(*b, layout.to, kCount, [](int32_t c, int32_t) { return 0.125 * (c + 1); });
                b->RenderResampled(0, kCount, source, kStart, kStep, 1.5F, layout.pan, layout.width,
                                   b == &shaped ? &envelope : nullptr, add);
            }
            for (int32_t c = 0; c < layout.to; ++c)
                for (int32_t i = 0; i < kCount; i += 7) {
                    // The envelope must scale only what is rendered, not what the destination
                    // held. When mixing, the old content is therefore subtracted from both sides
                    // before they are compared.
                    const double before = add ? 0.125 * (c + 1) : 0.0;
                    // The envelope is read at the source position, not at the output index: output
                    // 7 reads 7.25 + 7 * 0.9 = 13.55.
                    const double gain = envelope.ValueAt(kStart + i * kStep);
                    ASSERT_NEAR(shaped.GetChannel(c)[i] - before, (plain.GetChannel(c)[i] - before) * gain, 2e-6)
                        << layout.to << " from " << layout.from << " pan " << layout.pan << " add " << add
                        << " channel " << c << " sample " << i;
                }
        }
}

TEST(RenderResampled, WideDestinationsTakeSourceChannelsInTurn) {
    // Channel c of the destination comes from source channel c modulo the source's channel count.
    struct Layout {
        int32_t to, from;
    };
    for (const Layout layout : {Layout{3, 2}, Layout{5, 3}, Layout{6, 4}, Layout{4, 1}}) {
        YSampleBuffer source;
        // Each source channel holds its own constant, which names the channel a destination took.
        // In the layout 5 from 3, destination channel 4 takes source channel 4 % 3 = 1 and must
        // read 2.0.
        FillAt48kHz(source, layout.from, 400, [](int32_t c, int32_t) { return c + 1.0; });
        YSampleBuffer destination;
        destination.SetFormat(layout.to, 48000.0, 100, true);
        destination.RenderResampled(0, 100, source, 0.0, 1.0, 1.0F, 0.0F, 1.0F, nullptr, false);
        for (int32_t c = 0; c < layout.to; ++c)
            EXPECT_NEAR(destination.GetChannel(c)[50], c % layout.from + 1.0, 1e-6)
                << layout.to << " from " << layout.from << " channel " << c;
    }
}

} // namespace
