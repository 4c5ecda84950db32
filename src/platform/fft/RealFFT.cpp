#include "platform/fft/RealFFT.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

// The work block: the half spectrum of N/2 + 1 complex bins, then room for a copy of the samples
// when the caller's array lacks the alignment the plans were made for.
std::size_t SpectrumBytes(int32_t length) {
    const std::size_t bytes = (static_cast<std::size_t>(length) / 2 + 1) * sizeof(fftwf_complex);
    return (bytes + 63) / 64 * 64;
}

} // namespace

struct RealFFT::Plans {
    explicit Plans(int32_t length) {
        // Made on blocks of the library's own alignment, so they run on any such block later.
        float* samples = fftwf_alloc_real(static_cast<std::size_t>(length));
        fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(length) / 2 + 1);
        if (samples && spectrum) {
            std::lock_guard lock(PlannerLock());
            forward = fftwf_plan_dft_r2c_1d(length, samples, spectrum, FFTW_ESTIMATE);
            inverse = fftwf_plan_dft_c2r_1d(length, spectrum, samples, FFTW_ESTIMATE);
            alignment = fftwf_alignment_of(samples);
        }
        fftwf_free(samples);
        fftwf_free(spectrum);
        if (!forward || !inverse) {
            Release();
            throw std::bad_alloc();
        }
    }
    ~Plans() { Release(); }
    Plans(const Plans&) = delete;
    Plans& operator=(const Plans&) = delete;

    void Release() noexcept {
        std::lock_guard lock(PlannerLock());
        if (forward) fftwf_destroy_plan(forward);
        if (inverse) fftwf_destroy_plan(inverse);
        forward = inverse = nullptr;
    }

    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    int alignment = 0;
};

RealFFT::RealFFT(int32_t order, bool divideInverse)
    : m_length(int32_t{1} << (order < 0 ? 0 : (order > 30 ? 30 : order))), m_divideInverse(divideInverse) {
    // Lengths 1 and 2 are a copy and a butterfly; the library is asked only for the longer ones.
    if (m_length > 2) m_plans = std::make_unique<Plans>(m_length);
}

RealFFT::~RealFFT() = default;

std::size_t RealFFT::GetWorkSize() const {
    if (m_length <= 2) return 0;
    return SpectrumBytes(m_length) + static_cast<std::size_t>(m_length) * sizeof(float);
}

void* RealFFT::AllocateWork(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = fftwf_malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void RealFFT::FreeWork(void* block) noexcept { fftwf_free(block); }

void RealFFT::Forward(float* data, void* work) const {
    const int32_t n = m_length;
    if (n == 1) return;
    if (n == 2) {
        const float a = data[0];
        const float b = data[1];
        data[0] = a + b;
        data[1] = a - b;
        return;
    }
    auto* spectrum = static_cast<fftwf_complex*>(work);
    auto* samples = reinterpret_cast<float*>(static_cast<unsigned char*>(work) + SpectrumBytes(n));
    if (fftwf_alignment_of(data) == m_plans->alignment) {
        fftwf_execute_dft_r2c(m_plans->forward, data, spectrum);
    } else {
        std::memcpy(samples, data, sizeof(float) * static_cast<std::size_t>(n));
        fftwf_execute_dft_r2c(m_plans->forward, samples, spectrum);
    }
    // Bins 1 to N/2 - 1 already lie as the packed layout wants them; only the two real ends move.
    const float* s = &spectrum[0][0];
    data[0] = s[0];
    data[1] = s[n];
    std::memcpy(data + 2, s + 2, sizeof(float) * static_cast<std::size_t>(n - 2));
}

void RealFFT::Inverse(float* data, void* work) const {
    const int32_t n = m_length;
    if (n == 1) return;
    const float scale = m_divideInverse ? 1.0f / static_cast<float>(n) : 1.0f;
    if (n == 2) {
        const float a = data[0];
        const float b = data[1];
        data[0] = (a + b) * scale;
        data[1] = (a - b) * scale;
        return;
    }
    auto* spectrum = static_cast<fftwf_complex*>(work);
    auto* samples = reinterpret_cast<float*>(static_cast<unsigned char*>(work) + SpectrumBytes(n));
    float* f = &spectrum[0][0];
    f[0] = data[0];
    f[1] = 0.0f;
    std::memcpy(f + 2, data + 2, sizeof(float) * static_cast<std::size_t>(n - 2));
    f[n] = data[1];
    f[n + 1] = 0.0f;
    // The inverse consumes its spectrum, which lies in the work block, not in the caller's data.
    if (fftwf_alignment_of(data) == m_plans->alignment) {
        fftwf_execute_dft_c2r(m_plans->inverse, spectrum, data);
    } else {
        fftwf_execute_dft_c2r(m_plans->inverse, spectrum, samples);
        std::memcpy(data, samples, sizeof(float) * static_cast<std::size_t>(n));
    }
    if (scale != 1.0f)
        for (int32_t i = 0; i < n; ++i) data[i] *= scale;
}

} // namespace platform
