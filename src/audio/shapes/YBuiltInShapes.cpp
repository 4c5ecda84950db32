/*
 * Fills static tables with single periods and single steps of waveforms and hands out pointers
 * into them. BuildBuiltInShapes has to run before a table is read, as the tables hold zeros until
 * then; it also prepares the shared transform for the period length. Some periods are mirrored
 * from a quarter wave and the others computed sample by sample, while a step shape is a formula,
 * or another type reversed or turned upside down.
 */
#include "audio/shapes/YBuiltInShapes.h"

#include "audio/analysis/YFFTPlan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using namespace builtinshapes;

namespace {

constexpr double kPi = std::numbers::pi;

alignas(32) float g_mainShapes[kMainShapeCount][kPeriod];
alignas(32) float g_hardSquare[kPeriod];
alignas(32) float g_stepShapes[kStepShapeCount][kStepShapeLength];
int32_t g_built = 0;

// The index identifies a shape, not the name, since names repeat: "Wobble 1" labels step types 21
// and 25, at indices 37 and 41.
const char* const kNames[kNameCount] = {
    "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw",
    "Noise", "Mess",
    // Step types 0..36.
    "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down", "SqrRoot up",
    "SqrRoot down", "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth",
    "Step right smooth", "Step left", "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down",
    "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4",
    "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror", "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror"};

// A period built from its first quarter: q rises over samples 1..2048 and the other quarters are
// its mirror images, so the four quarters agree to the bit.
void MirroredQuarter(float* shape, const std::function<double(int32_t)>& q) {
    shape[0] = 0.0f;
    shape[4096] = 0.0f;
    // For the triangle k = 512 gives 0.25, stored at 512 and 3584 and negated at 4608 and 7680. At
    // k = 2048 the mirror images meet at 2048 and 6144. The loop never reaches indices 0 and 4096,
    // hence the two zeros set above.
    for (int32_t k = 1; k <= 2048; ++k) {
        const float v = static_cast<float>(q(k));
        shape[k] = v;
        shape[4096 - k] = v;
        shape[4096 + k] = -v;
        shape[8192 - k] = -v;
    }
}

// Callers pass k from 1 to 2048, where the sine is positive, so fractional powers are defined; the
// negative half of the period comes from the mirroring, even for even powers.
double SinePower(int32_t k, double power) { return std::pow(std::sin(k * kPi / 4096.0), power); }

void BuildHarmonicShapes() {
    for (int32_t i = 0; i < kPeriod; ++i) {
        const double t = 2.0 * i * (kPi / 8192.0);
        g_mainShapes[6][i] = static_cast<float>(0.5 * std::sin(t) + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t));
        // Builds on the sample of shape 6 just written, so that line must stay first. The five
        // weights add up to 0.97, which keeps the sum within -1 to 1.
        g_mainShapes[7][i] = static_cast<float>(static_cast<double>(g_mainShapes[6][i]) + 0.05 * std::sin(8 * t) +
                                                0.02 * std::sin(16 * t));
        g_mainShapes[8][i] = static_cast<float>(0.3 * std::sin(t) + 0.2 * std::sin(1.1 * t) + 0.2 * std::sin(1.2 * t) +
                                                0.2 * std::sin(1.3 * t) + 0.1 * std::sin(1.4 * t));
    }
    // The disharmonic shape does not close its period: fade it in and out over 1024 samples.
    for (int32_t k = 0; k < 1024; ++k) {
        // The weight is 0 at both ends of the period and 1 at k = 1023, so the ends meet at zero.
        const float w = static_cast<float>(k / 1023.0);
        g_mainShapes[8][k] *= w;
        g_mainShapes[8][8191 - k] *= w;
    }
}

void BuildRectangles() {
    for (int32_t i = 0; i < kPeriod; ++i) g_hardSquare[i] = i < 4096 ? 1.0f : -1.0f;
    float* rectangle = g_mainShapes[11];
    for (int32_t i = 0; i < kPeriod; ++i) rectangle[i] = g_hardSquare[i];
    // Softens the edges over 16 samples each: k = 3 gives 0.2, and the fall from +1 to -1 takes
    // samples 4080 to 4111, with zeros at 4095 and 4096.
    for (int32_t k = 0; k < 16; ++k) {
        const float v = static_cast<float>(k / 15.0);
        rectangle[k] = v;
        rectangle[4095 - k] = v;
        rectangle[4096 + k] = -v;
        rectangle[8191 - k] = -v;
    }
}

void BuildNoiseAndMess() {
    uint32_t s = 0;
    for (int32_t i = 0; i < kPeriod; ++i) {
        // The state starts at 0 and wraps modulo 2^32, so the noise is the same in each process;
        // the first r is 38, stored as about -0.9977.
        s = s * 214013u + 2531011u;
        int32_t r = static_cast<int32_t>((s >> 16) & 32767u);
        // Without this the largest r would give exactly +1.
        if (r == 32767) r = 0;
        g_mainShapes[14][i] = static_cast<float>(r * 2.0 / 32767.0 - 1.0);
        // Depends on the index alone: i = 0 gives 3437039906, whose remainder 39906 becomes about
        // -0.9202.
        const uint32_t x = (static_cast<uint32_t>(i) * 1111917978u) ^ 3437039906u;
        g_mainShapes[15][i] = static_cast<float>((x % 1000000u) * 0.000002 - 1.0);
    }
}

