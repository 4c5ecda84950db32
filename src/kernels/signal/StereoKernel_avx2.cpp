// The AVX2 build: the shared body with this unit's lanes and fused multiply-adds.
#include "kernels/signal/StereoKernelBody.h"
