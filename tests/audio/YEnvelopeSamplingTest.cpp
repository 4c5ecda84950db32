/*
 * Checks that the two block renderers of an envelope's segment table, one for evenly stepped
 * positions and one for arbitrary ones, agree with its per-sample ValueAt. The parameterized tests
 * run once on a normal envelope and once on bells. An envelope is filled first and then passed to
 * Update, since rendering reads the table and not the points.
 */
#include "graph/YEnvelopeSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Every point type, a smoothed corner and a vertical step, on dyadic positions.
void FillAllKinds(YEnvelope& e) {
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 1, 1};
    const double ys[] = {0.1, 0.9, 0.2, 0.8, 0.3, 0.7,  0.1, 0.6, 0.2,
                         0.9, 0.4, 0.8, 0.1, 0.5, 0.95, 0.9, 0.0};
    for (int32_t i = 0; i <= 16; ++i) {
        // The 17 points lie at multiples of 1/16, which doubles hold exactly. There are only 16
        // types, so the last point gets type 1 outside the array.
        auto* p = new YEnvelopePoint(i / 16.0, ys[i], i < 16 ? 0.25 : 0.0);
        p->type = i < 16 ? types[i] : 1;
        p->cx = 0.25;
        e.AppendPoint(p);
    }
    e.GetPoint(14).SmoothX1 = 0.5;
    e.GetPoint(13).smoothingType = 1;
    e.GetPoint(13).SmoothX1 = 0.75;
    // Points 15 and 16 now share one position, where the value drops from 0.9 to 0.
    e.GetPoint(16).x = 15.0 / 16.0; // a vertical step down to 0 at the last point
}

void FillBells(YEnvelope& e) {
    e.kind = 2;
    const double xs[] = {0.0, 0.2, 0.5, 0.7, 1.0};
    const double ys[] = {0.1, 0.8, 0.3, 1.0, 0.6};
    for (int32_t i = 0; i < 5; ++i) {
        auto* p = new YEnvelopePoint(xs[i], ys[i], 0.0);
        p->SmoothX1 = 0.2 * i;
        e.AppendPoint(p);
    }
}

class EnvelopeSampling : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            FillBells(envelope);
        else
            FillAllKinds(envelope);
        table.Update(envelope, false, false);
    }
    YEnvelope envelope;
    YEnvelopeSegments table;
};

// The float renders agree with the double per-sample value to single precision.
constexpr double kTolerance = 2e-5;

TEST_P(EnvelopeSampling, SweepEqualsValueAtEverySample) {
    struct Sweep {
        double first, step;
        int32_t count;
    };
    // Steps finer than, equal to and wider than a segment, starting before the first point.
    const Sweep sweeps[] = {
        {-0.25, 3.0 / 16384, 8192}, {0.0, 1.0 / 16, 17}, {-0.125, 5.0 / 32, 9}, {0.3, 0.0, 5}};
    for (const Sweep& s : sweeps) {
        // The filler lies far outside the envelope's values, so a sample left unwritten fails the
        // comparison.
        std::vector<float> out(static_cast<size_t>(s.count), -99.0f);
        table.RenderSweep(out.data(), s.first, s.step, s.count);
        for (int32_t i = 0; i < s.count; ++i)
            ASSERT_NEAR(out[static_cast<size_t>(i)], table.ValueAt(s.first + i * s.step), kTolerance)
                << "step " << s.step << " sample " << i;
    }
}

TEST_P(EnvelopeSampling, RenderAtEqualsValueInAnyOrder) {
    std::vector<float> xs;
    // The unsigned product wraps and its remainder is 0 to 4999, so positions jump about between
    // -0.1 and roughly 1.12, past both ends of the envelope. For i = 1 the remainder 761 gives
    // about 0.086.
    for (int32_t i = 0; i < 4096; ++i)
        xs.push_back(static_cast<float>(((i * 2654435761u) % 5000) / 4096.0 - 0.1));
    // Jumps back and forth, then a repeat, so a lookup that only moves forward would fail.
    for (float x : {0.1f, 0.9f, 0.1f, 0.9f, 0.5f, 0.5f}) xs.push_back(x);
    std::vector<float> out(xs.size(), -99.0f);
    table.RenderAt(out.data(), xs.data(), static_cast<int32_t>(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i) ASSERT_NEAR(out[i], table.ValueAt(xs[i]), kTolerance) << i;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnvelopeSampling, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Bells" : "Normal"; });

TEST(EnvelopeSamplingEdges, SinglePointAndFlatBellsAreConstant) {
    YEnvelope one;
    one.AppendPoint(new YEnvelopePoint(0.5, 0.75, 0.0));
    YEnvelopeSegments table;
    table.Update(one, false, false);
    float out[3];
    // Samples fall at -1000000, 0 and 1000000, far to both sides of the only point.
    table.RenderSweep(out, -1e6, 1e6, 3);
    for (float v : out) EXPECT_EQ(v, 0.75f);
    const float xs[3] = {-50.0f, 0.5f, 1e9f};
    table.RenderAt(out, xs, 3);
    for (float v : out) EXPECT_EQ(v, 0.75f);

    YEnvelope flat;
    flat.kind = 2;
    flat.ResetToLine(0.25, 0.25);
    // Set again so that Update sees kind 2 whatever ResetToLine leaves there.
    flat.kind = 2;
    table.Update(flat, false, true);
    table.RenderSweep(out, 0.0, 0.5, 3);
    EXPECT_EQ(table.kind, 2);
    // Equal ends leave no pieces to render, so the constant output comes from the offset alone.
    EXPECT_EQ(table.GetPieceCount(), 0);
    EXPECT_EQ(table.GetBellsOffset(), 0.25);
    for (float v : out) EXPECT_EQ(v, 0.25f);
}

} // namespace
