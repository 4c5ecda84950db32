// Power, periodic and bell segment kernels: the maps of every figure in one precision or the other, and
// a few fills. Powers and sines show the vector approximations against one library call per element.

#include "CurveAutovec.h"
#include "PolyBenchSupport.h"
#include "kernels/segments/PeriodicSegmentKernels.h"
#include "kernels/segments/PowerSegmentKernels.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Segments from (0, -1) to (1, 3).
const double kPower[] = {0, 1, -1, 4, 6.0496474644129465, 1 / 6.0496474644129465};
// The first piece has its six constants in the first row, the second in the next, and the joint
// comes last. Both pieces give 1 at 0.5, so the curve is continuous there.
const double kTwoPiecePower[] = {0,    2, -1, 2, 4.4816890703380645,  1 / 4.4816890703380645,
                                 -0.5, 2, 1,  2, 0.22313016014842982, 1 / 0.22313016014842982,
                                 0.5};
// Eight stairs, each 0.125 wide and 0.5 high; the plain loop uses the reciprocal 8, not the width.
const double kStairs[] = {1, 0, -1, 0.125, 8, 0.5};
// Sixteen cells alternate between -1 and 3, starting low.
const double kPulses[] = {1, 0, -1, 3, 0.0625, 16};
const double kSaw[] = {1, 0, -1, 4, 8};
// Seven and a half cells, so the segment starts at the foot of a triangle and ends on a peak: at 1
// the fraction is 0.5 and the value 3.
const double kTriangles[] = {1, 0, -1, 4, 0, 7.5};
// The factor is 15 pi, or 7.5 turns: the wave rises from its trough 1 - 2 = -1 to its crest 1 + 2
// = 3 at the end.
const double kSines[] = {1, 0, 1, 2, 0, 2 * std::numbers::pi * 8 - std::numbers::pi};
// Unlike the other blocks this one has no end heights: the bell is centred on 0.5 with height 0.7,
// and at position 0 u is -3, leaving 0.7 * exp(-9), about 0.00009.
const double kBell[] = {0, -0.5, 6, 0.7};

using poly_bench::FillFn;
using poly_bench::MapFn;

// Positions spread over the segment, [0, 1).
constexpr poly_bench::PositionRange kRange{0.0, 1.0};

// Fixes the position range for the maps here. The array references take exactly three builds,
// kernel and plain alike, so a list of another length is rejected at compile time.
template <typename T>
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block,
                 const MapFn<T> (&plain)[3]) {
    poly_bench::RegisterMap(name, builds, block, plain, kRange);
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block,
                  const FillFn<T> (&plain)[3]) {
    poly_bench::RegisterFill(name, builds, block, plain, kRange);
}

// Each kernel's builds, by the rule of its row.
#define KW_KERNEL KW_KERNEL_BENCH_BUILDS
#include "kernels/segments/PowerSegmentKernelList.h"
#undef KW_KERNEL
#define KW_KERNEL KW_KERNEL_BENCH_BUILDS
#include "kernels/segments/PeriodicSegmentKernelList.h"
#undef KW_KERNEL

// The lambda is called at once, so registration happens during static initialisation, before main.
// The constant blocks have static storage, which keeps their pointers valid when the benchmarks
// run later. Each kernel must be paired with the plain loop of the same figure, precision and
// block layout, or the two timings would not compare the same work.
const bool kRegistered = [] {
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapPowerSegmentF), kPower, KW_PLAIN_BUILDS(MapPowerF));
    RegisterMap<double>(KW_BENCH_NAME_AND_BUILDS(MapPowerSegmentD), kPower, KW_PLAIN_BUILDS(MapPowerD));
    RegisterFill<float>(KW_BENCH_NAME_AND_BUILDS(FillPowerSegmentF), kPower, KW_PLAIN_BUILDS(FillPowerF));
    // The one power map with the 13-value block; the three registrations above share the 6-value
    // kPower.
    RegisterMap<double>(KW_BENCH_NAME_AND_BUILDS(MapTwoPiecePowerSegmentD), kTwoPiecePower,
                        KW_PLAIN_BUILDS(MapTwoPiecePowerD));
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapStairsSegmentF), kStairs, KW_PLAIN_BUILDS(MapStairsF));
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapPulsesSegmentF), kPulses, KW_PLAIN_BUILDS(MapPulsesF));
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapSawSegmentF), kSaw, KW_PLAIN_BUILDS(MapSawF));
    RegisterFill<float>(KW_BENCH_NAME_AND_BUILDS(FillSawSegmentF), kSaw, KW_PLAIN_BUILDS(FillSawF));
    RegisterMap<double>(KW_BENCH_NAME_AND_BUILDS(MapTrianglesSegmentD), kTriangles,
                        KW_PLAIN_BUILDS(MapTrianglesD));
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapSinesSegmentF), kSines, KW_PLAIN_BUILDS(MapSinesF));
    RegisterMap<double>(KW_BENCH_NAME_AND_BUILDS(MapSinesSegmentD), kSines, KW_PLAIN_BUILDS(MapSinesD));
    RegisterFill<double>(KW_BENCH_NAME_AND_BUILDS(FillAddBellSegmentD), kBell, KW_PLAIN_BUILDS(FillAddBellD));
    // The value only gives the constant something to hold.
    return true;
}();

} // namespace
