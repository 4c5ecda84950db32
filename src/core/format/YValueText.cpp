// Value texts of the displays: durations, sizes, times, levels, frequencies, notes, pan and phase.

#include "core/format/YValueText.h"
#include "core/format/YFormatScanner.h"
#include "core/format/YFormatter.h"
#include "core/text/YNumberText.h"
#include "core/text/YString.h"

#include <cmath>

namespace {

void SetNumberWithUnit(YString& text, YString number, const YString& unit) {
    number.Append(unit);
    text = number;
}

// The degree sign (character 176), Latin-1 like every 8-bit text.
constexpr char kDegreeSign[] = "\xB0";

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

void DurationToText(YString& text, int64_t seconds) {
    const int64_t days = seconds / 86400;
    const int64_t ofDay = seconds % 86400;
    // The singular forms are never used: '1 days, 0 hours'.
    if (seconds >= 86400)
        text = YFormatter("{0} days, {1} hours").AddInteger(days).AddInteger(ofDay / 3600).GetResult();
    else if (ofDay >= 3600)
        text = YFormatter("{0} hours, {1} min")
                   .AddInteger(ofDay / 3600)
                   .AddInteger(ofDay % 3600 / 60)
                   .GetResult();
    else
        text = YFormatter("{0} min, {1} sec")
                   .AddInteger(ofDay % 3600 / 60)
                   .AddInteger(ofDay % 3600 % 60)
                   .GetResult();
}

void ByteSizeToText(YString& text, int64_t bytes) {
    // Negative counts fall into the first row, as a signed comparison puts them.
    if (bytes <= 2047)
        SetNumberWithUnit(text, YString::FromInteger(bytes), " B");
    else if (bytes <= 0x1FFFFF)
        SetNumberWithUnit(text, YString::FromInteger(bytes >> 10), " kB");
    else if (bytes <= 0x7FFFFFFF)
        SetNumberWithUnit(text, YString::FromInteger(bytes >> 20), " MB");
    else
        SetNumberWithUnit(text, YString::FromInteger(bytes >> 30), " GB");
}

void SecondsToMillisecondsText(YString& text, double seconds) {
    const double magnitude = std::fabs(seconds);
    const double milliseconds = seconds * 1000.0;
    if (magnitude < 1e-10)
        text = YString("0 ms");
    else if (magnitude < 0.0001)
        SetNumberWithUnit(text, YString::FromDouble(milliseconds, 3), " ms");
    else if (magnitude < 0.001)
        SetNumberWithUnit(text, YString::FromDouble(milliseconds, 2), " ms");
    else if (magnitude < 0.01)
        SetNumberWithUnit(text, YString::FromDouble(milliseconds, 1), " ms");
    else
        SetNumberWithUnit(text, YString::FromInteger(RoundToInt32(milliseconds)), " ms");
}

void MillisecondsToSecondsText(YString& text, int32_t milliseconds, bool millisecondsForm) {
    if (milliseconds == 0) {
        text = YString("0 s");
        return;
    }
    // The magnitude in 64 bits, so that a negative count (and the most negative one) gets digits
    // after the comma and keeps its sign even below one second.
    const int64_t magnitude = milliseconds < 0 ? -static_cast<int64_t>(milliseconds) : milliseconds;
    const int32_t rest = static_cast<int32_t>(magnitude % 1000);
    if (rest == 0) {
        SetNumberWithUnit(text, YString::FromInteger(milliseconds / 1000), " s");
        return;
    }
    if (millisecondsForm) {
        SetNumberWithUnit(text, YString::FromInteger(milliseconds), "ms");
        return;
    }
    // The lines between whole seconds show only the number, without trailing zeros.
    YString label = milliseconds < 0 ? YString("-") : YString();
    label.Append(YString::FromInteger(magnitude / 1000));
    label.Append(u',');
    label.Append(static_cast<char16_t>(u'0' + rest / 100));
    if (rest % 100 != 0) label.Append(static_cast<char16_t>(u'0' + rest / 10 % 10));
    if (rest % 10 != 0) label.Append(static_cast<char16_t>(u'0' + rest % 10));
    text = label;
}

void GainToDecibelText(YString& text, double gain) {
    if (gain < 1e-10) {
        text = YString("silence");
        return;
    }
    const double decibels = std::log(gain) * 8.685889638065037; // 20 / ln 10
    SetNumberWithUnit(text, YString::FromDouble(decibels, std::fabs(decibels) < 10.0 ? 2 : 1), " dB");
}

void FrequencyToText(YString& text, double hertz) {
    const double magnitude = std::fabs(hertz);
    // Each threshold lies just below the power of ten, so that a value that rounds up to it keeps
    // the decimals of the range below: 999.99 gives "1000.0 Hz".
    if (magnitude < 9.9999e-06)
        text = YString("0 Hz");
    else if (magnitude < 0.9999999999)
        SetNumberWithUnit(text, YString::FromDouble(hertz, 4), " Hz");
    else if (magnitude < 9.9999999999)
        SetNumberWithUnit(text, YString::FromDouble(hertz, 3), " Hz");
    else if (magnitude < 99.9999999999)
        SetNumberWithUnit(text, YString::FromDouble(hertz, 2), " Hz");
    else if (magnitude < 999.9999999999)
        SetNumberWithUnit(text, YString::FromDouble(hertz, 1), " Hz");
    else if (magnitude < 9999.9999999999)
        SetNumberWithUnit(text, YString::FromInteger(RoundToInt32(hertz)), " Hz");
    else
        SetNumberWithUnit(text, YString::FromDouble(hertz * 0.001, 1), " kHz");
}

void PanToText(YString& text, double pan) {
    if (std::fabs(pan) < 1e-10)
        text = YString("center");
    else if (pan < 0.0)
        SetNumberWithUnit(text, YString::FromInteger(RoundToInt32(-pan * 100.0)), "% left");
    else
        SetNumberWithUnit(text, YString::FromInteger(RoundToInt32(pan * 100.0)), "% right");
}

void PercentToText(YString& text, double ratio) {
    text = YFormatter(std::fabs(ratio) < 0.01 ? "{0.2}%" : "{0.1}%").AddDouble(ratio * 100.0).GetResult();
}

double TextToFrequency(const YString& text) {
    const double value = TextToDouble(text);
    return text.FindNoCase("kHz") >= 0 ? value * 1000.0 : value;
}

void FrequencyToNoteText(YString& text, double hertz) {
    // The MIDI note number, raised by 1200 so that every audible note is positive. A frequency of
    // 0 or below makes it infinite or not a number, which rounds to 0: 'C-101 (0 cents)'.
    const double note = std::log(hertz / 440.0) * 1.4426950408889634 * 12.0 + 69.0 + 1200.0;
    const int32_t nearest = RoundToInt32(note);
    if (nearest < 0) {
        text = YString();
        return;
    }
    text = YFormatter("{0}{1} ({2+} cents)")
               .AddText(YString::FromLiteral(kNoteNames[nearest % 12]))
               .AddInteger(nearest / 12 - 101)
               .AddInteger(RoundToInt32((note - nearest) * 100.0))
               .GetResult();
}

void PhaseToText(YString& text, double cycles) {
    if (std::fabs(cycles) < 1e-10) {
        text = YFormatter("0{0} (0%)").AddText(kDegreeSign).GetResult();
        return;
    }
    text = YFormatter("{0}{1} ({2.1}%)")
               .AddInteger(RoundToInt32(360.0 * cycles))
               .AddText(kDegreeSign)
               .AddDouble(cycles * 100.0)
               .GetResult();
}
