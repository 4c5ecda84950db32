#include "audio/analysis/YFFTPlan.h"

#include "platform/fft/RealFFT.h"

#include <cmath>

YFFTPlan::YFFTPlan(bool divideInverse) : m_divideInverse(divideInverse) {}

YFFTPlan::~YFFTPlan() = default;

void YFFTPlan::Prepare(int32_t n) {
    if (n == m_size) return;
    m_transform.reset();
    m_size = 0;
    m_order = 0;
    // Sizes below one point are never handed to the transform library; the plan stays unprepared.
    if (n < 1) return;
    int32_t order = 0;
    for (int32_t rest = n; rest >= 2; rest /= 2) ++order;
    m_transform = std::make_unique<platform::RealFFT>(order, m_divideInverse);
    m_order = order;
    m_size = n;
    ++m_preparations;
}

int32_t YFFTPlan::GetTransformLength() const { return m_transform ? m_transform->GetLength() : 0; }

void YFFTPlan::Forward(float* data) {
    if (m_transform) m_transform->Forward(data);
}

void YFFTPlan::Inverse(float* data) {
    if (m_transform) m_transform->Inverse(data);
}

bool YFFTPlan::NeedsOutputScale() const { return std::abs(m_outputScale - 1.0f) >= 1e-10f; }
