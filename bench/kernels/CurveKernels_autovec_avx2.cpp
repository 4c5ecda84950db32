// The plain loops of the power, periodic and bell segment kernels with the AVX2 build's flags.
namespace autovec_avx2 {}
namespace autovec_isa = autovec_avx2;
#include "CurveAutovecBody.h"
