#pragma once

#include "audio/analysis/YFFTPlan.h"
#include "audio/analysis/YSignalArray.h"

#include <cstdint>

// A Gaussian smoothing filter over one period: a circular convolution, computed directly for
// narrow kernels and through the FFT from a half width of 31 taps on. The taps and the kernel's
// spectrum are kept until the width or the transform length changes.
class YGaussianFilter {
public:
    static constexpr int32_t kFFTFromHalfWidth = 31;

    YGaussianFilter();

    // Taps for the width (in samples) and the blend towards a flat kernel; nothing when both are
    // what they were.
    void SetWidth(double width, double blend);
    // out[i] = sum of tap(c0 + k) x in[(i + k) mod length]. in and out may be the same array.
    void Apply(const float* in, float* out, int32_t length, bool allowFFT);
    // Sizes the work buffer and, for the FFT, the kernel spectrum; returns the work length.
    int32_t PrepareConvolution(int32_t length, bool useFFT);

    int32_t GetHalfWidth() const { return m_halfWidth; }
    int32_t GetTapCount() const { return m_taps.GetCount(); }
    const float* GetTaps() const { return m_taps.GetItems(); }
    double GetGain() const { return m_gain; }
    int32_t GetConvolutionLength() const { return m_convolutionLength; }

private:
    void FillWork(const float* in, int32_t length, int32_t workLength);
    void ConvolveDirect(float* out, int32_t length);
    void ConvolveByFFT(float* out, int32_t length);

    int32_t m_halfWidth = 1;
    double m_width = 1.0;
    double m_blend = 0.0;
    YSignalArray<float> m_taps;
    YSignalArray<float> m_work;
    int32_t m_convolutionLength = 0;
    YFFTPlan m_plan{true};
    YSignalArray<float> m_kernelSpectrum;
    double m_gain = 1.0;
};
