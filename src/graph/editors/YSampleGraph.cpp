/*
 * Renders an audio sample into a cached bitmap and draws that bitmap when painting.
 * UpdateTransform only raises kImageOutOfDate; the next Paint calls UpdateImage, which renders
 * again if the flag is set or the plot size differs. Rendering turns the editor's view into a
 * sample index range and a level range and passes them to a waveform or analysis painter shared by
 * all graphs. Code that changes the sample, channel, mode or colour has to set the flag itself, as
 * UpdateImage does not compare them.
 */
#include "graph/editors/YSampleGraph.h"

#include "audio/buffer/YSampleBuffer.h"
#include "audio/painting/WaveformPainting.h"
#include "core/format/YFormatter.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"

#include <algorithm>
#include <cmath>

namespace {

// The audio code's waveform painter, through which every scale mode is drawn.
void PaintWaveformWithScales(const YSampleBuffer& sample, YBitmap& image, bool vertical, int32_t first, int32_t last,
                             float levelLow, float levelHigh, YColor evenChannels, YColor oddChannels, int32_t mode) {
    DrawSampleWaveform(sample, image, vertical, first, last, levelLow, levelHigh, evenChannels, oddChannels, mode);
}

// The local static is built on the first call, so a painter can be installed even while other
// globals are still being initialised.
YSampleWaveformPainter& WaveformPainter() {
    static YSampleWaveformPainter painter = PaintWaveformWithScales;
    return painter;
}

YSampleAnalysisPainter& AnalysisPainter() {
    static YSampleAnalysisPainter painter = DrawSampleSpectrogram;
    return painter;
}

// The sum is cut to 8 bits, so the hue goes round the circle: 240 + 40 = 280 becomes 24.
YColor Turned(YColor color, int32_t hueSteps) {
    uint8_t hue = 0, saturation = 0, value = 0;
    ColorToHSV(color, hue, saturation, value);
    YColor result = color;
    HSVToColor(result, static_cast<uint8_t>(hue + hueSteps), saturation, value);
    return result;
}

} // namespace

// With an empty function UpdateImage falls back to PaintPlainWaveform. Pictures already rendered
// stay as they are until their next render.
void SetSampleWaveformPainter(YSampleWaveformPainter painter) { WaveformPainter() = std::move(painter); }
void SetSampleAnalysisPainter(YSampleAnalysisPainter painter) { AnalysisPainter() = std::move(painter); }

void PaintPlainWaveform(const YSampleBuffer& sample, YBitmap& image, bool vertical, int32_t first, int32_t last,
                        float levelLow, float levelHigh, YColor evenChannels, YColor oddChannels) {
    const int32_t along = vertical ? image.GetHeight() : image.GetWidth();
    const int32_t across = vertical ? image.GetWidth() : image.GetHeight();
    const double levelSpan = static_cast<double>(levelHigh) - levelLow;
    if (along <= 0 || across <= 0 || sample.GetLength() <= 0 || last < first || levelSpan == 0) return;
    // Both ends count: samples 100 to 1099 over 250 pixels give 4 per pixel, so pixel 0 covers 100
    // to 103 and pixel 1 covers 104 to 107.
    const double perPixel = static_cast<double>(last - first + 1) / along;
    for (int32_t c = 0; c < sample.GetChannelCount(); ++c) {
        const float* data = sample.GetChannel(c);
        const YColor color = c % 2 == 0 ? evenChannels : oddChannels;
        for (int32_t p = 0; p < along; ++p) {
            const auto from = std::clamp(first + static_cast<int32_t>(p * perPixel), first, last);
            // Below one sample per pixel the end would fall before the start; the lower limit
            // keeps one sample, which neighbouring pixels then repeat.
            const auto to = std::clamp(first + static_cast<int32_t>((p + 1) * perPixel) - 1, from, last);
            float lo = data[from];
            float hi = data[from];
            for (int32_t i = from + 1; i <= to; ++i) {
                lo = std::min(lo, data[i]);
                hi = std::max(hi, data[i]);
            }
            // Levels grow upwards (rightwards when vertical): the high level is the first row.
            const auto toPixel = [&](float v) {
                // With levels -1 to 1 over 101 pixels, 0 gives f = 0.5 and pixel 50. Levels
                // outside the view land on the edge pixel.
                const double f = (v - levelLow) / levelSpan;
                return static_cast<int32_t>(std::lround(std::clamp(f, 0.0, 1.0) * (across - 1)));
            };
            const int32_t a = toPixel(lo);
            const int32_t b = toPixel(hi);
            for (int32_t q = a; q <= b; ++q) {
                if (vertical)
                    image.PixelAt(q, p) = color;
                else
                    image.PixelAt(p, across - 1 - q) = color;
            }
        }
    }
}

YSampleGraph::YSampleGraph() {
    opacity = 0.75f;
}

void YSampleGraph::UpdateTransform(YGraphEditor&) { sampleFlags |= kImageOutOfDate; }

