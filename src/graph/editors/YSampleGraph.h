#pragma once

#include "audio/painting/YSpectrogramParameters.h"
#include "graph/editors/YGraph.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>
#include <functional>

class YSampleBuffer;

// The painters of the sample pictures: the audio code's waveform and spectrogram painters unless a
// program installs others; without a waveform painter the graph draws a plain min-max waveform.
using YSampleWaveformPainter =
    std::function<void(const YSampleBuffer& sample, YBitmap& image, bool vertical, int32_t first, int32_t last,
                       float levelLow, float levelHigh, YColor evenChannels, YColor oddChannels, int32_t mode)>;
// The analysis painter gets the graph's own parameter block, filled for this paint.
using YSampleAnalysisPainter =
    std::function<void(YSpectrogramParameters& parameters, const YSampleBuffer& sample, YBitmap& image)>;
void SetSampleWaveformPainter(YSampleWaveformPainter painter);
void SetSampleAnalysisPainter(YSampleAnalysisPainter painter);
// The plain waveform: per pixel column (row when vertical) the span from the lowest to the highest
// sample it covers, channels 0, 2, ... in the first colour and 1, 3, ... in the second.
void PaintPlainWaveform(const YSampleBuffer& sample, YBitmap& image, bool vertical, int32_t first, int32_t last,
                        float levelLow, float levelHigh, YColor evenChannels, YColor oddChannels);

// The graph of an audio sample: its waveform or an analysis image following the editor's view,
// rendered into a cached picture that is rebuilt only when the plot size, the view or the sample
// changes, optionally with the duration in a corner.
class YSampleGraph : public YGraph {
public:
    static constexpr uint8_t kVertical = 0x01;
    static constexpr uint8_t kImageOutOfDate = 0x02;
    static constexpr uint8_t kAnalysis = 0x04;
    static constexpr uint8_t kShowDuration = 0x08;

    YSampleGraph();

    void UpdateTransform(YGraphEditor& editor) override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    void UpdateImage(YGraphEditor& editor, YDrawer& drawer);
    const YBitmap& GetImage() const { return image; }
    // How often the picture was rendered.
    int32_t GetRenderCount() const { return m_renders; }

    const YSampleBuffer* sample = nullptr;
    YBitmap image;
    YBitmap* imageRef = &image;
    uint8_t sampleFlags = kImageOutOfDate;
    double levelRangeDb[2] = {-140.0, 0.0};
    int32_t textFont = 4;
    int32_t waveformMode = 0;
    int32_t channel = -1;
    // The graph's own spectrogram settings and worker tasks, filled before every analysis paint.
    YSpectrogramParameters spectrogram;

private:
    int32_t m_renders = 0;
};
