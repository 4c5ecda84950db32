#include "audio/buffer/YSampleBuffer.h"

#include "audio/dsp/SincKernel.h"
#include "graph/YEnvelopeSegments.h"
#include "kernels/arrays/ArrayKernels.h"
#include "kernels/signal/ResamplerKernels.h"
#include "kernels/signal/StereoKernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kKaiserBeta = 10.0;
constexpr double kKaiserHalfWidth = 19.24;

// Rows of the filter that the interpolator was tuned with, kept exactly. A Kaiser window only comes
// close to the window they were made with (a few percent off in the far tail), so the table is the
// Kaiser form times a smooth correction through these rows; the window's beta and width are the
// ones with which the corrected taps sum closest to 1 (within 1.1e-5 at every fraction).
struct SincRow {
    int32_t index;
    double value;
};
constexpr SincRow kSincRows[] = {
    {0, 0.8314723729548406},        {128, 0.1586992324220288},     {256, -0.13174368939679199},
    {384, 0.09437042038205042},     {512, -0.05514659544968109},   {1024, 0.014894145069194628},
    {2048, -0.0002483677962776488}, {2304, 4.721331043794107e-06}, {2463, 0.0}};
// The rows that take part in the correction: the last one is the window's zero.
constexpr size_t kCorrectionKnots = std::size(kSincRows) - 1;

double KaiserSinc(int32_t n) {
    const double t = static_cast<double>(n) / kSincStepsPerSample;
    const double x = 1.0 - (t / kKaiserHalfWidth) * (t / kKaiserHalfWidth);
    if (x <= 0.0) return 0.0;
    const double sinc = n == 0 ? kSincCutoff : std::sin(std::numbers::pi * kSincCutoff * t) / (std::numbers::pi * t);
    return sinc * std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(x)) / std::cyl_bessel_i(0.0, kKaiserBeta);
}

// The factor that takes the Kaiser form to the tuned rows, between the rows a monotone cubic
// (Fritsch-Carlson) so that the correction adds no ripple of its own; past the last row it stays.
class SincCorrection {
public:
    SincCorrection() {
        for (size_t k = 0; k < kCorrectionKnots; ++k) {
            m_x[k] = kSincRows[k].index;
            m_y[k] = kSincRows[k].value / KaiserSinc(kSincRows[k].index);
        }
        double secant[kCorrectionKnots - 1];
        for (size_t k = 0; k + 1 < kCorrectionKnots; ++k) secant[k] = (m_y[k + 1] - m_y[k]) / (m_x[k + 1] - m_x[k]);
        m_slope[0] = secant[0];
        m_slope[kCorrectionKnots - 1] = secant[kCorrectionKnots - 2];
        for (size_t k = 1; k + 1 < kCorrectionKnots; ++k)
            m_slope[k] = secant[k - 1] * secant[k] <= 0 ? 0.0 : 2.0 / (1.0 / secant[k - 1] + 1.0 / secant[k]);
    }
    double At(double x) const {
        if (x >= m_x[kCorrectionKnots - 1]) return m_y[kCorrectionKnots - 1];
        size_t k = 0;
        while (x > m_x[k + 1]) ++k;
        const double h = m_x[k + 1] - m_x[k];
        const double s = (x - m_x[k]) / h;
        const double s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * m_y[k] + (s3 - 2 * s2 + s) * h * m_slope[k] + (-2 * s3 + 3 * s2) * m_y[k + 1] +
               (s3 - s2) * h * m_slope[k + 1];
    }

private:
    double m_x[kCorrectionKnots];
    double m_y[kCorrectionKnots];
    double m_slope[kCorrectionKnots];
};

std::array<double, kSincTableSize> BuildSincTable() {
    std::array<double, kSincTableSize> table{};
    const SincCorrection correction;
    for (int32_t n = 0; n < kSincTableSize; ++n) table[static_cast<size_t>(n)] = KaiserSinc(n) * correction.At(n);
    // The product can miss a row by a rounding step.
    for (const SincRow& row : kSincRows) table[static_cast<size_t>(row.index)] = row.value;
    return table;
}

constexpr int32_t kBlock = 1024;
constexpr int32_t kBlockInput = 1043; // a block and the taps that reach past it
constexpr int32_t kPhaseTaps = 20;    // 19 taps a side, and one more for the right side at f = 0

// The table regrouped by phase: row p holds T[p + 128 k] and the step to the next entry for every k,
// so the taps of one output position are read from two short rows instead of 37 places of the table.
struct SincPhases {
    double value[kSincStepsPerSample][kPhaseTaps];
    double slope[kSincStepsPerSample][kPhaseTaps];
};

SincPhases BuildSincPhases() {
    const double* table = GetSincTable();
    auto at = [&](int32_t n) { return n < kSincTableSize ? table[n] : 0.0; };
    SincPhases phases{};
    for (int32_t p = 0; p < kSincStepsPerSample; ++p)
        for (int32_t k = 0; k < kPhaseTaps; ++k) {
            const int32_t n = p + kSincStepsPerSample * k;
            phases.value[p][k] = at(n);
            phases.slope[p][k] = at(n + 1) - at(n);
        }
    return phases;
}

