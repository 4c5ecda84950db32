// The pixel mixing kernels: name, routine type and the rule that picks each level's build (see
// YKernelList.h). No include guard, includes nothing.

KW_KERNEL(MixColumnPairs, MixColumnPairsRoutine, EachOwnBuild)
KW_KERNEL(MixRows, MixRowsRoutine, EachOwnBuild)
