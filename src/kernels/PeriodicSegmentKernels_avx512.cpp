// AVX-512 build of the periodic segment kernels: sixteen floats (eight doubles) per vector, then at most
// one vector of each narrower width, the last elements one at a time; fused multiply-adds.

#include "kernels/PeriodicSegmentKernels.h"

#include "kernels/PeriodicSegmentWide.h"

namespace {

// The list is passed as the first argument to choose the vector widths, widest first. A count of
// 45 is handled as two vectors of 16, one of 8, one of 4 and a single element.
constexpr LaneList<F32x16, F32x8, F32x4> kFloatLanes;
// The same scheme for doubles: a count of 15 splits into 8, 4, 2 and one single element.
constexpr LaneList<F64x8, F64x4, F64x2> kDoubleLanes;

} // namespace

namespace kernels_avx512 {

// Functions of this namespace need a processor with AVX-512; on another one their instructions
// raise an illegal-instruction fault, so the choice must be made before the call. The block, start
// and step are double even where the output is float.
void FillStairsSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillStairs(kFloatLanes, block, output, start, step, count);
}
// The Map functions take one input value per output element, where the Fill functions get their
// positions from start and step.
void MapStairsSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapStairs(kFloatLanes, block, output, input, count);
}
// No lane list is passed to FillPulses, for floats or doubles, so changing the lists above does
// not affect this call.
void FillPulsesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillPulses(block, output, start, step, count);
}
void MapPulsesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapPulses(kFloatLanes, block, output, input, count);
}
// FillSaw and FillTriangles take a fixed template argument in place of a lane list. It is true in
// all four calls and must be kept the same for both element types.
void FillSawSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillSaw<true>(block, output, start, step, count);
}
void MapSawSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapSaw(kFloatLanes, block, output, input, count);
}
void FillTrianglesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillTriangles<true>(block, output, start, step, count);
}
void MapTrianglesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapTriangles(kFloatLanes, block, output, input, count);
}
// Sines use the lane list for filling as well as for mapping, as stairs do.
void FillSinesSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillSines(kFloatLanes, block, output, start, step, count);
}
void MapSinesSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapSines(kFloatLanes, block, output, input, count);
}

// From here on the element type is double. The templates are the same, but the lane list must
// change with the output type, since the float lanes hold other elements.
void FillStairsSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillStairs(kDoubleLanes, block, output, start, step, count);
}
void MapStairsSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapStairs(kDoubleLanes, block, output, input, count);
}
void FillPulsesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillPulses(block, output, start, step, count);
}
void MapPulsesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapPulses(kDoubleLanes, block, output, input, count);
}
void FillSawSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillSaw<true>(block, output, start, step, count);
}
void MapSawSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapSaw(kDoubleLanes, block, output, input, count);
}
void FillTrianglesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillTriangles<true>(block, output, start, step, count);
}
void MapTrianglesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTriangles(kDoubleLanes, block, output, input, count);
}
void FillSinesSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillSines(kDoubleLanes, block, output, start, step, count);
}
// Input and output are both double here; block has the same type as in the float version.
void MapSinesSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapSines(kDoubleLanes, block, output, input, count);
}

} // namespace kernels_avx512
