// The single-precision array kernels, one row each: name, routine type and the rule that picks each
// level's build (see YKernelList.h). No include guard, includes nothing.

// array[i] = -array[i] by flipping the sign bit (zeros and NaNs included).
KW_KERNEL(NegateF, void(float* array, int32_t count), EachOwnBuild)
// output[i] = start + step added i times, accumulated in double; returns the value after the last.
KW_KERNEL(LinearRampF, double(float* output, int32_t count, double start, double step), EachOwnBuild)
// output[i] = max(low, min(high, input[i])); a NaN stays NaN, low > high gives low.
KW_KERNEL(ClampF, void(float* output, const float* input, int32_t count, float low, float high), EachOwnBuild)
// even[j] = input[2j], odd[j] = input[2j + 1] for j < count / 2; count counts input floats.
KW_KERNEL(DeinterleavePairsF, void(float* even, float* odd, const float* input, int32_t count), EachOwnBuild)
// accumulator[i] += input[i] * gain
KW_KERNEL(AddScaledF, void(float* accumulator, const float* input, int32_t count, float gain), EachOwnBuild)
// output[i] = (input[i] + offset) * scale
KW_KERNEL(OffsetScaleF, void(float* output, const float* input, int32_t count, float offset, float scale),
          EachOwnBuild)
// output[i] = input[i] * scale + offset
KW_KERNEL(ScaleOffsetF, void(float* output, const float* input, int32_t count, float scale, float offset),
          EachOwnBuild)
// a[i] = b[i] = input[i] * gain
KW_KERNEL(ScaledCopyToTwoF, void(float* a, float* b, const float* input, int32_t count, float gain),
          EachOwnBuild)
// p = input[i] * gain; a[i] += p; b[i] += p
KW_KERNEL(AddScaledToTwoF, void(float* a, float* b, const float* input, int32_t count, float gain),
          EachOwnBuild)
// a[i] = b[i] = x[i] * y[i]
KW_KERNEL(ProductToTwoF, void(float* a, float* b, const float* x, const float* y, int32_t count),
          EachOwnBuild)
// p = x[i] * y[i]; a[i] += p; b[i] += p
KW_KERNEL(AddProductToTwoF, void(float* a, float* b, const float* x, const float* y, int32_t count),
          EachOwnBuild)
// output[i] = x[i] * weightX + y[i] * weightY
KW_KERNEL(WeightedSumF,
          void(float* output, const float* x, const float* y, int32_t count, float weightX, float weightY),
          EachOwnBuild)
// output = a * conj(b) over interleaved (real, imaginary) pairs; count counts pairs.
KW_KERNEL(ConjugateProductF, void(float* output, const float* a, const float* b, int32_t count), EachOwnBuild)
// output[i] = ((x * x) * x) * x
KW_KERNEL(FourthPowerF, void(float* output, const float* input, int32_t count), EachOwnBuild)
