// The routines that every build of DoubleVectorKernels.h defines; that header includes this list inside each
// build's namespace, so the list has no include guard and includes nothing.

double LinearRampD(double* output, int32_t count, double start, double step);
void ScaleOffsetD(double* output, const double* input, int32_t count, double scale, double offset);
void NormalizeVectors2D(double* output, const double* input, int32_t count);
void PerpendicularVectors2D(double* output, const double* input, int32_t count);
void FourthPowerD(double* output, const double* input, int32_t count);
