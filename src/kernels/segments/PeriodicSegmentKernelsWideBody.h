/*
 * Gives the including build its entry points for stairs, pulses, saws, triangles and sines by
 * forwarding to shared templates. The element type is deduced from the output pointer, so the F
 * and D versions share one formula and differ in the lane list handed over. The fills of stairs
 * and sines write the positions into the output and then run the matching map over it in place;
 * the other fills take no lane list. The alias and constants must be in scope before the include.
 */
#pragma once

// The periodic segment kernels that the AVX2 and AVX-512 builds both define, written once: each of
// those units names its namespace `this_isa`, its lanes `kFloatLanes` and `kDoubleLanes` and whether its
// stairs groups fuse, `kFusedStairsGroups`, then includes this body.

#include "kernels/segments/PeriodicSegmentKernels.h"
#include "kernels/segments/PeriodicSegmentWide.h"

void this_isa::FillStairsSegmentF(const double* block, float* output, double start, double step,
                                  int32_t count) {
    // The positions pass through the float output before the map reads them back, so they are
    // rounded to float first.
    FillStairs<kFusedStairsGroups>(kFloatLanes, block, output, start, step, count);
}
void this_isa::MapStairsSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // With start 0 and rate 2, x = 1.3 gives 2.6, so step 2 and the value 2·height + startValue.
    // The flag governs the vector groups alone; the last elements fuse either way.
    MapStairs<kFusedStairsGroups>(kFloatLanes, block, output, input, count);
}
void this_isa::FillPulsesSegmentF(const double* block, float* output, double start, double step,
                                  int32_t count) {
    FillPulses(block, output, start, step, count);
}
void this_isa::MapPulsesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // With start 0 and rate 2, x = 0.7 gives 1.4, an odd count of 1 and the second level; x = 1.2
    // gives count 2 and the first.
    MapPulses(kFloatLanes, block, output, input, count);
}
void this_isa::FillSawSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillSaw<true>(block, output, start, step, count);
}
void this_isa::MapSawSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // Subtracting the floor keeps the wave periodic before the start too: a phase of -0.25 becomes
    // 0.75.
    MapSaw(kFloatLanes, block, output, input, count);
}
void this_isa::FillTrianglesSegmentF(const double* block, float* output, double start, double step,
                                     int32_t count) {
    FillTriangles<true>(block, output, start, step, count);
}
void this_isa::MapTrianglesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // Phase 0.25 gives slope -0.5 and height 0.5; phase 0.5 gives slope 0 and the peak of 1,
    // before scale and offset.
    MapTriangles(kFloatLanes, block, output, input, count);
}
void this_isa::FillSinesSegmentF(const double* block, float* output, double start, double step,
                                 int32_t count) {
    FillSines(kFloatLanes, block, output, start, step, count);
}
void this_isa::MapSinesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // At x equal to the start the sine's argument is minus half pi, so the value is offset -
    // scale.
    MapSines(kFloatLanes, block, output, input, count);
}

void this_isa::FillStairsSegmentD(const double* block, double* output, double start, double step,
                                  int32_t count) {
    FillStairs<kFusedStairsGroups>(kDoubleLanes, block, output, start, step, count);
}
void this_isa::MapStairsSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapStairs<kFusedStairsGroups>(kDoubleLanes, block, output, input, count);
}
void this_isa::FillPulsesSegmentD(const double* block, double* output, double start, double step,
                                  int32_t count) {
    FillPulses(block, output, start, step, count);
}
void this_isa::MapPulsesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapPulses(kDoubleLanes, block, output, input, count);
}
void this_isa::FillSawSegmentD(const double* block, double* output, double start, double step,
                               int32_t count) {
    FillSaw<true>(block, output, start, step, count);
}
void this_isa::MapSawSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapSaw(kDoubleLanes, block, output, input, count);
}
void this_isa::FillTrianglesSegmentD(const double* block, double* output, double start, double step,
                                     int32_t count) {
    FillTriangles<true>(block, output, start, step, count);
}
void this_isa::MapTrianglesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTriangles(kDoubleLanes, block, output, input, count);
}
void this_isa::FillSinesSegmentD(const double* block, double* output, double start, double step,
                                 int32_t count) {
    FillSines(kDoubleLanes, block, output, start, step, count);
}
void this_isa::MapSinesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    // Output may equal input, as in FillSines, because a group is loaded before its results are
    // stored.
    MapSines(kDoubleLanes, block, output, input, count);
}