const SincPhases& GetSincPhases() {
    static const SincPhases phases = BuildSincPhases();
    return phases;
}

// The sum of count taps h(u + 128 k) x samples[k * direction]: the table value at each tap's
// position, interpolated linearly with the fraction the taps share. Four partial sums keep the
// multiply-adds independent.
inline double SumTaps(const double* value, const double* slope, double fraction, const float* samples,
                      int32_t direction, int32_t count) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t k = 0;
    for (; k + 4 <= count; k += 4)
        for (int32_t j = 0; j < 4; ++j)
            sums[j] += (value[k + j] + slope[k + j] * fraction) * samples[(k + j) * direction];
    for (; k < count; ++k) sums[0] += (value[k] + slope[k] * fraction) * samples[k * direction];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// One channel through the windowed-sinc interpolator, block by block over a window of 18 history
// samples and 1043 input samples.
void ResampleChannelSinc(float* out, int32_t newLength, const float* input, int32_t oldLength, double step) {
    const SincPhases& phases = GetSincPhases();
    float work[kSincSideTaps + kBlockInput] = {};
    float* block = work + kSincSideTaps;
    double p = 0.0;
    int32_t i = 0;
    for (int32_t j = 0; j < oldLength && i < newLength; j += kBlock) {
        const int32_t available = std::min(kBlockInput, oldLength - j);
        std::memcpy(block, input + j, static_cast<size_t>(available) * sizeof(float));
        std::fill(block + available, block + kBlockInput, 0.0F);
        const double end = static_cast<double>(j) + std::min(kBlock, oldLength - j);
        while (p < end && i < newLength) {
            const double whole = std::floor(p);
            const double f = p - whole;
            const float* centre = block + (static_cast<int32_t>(whole) - j);
            // Left taps k = 0..18 at u = 128 f + 128 k; right taps k = 1..18 at u = 128 - 128 f + 128 (k -
            // 1).
            const double uLeft = kSincStepsPerSample * f;
            const int32_t left = static_cast<int32_t>(uLeft);
            double uRight = kSincStepsPerSample - uLeft;
            int32_t right = static_cast<int32_t>(uRight);
            int32_t rightStart = 0;
            if (right >= kSincStepsPerSample) { // f = 0: the right taps sit on whole rows of the next phase 0
                right = 0;
                uRight = 0.0;
                rightStart = 1;
            }
            const double leftSum =
                SumTaps(phases.value[left], phases.slope[left], uLeft - left, centre, -1, kSincSideTaps + 1);
            const double rightSum =
                SumTaps(phases.value[right] + rightStart, phases.slope[right] + rightStart, uRight - right,
                        centre + 1, 1, kSincSideTaps);
            out[i] = static_cast<float>(leftSum + rightSum);
            p += step;
            ++i;
        }
        std::memcpy(work, block + kBlock - kSincSideTaps, kSincSideTaps * sizeof(float));
    }
}

void ScaleInPlace(float* samples, int32_t count, float gain) {
    for (int32_t i = 0; i < count; ++i) samples[i] *= gain;
}

// destination = source x gain, or destination += source x gain with add.
void WriteScaled(float* destination, const float* source, int32_t count, float gain, bool add) {
    if (add) {
        AddScaledF(destination, source, count, gain);
        return;
    }
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i] * gain;
}

// destination = source x gains, or destination += source x gains with add.
void WriteMultiplied(float* destination, const float* source, const float* gains, int32_t count, bool add) {
    if (add)
        for (int32_t i = 0; i < count; ++i) destination[i] += source[i] * gains[i];
    else
        for (int32_t i = 0; i < count; ++i) destination[i] = source[i] * gains[i];
}

// One channel written with the per-sample gains when there are any, else with the constant gain.
void WriteChannel(float* destination, const float* source, const float* gains, int32_t count, float gain, bool add) {
    if (gains)
        WriteMultiplied(destination, source, gains, count, add);
    else
        WriteScaled(destination, source, count, gain, add);
}

void ZeroRange(const YSampleBuffer& buffer, int32_t start, int32_t count) {
    if (count <= 0) return;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
        std::memset(buffer.GetChannel(c) + start, 0, static_cast<size_t>(count) * sizeof(float));
}

} // namespace

const double* GetSincTable() {
    static const std::array<double, kSincTableSize> table = BuildSincTable();
    return table.data();
}

