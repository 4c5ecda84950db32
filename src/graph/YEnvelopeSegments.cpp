/*
 * Compiles an envelope's points into a table of closed-form pieces and evaluates that table one x
 * at a time or in blocks. Update copies the points under the envelope's lock. It then builds
 * either a bell table or a chain, for which BuildChain, CornerPass and SmoothingPass must run in
 * that order, since each reads the pieces the one before left. ValueAt and Render work from the
 * table alone. The fields cursorX and silentFrom have two meanings: in a bell table they hold the
 * base line's offset and slope, so code that moves the cursor has to check the kind first.
 */
#include "graph/YEnvelopeSegments.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "graph/YEnvelopeLockModes.h"

#include <algorithm>
#include <cmath>

using namespace yenvelopeflags;

namespace {

// Close to the largest double but still finite, so differences with ordinary x values stay usable.
// As an end x it means "covers everything to the right"; negated, it marks a corner placeholder.
constexpr double kFarEnd = 1.7e308;

[[noreturn]] void ThrowInvalidType() { throw YException("Invalid control point type."); }

} // namespace

// The visitor hands out whichever curve type the slot holds as its common base. The reference
// points into the vector, so it dies when a piece is inserted or the slot is given another curve
// type.
const YEnvelopeCurve& YEnvelopeSegments::GetPiece(int32_t index) const {
    return std::visit([](const auto& curve) -> const YEnvelopeCurve& { return curve; },
                      pieces[static_cast<size_t>(index)]);
}

YEnvelopeCurve& YEnvelopeSegments::GetPiece(int32_t index) {
    return std::visit([](auto& curve) -> YEnvelopeCurve& { return curve; },
                      pieces[static_cast<size_t>(index)]);
}

// The ranges are copied on every call, even when the pieces are kept. Those are kept only if the
// stamp is nonzero, equals the one last built and belongs to the same envelope object; a stamp of
// 0 therefore means "build every time".
bool YEnvelopeSegments::Update(const YEnvelope& source, bool, bool force) {
    YLockGuard guard(source.lock, true, kLockShared);
    MinX = source.MinX;
    MaxX = source.MaxX;
    // Here kind still describes the table of the previous build. For a bell table cursorX is the
    // base line's offset, so rewinding it would shift every value.
    if (kind != 2) {
        cursorX = MinX;
        cursorPiece = 0;
    }
    if (!force && source.changeStamp != 0 && source.changeStamp == stamp && &source == envelope) return false;
    // Invalidated before the build starts and set again only after it succeeds, so a build that
    // throws cannot pass for a current one.
    stamp = -1;
    envelope = &source;
    try {
        Build(source);
    } catch (...) {
        // Never leave a half-built chain for evaluators: one flat piece, and the stamp says "not built".
        pieces.clear();
        pieces.emplace_back(YConstantCurve(kFarEnd, (source.MinY + source.MaxY) / 2.0));
        kind = 0;
        cursorX = MinX;
        cursorPiece = 0;
        throw;
    }
    stamp = source.changeStamp;
    return true;
}

void YEnvelopeSegments::Build(const YEnvelope& source) {
    kind = source.kind;
    pieces.clear();
    silentFrom = kFarEnd;
    const int32_t count = source.GetCount();
    // With fewer than two points there is no segment to compile. The table becomes one endless
    // flat piece, at the middle of the Y range or at the single point's y, and kind 0 makes
    // evaluation treat it as a chain even for a bell envelope.
    if (count < 2) {
        const double value = count == 0 ? (source.MinY + source.MaxY) / 2.0 : source.GetPoint(0).y;
        pieces.emplace_back(YConstantCurve(kFarEnd, value));
        kind = 0;
        cursorX = MinX;
        cursorPiece = 0;
        return;
    }
    pointCopies.clear();
    for (int32_t i = 0; i < count; ++i) pointCopies.push_back(source.GetPoint(i));
    if (kind == 2) {
        BuildBells();
        return;
    }
    cursorX = MinX;
    cursorPiece = 0;
    BuildChain();
    CornerPass();
    SmoothingPass();
}

// The first and last points only define a straight base line, stored as slope in silentFrom and
// offset in cursorX. From (0, 0.2) to (1, 0.6) the slope is 0.4 and the offset 0.2. Each inner
// point adds one bell, so a table made from two points has no pieces at all and is just the line.
void YEnvelopeSegments::BuildBells() {
    const YEnvelopePoint& first = pointCopies.front();
    const YEnvelopePoint& last = pointCopies.back();
    const double slope = (last.y - first.y) / std::max(last.x - first.x, 1e-10);
    silentFrom = slope;
    cursorX = first.y - slope * first.x;
    // A zero-width X range would make every bell infinitely narrow; the floor keeps the factor finite.
    const double width = std::max(MaxX - MinX, 1e-10);
    for (size_t i = 1; i + 1 < pointCopies.size(); ++i) {
        const YEnvelopePoint& p = pointCopies[i];
        // SmoothX1 sets the width on an exponential scale: over an X range of 1, the factor is 256
        // for 0, 16 for 0.5 and 1 for 1. The amplitude is measured from the first point's y.
        pieces.emplace_back(YBellCurve(p.x, std::exp2(8.0 * (1.0 - p.SmoothX1)) / width, p.y - first.y));
    }
}

