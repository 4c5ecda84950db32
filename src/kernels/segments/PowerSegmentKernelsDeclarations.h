// The routines that every build of PowerSegmentKernels.h defines; that header includes this list inside each
// build's namespace, so the list has no include guard and includes nothing.

void FillPowerSegmentF(const double* block, float* output, double start, double step, int32_t count);
void MapPowerSegmentF(const double* block, float* output, const float* input, int32_t count);
void FillPowerSegmentD(const double* block, double* output, double start, double step, int32_t count);
void MapPowerSegmentD(const double* block, double* output, const double* input, int32_t count);
