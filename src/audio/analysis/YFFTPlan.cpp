/*
 * Keeps one transform and one work block across calls and rebuilds them only when the size
 * changes. Prepare drops the old work block together with the old transform, and the next call
 * that brings no block of its own allocates a new one. Calls on an unprepared plan leave the data
 * untouched.
 */
#include "audio/analysis/YFFTPlan.h"

#include "platform/fft/RealFFT.h"

#include <cmath>

YFFTPlan::YFFTPlan(bool divideInverse) : m_divideInverse(divideInverse) {}

YFFTPlan::~YFFTPlan() = default;

void YFFTPlan::Prepare(int32_t n) {
    if (n == m_size) return;
    m_work.reset();
    m_transform.reset();
    // Stays 0 until the new transform exists, so a construction that throws is tried again by the
    // next Prepare.
    m_size = 0;
    m_order = 0;
    // Sizes below one point are never handed to the transform library; the plan stays unprepared.
    if (n < 1) return;
    int32_t order = 0;
    // Counts halvings, so the order is rounded down: 1000 points give order 9, a transform of 512.
    for (int32_t rest = n; rest >= 2; rest /= 2) ++order;
    m_transform = std::make_unique<platform::RealFFT>(order, m_divideInverse);
    m_order = order;
    m_size = n;
    ++m_preparations;
}

int32_t YFFTPlan::GetTransformLength() const { return m_transform ? m_transform->GetLength() : 0; }

std::size_t YFFTPlan::GetWorkSize() const { return m_transform ? m_transform->GetWorkSize() : 0; }

void* YFFTPlan::AllocateWork(std::size_t bytes) { return platform::RealFFT::AllocateWork(bytes); }

void YFFTPlan::FreeWork(void* block) noexcept { platform::RealFFT::FreeWork(block); }

void YFFTPlan::AllocateOwnWork() {
    if (!m_work && m_transform) m_work.reset(AllocateWork(GetWorkSize()));
}

void YFFTPlan::Forward(float* data) {
    AllocateOwnWork();
    Forward(data, m_work.get());
}

void YFFTPlan::Forward(float* data, void* work) const {
    if (m_transform) m_transform->Forward(data, work);
}

void YFFTPlan::Inverse(float* data) {
    AllocateOwnWork();
    Inverse(data, m_work.get());
}

void YFFTPlan::Inverse(float* data, void* work) const {
    if (m_transform) m_transform->Inverse(data, work);
}

bool YFFTPlan::NeedsOutputScale() const { return std::abs(m_outputScale - 1.0f) >= 1e-10f; }
