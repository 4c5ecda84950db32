#pragma once

#include "graph/YEnvelope.h"
#include "graph/YEnvelopeCurve.h"

#include <cstdint>
#include <variant>
#include <vector>

// One slot of the piece table: any curve piece, stored by value.
using YEnvelopePiece =
    std::variant<YConstantCurve, YLinearCurve, YQuadraticCurve, YQuarticCurve, YPowerCurve, YBezierCurve,
                 YDoubleQuarticCurve, YDoublePowerCurve, YCubicCurve, YStairsCurve, YPulsesCurve, YSawCurve,
                 YTrianglesCurve, YSinesCurve, YBellCurve>;

// A "Smooth" segment waiting for the slopes of its neighbours.
struct YEnvelopeCorner {
    int32_t piece;
    int32_t type;
    double ax, ay, bx, by, cx, cy, dx, dy;
};

// The compiled form of an envelope: curve pieces in x order, rebuilt only when the envelope's change
// stamp or identity changed. One table belongs to one user (evaluation moves its cursor).
class YEnvelopeSegments {
public:
    YEnvelopeSegments() = default;
    YEnvelopeSegments(const YEnvelopeSegments&) = delete;
    YEnvelopeSegments& operator=(const YEnvelopeSegments&) = delete;

    // Brings the table up to date; true when it was rebuilt. A build that throws leaves the table
    // marked as never built (and holding one flat piece), so the next call builds it again.
    bool Update(const YEnvelope& envelope, bool live, bool force);
    void Clear();
    void GetSmoothingRange(int32_t index, double& left, double& right) const;

    // The value at x, found from the cursor of the last look-up.
    double ValueAt(double x);
    // out[k] := the value at x0 + k * dx, a run of samples per piece.
    void Render(float* out, double x0, double dx, int32_t count);
    void Render(double* out, double x0, double dx, int32_t count);

    // Sampling into float blocks at evenly spaced x and at arbitrary x values, one call per run of
    // samples in a segment. They are defined by the audio library (which builds on this one) and
    // only reach programs that link it.
    void RenderSweep(float* destination, double firstX, double xStep, int32_t count) const;
    void RenderAt(float* destination, const float* xs, int32_t count) const;

    int32_t GetPieceCount() const { return static_cast<int32_t>(pieces.size()); }
    const YEnvelopeCurve& GetPiece(int32_t index) const;
    YEnvelopeCurve& GetPiece(int32_t index);
    // The base line of a "Bells" table.
    double GetBellsOffset() const { return cursorX; }
    double GetBellsSlope() const { return silentFrom; }

    std::vector<YEnvelopePoint> pointCopies;
    std::vector<YEnvelopeCorner> corners;
    std::vector<YEnvelopePiece> pieces;
    int32_t kind = 0;
    int32_t stamp = -1;
    const YEnvelope* envelope = nullptr;
    double cursorX = 0.0;
    double silentFrom = 1.7e308;
    int32_t cursorPiece = 0;
    double MinX = 0.0;
    double MaxX = 1.0;

private:
    void Build(const YEnvelope& envelope);
    void BuildBells();
    void BuildChain();
    void CornerPass();
    void SmoothingPass();
    template <class T> void RenderBlock(T* out, double x0, double dx, int32_t count);
};
