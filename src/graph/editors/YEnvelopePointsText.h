#pragma once

// Points as text: the CSV files of the envelope menu and the formula that fills an envelope.

#include "core/text/YString.h"
#include "graph/YEnvelope.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class YStream;


// Limits of what one CSV text may hold; a text beyond them is refused, not cut.
inline constexpr int64_t kCSVMaxBytes = int64_t{256} << 20;
inline constexpr int32_t kCSVMaxPoints = 4000000;

struct YCSVPoint {
    double x, y;
};

// One line of a point file: x and y with six decimals, separated by ';'.
std::string FormatCSVLine(double x, double y);
// Writes every point, each line ended by CR LF.
void WriteEnvelopeCSV(const YEnvelope& envelope, YStream& stream);
// Reads the points of a CSV text: the separator is the first ';', else ',', else TAB; lines without
// one are skipped; a ',' inside a field is the decimal point. A field that does not start with a
// number reads as 0; one beyond the range of a double reads as infinite or 0.
std::vector<YCSVPoint> ParseEnvelopeCSV(std::string_view text);
std::vector<YCSVPoint> ReadEnvelopeCSV(YStream& stream);
// Puts parsed points into the envelope (clamped into its ranges), replacing or merging, then sorts
// and validates once. The caller holds the envelope's lock.
void StoreCSVPoints(YEnvelope& envelope, const std::vector<YCSVPoint>& points, bool replace);

// Replaces the points by n samples of the formula in x across the X range, clamped into the Y
// range. False (the envelope unchanged) when the text does not parse or a sample is not a finite
// number. Takes the envelope's lock.
bool FillEnvelopeFromFormula(YEnvelope& envelope, const YString& formula, int32_t count);
