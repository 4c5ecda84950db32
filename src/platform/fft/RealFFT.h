#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A real discrete Fourier transform of a fixed power-of-two length, in place on the packed layout
// the signal code uses: element 0 the real DC term, element 1 the real term of bin N/2, then the
// real and imaginary parts of bin k at elements 2k and 2k + 1. The forward transform is unscaled;
// the inverse divides by N when asked to.
//
// Plans are made by the system's FFT library behind one process-wide lock, since its planner keeps
// global state. A made plan is only read by transforms: each transform works in a work block of
// its caller, so threads with blocks of their own may share one object.
class RealFFT {
public:
    // A transform of 2^order points (order 0 to 30).
    RealFFT(int32_t order, bool divideInverse);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int32_t GetLength() const { return m_length; }
    // Bytes of the work block a transform needs (0 for lengths 1 and 2).
    std::size_t GetWorkSize() const;
    // A work block of that size, aligned for the library's vector code; FreeWork releases it.
    static void* AllocateWork(std::size_t bytes);
    static void FreeWork(void* block) noexcept;

    // The N samples of data become their packed spectrum. Any alignment of data is accepted.
    void Forward(float* data, void* work) const;
    // The packed spectrum becomes the N samples again.
    void Inverse(float* data, void* work) const;

private:
    struct Plans;
    int32_t m_length;
    bool m_divideInverse;
    std::unique_ptr<Plans> m_plans;
};

} // namespace platform
