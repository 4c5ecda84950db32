// The power segment kernels, one row each: name, routine type and the rule that picks each level's
// build (see YKernelList.h). The two-piece kernels have no AVX-512 build: their AVX2 build serves that
// level. No include guard, includes nothing.

KW_KERNEL(FillPowerSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapPowerSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(MapTwoPiecePowerSegmentF,
          void(const double* block, float* output, const float* input, int32_t count), Avx2AtLevelNine)
KW_KERNEL(FillPowerSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapPowerSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(MapTwoPiecePowerSegmentD,
          void(const double* block, double* output, const double* input, int32_t count), Avx2AtLevelNine)
