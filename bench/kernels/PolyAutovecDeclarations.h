// The plain loops of PolyAutovec.h; that header includes this list inside each build's namespace, so
// the list has no include guard and includes nothing.

void MapQuadraticF(const double* block, float* output, const float* input, int32_t count);
void MapCubicD(const double* block, double* output, const double* input, int32_t count);
void MapTwoPieceQuarticF(const double* block, float* output, const float* input, int32_t count);
void FillLinearF(const double* block, float* output, double start, double step, int32_t count);
void FillQuarticD(const double* block, double* output, double start, double step, int32_t count);
void CubicResample(float* output, int32_t count, const float* source, int32_t limitIndex, double start,
                   double step);
void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key);
