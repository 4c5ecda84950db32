// The plain loops of the power, periodic and bell segment kernels with the AVX-512 build's flags.
namespace autovec_avx512 {}
namespace autovec_isa = autovec_avx512;
#include "CurveAutovecBody.h"
