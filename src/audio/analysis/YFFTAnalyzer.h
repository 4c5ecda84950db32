#pragma once

#include "audio/analysis/YFFTPlan.h"
#include "audio/analysis/YSignalArray.h"
#include "audio/analysis/YSignalWindow.h"

#include <cstdint>

// A streaming short-time analyser: samples are collected into frames of N; each full frame is
// handed raw, windowed and transformed to the hooks of a subclass, and its last part is kept as
// the start of the next frame.
class YFFTAnalyzer {
public:
    YFFTAnalyzer();
    virtual ~YFFTAnalyzer();
    YFFTAnalyzer(const YFFTAnalyzer&) = delete;
    YFFTAnalyzer& operator=(const YFFTAnalyzer&) = delete;

    // To be called after the frame size or the overlap changed.
    virtual void Setup();
    // Forgets the collected samples.
    virtual void Reset();
    // Feeds samples; the hooks run for each frame that becomes full.
    void Process(const float* samples, int32_t count);

    int32_t GetFrameSize() const { return m_frameSize; }
    void SetFrameSize(int32_t size) { m_frameSize = size; }
    double GetOverlap() const { return m_overlap; }
    void SetOverlap(double overlap) { m_overlap = overlap; }
    int32_t GetKeepCount() const { return m_keepCount; }
    double GetKeepFraction() const { return m_keepFraction; }
    double GetHopFraction() const { return m_hopFraction; }
    int32_t GetFill() const { return m_fill; }
    const YSignalWindow& GetWindow() const { return m_window; }
    YFFTPlan& GetPlan() { return m_plan; }

protected:
    // The raw frame; its tail is what the next frame keeps.
    virtual void OnFrame(int32_t /*size*/, float* /*frame*/) {}
    // The frame multiplied by the window.
    virtual void OnWindowedFrame(int32_t /*size*/, float* /*windowed*/) {}
    // The packed spectrum of the windowed frame.
    virtual void OnSpectrum(int32_t /*size*/, float* /*spectrum*/) {}

private:
    void CompleteFrame();

    int32_t m_frameSize = 0;
    double m_overlap = 0.875;
    double m_keepFraction = 0.0;
    double m_hopFraction = 0.0;
    int32_t m_keepCount = 0;
    YSignalArray<float> m_frame;
    YSignalArray<float> m_work;
    int32_t m_fill = 0;
    YSignalWindow m_window;
    YFFTPlan m_plan{true};
};
