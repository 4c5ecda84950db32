/*
 * Cuts a stream of samples into overlapping frames, windows each one and transforms it in place.
 * Process fills the frame across calls of any length, and CompleteFrame hands the raw frame, the
 * windowed copy and the spectrum to their hooks in that order. Setup must have sized the arrays
 * first.
 */
#include "audio/analysis/YFFTAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

YFFTAnalyzer::YFFTAnalyzer() = default;

YFFTAnalyzer::~YFFTAnalyzer() = default;

void YFFTAnalyzer::Setup() {
    const int32_t n = m_frameSize;
    m_fill = std::min(m_fill, n);
    m_window.Set(n, YSignalWindow::kHann, false);
    const double keep = std::trunc(m_overlap * n);
    // With 1024 samples and an overlap of 0.75, 768 are kept and 256 new ones complete the next
    // frame. The limit of n - 1 leaves room for at least one, without which Process would loop
    // forever.
    m_keepCount = static_cast<int32_t>(std::clamp(keep, 0.0, static_cast<double>(std::max(n - 1, 0))));
    m_keepFraction = n > 0 ? static_cast<double>(m_keepCount) / n : 0.0;
    m_hopFraction = 1.0 - m_overlap;
    m_frame.GrowTo(n);
    m_work.GrowTo(n);
}

void YFFTAnalyzer::Reset() {
    if (m_frameSize == 0) return;
    m_fill = 0;
    m_frame.Fill(0.0f);
    m_work.Fill(0.0f);
}

void YFFTAnalyzer::Process(const float* samples, int32_t count) {
    const int32_t n = m_frameSize;
    // A frame the arrays were not set up for is never written.
    if (n < 1 || m_frame.GetCount() < n || m_work.GetCount() < n) return;
    m_plan.Prepare(n);
    while (count > 0) {
        const int32_t take = std::min(count, n - m_fill);
        std::memcpy(m_frame.GetItems() + m_fill, samples, sizeof(float) * static_cast<size_t>(take));
        m_fill += take;
        samples += take;
        count -= take;
        if (m_fill == n) CompleteFrame();
    }
}

void YFFTAnalyzer::CompleteFrame() {
    const int32_t n = m_frameSize;
    float* frame = m_frame.GetItems();
    float* work = m_work.GetItems();
    OnFrame(n, frame);
    const float* window = m_window.GetTable();
    const int32_t windowed = std::min(n, m_window.GetSize());
    for (int32_t i = 0; i < windowed; ++i) work[i] = frame[i] * window[i];
    for (int32_t i = windowed; i < n; ++i) work[i] = 0.0f;
    OnWindowedFrame(n, work);
    m_plan.Forward(work);
    OnSpectrum(n, work);
    // The newest samples become the start of the next frame; the ranges overlap when more than
    // half is kept, hence memmove.
    std::memmove(frame, frame + (n - m_keepCount), sizeof(float) * static_cast<size_t>(m_keepCount));
    m_fill = m_keepCount;
}
