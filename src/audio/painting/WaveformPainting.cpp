/*
 * Paints the channels of a sample buffer as waveforms into a bitmap. DrawSampleWaveform checks its
 * input, PaintHorizontal picks the scale as a template argument, and PaintChannels compares the
 * sample range with the bitmap's width to choose between columns of extremes, joined lines and one
 * level line. Samples pass through the scale and the row mapper to become rows. The painters know
 * only time from left to right, so a vertical waveform is painted into a transposed copy and
 * copied back.
 */
#include "audio/painting/WaveformPainting.h"

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// 20 / ln 10: decibels from a natural logarithm.
constexpr double kDecibelsPerNeper = 8.685889638065037;

// The scale modes, each a value-to-height function, chosen once per call. The levels take the
// logarithm of the sample in double: a float logarithm puts round levels such as -20 dB (a sample
// of 0.1) a row too low.
struct LinearScale {
    static double Apply(float v) { return v; }
};
struct MagnitudeScale {
    static double Apply(float v) { return std::fabs(v); }
};
struct SquareScale {
    static double Apply(float v) { return static_cast<double>(v) * v; }
};
struct Level80Scale {
    static double Apply(float v) {
        const float a = std::fabs(v);
        // The height is 1 + dB / 80: a sample of 0.1 is -20 dB and gives 0.75, full scale gives 1.
        // At 1e-4, or -80 dB, the height reaches 0; the cut there also keeps a zero sample out of
        // the logarithm.
        return a < 1e-4F ? 0.0 : 1.0 + std::log(static_cast<double>(a)) * kDecibelsPerNeper * 0.0125;
    }
};
struct Level120Scale {
    static double Apply(float v) {
        const float a = std::fabs(v);
        return a < 1e-6F ? 0.0 : 1.0 + std::log(static_cast<double>(a)) * kDecibelsPerNeper / 120.0;
    }
};

// Rows far outside the bitmap are only ever clipped away; limiting them keeps the integer
// arithmetic of the clipping and the line walk finite for any value range (top equal to bottom
// makes the scale infinite) and for values that are not numbers.
constexpr double kFarRow = 1 << 30;
int32_t SaturatedRow(double row) {
    // The comparison is negated so that a NaN, for which it is false, takes this branch too and
    // never reaches the integer cast.
    if (!(row > -kFarRow)) return static_cast<int32_t>(-kFarRow);
    if (row > kFarRow) return static_cast<int32_t>(kFarRow);
    return static_cast<int32_t>(row);
}

// The placing of values on rows for one call.
template <class Scale> struct RowMapper {
    double top;
    double yScale;
    // With top 1, bottom -1 and 200 rows, yScale is 100: 0.5 falls on row 50 and -1 on row 200,
    // one past the last row, so the result still needs clipping.
    int32_t Row(double scaled) const { return SaturatedRow((top - scaled) * yScale); }
    int32_t RowOf(float v) const { return Row(Scale::Apply(v)); }
};

// The weight of a colour's alpha on 0..255 (255 stays 255, 0 stays 0).
int32_t AlphaWeight(const YColor& color) { return (color.alpha * 255 + 255) / 256; }

void RaiseAlpha(YColor& pixel, int32_t alpha) {
    if (alpha > pixel.alpha) pixel.alpha = static_cast<uint8_t>(alpha);
}

// Sample index of a channel, 0 outside the buffer.
float SampleAt(const float* samples, int32_t length, int64_t index) {
    return index >= 0 && index < length ? samples[index] : 0.0F;
}

