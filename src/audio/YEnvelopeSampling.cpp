// Sampling a compiled envelope into float blocks, a run of samples per segment, for the shape
// rendering and the per-sample gains of resampling.

#include "graph/YEnvelopeSegments.h"

#include "kernels/arrays/ArrayKernels.h"

#include <algorithm>
#include <cmath>

namespace {

// The segment whose end x lies above x (the last one when none does).
int32_t SegmentAt(const YEnvelopeSegments& table, double x, int32_t from) {
    const int32_t last = table.GetPieceCount() - 1;
    int32_t k = from;
    while (k < last && !(table.GetPiece(k).endX > x)) ++k;
    return k;
}

} // namespace

void YEnvelopeSegments::RenderSweep(float* destination, double firstX, double xStep, int32_t count) const {
    const int32_t pieceCount = GetPieceCount();
    // A "Bells" table without inner points has no pieces: its straight line is the whole envelope.
    if (count <= 0 || (pieceCount == 0 && kind != 2)) return;
    if (kind == 2) {
        const double start = firstX * GetBellsSlope() + GetBellsOffset();
        const double increment = GetBellsSlope() * xStep;
        if (std::fabs(increment) < 1e-10)
            std::fill(destination, destination + count, static_cast<float>(start));
        else
            LinearRampF(destination, count, start, increment);
        for (int32_t k = 0; k < pieceCount; ++k) GetPiece(k).RenderFloat(destination, firstX, xStep, count);
        return;
    }
    // Runs can only be counted along a positive, finite step; any other step (a zero-width range
    // among them) is sampled position by position, never divided by.
    if (!(xStep > 0.0) || !std::isfinite(xStep) || !std::isfinite(firstX)) {
        for (int32_t i = 0; i < count; ++i) {
            const double x = firstX + i * xStep;
            GetPiece(SegmentAt(*this, x, 0)).RenderFloat(destination + i, x, 0.0, 1);
        }
        return;
    }
    const double reciprocal = 1.0 / xStep;
    double x = firstX;
    int32_t current = SegmentAt(*this, x, 0);
    int32_t remaining = count;
    while (remaining > 0) {
        int32_t take = remaining;
        bool next = false;
        if (current < pieceCount - 1) {
            const double n = std::ceil((GetPiece(current).endX - x) * reciprocal);
            if (n < remaining) {
                take = n > 0.0 ? static_cast<int32_t>(n) : 0;
                next = true;
            }
        }
        if (take > 0) GetPiece(current).RenderFloat(destination, x, xStep, take);
        x += take * xStep;
        destination += take;
        remaining -= take;
        if (next) ++current;
    }
}

void YEnvelopeSegments::RenderAt(float* destination, const float* xs, int32_t count) const {
    const int32_t pieceCount = GetPieceCount();
    // A "Bells" table without inner points has no pieces: its straight line is the whole envelope.
    if (count <= 0 || (pieceCount == 0 && kind != 2)) return;
    if (kind == 2) {
        for (int32_t i = 0; i < count; ++i)
            destination[i] =
                static_cast<float>(static_cast<double>(xs[i]) * GetBellsSlope() + GetBellsOffset());
        for (int32_t k = 0; k < pieceCount; ++k) GetPiece(k).MapFloat(destination, xs, count);
        return;
    }
    int32_t guess = 0;
    int32_t i = 0;
    while (i < count) {
        const double x = xs[i];
        while (guess > 0 && GetPiece(guess - 1).endX > x) --guess;
        while (guess < pieceCount - 1 && !(x < GetPiece(guess).endX)) ++guess;
        const double low = guess > 0 ? GetPiece(guess - 1).endX : -INFINITY;
        const double high = guess < pieceCount - 1 ? GetPiece(guess).endX : INFINITY;
        int32_t end = i + 1;
        while (end < count && static_cast<double>(xs[end]) >= low && static_cast<double>(xs[end]) < high)
            ++end;
        GetPiece(guess).MapFloat(destination + i, xs + i, end - i);
        i = end;
    }
}