void YSampleBuffer::Resample(int32_t newLength, bool highQuality, bool scaleGain) {
    const int32_t oldLength = m_length;
    if (oldLength == newLength) return;
    const double step = static_cast<double>(oldLength) / newLength;
    const float gain = scaleGain ? static_cast<float>(step) : 1.0F;
    YSampleBuffer result;
    result.m_sampleRate = m_sampleRate;
    result.SetFormat(m_channelCount, m_sampleRate, newLength, true);
    if (highQuality) {
        for (int32_t c = 0; c < m_channelCount && oldLength > 0; ++c)
            ResampleChannelSinc(result.m_samples[c], newLength, m_samples[c], oldLength, step);
        if (scaleGain && std::fabs(gain - 1.0F) >= 1e-10F)
            for (int32_t c = 0; c < m_channelCount; ++c) ScaleInPlace(result.m_samples[c], newLength, gain);
    } else {
        result.RenderResampled(0, newLength, *this, 0.0, step, gain, 0.0F, 1.0F, nullptr, false);
    }
    // This buffer takes over the result's blocks; the result forgets them without freeing.
    SetView(result, 2147483647, 0);
    result.Detach();
    m_borrowed = false;
}

double YSampleBuffer::RenderResampled(int32_t start, int32_t count, const YSampleBuffer& source,
                                      double position, double step, float gain, float pan, float width,
                                      const YEnvelopeSegments* envelope, bool add) {
    while (count > kBlock) {
        position = RenderResampled(start, kBlock, source, position, step, gain, pan, width, envelope, add);
        start += kBlock;
        count -= kBlock;
    }
    if (position < 0.0) {
        const int32_t before = static_cast<int32_t>(std::min<double>(std::ceil(-position / step), count));
        if (!add) ZeroRange(*this, start, before);
        position += before * step;
        count -= before;
        if (count <= 0) return position;
        start += before;
        position = std::max(position, 0.0);
    }
    const double room = (static_cast<double>(static_cast<float>(source.m_length)) - position - 1.0) / step;
    const bool nothing = room < 1.0 || source.m_channelCount < 1 || m_channelCount < 1;
    const int32_t rendered = nothing ? 0 : static_cast<int32_t>(std::min<double>(count, std::floor(room)));
    if (rendered <= 0 && add) return position;
    if (rendered > 0) {
        const int32_t destinationChannels = m_channelCount;
        const int32_t sourceChannels = source.m_channelCount;
        const bool panMix =
            destinationChannels == 2 && (std::fabs(pan) >= 1e-10F || std::fabs(width - 1.0F) >= 1e-10F);
        // The envelope's gains at the source positions take the constant gain into them.
        alignas(32) float envelopeGains[kBlock];
        const float* gains = nullptr;
        if (envelope) {
            envelope->RenderSweep(envelopeGains, position, step, rendered);
            ScaleInPlace(envelopeGains, rendered, gain);
            gain = 1.0F;
            gains = envelopeGains;
        }
        alignas(32) float interpolated[2][kBlock];
        const int32_t needed = std::min(sourceChannels, destinationChannels >= 2 ? 2 : 1);
        for (int32_t c = 0; c < needed; ++c)
            CubicResample(interpolated[c], rendered, source.m_samples[c], source.m_length - 2, position,
                          step);
        float* left = m_samples[0] + start;
        if (panMix && sourceChannels == 1) {
            StereoGainPanWidthF(left, m_samples[1] + start, interpolated[0], interpolated[0], rendered, gain,
                                pan, 0.0F, add ? 1 : 0, gains);
        } else if (panMix) {
            StereoGainPanWidthF(left, m_samples[1] + start, interpolated[0], interpolated[1], rendered, gain,
                                pan, width, add ? 1 : 0, gains);
        } else if (destinationChannels == 2 && sourceChannels == 1) {
            if (gains)
                (add ? AddProductToTwoF : ProductToTwoF)(left, m_samples[1] + start, interpolated[0], gains,
                                                         rendered);
            else
                (add ? AddScaledToTwoF : ScaledCopyToTwoF)(left, m_samples[1] + start, interpolated[0],
                                                           rendered, gain);
        } else if (destinationChannels <= 2) {
            for (int32_t c = 0; c < destinationChannels; ++c)
                WriteChannel(m_samples[c] + start, interpolated[c], gains, rendered, gain, add);
        } else {
            // More channels than the interpolation arrays: each from its source channel in turn. The
            // second array is reused for every source channel past the first, so it is interpolated
            // again whenever it holds another channel than the one wanted.
            int32_t held[2] = {0, needed > 1 ? 1 : -1};
            for (int32_t c = 0; c < destinationChannels; ++c) {
                const int32_t from = c % sourceChannels;
                const int32_t slot = from == 0 ? 0 : 1;
                if (held[slot] != from) {
                    CubicResample(interpolated[slot], rendered, source.m_samples[from], source.m_length - 2,
                                  position, step);
                    held[slot] = from;
                }
                WriteChannel(m_samples[c] + start, interpolated[slot], gains, rendered, gain, add);
            }
        }
    }
    const int32_t done = std::max(rendered, 0);
    if (!add) ZeroRange(*this, start + done, count - done);
    return position + done * step;
}