// The smallest and largest of count samples from position; positions outside the buffer count as 0.
void ColumnExtremes(const float* samples, int32_t length, int64_t position, int64_t count, float& low,
                    float& high) {
    const int64_t from = std::max<int64_t>(position, 0);
    const int64_t to = std::min<int64_t>(position + count, length);
    bool first = true;
    // A range partly outside starts from 0: with 100 samples, position 98 and count 5, samples 98
    // and 99 widen a span of 0..0. A range wholly outside skips the loop and stays 0.
    if (from > position || to < position + count) {
        low = high = 0.0F;
        first = false;
    }
    for (int64_t i = from; i < to; ++i) {
        const float v = samples[i];
        if (first) {
            low = high = v;
            first = false;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
}

template <class Scale>
void PaintColumns(YBitmap& bitmap, const float* samples, int32_t length, int64_t first, int64_t n,
                  const RowMapper<Scale>& rows, bool magnitudeSpans, const YColor& color) {
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    const YRect clip = bitmap.GetClip();
    const int32_t weight = AlphaWeight(color);
    // Starting at 0 joins the first column to the zero level: a span of 0.6..0.8 there becomes
    // 0..0.8.
    double previousLow = 0.0, previousHigh = 0.0;
    int64_t boundary = 0;
    int64_t position = first;
    for (int32_t x = 0; x < width; ++x) {
        // Splits the n + 1 samples, both ends included, without gaps or overlaps: 10 samples on 4
        // columns end at 2, 5, 7 and 10. Since n is at least the width, each column gets one or
        // more.
        const int64_t next = (int64_t{x} + 1) * (n + 1) / width;
        const int64_t count = next - boundary;
        double low = 0.0, high = 0.0;
        if (count > 0) {
            float lowF = 0.0F, highF = 0.0F;
            ColumnExtremes(samples, length, position, count, lowF, highF);
            low = std::max(static_cast<double>(lowF), -1.0);
            high = std::min(static_cast<double>(highF), 1.0);
        }
        position += count;
        boundary = next;
        // Each column reaches over to its neighbour's span, so that steep edges stay joined.
        low = std::min(low, previousHigh);
        high = std::max(high, previousLow);
        // The widened span is kept for the next column: after 0.1..0.2, a column of 0.5..0.6 is
        // painted and stored as 0.2..0.6.
        previousLow = low;
        previousHigh = high;

        int32_t y0, y1;
        // These scales fold negative values upwards, so the ends of a span across zero do not
        // bound it: -0.8..0.3 holds magnitudes from 0 to 0.8. It is painted from the larger
        // magnitude down to the last row.
        if (magnitudeSpans && low < 0.0 && high > 0.0) {
            y0 = rows.Row(Scale::Apply(static_cast<float>(std::max(high, -low))));
            y1 = height - 1;
        } else {
            y0 = rows.Row(Scale::Apply(static_cast<float>(high)));
            y1 = rows.Row(Scale::Apply(static_cast<float>(low)));
        }
        // Two negative ends change order under a folding scale, where -0.2 lies lower than -0.8; a
        // bottom above top reverses the rows as well.
        if (y0 > y1) std::swap(y0, y1);
        // Columns outside the clip are left only after updating the previous span, so a partial
        // repaint joins its first column as a full one does.
        if (x < clip.left || x > clip.right) continue;
        y0 = std::max(y0, clip.top);
        y1 = std::min(y1, clip.bottom);
        for (int32_t y = y0; y <= y1; ++y) {
            YColor& pixel = bitmap.PixelAt(x, y);
            MarkBlend(pixel, color, weight);
            RaiseAlpha(pixel, 240);
        }
    }
}

template <class Scale>
void PaintLines(YBitmap& bitmap, const float* samples, int32_t length, int64_t first, int64_t n,
                const RowMapper<Scale>& rows, const YColor& color) {
    const YMarkPen pen{color, 240};
    const double xScale = static_cast<double>(bitmap.GetWidth()) / static_cast<double>(n);
    // The path starts at half height on the left edge, so the first line runs within column 0 to
    // the first sample's row.
    YPoint previous{0, bitmap.GetHeight() / 2};
    for (int64_t k = 0; k <= n; ++k) {
        // The last sample lands on x = width: with 400 columns and n = 100 the samples are 4
        // columns apart and the last is at 400, which carries the line through the final column.
        const YPoint point{static_cast<int32_t>(static_cast<double>(k) * xScale),
                           rows.RowOf(SampleAt(samples, length, first + k))};
        if (point == previous) continue;
        bitmap.DrawMarkLine(previous, point, pen);
        previous = point;
    }
}

template <class Scale>
void PaintChannels(const YSampleBuffer& buffer, YBitmap& bitmap, int64_t first, int64_t last, double bottom,
                   double top, const YColor& evenColor, const YColor& oddColor, bool magnitudeSpans) {
    const int32_t width = bitmap.GetWidth();
    const RowMapper<Scale> rows{top, static_cast<double>(bitmap.GetHeight()) / (top - bottom)};
    // Counts steps, not samples, so 0 means a single sample. The 64-bit difference cannot
    // overflow, and a negative one paints nothing.
    const int64_t n = last - first;
    const int32_t length = buffer.GetLength();
    for (int32_t channel = 0; channel < buffer.GetChannelCount(); ++channel) {
        const float* samples = buffer.GetChannel(channel);
        const YColor& color = channel % 2 == 0 ? evenColor : oddColor;
        if (n >= width) {
            PaintColumns(bitmap, samples, length, first, n, rows, magnitudeSpans, color);
        } else if (n == 0) {
            const int32_t row = rows.RowOf(SampleAt(samples, length, first));
            bitmap.DrawMarkLine(YPoint{0, row}, YPoint{width, row}, YMarkPen{color, 240});
        } else if (n > 0) {
            PaintLines(bitmap, samples, length, first, n, rows, color);
        }
    }
}

void PaintHorizontal(const YSampleBuffer& buffer, YBitmap& bitmap, int64_t first, int64_t last, double bottom,
                     double top, const YColor& evenColor, const YColor& oddColor, int32_t scaleMode) {
    const bool magnitudeSpans = scaleMode != 0;
    switch (scaleMode) {
    case 1:
        PaintChannels<MagnitudeScale>(buffer, bitmap, first, last, bottom, top, evenColor, oddColor, magnitudeSpans);
        break;
    case 2:
        PaintChannels<SquareScale>(buffer, bitmap, first, last, bottom, top, evenColor, oddColor, magnitudeSpans);
        break;
    case 3:
        PaintChannels<Level80Scale>(buffer, bitmap, first, last, bottom, top, evenColor, oddColor, magnitudeSpans);
        break;
    case 4:
        PaintChannels<Level120Scale>(buffer, bitmap, first, last, bottom, top, evenColor, oddColor, magnitudeSpans);
        break;
    default:
        PaintChannels<LinearScale>(buffer, bitmap, first, last, bottom, top, evenColor, oddColor, magnitudeSpans);
        break;
    }
}

// The bitmap with rows and columns exchanged, clip rectangle included.
void Transpose(const YBitmap& source, YBitmap& target) {
    target.SetSize(source.GetHeight(), source.GetWidth());
    for (int32_t y = 0; y < source.GetHeight(); ++y)
        for (int32_t x = 0; x < source.GetWidth(); ++x) target.PixelAt(y, x) = source.PixelAt(x, y);
    const YRect& clip = source.GetClip();
    target.SetClipRectangle(YRect{clip.top, clip.left, clip.bottom, clip.right});
}

} // namespace

void DrawSampleWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t firstSample,
                        int32_t lastSample, double bottom, double top, const YColor& evenColor,
                        const YColor& oddColor, int32_t scaleMode) {
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1) throw YException("Bitmap is not initialized.");
    if (buffer.GetLength() < 1 || buffer.GetChannelCount() < 1) return;
    // Folding other modes to 0 also keeps magnitudeSpans off for them: mode 7 would otherwise pair
    // the linear scale with spans folded at zero.
    if (scaleMode < 1 || scaleMode > 4) scaleMode = 0;
    if (!vertical) {
        PaintHorizontal(buffer, bitmap, firstSample, lastSample, bottom, top, evenColor, oddColor, scaleMode);
        return;
    }
    YBitmap turned;
    // The copy brings the present pixels along, because painting blends into them and the whole
    // bitmap is written back below.
    Transpose(bitmap, turned);
    PaintHorizontal(buffer, turned, firstSample, lastSample, bottom, top, evenColor, oddColor, scaleMode);
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) bitmap.PixelAt(x, y) = turned.PixelAt(y, x);
}
