/*
 * Smooths one period circularly with a symmetric kernel whose taps sum to 1. SetWidth builds the
 * taps; Apply then sizes the work buffer, fills it with the period repeated on both sides, and
 * convolves it directly or by way of the spectrum. PrepareConvolution has to run before FillWork
 * and either convolution, because it sizes the buffers they use. A new kernel marks the cached
 * spectrum stale by setting m_convolutionLength to 0.
 */
#include "audio/generator/YGaussianFilter.h"

#include <bit>
#include <cmath>
#include <cstring>

YGaussianFilter::YGaussianFilter() {
    // A unit impulse, in the 2 x 1 + 1 taps that fit the initial half width of 1.
    m_taps.SetCount(3);
    m_taps[0] = m_taps[2] = 0.0f;
    m_taps[1] = 1.0f;
}

void YGaussianFilter::SetWidth(double width, double blend) {
    if (std::abs(width - m_width) < 1e-10 && std::abs(blend - m_blend) < 1e-10) return;
    m_width = width;
    m_blend = blend;
    const double rounded = std::ceil(width);
    // Widths beyond any period are as good as a flat kernel over it.
    const int32_t c0 = rounded > 65536.0 ? 65536 : static_cast<int32_t>(rounded);
    m_halfWidth = c0;
    if (c0 <= 0) return;
    // A changed kernel needs a new spectrum even for the same transform length.
    m_convolutionLength = 0;
    m_taps.SetCount(2 * c0 + 1);
    float* taps = m_taps.GetItems();
    taps[c0] = 1.0f;
    double side = 0.0;
    for (int32_t k = 1; k <= c0; ++k) {
        // With width 4 and no blend, k = 2 gives t = 1 and a tap of 0.368; the outermost, k = 4,
        // gives 0.018.
        const double t = 2.0 * k / width;
        double tap = std::exp(-t * t);
        if (std::abs(blend) >= 1e-10) tap = tap * (1.0 - blend) + blend;
        taps[c0 - k] = static_cast<float>(tap);
        side += taps[c0 - k];
    }
    for (int32_t k = 1; k <= c0; ++k) taps[c0 + k] = taps[c0 - k];
    m_gain = 1.0 + 2.0 * side;
    const float scale = static_cast<float>(1.0 / m_gain);
    for (int32_t i = 0; i <= 2 * c0; ++i) taps[i] *= scale;
}

int32_t YGaussianFilter::PrepareConvolution(int32_t length, bool useFFT) {
    const int32_t c0 = m_halfWidth;
    const int32_t direct = length + 2 * c0;
    if (!useFFT) {
        m_work.GrowTo(direct);
        return direct;
    }
    // Length 100 with half width 31 needs 162 samples, so n is 256 and the kernel is 63 taps
    // followed by 193 zeros.
    const int32_t n = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(direct)));
    m_work.GrowTo(n);
    if (n != m_convolutionLength) {
        m_kernelSpectrum.GrowTo(n);
        float* kernel = m_kernelSpectrum.GetItems();
        std::memcpy(kernel, m_taps.GetItems(), sizeof(float) * static_cast<size_t>(2 * c0 + 1));
        std::memset(kernel + 2 * c0 + 1, 0, sizeof(float) * static_cast<size_t>(n - 2 * c0 - 1));
        m_plan.Prepare(n);
        m_plan.Forward(kernel);
        m_convolutionLength = n;
    }
    return n;
}

void YGaussianFilter::FillWork(const float* in, int32_t length, int32_t workLength) {
    // The double modulo below covers a half width larger than the period: length 10, c0 = 31 and i
    // = 0 give -21 % 10 = -1, then index 9.
    const int32_t c0 = m_halfWidth;
    float* work = m_work.GetItems();
    // The period padded circularly: its last c0 samples in front, then it again and again.
    for (int32_t i = 0; i < c0; ++i) work[i] = in[((length - c0 + i) % length + length) % length];
    for (int32_t i = c0; i < workLength; ++i) work[i] = in[(i - c0) % length];
}

void YGaussianFilter::ConvolveDirect(float* out, int32_t length) {
    const float* work = m_work.GetItems();
    const float* taps = m_taps.GetItems();
    const int32_t count = 2 * m_halfWidth + 1;
    for (int32_t i = 0; i < length; ++i) out[i] = taps[0] * work[i];
    for (int32_t k = 1; k < count; ++k) {
        const float tap = taps[k];
        for (int32_t i = 0; i < length; ++i) out[i] += tap * work[i + k];
    }
}

// The transform wraps around, but that reaches just the first 2 c0 outputs, which are not copied
// out.
void YGaussianFilter::ConvolveByFFT(float* out, int32_t length) {
    const int32_t n = m_convolutionLength;
    float* work = m_work.GetItems();
    const float* kernel = m_kernelSpectrum.GetItems();
    m_plan.Forward(work);
    // Slots 0 and 1 hold the real bins 0 and n / 2, so they are multiplied on their own and not as
    // a complex pair.
    work[0] *= kernel[0];
    work[1] *= kernel[1];
    for (int32_t k = 1; k < n / 2; ++k) {
        const float re = work[2 * k] * kernel[2 * k] - work[2 * k + 1] * kernel[2 * k + 1];
        const float im = work[2 * k] * kernel[2 * k + 1] + work[2 * k + 1] * kernel[2 * k];
        work[2 * k] = re;
        work[2 * k + 1] = im;
    }
    m_plan.Inverse(work);
    // The linear convolution of the taps starting at work[i] lands at work[i + 2 c0].
    std::memcpy(out, work + 2 * m_halfWidth, sizeof(float) * static_cast<size_t>(length));
}

void YGaussianFilter::Apply(const float* in, float* out, int32_t length, bool allowFFT) {
    if (length <= 0) return;
    // A half width of 1 or less passes the period through unsmoothed.
    if (m_halfWidth <= 1) {
        if (out != in) std::memmove(out, in, sizeof(float) * static_cast<size_t>(length));
        return;
    }
    const bool useFFT = allowFFT && m_halfWidth >= kFFTFromHalfWidth;
    const int32_t workLength = PrepareConvolution(length, useFFT);
    FillWork(in, length, workLength);
    if (useFFT)
        ConvolveByFFT(out, length);
    else
        ConvolveDirect(out, length);
}
