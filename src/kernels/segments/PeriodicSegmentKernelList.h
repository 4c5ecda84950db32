// The periodic and bell segment kernels, one row each: name, routine type and the rule that picks each
// level's build (see YKernelList.h). The bell kernels have no AVX-512 build: their AVX2 build serves
// that level. No include guard, includes nothing.

KW_KERNEL(FillStairsSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapStairsSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillPulsesSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapPulsesSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillSawSegmentF, void(const double* block, float* output, double start, double step, int32_t count),
          EachOwnBuild)
KW_KERNEL(MapSawSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillTrianglesSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapTrianglesSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillSinesSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapSinesSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillAddBellSegmentF,
          void(const double* block, float* output, double start, double step, int32_t count), Avx2AtLevelNine)
KW_KERNEL(MapAddBellSegmentF, void(const double* block, float* output, const float* input, int32_t count),
          Avx2AtLevelNine)
KW_KERNEL(FillStairsSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapStairsSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillPulsesSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapPulsesSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillSawSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapSawSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillTrianglesSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapTrianglesSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillSinesSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count), EachOwnBuild)
KW_KERNEL(MapSinesSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          EachOwnBuild)
KW_KERNEL(FillAddBellSegmentD,
          void(const double* block, double* output, double start, double step, int32_t count),
          Avx2AtLevelNine)
KW_KERNEL(MapAddBellSegmentD, void(const double* block, double* output, const double* input, int32_t count),
          Avx2AtLevelNine)
