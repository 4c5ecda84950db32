// The plain loops of the power, periodic and bell segment kernels for the SSE2 baseline.
namespace autovec {}
namespace autovec_isa = autovec;
#include "CurveAutovecBody.h"
