// The plain loops of the polynomial segment, resampler and scrambler kernels with the AVX-512 build's flags.
namespace autovec_avx512 {}
namespace autovec_isa = autovec_avx512;
#include "PolyAutovecBody.h"
