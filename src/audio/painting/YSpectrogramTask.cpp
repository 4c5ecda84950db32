/*
 * Paints a band of spectrogram columns, one windowed transform per column. Assign must come first,
 * since it hands over the buffer, the bitmap and the band; the pool then calls RunSignalCode,
 * which derives the frame size, prepares the mapper, window and plan for it and passes a work
 * array to PaintBand. Tasks write to the same bitmap without a lock, which holds only while their
 * bands do not overlap.
 */
#include "audio/painting/YSpectrogramTask.h"

#include "audio/buffer/YSampleBuffer.h"
#include "audio/painting/YSpectrogramParameters.h"
#include "gui/drawing/raster/YBitmap.h"
#include "kernels/arrays/ArrayKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 20000.0;
// 20 / ln 10 as a float: decibels from a natural logarithm.
constexpr float kDecibelsPerNeperF = 8.68588924407959F;
// ln 10 / 20: amplitude from decibels through exp.
constexpr double kNepersPerDecibel = 0.11512925464970228;

// The part of the frame that the buffer covers, for a column centred on sample centre.
struct FrameWindow {
    int32_t frameOffset = 0;
    int64_t sampleStart = 0;
    int32_t count = 0;
};

// Cuts the frame to the samples that exist. With centre 100, frame size 4096 and length 1000 the
// frame starts at -1948, so samples 0 to 999 land at frame offset 1948. A frame wholly outside the
// buffer gives count 0.
FrameWindow CoveredPart(int64_t centre, int32_t frameSize, int32_t length) {
    const int64_t start = centre - frameSize / 2;
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(start + frameSize, length);
    FrameWindow part;
    if (to <= from) return part;
    part.frameOffset = static_cast<int32_t>(from - start);
    part.sampleStart = from;
    part.count = static_cast<int32_t>(to - from);
    return part;
}

} // namespace

int32_t SpectrogramFrameSize(double sampleRate) {
    const double g = std::nearbyint(sampleRate * 4096.0 * (1.0 / 48000.0));
    if (!std::isfinite(g) || g < 3.5) return 0;
    // Capping before the conversion keeps huge finite rates from overflowing the integer.
    if (g >= kLargestSpectrogramFrame) return kLargestSpectrogramFrame;
    const int64_t whole = static_cast<int64_t>(g);
    int64_t upper = 1;
    while (upper < whole) upper *= 2;
    const int64_t lower = upper / 2;
    // 44100 Hz gives 3763 points, 333 from 4096 and 1715 from 2048, so 4096 wins. The strict
    // comparison sends ties such as 6, between 4 and 8, to the smaller size.
    const int64_t size = std::llabs(upper - whole) < std::llabs(lower - whole) ? upper : lower;
    return size < 4 ? 0 : static_cast<int32_t>(size);
}

YColor SpectrogramRampColor(const YColor (&colors)[5], float v) {
    double x = 5.0 * static_cast<double>(v);
    // A level that is not a number would index outside the ramp.
    if (!(x > 0.0)) x = 0.0;
    if (x > 4.0) x = 4.0;
    // Index 3 at most keeps index + 1 inside the ramp: x = 4 becomes index 3 with t = 255, the
    // last colour. A v of 0.5 gives x = 2.5, index 2 and t = 128.
    const int32_t index = std::min(static_cast<int32_t>(x), 3);
    const int32_t t = static_cast<int32_t>(std::nearbyint(static_cast<float>(x - index) * 255.0F));
    // Ramp colours are returned unmixed at both ends, because the weights sum to 255 while mix
    // divides by 256: two channels of 255 would give 254.
    if (t == 255) return colors[index + 1];
    if (t == 0) return colors[index];
    const YColor& lo = colors[index];
    const YColor& hi = colors[index + 1];
    const auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>((b * t + a * (255 - t)) / 256); };
    return YColor{mix(lo.blue, hi.blue), mix(lo.green, hi.green), mix(lo.red, hi.red), mix(lo.alpha, hi.alpha)};
}

YSpectrogramTask::YSpectrogramTask(YSpectrogramParameters& parameters) : m_parameters(parameters) {
    m_window.SetKaiserAttenuation(170.0);
}

// Keeps only addresses, so buffer and bitmap must outlive the run; DrawSampleSpectrogram waits for
// the tasks before it returns.
void YSpectrogramTask::Assign(const YSampleBuffer& buffer, YBitmap& bitmap, int32_t firstColumn, int32_t endColumn) {
    m_buffer = &buffer;
    m_bitmap = &bitmap;
    m_firstColumn = firstColumn;
    m_endColumn = endColumn;
}

void YSpectrogramTask::RunSignalCode(YThreadPool&, YWorkerThread&) {
    if (!m_buffer || !m_bitmap) return;
    const int32_t frameSize = SpectrogramFrameSize(m_buffer->GetSampleRate());
    // The painting call only queues tasks for rates that give a spectrum.
    if (frameSize < 4) return;
    m_mapper.Prepare(frameSize, kMapPoints, m_buffer->GetSampleRate(), kLowestFrequency, kHighestFrequency);
    m_window.Set(frameSize, YSignalWindow::kHann, false);
    m_plan.Prepare(frameSize);
    m_plan.AllocateOwnWork();
    // Frame sizes are powers of two, so 16384 is the largest on the stack; from 32768 on the
    // member array is used and kept for later paints.
    if (frameSize <= kLargestStackFrame) {
        alignas(32) float work[kLargestStackFrame + kMapPoints];
        PaintBand(work, frameSize);
    } else {
        if (m_largeFrame.GetCount() != frameSize + kMapPoints) m_largeFrame.SetCount(frameSize + kMapPoints);
        PaintBand(m_largeFrame.GetItems(), frameSize);
    }
}

