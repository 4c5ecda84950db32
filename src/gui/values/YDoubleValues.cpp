/*
 * Converts typed text into the number a control stores, and that number back into display text,
 * for real values in units such as hertz, decibels, milliseconds and degrees. FormatNumber and
 * ParseNumber work as a pair, so a changed unit factor in one needs the same change in the other.
 * Typed values reach storage through the base class's Change, which applies the virtual Clamp; the
 * parsers therefore refuse infinite numbers but leave the range alone. Logarithmic frequency and
 * curved time also replace the scale between value and position, in single and array forms that
 * must agree.
 */
#include "gui/values/YDoubleValues.h"

#include "gui/values/Decibels.h"
#include "gui/values/UnitInterval.h"
#include "gui/values/controls/YNoteToFrequency.h"
#include "gui/values/controls/YTempoSyncControl.h"

#include "audio/shapes/YShapeNames.h"
#include "core/format/YFormatScanner.h"
#include "core/format/YValueText.h"
#include "core/values/YVariant.h"
#include "kernels/arrays/ArrayKernels.h"
#include "kernels/arrays/DoubleVectorKernels.h"

#include <cmath>

namespace {
constexpr double kLn10 = 2.302585092994046;
constexpr double kCyclesPerDegree = 0.002777777777777778;
// Frequencies at or below this are taken as this on logarithmic scales, so that a range that
// starts at 0 Hz still has finite positions.
constexpr double kLowestFrequency = 1e-5;

// Not-a-number fails the comparison and so also reads as the lowest frequency.
double LogFrequency(double hertz) { return std::log(hertz > kLowestFrequency ? hertz : kLowestFrequency); }

// A number typed with a unit factor; infinities and not-a-number are refused.
bool ReadScaled(const YString& text, double factor, double& value) {
    // The test follows the multiplication, so a product that overflows is refused as well. On
    // refusal the caller's value is untouched.
    const double number = TextToDouble(text) * factor;
    if (!std::isfinite(number)) return false;
    value = number;
    return true;
}
bool ReadFrequency(const YString& text, double& value) {
    const double hertz = TextToFrequency(text);
    if (!std::isfinite(hertz)) return false;
    value = hertz;
    return true;
}
void MillisecondsText(YString& out, double seconds) { SecondsToMillisecondsText(out, seconds); }
} // namespace

// --- YDoubleValue ---

bool YDoubleValue::StepFineByPosition(int32_t count) {
    const double start = m_min == m_max ? 0.0 : GetPosition();
    // One count is 0.00025 of the travel, so four counts from 0.5 lead to 0.501. Limit01 stops the
    // movement at the ends of the travel, so a curved scale is not asked for a position outside
    // 0..1.
    return SetPosition(Limit01(start + count * 0.00025));
}

// --- YSteppedValue ---

YSteppedValue::YSteppedValue() = default;

// A step of 0 makes the reciprocal infinite; Clamp tests for that, so nothing is refused here. The
// stored value is not rounded until the next Clamp.
void YSteppedValue::SetStepSize(double step) {
    m_step = step;
    m_reciprocal = 1.0 / step;
}

void YSteppedValue::LoadDescription(const YXMLItem& item) {
    YDoubleValue::LoadDescription(item);
    ReadStep(item);
}

void YSteppedValue::ReadStep(const YXMLItem& item) {
    if (const YVariant* step = FindValueAttribute(item, "step")) SetStepSize(step->ToDouble());
}

void YSteppedValue::Clamp() {
    // A step that is not a positive finite number has no grid to round to, and a value too large
    // for the grid keeps its place.
    const double scaled = *m_storage * m_reciprocal;
    // Rounds to the nearest multiple, halves upwards: with a step of 0.5, 1.3 scales to 2.6,
    // floor(3.1) is 3, and 1.5 is stored.
    if (m_step > 0 && std::isfinite(m_step) && std::isfinite(scaled)) *m_storage = std::floor(scaled + 0.5) * m_step;
    m_changed = true;
    // Limiting comes after rounding, so rounding cannot carry the value past a limit, and a limit
    // that is no multiple of the step can still be reached.
    YDoubleValue::Clamp();
}

// --- YSignalGeneratorShapeValue ---

YSignalGeneratorShapeValue::YSignalGeneratorShapeValue() {
    m_own = 5;
    m_default = 5;
    m_max = 15;
}

