#pragma once

#include "core/Forward.h"

#include <cstdint>

// The short texts that value displays show beside a knob, on a ruler or in a status line. Their
// thresholds decide the unit and the number of decimals. Generated decimals always use ".".
// None of them throws; every input, zero, negative, infinite or not a number, gives a text.

// "{days} days, {hours} hours", "{hours} hours, {minutes} min" or "{minutes} min, {seconds} sec".
void DurationToText(YString& text, int64_t seconds);
// The count in whole B, kB, MB or GB (rounded down): "2047 B", "2 kB".
void ByteSizeToText(YString& text, int64_t bytes);
// Milliseconds with 3, 2, 1 or 0 decimals by magnitude: "0.050 ms", "250 ms"; "0 ms" near zero.
void SecondsToMillisecondsText(YString& text, double seconds);
// A ruler label: "2 s" for whole seconds, "1,25" between them, or "1250ms" in the milliseconds form.
void MillisecondsToSecondsText(YString& text, int32_t milliseconds, bool millisecondsForm);
// The ratio as percent with 2 decimals below 1 %, else 1: "0.50%", "50.0%".
void PercentToText(YString& text, double ratio);
// 20 log10 of the gain with 2 decimals below 10 dB in magnitude, else 1: "-6.02 dB"; "silence"
// for gains below 1e-10, negative gains included.
void GainToDecibelText(YString& text, double gain);
// Hz with 4 to 0 decimals by magnitude ("0.5000 Hz", "440.0 Hz", "1000 Hz"), kHz from 10 kHz on.
void FrequencyToText(YString& text, double hertz);
// Reads a frequency typed by the user ("," or "." as decimal point); a "kHz" anywhere, in any
// case, multiplies by 1000.
double TextToFrequency(const YString& text);
// The nearest note, its octave and the cents from it: "A4 (0 cents)", "A4 (+39 cents)".
void FrequencyToNoteText(YString& text, double hertz);
// "center", or the rounded percentage and the side: "50% left", "100% right".
void PanToText(YString& text, double pan);
// Degrees and percent of a cycle: "90° (25.0%)".
void PhaseToText(YString& text, double cycles);