void YSpectrogramTask::PaintBand(float* work, int32_t frameSize) {
    const YSpectrogramParameters& block = m_parameters;
    const bool vertical = block.vertical != 0;
    const int32_t width = m_bitmap->GetWidth();
    const int32_t height = m_bitmap->GetHeight();
    const int32_t columns = vertical ? height : width;
    const int32_t rows = vertical ? width : height;
    const int32_t length = m_buffer->GetLength();
    const float* samples = m_buffer->GetChannel(0);

    const double floor = block.levelFloor;
    // A range of at least 1 dB keeps the divisor of scale above zero. With floor -100 and ceiling
    // 0, offset is 100 and scale 0.01, so -20 dB becomes 0.8.
    const double ceiling = std::max(block.levelCeiling, floor + 1.0);
    const float lowest = static_cast<float>(std::exp(floor * kNepersPerDecibel));
    const float highest = static_cast<float>(std::exp(ceiling * kNepersPerDecibel));
    const float offset = -static_cast<float>(floor);
    const float scale = 1.0F / (static_cast<float>(ceiling) - static_cast<float>(floor));

    if (m_firstColumn >= m_endColumn) return;
    // Puts the last column on the last sample; a single column has no gap to divide by.
    const double step =
        columns > 1 ? (static_cast<double>(block.lastSample) - block.firstSample) / (columns - 1) : 0.0;
    float* frame = work;
    float* map = work + frameSize;
    float* magnitudes = m_mapper.GetMagnitudes();
    const int32_t half = frameSize / 2;
    const float* window = m_window.GetTable();
    const double inverseSum = 1.0 / m_window.GetSum();
    const double viewLow = block.viewLow;
    const double rowStep = (block.viewHigh - block.viewLow) * kMapPoints / rows;
    YColor* pixels = m_bitmap->GetPixels();

    for (int32_t i = m_firstColumn; i < m_endColumn; ++i) {
        // The transform overwrites the frame, so the previous column's result must go; whatever
        // the buffer does not cover stays zero.
        std::memset(frame, 0, static_cast<std::size_t>(frameSize) * sizeof(float));
        // Positions far outside the buffer (a step beyond any length) only ever give empty frames.
        const double offsetInSamples = std::nearbyint(i * step);
        // The limits lie beyond any 32-bit length plus half a frame, so clamping cannot move a
        // column onto real samples.
        const double centre = std::clamp(block.firstSample + offsetInSamples, -4.0e9, 4.0e9);
        const FrameWindow part = CoveredPart(static_cast<int64_t>(centre), frameSize, length);
        if (part.count > 0)
            std::memcpy(frame + part.frameOffset, samples + part.sampleStart,
                        static_cast<std::size_t>(part.count) * sizeof(float));
        for (int32_t k = 0; k < frameSize; ++k) frame[k] *= window[k];
        m_plan.Forward(frame);

        magnitudes[0] = std::sqrt(frame[0] * frame[0] + frame[1] * frame[1]);
        // Bin k occupies the pair 2k and 2k + 1. Only the first half entries are written, which
        // leaves the two zeros after them for the mapper.
        for (int32_t k = 1; k < half; ++k)
            magnitudes[k] = std::sqrt(frame[2 * k] * frame[2 * k] + frame[2 * k + 1] * frame[2 * k + 1]);
        if (!(std::fabs(inverseSum - 1.0) < 1e-10)) {
            const float s = static_cast<float>(inverseSum);
            for (int32_t k = 0; k < half; ++k) magnitudes[k] *= s;
        }
        m_mapper.Map(magnitudes, map, false, false);

        ClampF(map, map, kMapPoints, lowest, highest);
        for (int32_t p = 0; p < kMapPoints; ++p) {
            // 1e-15 is -300 dB; it keeps the logarithm finite when the floor is so low that its
            // amplitude rounds to zero.
            if (map[p] < 1e-15F) map[p] = 1e-15F;
            map[p] = std::log(map[p]) * kDecibelsPerNeperF;
        }
        OffsetScaleF(map, map, kMapPoints, offset, scale);

        for (int32_t j = 0; j < rows; ++j) {
            // The row's place among the points: over the full view 512 rows step by 2 and 2048
            // rows by 0.5, where row 3 blends points 1 and 2 equally.
            double u = viewLow * kMapPoints + j * rowStep;
            if (!(u > 0.0)) u = 0.0;
            if (u > kMapPoints - 1) u = kMapPoints - 1;
            const int32_t k = static_cast<int32_t>(u);
            float value = map[k];
            if (k < kMapPoints - 1) {
                const float f = static_cast<float>(u - k);
                value = map[k] + (map[k + 1] - map[k]) * f;
            }
            const int32_t x = vertical ? j : i;
            const int32_t y = vertical ? height - 1 - i : height - 1 - j;
            pixels[static_cast<int64_t>(y) * width + x] = SpectrogramRampColor(block.colors, value);
        }
    }
}