void YSignalGeneratorShapeValue::FormatNumber(YString& out, double value) const { out = GetShapeMorphName(value); }

bool YSignalGeneratorShapeValue::ParseNumber(const YString& text, double& value) const {
    // The display texts name the position by its shapes: "Sine", or "70% Sine, 30% Harmonics",
    // whose second share is the fraction past the first shape. Any other text is a number.
    YString last = text;
    const int32_t comma = text.Find(YString(", "));
    if (comma >= 0) last = text.Mid(comma + 2, text.GetLength());
    const int32_t unit = last.Find(YString("% "));
    // For "70% Sine, 30% Harmonics" the part after the comma is "30% Harmonics" and the name is
    // "Harmonics". A text without a comma is compared whole.
    const YString name = comma >= 0 && unit >= 0 ? last.Mid(unit + 2, last.GetLength()) : text;
    for (int32_t i = 0; i < kShapeNameCount; ++i) {
        if (name.CompareNoCase(YString::FromLiteral(GetShapeName(i))) != 0) continue;
        if (comma < 0) {
            value = i;
            return true;
        }
        // A second share needs a shape before it, so the first shape cannot stand here; the text
        // then goes to the number reader below.
        if (i == 0 || unit < 0) break;
        // If "Harmonics" has index i, a share of 30% gives (i - 1) + 0.3. The first share and the
        // first name are not checked.
        value = (i - 1) + TextToDouble(last) * 0.01;
        return true;
    }
    return YSteppedValue::ParseNumber(text, value);
}

// Names the exact position, without the rounding to the step that storing applies: 0.5 is shown as
// 7.5, halfway between two shapes.
void YSignalGeneratorShapeValue::FormatPosition(YString& out, double position) const {
    out = GetShapeMorphName(position * 15.0);
}

// --- YPercentsValue ---

void YPercentsValue::FormatNumber(YString& out, double value) const { PercentToText(out, value); }

bool YPercentsValue::ParseNumber(const YString& text, double& value) const { return ReadScaled(text, 0.01, value); }

// --- YNormalisedStepValue ---

YNormalisedStepValue::YNormalisedStepValue(const YBinding<double>& binding, double min, double max)
    : YDoubleValue(binding, min, max) {
    // A range of 30 gives increments of 0.3 and 3, while 20 to 20000 has a share of 199.8 and gets
    // the fixed pair 1 and 100.
    const double share = (max - min) * 0.01;
    if (share < 1) {
        m_inc = share;
        m_maxInc = 10 * share;
    } else {
        m_inc = 1;
        m_maxInc = 100;
    }
}

// --- YLinearFrequencyValue ---

YLinearFrequencyValue::YLinearFrequencyValue() : YNormalisedStepValue(YBinding<double>(1000.0), 20.0, 20000.0) {}

// Takes the interval as one period: 0.01 s gives 100 Hz. The negated comparison refuses
// not-a-number along with zero, negative and vanishing intervals. True means that the interval was
// usable, even if Change limited the frequency or left it as it was.
bool YLinearFrequencyValue::SetFromInterval(double seconds) {
    if (!(seconds - 1e-10 > 0)) return false;
    Change(1.0 / seconds);
    return true;
}

void YLinearFrequencyValue::FormatNumber(YString& out, double value) const { FrequencyToText(out, value); }

bool YLinearFrequencyValue::ParseNumber(const YString& text, double& value) const { return ReadFrequency(text, value); }

// --- YFrequencyValue ---

YFrequencyValue::YFrequencyValue(const YBinding<double>& binding, double min, double max)
    : YNormalisedStepValue(binding, min, max) {
    YDoubleValue::Clamp();
    // Replaces the increments set by the base constructor with the general share of the range: 20
    // to 20000 gives 0.00025 * 19980 = 4.995, and 49.95 as the largest.
    DeriveIncrements();
    StoreLogarithms();
}

// The scale is computed from these copies, so this must run after each change of m_min or m_max.
void YFrequencyValue::StoreLogarithms() {
    m_logMin = LogFrequency(m_min);
    m_logMax = LogFrequency(m_max);
}

bool YFrequencyValue::SetFromInterval(double seconds) {
    if (!(seconds - 1e-10 > 0)) return false;
    Change(1.0 / seconds);
    return true;
}

