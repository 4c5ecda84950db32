// The routines that every build of ArrayKernels.h defines; that header includes this list inside each build's
// namespace, so the list has no include guard and includes nothing.

void NegateF(float* array, int32_t count);
double LinearRampF(float* output, int32_t count, double start, double step);
void ClampF(float* output, const float* input, int32_t count, float low, float high);
void DeinterleavePairsF(float* even, float* odd, const float* input, int32_t count);
void AddScaledF(float* accumulator, const float* input, int32_t count, float gain);
void OffsetScaleF(float* output, const float* input, int32_t count, float offset, float scale);
void ScaleOffsetF(float* output, const float* input, int32_t count, float scale, float offset);
void ScaledCopyToTwoF(float* a, float* b, const float* input, int32_t count, float gain);
void AddScaledToTwoF(float* a, float* b, const float* input, int32_t count, float gain);
void ProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count);
void AddProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count);
void WeightedSumF(float* output, const float* x, const float* y, int32_t count, float weightX, float weightY);
void ConjugateProductF(float* output, const float* a, const float* b, int32_t count);
void FourthPowerF(float* output, const float* input, int32_t count);