void BuildMainShapes() {
    MirroredQuarter(g_mainShapes[0], [](int32_t k) { return std::pow(k / 2048.0, 4.0); });
    MirroredQuarter(g_mainShapes[1], [](int32_t k) { return k / 2048.0; });
    MirroredQuarter(g_mainShapes[2], [](int32_t k) { return SinePower(k, 8.0); });
    MirroredQuarter(g_mainShapes[3], [](int32_t k) { return SinePower(k, 4.0); });
    MirroredQuarter(g_mainShapes[4], [](int32_t k) { return SinePower(k, 2.0); });
    MirroredQuarter(g_mainShapes[5], [](int32_t k) { return std::sin(k * kPi / 4096.0); });
    BuildHarmonicShapes();
    MirroredQuarter(g_mainShapes[9], [](int32_t k) { return std::sqrt(std::sin(k * kPi / 4096.0)); });
    MirroredQuarter(g_mainShapes[10], [](int32_t k) { return SinePower(k, 0.2); });
    BuildRectangles();
    for (int32_t i = 0; i < kPeriod; ++i) {
        // Holds +1 up to sample 2048, passes 0 at 4096 and holds -1 from 6144.
        g_mainShapes[12][i] = static_cast<float>(std::clamp(2.0 - i / 2048.0, -1.0, 1.0));
        g_mainShapes[13][i] = static_cast<float>(1.0 - i / 4096.0);
    }
    BuildNoiseAndMess();
}

// n rising ramps per step shaped by the exponent, their height growing from 0.8 to 1.0.
double Wobble(int32_t k, int32_t n, double exponent) {
    // At k = 1023 x equals n exactly, so the fraction is 0 and the last sample drops to zero,
    // unlike types 21 and 25, which end at 1.
    const double x = n * k / 1023.0;
    return std::pow(x - std::floor(x), exponent) * (0.8 + 0.2 * k / 1023.0);
}

double StepValue(int32_t type, int32_t k) {
    const double u = k / 1023.0;
    switch (type) {
    case 1: return u;
    case 3: return u * u;
    case 5: return std::pow(u, 4.0);
    case 7: return std::sqrt(u);
    case 9: return std::pow(u, 0.25);
    case 11: return 0.5 * std::sin(k * kPi / 1023.0 - kPi / 2.0) + 0.5;
    // A symmetric bump: 1/256 at both ends, close to 1 in the middle.
    case 13: return std::pow(0.5 * std::cos(k * kPi / 1023.0 - kPi / 2.0) + 0.5, 8.0);
    case 15: return k < 512 ? 0.0 : 1.0;
    case 17: return 1.0 - std::abs(2.0 * k / 1023.0 - 1.0);
    case 19: return 0.5 * std::sin(2.0 * kPi * k / 1023.0 - kPi / 2.0) + 0.5;
    case 21: return std::pow(u, 1.6);
    case 22: return Wobble(k, 2, 1.6);
    case 23: return Wobble(k, 3, 1.6);
    case 24: return Wobble(k, 4, 1.6);
    case 25: return std::pow(u, 0.625);
    case 26: return Wobble(k, 2, 0.625);
    case 27: return Wobble(k, 3, 0.625);
    case 28: return Wobble(k, 4, 0.625);
    default: return 1.0;
    }
}

// The type whose values a mirrored type holds back to front; -1 for a type of its own.
int32_t MirrorSource(int32_t type) {
    // Types 2 to 16 reverse the odd type just before them, and 29 to 36 reverse 21 to 28.
    if (type >= 2 && type <= 16 && type % 2 == 0) return type - 1;
    if (type >= 29 && type <= 36) return type - 8;
    return -1;
}

void BuildStepShapes() {
    for (int32_t type = 0; type < kStepShapeCount; ++type) {
        float* shape = g_stepShapes[type];
        const int32_t mirrored = MirrorSource(type);
        for (int32_t k = 0; k < kStepShapeLength; ++k) {
            // Types 18 and 20 are turned upside down instead of reversed, because their sources 17
            // and 19 read the same in both directions.
            if (mirrored >= 0)
                shape[1023 - k] = static_cast<float>(StepValue(mirrored, k));
            else if (type == 18 || type == 20)
                shape[k] = 1.0f - static_cast<float>(StepValue(type - 1, k));
            else
                shape[k] = static_cast<float>(StepValue(type, k));
        }
    }
}

} // namespace

void BuildBuiltInShapes() {
    // A repeated call must not rewrite tables that readers may already hold pointers into.
    if (g_built) return;
    GetSharedShapePlan().Prepare(kPeriod);
    BuildMainShapes();
    g_built = 1;
    BuildStepShapes();
}

bool BuiltInShapesAreBuilt() { return g_built != 0; }

const float* GetMainShape(int32_t index) {
    // An index outside the range takes the nearest shape: -1 gives shape 0 and 16 gives shape 15.
    return g_mainShapes[index < 0 ? 0 : (index >= kMainShapeCount ? kMainShapeCount - 1 : index)];
}

const float* GetHardSquare() { return g_hardSquare; }

const float* GetStepShape(int32_t type) {
    return g_stepShapes[type < 0 ? 0 : (type >= kStepShapeCount ? kStepShapeCount - 1 : type)];
}

const char* GetShapeName(int32_t index) { return index >= 0 && index < kNameCount ? kNames[index] : nullptr; }

YFFTPlan& GetSharedShapePlan() {
    // Constructed by the first call, once even if threads race; its size is set by
    // BuildBuiltInShapes.
    static YFFTPlan plan(true);
    return plan;
}