// On a range of 20 to 20000 Hz, 200 Hz lies at ln(10) / ln(1000), a third of the travel. A value
// below m_min counts as m_min.
double YFrequencyValue::ValueToPosition(double value) const {
    const double range = m_logMax - m_logMin;
    if (range == 0 || !std::isfinite(range)) return 0.0;
    return (LogFrequency(value > m_min ? value : m_min) - m_logMin) / range;
}

// LoadDescription ends with this call, so limits read from a description also reach the
// logarithms; without the override the positions would keep the old scale.
void YFrequencyValue::UpdateIncrements() {
    YDoubleValue::UpdateIncrements();
    StoreLogarithms();
}

// The inverse of ValueToPosition: a third of the travel on 20 to 20000 Hz gives 200 Hz. A range
// that starts at 0 Hz begins at kLowestFrequency here.
double YFrequencyValue::PositionToValue(double position) const {
    return std::exp(m_logMin + (m_logMax - m_logMin) * position);
}

// Works in place: the positions become logarithms on a straight line, then frequencies. The result
// has to match PositionToValue.
void YFrequencyValue::PositionsToValues(double* positions, int32_t count) const {
    ScaleOffsetD(positions, positions, count, m_logMax - m_logMin, m_logMin);
    for (int32_t i = 0; i < count; ++i) positions[i] = std::exp(positions[i]);
}

void YFrequencyValue::PositionsToValues(float* positions, int32_t count) const {
    ScaleOffsetF(positions, positions, count, static_cast<float>(m_logMax - m_logMin), static_cast<float>(m_logMin));
    for (int32_t i = 0; i < count; ++i) positions[i] = std::exp(positions[i]);
}

void YFrequencyValue::FormatNumber(YString& out, double value) const { FrequencyToText(out, value); }

bool YFrequencyValue::ParseNumber(const YString& text, double& value) const { return ReadFrequency(text, value); }

// --- YLogFrequencyValue ---

YLogFrequencyValue::YLogFrequencyValue() {
    // The stored numbers are exponents: 440 Hz is about 2.643, and the range is about 1.301 to
    // 4.301. As the value is itself the logarithm, the inherited linear scale serves unchanged.
    m_own = std::log10(440.0);
    m_default = m_own;
    m_min = std::log10(20.0);
    m_max = std::log10(20000.0);
}

bool YLogFrequencyValue::SetFromInterval(double seconds) {
    if (!(seconds - 1e-10 > 0)) return false;
    Change(std::log10(1.0 / seconds));
    return true;
}

void YLogFrequencyValue::FormatNumber(YString& out, double value) const { FrequencyToText(out, std::exp(value * kLn10)); }

bool YLogFrequencyValue::ParseNumber(const YString& text, double& value) const {
    double hertz;
    // Zero and negative frequencies have no logarithm and are refused.
    if (!ReadFrequency(text, hertz) || !(hertz > 0)) return false;
    value = std::log10(hertz);
    return true;
}

// --- YVolumeValue ---

YVolumeValue::YVolumeValue() {
    m_own = 1;
    m_default = 1;
}

void YVolumeValue::FormatNumber(YString& out, double value) const { GainToDecibelText(out, value); }

bool YVolumeValue::ParseNumber(const YString& text, double& value) const {
    // The display text of a gain of 0; read as a number it would give 0 dB, full gain.
    if (text.FindNoCase(YString("silence")) >= 0) {
        value = 0;
        return true;
    }
    double decibels;
    if (!ReadScaled(text, 1.0, decibels)) return false;
    // A level of -6 dB gives exp(-0.6908), a gain of about 0.501.
    value = std::exp(decibels * kNepersPerDecibel);
    // A huge level overflows the exponential and is refused. The output then holds infinity, so a
    // caller must not use it after false.
    return std::isfinite(value);
}

// --- YPanoramaValue ---

YPanoramaValue::YPanoramaValue() {
    m_min = -1;
    m_origin = 0.5;
}

void YPanoramaValue::FormatNumber(YString& out, double value) const { PanToText(out, value); }

bool YPanoramaValue::ParseNumber(const YString& text, double& value) const {
    if (!ReadScaled(text, 0.01, value)) return false;
    // The display text names the side with a magnitude ("50% left"); read back unchanged, it
    // must stay on that side.
    if (text.FindNoCase(YString("left")) >= 0 && value > 0) value = -value;
    return true;
}