// Emits exactly one piece per segment between a flat lead-in and a flat tail. Piece i thus ends at
// point i and piece i + 1 starts there, an indexing that both later passes rely on, so no branch
// may add two pieces or none.
void YEnvelopeSegments::BuildChain() {
    const int32_t count = static_cast<int32_t>(pointCopies.size());
    corners.clear();
    pieces.emplace_back(YConstantCurve(pointCopies[0].x, pointCopies[0].y));
    for (int32_t j = 1; j < count; ++j) {
        const YEnvelopePoint& s = pointCopies[static_cast<size_t>(j - 1)];
        const YEnvelopePoint& e = pointCopies[static_cast<size_t>(j)];
        const int32_t t = s.type;
        const bool integral = (s.flags & kIntegralCurvature) != 0;
        // A segment this narrow is a jump. A flat piece keeps the indexing intact and spares the
        // curve constructors a width near zero.
        if (std::fabs(e.x - s.x) <= 1e-8) {
            pieces.emplace_back(YConstantCurve(e.x, s.y));
            continue;
        }
        // The repeating shapes are settled before the test for equal end heights, so a segment
        // whose two points share the same y still gets its shape.
        switch (t) {
        case 8:
            if (EnvelopeRepetitions(s.c, integral) <= 1.0)
                pieces.emplace_back(YConstantCurve(e.x, s.y));
            else
                pieces.emplace_back(YStairsCurve(s, e, s.c, integral));
            continue;
        case 9: pieces.emplace_back(YPulsesCurve(s, e, s.c, integral)); continue;
        case 10: pieces.emplace_back(YSawCurve(s, e, s.c, integral)); continue;
        case 11: pieces.emplace_back(YTrianglesCurve(s, e, s.c, integral)); continue;
        case 12: pieces.emplace_back(YSinesCurve(s, e, s.c, integral)); continue;
        default: break;
        }
        // This check has to precede the table access below, which uses the type as an index.
        if (t < 0 || t >= kEnvelopePointTypeCount) ThrowInvalidType();
        const int32_t capabilities = kEnvelopePointTypes[t].capabilities;
        // Bit 1 says the type uses cx and bit 2 that it uses c. A type with neither takes its form
        // from the neighbouring slopes, which may not exist yet, so the segment is queued as a
        // corner and a placeholder holds its slot. At the ends of the envelope the missing outer
        // neighbour is replaced by the segment's own end point.
        if ((capabilities & 3) == 0) {
            const YEnvelopePoint& a = pointCopies[static_cast<size_t>(std::max(j - 2, 0))];
            const YEnvelopePoint& d = pointCopies[static_cast<size_t>(std::min(j + 1, count - 1))];
            corners.push_back(
                {static_cast<int32_t>(pieces.size()), t, a.x, a.y, s.x, s.y, e.x, e.y, d.x, d.y});
            pieces.emplace_back(YConstantCurve(-kFarEnd, s.y));
            continue;
        }
        if (std::fabs(s.y - e.y) < 1e-10) {
            pieces.emplace_back(YConstantCurve(e.x, s.y));
            continue;
        }
        // Only a parameter the type really uses can bend the segment; a c left over on a type
        // without bit 2 still gives a straight line.
        const bool curved = ((capabilities & 1) && std::fabs(s.cx) >= 1e-10) ||
                            ((capabilities & 2) && std::fabs(s.c) >= 1e-10);
        if (!curved) {
            pieces.emplace_back(YLinearCurve(s, e));
            continue;
        }
        switch (t) {
        case 0: pieces.emplace_back(YQuadraticCurve(s, e, s.c)); break;
        case 1: pieces.emplace_back(YQuarticCurve(s, e, s.c)); break;
        case 2: pieces.emplace_back(YPowerCurve(s, e, s.c)); break;
        case 3: pieces.emplace_back(YBezierCurve(s, e, s.cx, s.c)); break;
        case 4: pieces.emplace_back(YDoubleQuarticCurve(s, e, s.c)); break;
        case 5: pieces.emplace_back(YDoublePowerCurve(s, e, s.c)); break;
        default: ThrowInvalidType();
        }
    }
    pieces.emplace_back(YConstantCurve(kFarEnd, pointCopies.back().y));
}

