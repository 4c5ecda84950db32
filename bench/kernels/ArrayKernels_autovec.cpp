// The plain loops of the array, stereo and double-vector kernels for the SSE2 baseline.
namespace autovec {}
namespace autovec_isa = autovec;
#include "ArrayKernelsAutovecBody.h"
