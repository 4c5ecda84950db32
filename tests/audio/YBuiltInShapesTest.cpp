/*
 * Checks the generated waveform tables against hand-picked samples, against formulas that a Python
 * script evaluates separately, and against each other through mirrored pairs. Main shapes hold
 * 8192 samples per period and step shapes 1024. The tables and the transform plan outlive a single
 * test, so each test builds them before its first lookup, and building again must leave them as
 * they were.
 */
#include "AudioTestSupport.h"
#include "audio/analysis/YFFTPlan.h"
#include "audio/shapes/YBuiltInShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace audiotest;

namespace {

// Nothing is undone when it goes out of scope, so later tests in the same process build over
// tables that already exist.
struct Built {
    Built() { BuildBuiltInShapes(); }
};

} // namespace

TEST(BuiltInShapes, SamplesThatTheEditorsAndRenderersRelyOn) {
    Built built;
    struct Case {
        int32_t shape;
        int32_t sample;
        float value;
    };
    // Compared without tolerance. Shape 0 at 1024 is the triangle's 0.5 to the fourth power,
    // 0.0625. Shape 13 falls as 1 - i / 4096 and ends at 1 - 8191 / 4096. In the last case the
    // remainder is 39906, which gives about -0.920188.
    const Case cases[] = {
        {5, 0, 0.0f},     {5, 2048, 1.0f},   {5, 4096, 0.0f},   {5, 6144, -1.0f},  {1, 1024, 0.5f},
        {1, 5120, -0.5f}, {0, 1024, 0.0625f}, {11, 15, 1.0f},   {11, 16, 1.0f},    {11, 4095, 0.0f},
        {11, 4096, 0.0f}, {11, 4111, -1.0f}, {11, 8191, 0.0f},  {12, 2048, 1.0f},  {12, 6144, -1.0f},
        {12, 4096, 0.0f}, {13, 0, 1.0f},     {13, 8191, -0.999755859375f},         {8, 0, 0.0f},
        {8, 8191, 0.0f},  {14, 0, static_cast<float>(38 * 2.0 / 32767.0 - 1.0)},
        {15, 0, static_cast<float>((3437039906u % 1000000u) * 0.000002 - 1.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMainShape(c.shape)[c.sample], c.value) << "shape " << c.shape << " sample " << c.sample;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the cases above cannot tell them apart; only the
    // sign bit shows that the negative half starts at minus zero.
    EXPECT_TRUE(std::signbit(GetMainShape(11)[4096]));
    EXPECT_EQ(GetHardSquare()[4095], 1.0f);
    EXPECT_EQ(GetHardSquare()[4096], -1.0f);
    EXPECT_STREQ(GetShapeName(5), "Sine");
    EXPECT_STREQ(GetShapeName(16), "Default");
    EXPECT_STREQ(GetShapeName(52), "Wobble 4 mirror");
    EXPECT_EQ(GetShapeName(53), nullptr);
    EXPECT_EQ(GetSharedShapePlan().GetSize(), 8192);
}

// The script writes its list as consecutive float32 tables, so a position in the list is the shape
// number. Shapes 14 and 15 have no formula there.
TEST(BuiltInShapes, EveryMainShapeEqualsItsFormulaComputedByNumpy) {
    Built built;
    YTempFolder dir;
    const std::string out = dir / "shapes.f32";
    // The formulas written out independently, sample by sample over the whole period.
    const std::string script = R"PY(
import numpy as np
i = np.arange(8192, dtype=np.float64)
s = np.sin(2 * np.pi * i / 8192)
s[[0, 4096]] = 0  # sin(pi) is not quite 0 in floating point
def sp(p): return np.sign(s) * np.abs(s) ** p
t = 2 * i * (np.pi / 8192)
tri = np.where(i <= 2048, i / 2048, np.where(i <= 6144, (4096 - i) / 2048, (i - 8192) / 2048))
h6 = (0.5*np.sin(t) + 0.3*np.sin(2*t) + 0.1*np.sin(4*t)).astype(np.float32)
h7 = h6.astype(np.float64) + 0.05*np.sin(8*t) + 0.02*np.sin(16*t)
h8 = (0.3*np.sin(t) + 0.2*np.sin(1.1*t) + 0.2*np.sin(1.2*t) + 0.2*np.sin(1.3*t) + 0.1*np.sin(1.4*t)).astype(np.float32)
w = (np.arange(1024) / 1023).astype(np.float32)
h8[:1024] *= w; h8[8191 - np.arange(1024)] *= w
rect = np.where(i < 4096, 1.0, -1.0)
k = np.arange(16); v = k / 15
rect[k] = v; rect[4095 - k] = v; rect[4096 + k] = -v; rect[8191 - k] = -v
shapes = [np.sign(tri) * np.abs(tri) ** 4, tri, sp(8), sp(4), sp(2), s, h6, h7, h8, sp(0.5), sp(0.2), rect,
          np.clip(2 - i / 2048, -1, 1), 1 - i / 4096]
np.concatenate([np.asarray(x, dtype=np.float64).astype(np.float32) for x in shapes]).tofile(')PY" + out + "')";
    const std::string scriptPath = dir / "shapes.py";
    WriteBytes(scriptPath, std::vector<uint8_t>(script.begin(), script.end()));
    int status = -1;
    RunCommand(std::string(KW_PYTHON) + " " + scriptPath, &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> bytes = ReadBytes(out);
    // The copies below check no bounds, so the size must be right first: 458752 bytes.
    ASSERT_EQ(bytes.size(), 14u * 8192u * 4u);
    for (int32_t shape = 0; shape < 14; ++shape) {
        float worst = 0.0f;
        int32_t at = 0;
        for (int32_t i = 0; i < 8192; ++i) {
            float expected;
            // Shape 2, sample 3 is read at byte (2 * 8192 + 3) * 4 = 65548.
            std::memcpy(&expected, bytes.data() + (shape * 8192 + i) * 4, 4);
            const float error = std::abs(GetMainShape(shape)[i] - expected);
            if (error > worst) worst = error, at = i;
        }
        // The mirrored quarters compute sin(k pi / 4096) where numpy computes sin(2 pi i / 8192):
        // the same value to a few units in the last place.
        EXPECT_LE(worst, 2e-7f) << "shape " << shape << " sample " << at;
    }
}

TEST(BuiltInShapes, StepShapesAndTheirMirrors) {
    Built built;
    const float* left = GetStepShape(15);
    const float* right = GetStepShape(16);
    for (int32_t k = 0; k < 1024; ++k) {
        ASSERT_EQ(left[k], k < 512 ? 0.0f : 1.0f) << k;
        ASSERT_EQ(right[k], k < 512 ? 1.0f : 0.0f) << k;
    }
    // The smooth steps are a symmetric bell: 1/256 at both ends, close to 1 in the middle.
    EXPECT_NEAR(GetStepShape(13)[0], 1.0f / 256.0f, 1e-7);
    EXPECT_NEAR(GetStepShape(13)[1023], 1.0f / 256.0f, 1e-7);
    EXPECT_GT(GetStepShape(13)[512], 0.9999f);
    for (int32_t k = 0; k < 1024; ++k) ASSERT_EQ(GetStepShape(14)[k], GetStepShape(13)[1023 - k]);
    // Every mirrored type holds its partner back to front; 18 and 20 are one minus theirs.
    const int32_t pairs[][2] = {{2, 1}, {4, 3}, {6, 5}, {8, 7}, {10, 9}, {12, 11}, {29, 21}, {36, 28}};
    for (const auto& pair : pairs)
        for (int32_t k = 0; k < 1024; ++k)
            ASSERT_EQ(GetStepShape(pair[0])[k], GetStepShape(pair[1])[1023 - k]) << pair[0] << " at " << k;
    EXPECT_EQ(GetStepShape(18)[0], 1.0f);
    EXPECT_EQ(GetStepShape(18)[1023], 1.0f);
    EXPECT_EQ(GetStepShape(0)[100], 1.0f);
    EXPECT_NEAR(GetStepShape(22)[1023], 1.0f * 0.0f + 0.0f, 1e-6); // frac(2) is 0 at the end
    // At 511, 2 * 511 / 1023 is about 0.999, the last sample before the fraction wraps, and the
    // expected value is about 0.8985.
    EXPECT_NEAR(GetStepShape(22)[511], std::pow(2.0 * 511 / 1023.0, 1.6) * (0.8 + 0.2 * 511 / 1023.0), 1e-6);
}

TEST(BuiltInShapes, BuildingAgainChangesNothing) {
    Built built;
    // A copy is needed: with a mere pointer, a table rebuilt in place would be compared with
    // itself.
    std::vector<float> before(GetMainShape(14), GetMainShape(14) + 8192);
    BuildBuiltInShapes();
    EXPECT_TRUE(BuiltInShapesAreBuilt());
    EXPECT_EQ(std::memcmp(before.data(), GetMainShape(14), 8192 * 4), 0);
    // The count must stay at 1 however many builds came before in this process.
    EXPECT_EQ(GetSharedShapePlan().GetPreparationCount(), 1);
}
