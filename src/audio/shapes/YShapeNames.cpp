/*
 * Turns a position between shapes into text by splitting it into a whole index and a rounded
 * percentage of the next shape.
 */
#include "audio/shapes/YShapeNames.h"

#include "core/format/YFormatter.h"

#include <cmath>

YString GetShapeMorphName(double position) {
    double p = position < 15.0 ? position : 15.0;
    if (!(p >= 0)) p = 0;
    int32_t index = 14;
    int32_t percent = 100;
    if (p < 15.0) {
        index = static_cast<int32_t>(p);
        percent = static_cast<int32_t>(std::round((p - index) * 100.0));
    }
    // Rounding can reach either end: 5.996 gives 100 and names shape 6 alone, 5.004 gives 0 and
    // names shape 5. Position 15 arrives as index 14 with 100.
    if (percent >= 100) return YString::FromLiteral(GetShapeName(index + 1));
    if (percent <= 0) return YString::FromLiteral(GetShapeName(index));
    return YFormatter(YString("{0}% {1}, {2}% {3}"))
        .AddInteger(100 - percent)
        .AddText(YString::FromLiteral(GetShapeName(index)))
        .AddInteger(percent)
        .AddText(YString::FromLiteral(GetShapeName(index + 1)))
        .GetResult();
}
