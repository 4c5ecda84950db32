// The plain loops of the array, stereo and double-vector kernels with the AVX-512 build's flags.
namespace autovec_avx512 {}
namespace autovec_isa = autovec_avx512;
#include "ArrayKernelsAutovecBody.h"
