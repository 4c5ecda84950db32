#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
class RealFFT;
}

// A prepared real FFT, rebuilt only when its size changes. Transforms run in place on the packed
// spectrum layout: element 0 the DC term, element 1 the Nyquist term, then (re, im) of bin k at
// 2k and 2k + 1. A size that is not a power of two transforms its leading 2^floor(log2 N) points;
// a plan of size 0 (or one prepared for a size below 1) is not prepared and transforms nothing.
//
// A transform needs a work block: the plan's own (made by the first transform that needs it), for
// the plan's owner, or one the caller brings, so that threads may share one prepared plan.
class YFFTPlan {
public:
    explicit YFFTPlan(bool divideInverse = true);
    ~YFFTPlan();
    YFFTPlan(const YFFTPlan&) = delete;
    YFFTPlan& operator=(const YFFTPlan&) = delete;

    // Prepares the plan for n points; nothing when n is the current size.
    void Prepare(int32_t n);
    // Forward: n real samples to their packed spectrum (unscaled).
    void Forward(float* data);
    void Forward(float* data, void* work) const;
    // Inverse: the packed spectrum back to n real samples, divided by the transform length when
    // the plan divides. The output scale is the caller's to apply (see NeedsOutputScale).
    void Inverse(float* data);
    void Inverse(float* data, void* work) const;

    // Bytes of a work block for this plan, and such a block (freed with FreeWork).
    std::size_t GetWorkSize() const;
    static void* AllocateWork(std::size_t bytes);
    static void FreeWork(void* block) noexcept;
    // Makes the plan's own work block when it has none yet.
    void AllocateOwnWork();

    int32_t GetSize() const { return m_size; }
    int32_t GetOrder() const { return m_order; }
    // The number of points actually transformed: 2^order, or 0 when not prepared.
    int32_t GetTransformLength() const;
    bool DividesInverse() const { return m_divideInverse; }
    float GetOutputScale() const { return m_outputScale; }
    void SetOutputScale(float scale) { m_outputScale = scale; }
    // Whether the output scale differs from 1 enough to be applied.
    bool NeedsOutputScale() const;
    // How many times the transform has been set up (a test of "prepared once").
    int32_t GetPreparationCount() const { return m_preparations; }

private:
    struct WorkDeleter {
        void operator()(void* block) const noexcept { FreeWork(block); }
    };

    int32_t m_size = 0;
    int32_t m_order = 0;
    bool m_divideInverse;
    float m_outputScale = 1.0f;
    int32_t m_preparations = 0;
    std::unique_ptr<platform::RealFFT> m_transform;
    std::unique_ptr<void, WorkDeleter> m_work;
};
