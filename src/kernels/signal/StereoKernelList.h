// The stereo kernel: name, routine type and the rule that picks each level's build (see
// YKernelList.h). No include guard, includes nothing.

KW_KERNEL(StereoGainPanWidthF, StereoGainPanWidthFRoutine, EachOwnBuild)