namespace {

// The mean of the two chord slopes at a peak or an inner point, 0 at a valley or an end.
double AveragedSlope(double ax, double ay, double bx, double by, double cx, double cy) {
    if (std::fabs(ax - bx) >= 1e-6 && std::fabs(bx - cx) >= 1e-6 && by - 1e-10 > std::min(ay, cy))
        return ((by - ay) / (bx - ax) + (cy - by) / (cx - bx)) / 2.0;
    return 0.0;
}

} // namespace

// Replaces the placeholders from left to right with cubics that match a slope at each end. Type 6
// takes the slopes of the adjoining pieces, type 7 averages chord slopes from the points. The
// lead-in and tail guarantee that pieces p - 1 and p + 1 exist.
void YEnvelopeSegments::CornerPass() {
    for (const YEnvelopeCorner& corner : corners) {
        const int32_t p = corner.piece;
        double m0 = 0.0, m1 = 0.0;
        if (corner.type == 6) {
            m0 = GetPiece(p - 1).SlopeBefore(corner.bx);
            const YEnvelopeCurve& next = GetPiece(p + 1);
            // A right neighbour that is still a placeholder has no slope to offer, so the joint
            // gets 0. When that neighbour is solved next, it reads the slope from this finished
            // cubic, and both sides agree.
            m1 = next.endX == -kFarEnd ? 0.0 : next.SlopeAfter(corner.cx);
        } else if (corner.type == 7) {
            m0 = AveragedSlope(corner.ax, corner.ay, corner.bx, corner.by, corner.cx, corner.cy);
            m1 = AveragedSlope(corner.bx, corner.by, corner.cx, corner.cy, corner.dx, corner.dy);
        } else {
            ThrowInvalidType();
        }
        pieces[static_cast<size_t>(p)] = YCubicCurve(corner.bx, corner.by, m0, corner.cx, corner.cy, m1);
    }
}

// Smoothing reaches at most halfway to a neighbour for amounts up to 1. With points at x = 0, 1
// and 4, the middle one can reach 0.5 to 2.5; a proportional point uses the smaller half on both
// sides, 0.5 to 1.5. An amount of 0.5 halves each reach. An end point has one neighbour and
// mirrors that side's reach.
void YEnvelopeSegments::GetSmoothingRange(int32_t index, double& left, double& right) const {
    const int32_t last = static_cast<int32_t>(pointCopies.size()) - 1;
    const YEnvelopePoint& p = pointCopies[static_cast<size_t>(index)];
    const double x = p.x;
    const double before = index > 0 ? pointCopies[static_cast<size_t>(index - 1)].x : 0.0;
    const double after = index < last ? pointCopies[static_cast<size_t>(index + 1)].x : 0.0;
    double b, a;
    if (p.flags & kProportional) {
        double h = kFarEnd;
        if (index > 0) h = std::min(h, (x - before) / 2.0);
        if (index < last) h = std::min(h, (after - x) / 2.0);
        b = x - h;
        a = x + h;
    } else {
        b = index > 0 ? (before + x) / 2.0 : 0.0;
        a = index < last ? (x + after) / 2.0 : 0.0;
        if (index == 0) b = x - (a - x);
        if (index == last) a = x + (x - b);
    }
    const double s1 = p.SmoothX1;
    const double s2 = (p.flags & kLockSides) ? p.SmoothX1 : p.SmoothX2;
    left = (1.0 - s1) * x + s1 * b;
    right = (1.0 - s2) * x + s2 * a;
}

void YEnvelopeSegments::SmoothingPass() {
    const int32_t last = static_cast<int32_t>(pointCopies.size()) - 1;
    bool nz = false;
    // Runs from right to left because each insertion at i + 1 shifts only later pieces; indices up
    // to i, still needed for the points to come, stay valid.
    for (int32_t i = last; i >= 0; --i) {
        const YEnvelopePoint& p = pointCopies[static_cast<size_t>(i)];
        // Points that share an x form a jump, which is kept as it is instead of being rounded.
        if ((i < last && std::fabs(pointCopies[static_cast<size_t>(i + 1)].x - p.x) <= 1e-8) ||
            (i > 0 && std::fabs(pointCopies[static_cast<size_t>(i - 1)].x - p.x) <= 1e-8))
            continue;
        nz = nz || std::fabs(p.y) >= 1e-10;
        if (!nz) silentFrom = p.x;
        if (std::fabs(p.SmoothX1) < 1e-5 && std::fabs(p.SmoothX2) < 1e-5) continue;
        double l, r;
        GetSmoothingRange(i, l, r);
        const double yl = GetPiece(i).Value(l);
        const double yr = GetPiece(i + 1).Value(r);
        if (std::fabs(yl - yr) < 1e-10 && std::fabs(yl - p.y) < 1e-10) continue;
        const double ml = GetPiece(i).SlopeBefore(l);
        const double mr = GetPiece(i + 1).SlopeAfter(r);
        const auto at = pieces.begin() + (i + 1);
        bool inserted = false;
        if (p.smoothingType == 0 && std::fabs(ml - mr) >= 1e-10) {
            // The Bezier control point is where the two edge tangents cross, t to the right of l.
            // For l = 0, yl = 0, ml = 1 and r = 2, yr = 0, mr = -1, t is 1 and the control point
            // (1, 1). A crossing outside the range would fold the curve back in x, so the cubic
            // takes over then, as it does for parallel tangents.
            const double t = ((yl - yr) - (l - r) * mr) / (mr - ml);
            if (t >= 1e-10 && t <= (r - l) - 1e-10) {
                pieces.insert(at, YBezierCurve(l, yl, l + t, yl + ml * t, r, yr));
                inserted = true;
            }
        }
        if (!inserted) pieces.insert(at, YCubicCurve(l, yl, ml, r, yr, mr));
        nz = nz || std::fabs(yr) >= 1e-10;
        if (!nz) silentFrom = r;
        // The left piece now stops where the smoothing piece begins. The right piece needs no
        // change, because look-ups compare end x values only and reach it after the smoothing
        // piece.
        GetPiece(i).endX = l;
    }
}

