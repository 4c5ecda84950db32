#pragma once

#include "audio/Forward.h"
#include "audio/analysis/YFFTPlan.h"
#include "audio/analysis/YSignalArray.h"
#include "audio/analysis/YSignalWindow.h"
#include "audio/dsp/YDSPTask.h"
#include "audio/painting/YLogFrequencyMapper.h"
#include "core/values/YColor.h"

#include <cstdint>

class YBitmap;
class YSpectrogramParameters;

// The FFT length of the spectrogram at a sample rate: the power of two nearest to 4096 points per
// 48 kHz, the smaller one at equal distance. Rates that are not finite or give fewer than 4 points
// give 0 (no spectrogram); very high rates stop at kLargestSpectrogramFrame.
int32_t SpectrogramFrameSize(double sampleRate);
inline constexpr int32_t kLargestSpectrogramFrame = 1 << 20;

// The ramp colour of a position v (0 at the level floor, 1 at the ceiling) between the five colours:
// v of 0.8 and above gives the last one; a v that is not a number gives the first.
YColor SpectrogramRampColor(const YColor (&colors)[5], float v);

// A worker task of the spectrogram: paints one band of time columns of the bitmap from the
// buffer's first channel, one windowed FFT per column. Each task keeps its own plan, window and
// mapper, rebuilt only when the frame size or the sample rate changes, so that tasks never share
// anything they write.
class YSpectrogramTask : public YDSPTask {
public:
    // Frame sizes up to this many points work in an array on the running worker's stack.
    static constexpr int32_t kLargestStackFrame = 31744;
    static constexpr int32_t kMapPoints = 1024;

    explicit YSpectrogramTask(YSpectrogramParameters& parameters);

    // The inputs of one paint: the buffer, the bitmap and the band first column .. end column - 1.
    void Assign(const YSampleBuffer& buffer, YBitmap& bitmap, int32_t firstColumn, int32_t endColumn);

    int32_t GetFirstColumn() const { return m_firstColumn; }
    int32_t GetEndColumn() const { return m_endColumn; }
    const YFFTPlan& GetPlan() const { return m_plan; }
    const YSignalWindow& GetWindow() const { return m_window; }
    const YLogFrequencyMapper& GetMapper() const { return m_mapper; }
    const YSignalArray<float>& GetLargeFrame() const { return m_largeFrame; }

protected:
    void RunSignalCode(YThreadPool& pool, YWorkerThread& worker) override;

private:
    // The band, with the frame (frame size floats) and the level map (kMapPoints floats) in work.
    void PaintBand(float* work, int32_t frameSize);

    YSpectrogramParameters& m_parameters;
    const YSampleBuffer* m_buffer = nullptr;
    YBitmap* m_bitmap = nullptr;
    int32_t m_firstColumn = 0;
    int32_t m_endColumn = 0;
    YFFTPlan m_plan{true};
    YSignalWindow m_window;
    YSignalArray<float> m_largeFrame;
    YLogFrequencyMapper m_mapper;
};
