// The routines that every build of PeriodicSegmentKernels.h defines; that header includes this list inside
// each build's namespace, so the list has no include guard and includes nothing.

void FillStairsSegmentF(const double* block, float* output, double start, double step, int32_t count);
// Truncation is toward zero: with x0 10, width 2, y0 1 and height 3, x 15 gives 2.5, so n is 2 and
// y is 7.
void MapStairsSegmentF(const double* block, float* output, const float* input, int32_t count);
void FillPulsesSegmentF(const double* block, float* output, double start, double step, int32_t count);
// A count outside the 32-bit range becomes -2147483648, which is even, so the first level is
// written.
void MapPulsesSegmentF(const double* block, float* output, const float* input, int32_t count);
void FillSawSegmentF(const double* block, float* output, double start, double step, int32_t count);
// The fraction comes from floor, so teeth continue before x0: u = -0.25 gives 0.75 of the
// amplitude.
void MapSawSegmentF(const double* block, float* output, const float* input, int32_t count);
void FillTrianglesSegmentF(const double* block, float* output, double start, double step, int32_t count);
// f = 0.25 gives half the amplitude, f = 0.5 the peak.
void MapTrianglesSegmentF(const double* block, float* output, const float* input, int32_t count);
void FillSinesSegmentF(const double* block, float* output, double start, double step, int32_t count);
void MapSinesSegmentF(const double* block, float* output, const float* input, int32_t count);
// The positions pass through output before the values replace them, which works because each value
// depends on its own element alone.
void FillStairsSegmentD(const double* block, double* output, double start, double step, int32_t count);
void MapStairsSegmentD(const double* block, double* output, const double* input, int32_t count);
void FillPulsesSegmentD(const double* block, double* output, double start, double step, int32_t count);
void MapPulsesSegmentD(const double* block, double* output, const double* input, int32_t count);
void FillSawSegmentD(const double* block, double* output, double start, double step, int32_t count);
void MapSawSegmentD(const double* block, double* output, const double* input, int32_t count);
void FillTrianglesSegmentD(const double* block, double* output, double start, double step, int32_t count);
void MapTrianglesSegmentD(const double* block, double* output, const double* input, int32_t count);
void FillSinesSegmentD(const double* block, double* output, double start, double step, int32_t count);
// The quarter-turn lag makes the curve start at x0 with centre minus half swing.
void MapSinesSegmentD(const double* block, double* output, const double* input, int32_t count);