// Stamp and identity are kept, so an unchanged envelope with a nonzero stamp is compiled again
// only when Update is forced.
void YEnvelopeSegments::Clear() {
    pointCopies = {};
    corners = {};
    pieces = {};
}

double YEnvelopeSegments::ValueAt(double x) {
    const int32_t count = GetPieceCount();
    if (kind == 2) {
        double value = cursorX + silentFrom * x;
        for (int32_t k = 0; k < count; ++k) value += GetPiece(k).Value(x);
        return value;
    }
    if (count == 0) return 0.0;
    // Rising x values walk on from the last piece; a smaller x starts over. The negated comparison
    // also sends NaN back to the start, from where the walk ends at the last piece. An x equal to
    // an end x belongs to the following piece.
    if (!(x >= cursorX) || cursorPiece >= count) cursorPiece = 0;
    while (cursorPiece < count - 1 && !(GetPiece(cursorPiece).endX > x)) ++cursorPiece;
    cursorX = x;
    return GetPiece(cursorPiece).Value(x);
}

template <class T> void YEnvelopeSegments::RenderBlock(T* out, double x0, double dx, int32_t count) {
    const int32_t pieceCount = GetPieceCount();
    if (count <= 0 || (pieceCount == 0 && kind != 2)) return;
    // Without a positive, finite step there are no runs to count (and a zero step would divide by
    // zero): every sample is looked up on its own.
    if (kind == 2 || !(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(x0)) {
        if (kind == 2) {
            // The base line has to be written first, since the bell renders add to the block.
            for (int32_t k = 0; k < count; ++k) out[k] = static_cast<T>(cursorX + silentFrom * (x0 + k * dx));
            for (int32_t p = 0; p < pieceCount; ++p) {
                if constexpr (sizeof(T) == sizeof(float))
                    GetPiece(p).RenderFloat(out, x0, dx, count);
                else
                    GetPiece(p).RenderDouble(out, x0, dx, count);
            }
            return;
        }
        for (int32_t k = 0; k < count; ++k) out[k] = static_cast<T>(ValueAt(x0 + k * dx));
        return;
    }
    int32_t piece = 0;
    while (piece < pieceCount - 1 && !(GetPiece(piece).endX > x0)) ++piece;
    int32_t done = 0;
    while (done < count) {
        const double x = x0 + done * dx;
        const int32_t remaining = count - done;
        int32_t take = remaining;
        if (piece < pieceCount - 1) {
            // Counts the samples that lie before the piece's end. With x = 0, dx = 0.25 and an end
            // of 1 that is 4, and the sample at 1 goes to the next piece. The count is compared as
            // a double before the cast because a far end may exceed int32. Zero or less means the
            // piece falls between two samples and is skipped.
            const double n = std::ceil((GetPiece(piece).endX - x) / dx);
            if (n < remaining) take = n > 0.0 ? static_cast<int32_t>(n) : 0;
        }
        if (take > 0) {
            if constexpr (sizeof(T) == sizeof(float))
                GetPiece(piece).RenderFloat(out + done, x, dx, take);
            else
                GetPiece(piece).RenderDouble(out + done, x, dx, take);
        }
        done += take;
        ++piece;
    }
}

void YEnvelopeSegments::Render(float* out, double x0, double dx, int32_t count) {
    RenderBlock(out, x0, dx, count);
}
void YEnvelopeSegments::Render(double* out, double x0, double dx, int32_t count) {
    RenderBlock(out, x0, dx, count);
}
