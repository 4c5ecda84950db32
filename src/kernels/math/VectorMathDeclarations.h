// The routines that every build of VectorMath.h defines; that header includes this list inside each build's
// namespace, so the list has no include guard and includes nothing.

void ApplyVectorExp(float* output, const float* input, int32_t count);
void ApplyVectorLog(float* output, const float* input, int32_t count);
void ApplyVectorSin(float* output, const float* input, int32_t count);
void ApplyVectorExpF64(double* output, const double* input, int32_t count);
void ApplyVectorLogF64(double* output, const double* input, int32_t count);
void ApplyVectorSinF64(double* output, const double* input, int32_t count);
