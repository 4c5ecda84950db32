// The plain loops of the polynomial segment, resampler and scrambler kernels for the SSE2 baseline.
namespace autovec {}
namespace autovec_isa = autovec;
#include "PolyAutovecBody.h"
