// The plain loops of the polynomial segment, resampler and scrambler kernels with the AVX2 build's flags.
namespace autovec_avx2 {}
namespace autovec_isa = autovec_avx2;
#include "PolyAutovecBody.h"