void YSampleGraph::UpdateImage(YGraphEditor& editor, YDrawer& drawer) {
    const YRect& plot = editor.GetPlotRect();
    const int32_t width = plot.right - plot.left + 1;
    const int32_t height = plot.bottom - plot.top + 1;
    if (!sample || width < 0 || height < 0) {
        image.Clear();
        return;
    }
    if (!(sampleFlags & kImageOutOfDate) && image.GetWidth() == width && image.GetHeight() == height) return;
    sampleFlags &= static_cast<uint8_t>(~kImageOutOfDate);
    image.SetSize(width, height);
    image.Fill(YColor{255, 255, 255, 0});
    ++m_renders;

    YColor c = GetColor(editor, drawer);
    // The picture is rendered opaque because Paint applies the graph's alpha when it draws it;
    // keeping the alpha here would apply it twice.
    c.alpha = 255;
    YColor even = c;
    YColor odd;
    if (explicitColor.alpha != 0) {
        odd = Turned(c, 40);
    } else {
        uint8_t hue = 0, saturation = 0, value = 0;
        ColorToHSV(c, hue, saturation, value);
        // Without an explicit colour only the brightness is taken over. At brightness 0 both
        // channel colours would be black, hence the floor of 64.
        if (value < 65) value = 64;
        HSVToColor(even, 0, 255, value);
        HSVToColor(odd, 96, 255, value);
        even.alpha = odd.alpha = 255;
    }

    const int32_t length = sample->GetLength();
    const bool vertical = (sampleFlags & kVertical) != 0;
    const double timeLow = vertical ? editor.GetYStart() : editor.GetXStart();
    const double timeHigh = vertical ? editor.GetYEnd() : editor.GetXEnd();
    const double levelLow = vertical ? editor.GetXStart() : editor.GetYStart();
    const double levelHigh = vertical ? editor.GetXEnd() : editor.GetYEnd();
    const int32_t lastIndex = std::max(length - 1, 0);
    const auto index = [&](double f) {
        // With 1000 samples 0.25 gives 250, and 1.0 gives 1000, which is limited to the last index
        // 999. An empty sample gives 0 for both ends.
        return static_cast<int32_t>(std::clamp(std::trunc(f * length), 0.0, static_cast<double>(lastIndex)));
    };
    const int32_t first = index(timeLow);
    const int32_t last = index(timeHigh);

    YSampleBuffer view;
    const YSampleBuffer* shown = sample;
    if (channel >= 0) {
        if (channel >= sample->GetChannelCount()) {
            image.Clear();
            return;
        }
        float* one[1] = {sample->GetChannel(channel)};
        // The picked channel becomes channel 0 of the view, so the plain painter draws it in the
        // even colour whatever its number. The samples still belong to sample, hence the Detach
        // after painting.
        view.Attach(one, 1, length, 0);
        shown = &view;
    }
    if (sampleFlags & kAnalysis) {
        spectrogram.vertical = vertical ? 1 : 0;
        spectrogram.firstSample = first;
        spectrogram.lastSample = last;
        spectrogram.viewLow = static_cast<float>(levelLow);
        spectrogram.viewHigh = static_cast<float>(levelHigh);
        spectrogram.levelFloor = levelRangeDb[0];
        spectrogram.levelCeiling = levelRangeDb[1];
        if (AnalysisPainter()) AnalysisPainter()(spectrogram, *shown, image);
    } else {
        auto lo = static_cast<float>(levelLow);
        auto hi = static_cast<float>(levelHigh);
        if (waveformMode == 0) {
            // Mode 0 shows signed levels: a view of 0.25 to 0.75 becomes -0.5 to 0.5. Other modes
            // get the view fractions unchanged.
            lo = 2 * lo - 1;
            hi = 2 * hi - 1;
        }
        if (WaveformPainter())
            WaveformPainter()(*shown, image, vertical, first, last, lo, hi, even, odd, waveformMode);
        else
            PaintPlainWaveform(*shown, image, vertical, first, last, lo, hi, even, odd);
    }
    if (channel >= 0) view.Detach();
    image.MarkModified();
}

void YSampleGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!sample) return;
    UpdateImage(editor, drawer);
    const YRect& plot = editor.GetPlotRect();
    if (image.GetWidth() >= 1) {
        YRect dest = plot;
        drawer.StretchBlt(dest, image, {0, 0, image.GetWidth() - 1, image.GetHeight() - 1},
                          GetColor(editor, drawer).alpha, 1);
    }
    // The duration is drawn over the picture and is no part of the cache, so toggling it needs no
    // new render.
    if (!(sampleFlags & kShowDuration)) return;
    const double rate = sample->GetSampleRate();
    // Rounding before the split keeps the fraction below 1000: 1.9996 s becomes 2000 ms, so 2 and
    // 0. A rate of 0 or less gives 0.
    const auto ms = static_cast<int64_t>(std::llround(rate > 0 ? sample->GetLength() * 1000.0 / rate : 0.0));
    YFormatter format(YString("{0}.{1;03}"));
    format.AddInteger(ms / 1000);
    format.AddInteger(ms % 1000);
    YFont* font = drawer.GetFont(textFont);
    if (!font) return;
    YRect rect = plot;
    YColor color;
    drawer.GetColor(color, 1);
    drawer.AlignedTextOut(*font, rect, format.GetResult(), 2, color, 1);
}
