// The scrambler kernel: name, routine type and the rule that picks each level's build (see
// YKernelList.h). It has no AVX-512 build; that level runs the SSE2 one. No include guard, includes
// nothing.

KW_KERNEL(ScrambleBytes, ScrambleBytesRoutine, Avx2AtLevelEightOnly)
