/*
 * Checks the stereo gain, pan and width mixer against a scalar reference, against matrices worked
 * out by hand, and through identities such as two adding passes giving twice the result of one.
 * The parameterised tests run once for each entry of kBuilds and reach the routine through Pick,
 * while the last test calls through the dispatching pointer. A build that the host cannot run is
 * skipped in SetUp, before its routine is called. Reference and kernel cases share one array
 * order, a[0] to a[4], so aliases can be given as index pairs.
 */
#include "kernels/signal/StereoKernel.h"
#include "ArrayKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kernel_test;

namespace {

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/signal/StereoKernelList.h"
#undef KW_KERNEL

// The controls of one call. Any non-zero add accumulates into the outputs, which is why one row
// below passes 2, and gains decides whether the fifth array is used.
struct Mix {
    float gain, pan, width;
    uint8_t add;
    bool gains;
};

// The mixer written out: width matrix, pan matrix with the gain, their product, then per sample.
// The fusing builds fuse exactly the products named here.
void ReferenceMix(bool fused, const Mix& m, float* const* a, int32_t count) {
    // Dividing by q keeps t * t + u * u at 1 for every finite width, so width alone does not
    // change the power of a one-sided input. Width 1 gives q = 1, t = 1, u = 0; width 0 gives t =
    // u = 0.7071; width -1 gives t = 0, u = 1, which swaps the channels.
    const float q = std::sqrt(MulAdd(fused, m.width * m.width, 0.5f, 0.5f));
    const float s = 0.5f / q;
    const float t = (m.width + 1.0f) * s;
    const float u = (1.0f - m.width) * s;
    float pa, pb, pc, pd;
    // Panning moves one input into the other output instead of only fading it. Pan -0.5 at gain 1
    // gives pa = 1, pb = 0.5, pc = 0, pd = 0.5. A NaN pan compares false and takes the second
    // branch.
    if (m.pan < 0) {
        pa = m.gain, pb = -m.pan * m.gain, pc = 0, pd = (m.pan + 1.0f) * m.gain;
    } else {
        pa = (1.0f - m.pan) * m.gain, pb = 0, pc = m.pan * m.gain, pd = m.gain;
    }
    // The second product is rounded before the first is fused onto it, so exchanging the two could
    // change the last bit of a fused result.
    const float kLL = MulAdd(fused, t, pa, u * pb);
    const float kLR = MulAdd(fused, u, pa, t * pb);
    const float kRL = MulAdd(fused, t, pc, u * pd);
    const float kRR = MulAdd(fused, u, pc, t * pd);
    for (int32_t i = 0; i < count; ++i) {
        // Both inputs are read before either output is stored. With the left output on the left
        // input, storing l first would destroy the x that r still needs.
        float x = a[2][i], y = a[3][i];
        if (m.gains) {
            x = x * a[4][i];
            y = y * a[4][i];
        }
        const float l = MulAdd(fused, x, kLL, y * kLR);
        const float r = MulAdd(fused, x, kRL, y * kRR);
        a[0][i] = m.add != 0 ? a[0][i] + l : l;
        a[1][i] = m.add != 0 ? a[1][i] + r : r;
    }
}

class StereoKernelBuild : public testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        if (!HostRuns(GetParam())) GTEST_SKIP() << "the processor lacks this build's instruction set";
    }
};

// Arrays: left out, right out, left in, right in, gains. Aliased: each output on its own input, and one
// array as both inputs (a mono source).
TEST_P(StereoKernelBuild, EveryFormAgreesWithTheReference) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Mix mixes[] = {
        {1.0f, 0.0f, 1.0f, 0, false},  {0.8f, -0.3f, 0.4f, 1, true},  {1.3f, 0.6f, -0.7f, 0, true},
        {0.5f, -1.0f, 0.0f, 2, false}, {2.0f, 1.0f, -1.0f, 0, false}, {1.0f, nan, 0.25f, 1, true},
        {1.0f, 0.2f, nan, 0, false},
    };
    for (const Mix& m : mixes) {
        const KernelCase<float> c{
            .name = "StereoGainPanWidthF",
            .sizes = [](int32_t n) { return SameSizes(5, n); },
            .aliases = {{0, 2}, {1, 3}, {3, 2}},
            .run =
                [m](Build b, float* const* a, int32_t n) {
                    // All five arrays exist in every case, so a null pointer here, not a missing
                    // array, selects the form without gains.
                    Pick(b, kStereoGainPanWidthF)(a[0], a[1], a[2], a[3], n, m.gain, m.pan, m.width, m.add,
                                                  m.gains ? a[4] : nullptr);
                },
            .reference = [m](bool fused, float* const* a, int32_t n) { ReferenceMix(fused, m, a, n); },
            .termScale = 128};
        SCOPED_TRACE(testing::Message() << "gain " << m.gain << " pan " << m.pan << " width " << m.width
                                        << " add " << int(m.add) << " gains " << m.gains);
        ExpectAgreement(c, GetParam());
    }
}

