// The plain loops of CurveAutovec.h; that header includes this list inside each build's namespace, so
// the list has no include guard and includes nothing.

void MapPowerF(const double* block, float* output, const float* input, int32_t count);
void MapPowerD(const double* block, double* output, const double* input, int32_t count);
void FillPowerF(const double* block, float* output, double start, double step, int32_t count);
void MapTwoPiecePowerD(const double* block, double* output, const double* input, int32_t count);
void MapStairsF(const double* block, float* output, const float* input, int32_t count);
void MapPulsesF(const double* block, float* output, const float* input, int32_t count);
void MapSawF(const double* block, float* output, const float* input, int32_t count);
void FillSawF(const double* block, float* output, double start, double step, int32_t count);
void MapTrianglesD(const double* block, double* output, const double* input, int32_t count);
void MapSinesF(const double* block, float* output, const float* input, int32_t count);
void MapSinesD(const double* block, double* output, const double* input, int32_t count);
void FillAddBellD(const double* block, double* output, double start, double step, int32_t count);