// --- YPitchValue ---

YPitchValue::YPitchValue(const YBinding<double>& binding, double min, double max) : YDoubleValue(binding, min, max) {
    m_format = YString::FromLiteral("{0;+.02}");
    m_origin = 0.5;
}

void YPitchValue::FormatNumber(YString& out, double value) const {
    // A rounding residue such as -3e-12 would otherwise pass through the signed format; it is
    // shown as a plain zero.
    if (std::fabs(value) < 1e-10)
        out = YString::FromLiteral("0");
    else
        YDoubleValue::FormatNumber(out, value);
}

// --- YTimeValue ---

YTimeValue::YTimeValue() {
    m_own = 1;
    m_default = 1;
}

// There is no division here, so zero and negative intervals are accepted and left to Change to
// limit.
bool YTimeValue::SetFromInterval(double seconds) {
    if (!std::isfinite(seconds)) return false;
    Change(seconds);
    return true;
}

void YTimeValue::FormatNumber(YString& out, double value) const { MillisecondsText(out, value); }

bool YTimeValue::ParseNumber(const YString& text, double& value) const { return ReadScaled(text, 0.001, value); }

// --- YPhaseValue ---

void YPhaseValue::FormatNumber(YString& out, double value) const { PhaseToText(out, value); }

// 90 degrees become 0.25 of a cycle.
bool YPhaseValue::ParseNumber(const YString& text, double& value) const {
    return ReadScaled(text, kCyclesPerDegree, value);
}

// --- YCurvedTimeValue ---

YCurvedTimeValue::YCurvedTimeValue() {
    m_own = 0.01;
    m_default = 0.01;
    m_min = 0.0001;
    m_max = 1;
    // The default constructor derives no increments, so this follows once the limits are set:
    // 0.9999 * 0.00025 s is just under 0.25 ms a step.
    DeriveIncrements();
}

bool YCurvedTimeValue::SetFromInterval(double seconds) {
    if (!std::isfinite(seconds)) return false;
    Change(seconds);
    return true;
}

// A fraction of 0.0625 lies at position 0.5, so half of the travel covers the lowest sixteenth of
// the range. ValueToPosition has already held the fraction to 0..1.
double YCurvedTimeValue::FractionToPosition(double fraction) const { return std::pow(fraction, 0.25); }

double YCurvedTimeValue::PositionToFraction(double position) const { return position * position * position * position; }

void YCurvedTimeValue::PositionsToFractions(double* positions, int32_t count) const {
    FourthPowerD(positions, positions, count);
}

void YCurvedTimeValue::PositionsToFractions(float* positions, int32_t count) const {
    FourthPowerF(positions, positions, count);
}

void YCurvedTimeValue::FormatNumber(YString& out, double value) const { MillisecondsText(out, value); }

bool YCurvedTimeValue::ParseNumber(const YString& text, double& value) const { return ReadScaled(text, 0.001, value); }

// --- Entry helpers of the frequency values: the note row when the range reaches into hearing ---

namespace {
// Null means that the dialog gets no such row, as for a range of 0 to 10 Hz. Limits that are not
// numbers also end here.
YControl* AddNoteRow(YControl& dialog, double minimum, double maximum) {
    if (!(maximum > 20 && minimum < 20000)) return nullptr;
    return YNoteToFrequency::Create(dialog, minimum, maximum);
}
} // namespace

YControl* YFrequencyValue::AddEntryControl(YControl& dialog) { return AddNoteRow(dialog, m_min, m_max); }

YControl* YLinearFrequencyValue::AddEntryControl(YControl& dialog) { return AddNoteRow(dialog, m_min, m_max); }

YControl* YTimeValue::AddEntryControl(YControl& dialog) { return YTempoSyncControl::Create(dialog); }

YControl* YCurvedTimeValue::AddEntryControl(YControl& dialog) { return YTempoSyncControl::Create(dialog); }

YControl* YLogFrequencyValue::AddEntryControl(YControl& dialog) {
    // The limits are stored as logarithms and must be turned into hertz first: 1.301 gives back
    // about 20.
    return AddNoteRow(dialog, std::pow(10.0, m_min), std::pow(10.0, m_max));
}
