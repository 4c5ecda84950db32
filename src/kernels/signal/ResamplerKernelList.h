// The resampler kernels: name, routine type and the rule that picks each level's build (see
// YKernelList.h). The ramp has one build for every level. No include guard, includes nothing.

KW_KERNEL(FixedPointRampToLimit, FixedPointRampToLimitRoutine, Sse2Everywhere)
KW_KERNEL(CubicResample, CubicResampleRoutine, EachOwnBuild)
