// The plain loops of the array, stereo and double-vector kernels with the AVX2 build's flags, and the
// AVX2 copy loop that serves as the bandwidth anchor.
namespace autovec_avx2 {}
namespace autovec_isa = autovec_avx2;
#include "ArrayKernelsAutovecBody.h"

#include <immintrin.h>

void autovec_avx2::CopyBytes(void* to, const void* from, int64_t bytes) {
    auto* out = static_cast<char*>(to);
    const auto* in = static_cast<const char*>(from);
    int64_t i = 0;
    for (; bytes - i >= 128; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 96), d);
    }
    for (; bytes - i >= 32; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
    for (; i < bytes; ++i) out[i] = in[i];
}
