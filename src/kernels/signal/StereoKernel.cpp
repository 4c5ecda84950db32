// The SSE2 build of the stereo gain, pan and width kernel, and its pointer.
#include "kernels/signal/StereoKernelBody.h"

#define KW_KERNEL_LIST "kernels/signal/StereoKernelList.h"
#include "kernels/YKernelListDefinitions.h"