// The matrix read back through unit inputs: {kLL, kLR, kRL, kRR}.
std::vector<float> Matrix(Build b, float gain, float pan, float width) {
    // Sample 0 feeds only the left input and sample 1 only the right, so each output array is one
    // row of the matrix. With add at 0 the unset output arrays are not read.
    const float left[2] = {1, 0}, right[2] = {0, 1};
    float outLeft[2], outRight[2];
    Pick(b, kStereoGainPanWidthF)(outLeft, outRight, left, right, 2, gain, pan, width, 0, nullptr);
    return {outLeft[0], outLeft[1], outRight[0], outRight[1]};
}

TEST_P(StereoKernelBuild, MatrixOfGainPanAndWidth) {
    struct Row {
        float gain, pan, width;
        std::vector<float> matrix;
    };
    const float h = 0.70710677f;
    // The last row, pan 0.5 at width 0, has t = u = 0.7071, pa = pc = 0.5, pb = 0 and pd = 1. The
    // left entries are 0.7071 * 0.5 = 0.3536 and the right ones 0.7071 * 0.5 + 0.7071 = 1.0607.
    const Row rows[] = {
        {1, 0, 1, {1, 0, 0, 1}},
        {2, 0, 1, {2, 0, 0, 2}},
        {1, 0, 0, {h, h, h, h}},
        {1, 0, -1, {0, 1, 1, 0}},
        {1, -1, 1, {1, 1, 0, 0}},
        {1, 1, 1, {0, 0, 1, 1}},
        {1, -0.5f, 1, {1, 0.5f, 0, 0.5f}},
        {1, 0.5f, 1, {0.5f, 0, 0.5f, 1}},
        {1, 0.5f, 0, {0.35355338f, 0.35355338f, 1.0606601f, 1.0606601f}},
    };
    for (const Row& row : rows) {
        const std::vector<float> m = Matrix(GetParam(), row.gain, row.pan, row.width);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(row.matrix[k], m[k])
                << "gain " << row.gain << " pan " << row.pan << " width " << row.width << " entry " << k;
        }
    }
}

TEST_P(StereoKernelBuild, AddingAndGainArrays) {
    const auto mix = Pick(GetParam(), kStereoGainPanWidthF);
    // 41 is not a multiple of 4, 8 or 16, so vectors of those widths leave a remainder to handle.
    constexpr int32_t n = 41;
    std::vector<float> left(n), right(n), zeros(n, 0.0f);
    FillRandom(left.data(), n, 1u, false);
    FillRandom(right.data(), n, 2u, false);

    std::vector<float> once(n, 0.0f), onceR(n, 0.0f), twice(n, 0.0f), twiceR(n, 0.0f);
    mix(once.data(), onceR.data(), left.data(), right.data(), n, 0.5f, 0.25f, 0.5f, 1, nullptr);
    for (int k = 0; k < 2; ++k) {
        mix(twice.data(), twiceR.data(), left.data(), right.data(), n, 0.5f, 0.25f, 0.5f, 1, nullptr);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Exact equality holds because the first pass leaves l on a zeroed array and the second
        // forms l + l, a doubling that needs no rounding.
        EXPECT_EQ(2 * once[i], twice[i]);
        EXPECT_EQ(2 * onceR[i], twiceR[i]);
    }

    std::vector<float> kept = left, keptR = right;
    // Zero gains must add nothing. Were the gain array ignored, unity gain at width 1 would double
    // both outputs.
    mix(kept.data(), keptR.data(), left.data(), right.data(), n, 1.0f, 0.0f, 1.0f, 1, zeros.data());
    EXPECT_EQ(left, kept);
    EXPECT_EQ(right, keptR);

    // A mono source passed as both inputs at width 0 comes out at +3 dB in both channels.
    std::vector<float> monoL(n), monoR(n);
    mix(monoL.data(), monoR.data(), left.data(), left.data(), n, 0.5f, 0.0f, 0.0f, 0, nullptr);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(1.4142135f * left[i] * 0.5f, monoL[i], 1e-6f);
        EXPECT_EQ(monoL[i], monoR[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, StereoKernelBuild, testing::ValuesIn(kBuilds), BuildParamName);

// Ten arguments: the gain array reaches the routine on the stack, the three controls in registers.
TEST(StereoKernelDispatch, PointerResolvesToTheRoutineOfItsLevel) {
    ExpectDispatch("StereoGainPanWidthF", StereoGainPanWidthF, kStereoGainPanWidthF, [](auto& pointer) {
        constexpr int32_t n = 37;
        // The outputs start at 0.25 and add is 1, so the result also shows whether the old
        // contents were added to. Fixed seeds give each call the same inputs.
        std::vector<float> left(n), right(n), gains(n), out(2 * n, 0.25f);
        FillRandom(left.data(), n, 3u, false);
        FillRandom(right.data(), n, 4u, false);
        FillRandom(gains.data(), n, 5u, false);
        pointer(out.data(), out.data() + n, left.data(), right.data(), n, 0.9f, -0.35f, 0.6f, 1,
                gains.data());
        return out;
    });
}

} // namespace
