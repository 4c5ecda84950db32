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
const double kTwoPiecePower[] = {0,    2, -1, 2, 4.4816890703380645,  1 / 4.4816890703380645,
                                 -0.5, 2, 1,  2, 0.22313016014842982, 1 / 0.22313016014842982,
                                 0.5};
const double kStairs[] = {1, 0, -1, 0.125, 8, 0.5};
const double kPulses[] = {1, 0, -1, 3, 0.0625, 16};
const double kSaw[] = {1, 0, -1, 4, 8};
const double kTriangles[] = {1, 0, -1, 4, 0, 7.5};
const double kSines[] = {1, 0, 1, 2, 0, 2 * std::numbers::pi * 8 - std::numbers::pi};
const double kBell[] = {0, -0.5, 6, 0.7};

using poly_bench::FillFn;
using poly_bench::MapFn;

// Positions spread over the segment, [0, 1).
constexpr poly_bench::PositionRange kRange{0.0, 1.0};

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

const MapFn<float> kMapPowerF[3] = {&kernels_sse2::MapPowerSegmentF, &kernels_avx2::MapPowerSegmentF,
                                    &kernels_avx512::MapPowerSegmentF};
const MapFn<double> kMapPowerD[3] = {&kernels_sse2::MapPowerSegmentD, &kernels_avx2::MapPowerSegmentD,
                                     &kernels_avx512::MapPowerSegmentD};
const FillFn<float> kFillPowerF[3] = {&kernels_sse2::FillPowerSegmentF, &kernels_avx2::FillPowerSegmentF,
                                      &kernels_avx512::FillPowerSegmentF};
// The AVX2 build serves the AVX-512 level.
const MapFn<double> kMapTwoPiecePowerD[3] = {&kernels_sse2::MapTwoPiecePowerSegmentD,
                                             &kernels_avx2::MapTwoPiecePowerSegmentD,
                                             &kernels_avx2::MapTwoPiecePowerSegmentD};
const MapFn<float> kMapStairsF[3] = {&kernels_sse2::MapStairsSegmentF, &kernels_avx2::MapStairsSegmentF,
                                     &kernels_avx512::MapStairsSegmentF};
const MapFn<float> kMapPulsesF[3] = {&kernels_sse2::MapPulsesSegmentF, &kernels_avx2::MapPulsesSegmentF,
                                     &kernels_avx512::MapPulsesSegmentF};
const MapFn<float> kMapSawF[3] = {&kernels_sse2::MapSawSegmentF, &kernels_avx2::MapSawSegmentF,
                                  &kernels_avx512::MapSawSegmentF};
const FillFn<float> kFillSawF[3] = {&kernels_sse2::FillSawSegmentF, &kernels_avx2::FillSawSegmentF,
                                    &kernels_avx512::FillSawSegmentF};
const MapFn<double> kMapTrianglesD[3] = {&kernels_sse2::MapTrianglesSegmentD,
                                         &kernels_avx2::MapTrianglesSegmentD,
                                         &kernels_avx512::MapTrianglesSegmentD};
const MapFn<float> kMapSinesF[3] = {&kernels_sse2::MapSinesSegmentF, &kernels_avx2::MapSinesSegmentF,
                                    &kernels_avx512::MapSinesSegmentF};
const MapFn<double> kMapSinesD[3] = {&kernels_sse2::MapSinesSegmentD, &kernels_avx2::MapSinesSegmentD,
                                     &kernels_avx512::MapSinesSegmentD};
const FillFn<double> kFillAddBellD[3] = {&kernels_sse2::FillAddBellSegmentD,
                                         &kernels_avx2::FillAddBellSegmentD,
                                         &kernels_avx2::FillAddBellSegmentD};

const MapFn<float> kPlainMapPowerF[3] = {&autovec::MapPowerF, &autovec_avx2::MapPowerF,
                                         &autovec_avx512::MapPowerF};
const MapFn<double> kPlainMapPowerD[3] = {&autovec::MapPowerD, &autovec_avx2::MapPowerD,
                                          &autovec_avx512::MapPowerD};
const FillFn<float> kPlainFillPowerF[3] = {&autovec::FillPowerF, &autovec_avx2::FillPowerF,
                                           &autovec_avx512::FillPowerF};
const MapFn<double> kPlainMapTwoPiecePowerD[3] = {
    &autovec::MapTwoPiecePowerD, &autovec_avx2::MapTwoPiecePowerD, &autovec_avx512::MapTwoPiecePowerD};
const MapFn<float> kPlainMapStairsF[3] = {&autovec::MapStairsF, &autovec_avx2::MapStairsF,
                                          &autovec_avx512::MapStairsF};
const MapFn<float> kPlainMapPulsesF[3] = {&autovec::MapPulsesF, &autovec_avx2::MapPulsesF,
                                          &autovec_avx512::MapPulsesF};
const MapFn<float> kPlainMapSawF[3] = {&autovec::MapSawF, &autovec_avx2::MapSawF, &autovec_avx512::MapSawF};
const FillFn<float> kPlainFillSawF[3] = {&autovec::FillSawF, &autovec_avx2::FillSawF,
                                         &autovec_avx512::FillSawF};
const MapFn<double> kPlainMapTrianglesD[3] = {&autovec::MapTrianglesD, &autovec_avx2::MapTrianglesD,
                                              &autovec_avx512::MapTrianglesD};
const MapFn<float> kPlainMapSinesF[3] = {&autovec::MapSinesF, &autovec_avx2::MapSinesF,
                                         &autovec_avx512::MapSinesF};
const MapFn<double> kPlainMapSinesD[3] = {&autovec::MapSinesD, &autovec_avx2::MapSinesD,
                                          &autovec_avx512::MapSinesD};
const FillFn<double> kPlainFillAddBellD[3] = {&autovec::FillAddBellD, &autovec_avx2::FillAddBellD,
                                              &autovec_avx512::FillAddBellD};

const bool kRegistered = [] {
    RegisterMap<float>("MapPowerSegmentF", kMapPowerF, kPower, kPlainMapPowerF);
    RegisterMap<double>("MapPowerSegmentD", kMapPowerD, kPower, kPlainMapPowerD);
    RegisterFill<float>("FillPowerSegmentF", kFillPowerF, kPower, kPlainFillPowerF);
    RegisterMap<double>("MapTwoPiecePowerSegmentD", kMapTwoPiecePowerD, kTwoPiecePower,
                        kPlainMapTwoPiecePowerD);
    RegisterMap<float>("MapStairsSegmentF", kMapStairsF, kStairs, kPlainMapStairsF);
    RegisterMap<float>("MapPulsesSegmentF", kMapPulsesF, kPulses, kPlainMapPulsesF);
    RegisterMap<float>("MapSawSegmentF", kMapSawF, kSaw, kPlainMapSawF);
    RegisterFill<float>("FillSawSegmentF", kFillSawF, kSaw, kPlainFillSawF);
    RegisterMap<double>("MapTrianglesSegmentD", kMapTrianglesD, kTriangles, kPlainMapTrianglesD);
    RegisterMap<float>("MapSinesSegmentF", kMapSinesF, kSines, kPlainMapSinesF);
    RegisterMap<double>("MapSinesSegmentD", kMapSinesD, kSines, kPlainMapSinesD);
    RegisterFill<double>("FillAddBellSegmentD", kFillAddBellD, kBell, kPlainFillAddBellD);
    return true;
}();

} // namespace
