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

template <class T> T* AllocateFFTW(std::size_t count) {
    void* block = fftwf_malloc(count * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
}

} // namespace

// The library's half-spectrum has N/2 + 1 complex bins; the plans run between the owned aligned
// arrays, or between the caller's array and the owned spectrum when the caller's array has the
// alignment the plans were made for.
struct RealFFT::Plans {
    explicit Plans(int32_t length)
        : samples(AllocateFFTW<float>(static_cast<std::size_t>(length))),
          spectrum(AllocateFFTW<fftwf_complex>(static_cast<std::size_t>(length) / 2 + 1)) {
        std::lock_guard lock(PlannerLock());
        forward = fftwf_plan_dft_r2c_1d(length, samples, spectrum, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(length, spectrum, samples, FFTW_ESTIMATE);
        if (!forward || !inverse) {
            Release();
            throw std::bad_alloc();
        }
        alignment = fftwf_alignment_of(samples);
    }
    ~Plans() { Release(); }
    Plans(const Plans&) = delete;
    Plans& operator=(const Plans&) = delete;

    void Release() noexcept {
        {
            std::lock_guard lock(PlannerLock());
            if (forward) fftwf_destroy_plan(forward);
            if (inverse) fftwf_destroy_plan(inverse);
        }
        forward = inverse = nullptr;
        fftwf_free(samples);
        fftwf_free(spectrum);
        samples = nullptr;
        spectrum = nullptr;
    }

    float* samples;
    fftwf_complex* spectrum;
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

void RealFFT::Forward(float* data) {
    const int32_t n = m_length;
    if (n == 1) return;
    if (n == 2) {
        const float a = data[0];
        const float b = data[1];
        data[0] = a + b;
        data[1] = a - b;
        return;
    }
    Plans& p = *m_plans;
    if (fftwf_alignment_of(data) == p.alignment) {
        fftwf_execute_dft_r2c(p.forward, data, p.spectrum);
    } else {
        std::memcpy(p.samples, data, sizeof(float) * static_cast<std::size_t>(n));
        fftwf_execute(p.forward);
    }
    // Bins 1 to N/2 - 1 already lie as the packed layout wants them; only the two real ends move.
    const float* s = &p.spectrum[0][0];
    data[0] = s[0];
    data[1] = s[n];
    std::memcpy(data + 2, s + 2, sizeof(float) * static_cast<std::size_t>(n - 2));
}

void RealFFT::Inverse(float* data) {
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
    Plans& p = *m_plans;
    fftwf_complex* s = p.spectrum;
    float* f = &s[0][0];
    f[0] = data[0];
    f[1] = 0.0f;
    std::memcpy(f + 2, data + 2, sizeof(float) * static_cast<std::size_t>(n - 2));
    f[n] = data[1];
    f[n + 1] = 0.0f;
    // The inverse consumes its spectrum; it is the plan's own, so nothing of the caller's is lost.
    if (fftwf_alignment_of(data) == p.alignment) {
        fftwf_execute_dft_c2r(p.inverse, s, data);
    } else {
        fftwf_execute(p.inverse);
        std::memcpy(data, p.samples, sizeof(float) * static_cast<std::size_t>(n));
    }
    if (scale != 1.0f)
        for (int32_t i = 0; i < n; ++i) data[i] *= scale;
}

} // namespace platform
