// The double-precision ramp, scale and 2D vector kernels, one row each: name, routine type and the rule
// that picks each level's build (see YKernelList.h). No include guard, includes nothing.

// output[i] = start + step added i times (one addition per element); returns the value after the last.
KW_KERNEL(LinearRampD, double(double* output, int32_t count, double start, double step), EachOwnBuild)
// output[i] = input[i] * scale + offset
KW_KERNEL(ScaleOffsetD, void(double* output, const double* input, int32_t count, double scale, double offset),
          EachOwnBuild)
// Each vector times 1 / sqrt(max(x * x + y * y, 1e-10)); count counts vectors.
KW_KERNEL(NormalizeVectors2D, void(double* output, const double* input, int32_t count), EachOwnBuild)
// Each vector turned a quarter turn counter-clockwise: (-y, x); count counts vectors.
KW_KERNEL(PerpendicularVectors2D, void(double* output, const double* input, int32_t count), EachOwnBuild)
// output[i] = ((x * x) * x) * x
KW_KERNEL(FourthPowerD, void(double* output, const double* input, int32_t count), EachOwnBuild)
