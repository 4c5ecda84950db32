/*
 * Keeps an envelope's control points and the edits that create, copy, order, look up and delete
 * them. The points live on the heap: code that takes one out of the list must delete it, put it
 * back or pass it on. Edits can leave points out of range or order; Normalize clamps them and
 * calls SortPoints when the order was broken, which RemoveDuplicatePoints and FindSegment rely on.
 * Clear, the resets and Validate advance changeStamp and a full copy draws a fresh one, whereas
 * CopyPoints, sorting, removal and selection leave it to the caller.
 */
#include "graph/YEnvelope.h"

#include "core/YException.h"
#include "core/values/YRandomState.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace yenvelopeflags;

// A point's type is the row index here, so rows cannot be reordered without changing the curve and
// the caption; GetCurvatureText counts on rows 8 to 12 being the repeating shapes. The
// capabilities are sums of bits: 6 is c plus a middle handle, 3 is cx plus c.
const YEnvelopePointType kEnvelopePointTypes[kEnvelopePointTypeCount] = {
    {"Mode 1", 6, "Fastest, minimal curvature freedom."},
    {"Mode 2", 6, "Fast, average curvature freedom."},
    {"Mode 3", 6, "Very slow, very high curvature freedom."},
    {"Free 1", 3, "Normal speed, curvature adjustable in both axes."},
    {"Double 1", 6, "Double curved shape."},
    {"Double 2", 6, "Double curved shape with high curvature."},
    {"Smooth 1", 4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Smooth 2", 4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Stairs", 2, "Stairs-like image, curvature controls the number of stairs."},
    {"Pulses", 2, "Pulses, curvature controls the number of pulses."},
    {"Saw", 2, "Saw, curvature controls the number of saw teeth."},
    {"Triangles", 2, "Triangles, curvature controls the number of triangles."},
    {"Sines", 2, "Sines, curvature controls the number of waves."},
};
const char* const kEnvelopeSmoothingTypeNames[2] = {"Mode 1", "Mode 2"};
const char* const kEnvelopeKindNames[3] = {"Normal", "Drawing", "Bells"};

YEnvelopePoint::YEnvelopePoint(double x_, double y_, double c_) : x(x_), y(y_), c(c_) {}

void YEnvelopePoint::CopyTypeFrom(const YEnvelopePoint& other) {
    type = other.type;
    smoothingType = other.smoothingType;
    // Only these three bits are taken over; fixed, selected and locked bits stay with the
    // receiving point. For example, own flags 0x11 and other flags 0xC4 give 0x11 | 0x84 = 0x95.
    constexpr uint8_t kCurveFlags = kLockSides | kProportional | kIntegralCurvature;
    flags = static_cast<uint8_t>((flags & ~kCurveFlags) | (other.flags & kCurveFlags));
}

// Squaring drops the sign of c, which the curves use separately for direction. With c = 0.1 the
// product is 0.64, giving 0.64 repetitions, or 1 when integral. The lower limits of 0.5 and 1 keep
// the count above zero, since curve constructors divide by it.
double EnvelopeRepetitions(double c, bool integral) {
    if (integral) return std::max(std::floor(64.0 * c * c + 0.5), 1.0);
    return std::max(64.0 * c * c, 0.5);
}

namespace {

// Nearest integer with halves to even, as the captions round.
int64_t Nearest(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

YString Percent(double value) {
    YString text = YString::FromInteger(Nearest(100.0 * value));
    text.Append(YString("%"));
    return text;
}

} // namespace

YString YEnvelopePoint::GetCurvatureText() const {
    // A value that is not a number has no integer to show; casting it would be undefined.
    if (!std::isfinite(c) || !std::isfinite(cx)) return YString();
    static const char* const kSingular[5] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
    static const char* const kPlural[5] = {" stairs", " pulses", " teeth", " triangles", " waves"};
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5: return Percent(c);
    case 3: {
        YString text = Percent(cx);
        text.Append(YString(" x "));
        text.Append(Percent(c));
        return text;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        const int64_t k = Nearest(EnvelopeRepetitions(c, (flags & kIntegralCurvature) != 0));
        // A fractional count can round to 0: the minimum 0.5 goes to the even neighbour 0 and is
        // still captioned as one repetition, while 1.5 becomes 2 and takes the plural.
        if (k < 2) return YString::FromCString(kSingular[type - 8]);
        YString text = YString::FromInteger(k);
        text.Append(YString::FromCString(kPlural[type - 8]));
        return text;
    }
    default: return YString();
    }
}

int32_t YEnvelope::DrawStamp() {
    const int32_t seed = static_cast<int32_t>(GetRandomState().Draw());
    return seed == -1 ? 0 : seed;
}

// The sum is done unsigned because signed overflow is undefined: 2147483647 becomes -2147483648,
// and the call after that restarts at 0. No input yields -1.
int32_t YEnvelope::NextStamp(int32_t stamp) {
    if (stamp < -1) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(stamp) + 1u);
}

YEnvelope::YEnvelope() : changeStamp(DrawStamp()) {}

void YEnvelope::AdvanceStamp() { changeStamp = NextStamp(changeStamp); }

// The old points go before the source is read, so passing the envelope itself would leave it
// empty; CopyFrom guards against that. Settings and stamp are not touched.
void YEnvelope::CopyPoints(const YEnvelope& other) {
    for (int32_t i = points.GetCount() - 1; i >= 0; --i) delete points.Take(i);
    const int32_t count = other.points.GetCount();
    const int32_t capacity = YSmallPointerArray<YEnvelopePoint>::FittingCapacity(count);
    if (capacity != points.GetCapacity()) points.SetCapacity(capacity);
    for (int32_t i = 0; i < count; ++i) points.Append(new YEnvelopePoint(other.GetPoint(i)));
}

// Surplus points are cut first, then the shared ones overwritten, then missing ones appended. With
// 5 points held and 3 in the source, points 4 and 3 are deleted and 0 to 2 assigned, so those
// three objects keep their addresses.
void YEnvelope::CopyFromInPlace(const YEnvelope& other) {
    if (&other == this) return;
    const int32_t count = other.points.GetCount();
    for (int32_t i = points.GetCount() - 1; i >= count; --i) delete points.Take(i);
    for (int32_t i = 0; i < points.GetCount(); ++i) *points[i] = other.GetPoint(i);
    for (int32_t i = points.GetCount(); i < count; ++i) points.Append(new YEnvelopePoint(other.GetPoint(i)));
    CopySettings(other);
}

void YEnvelope::CopyFrom(const YEnvelope& other) {
    if (&other == this) return;
    CopyPoints(other);
    CopySettings(other);
}

void YEnvelope::CopySettings(const YEnvelope& other) {
    kind = other.kind;
    MinX = other.MinX;
    MaxX = other.MaxX;
    MinY = other.MinY;
    MaxY = other.MaxY;
    baseValue = other.baseValue;
    OverrideUnitsX = other.OverrideUnitsX;
    OverrideUnitsY = other.OverrideUnitsY;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
    // Set rather than copied, like the stamp below, which is drawn anew instead of taken from the
    // source. The lock and the two events are left out altogether and stay those of the receiver.
    Assignable = true;
    changeStamp = DrawStamp();
}

void YEnvelope::Clear() {
    points.DeleteAll();
    AdvanceStamp();
}

// The ends are placed on the current MinX and MaxX, so a caller that wants another range must set
// it first. Both are fixed in x but remain free in y.
void YEnvelope::ResetToLine(double startY, double endY) {
    points.DeleteAll();
    AdvanceStamp();
    auto* first = new YEnvelopePoint(MinX, startY, 0.0);
    first->flags = kNewPoint | kXFixed;
    points.Append(first);
    auto* last = new YEnvelopePoint(MaxX, endY, 0.0);
    last->flags = kNewPoint | kXFixed;
    points.Append(last);
    AdvanceStamp();
}

void YEnvelope::ResetToDefaultWave() {
    points.DeleteAll();
    AdvanceStamp();
    ResetToLine(0.0, 0.0);
    GetPoint(0).flags |= yenvelopeflags::kYFixed;
    GetPoint(1).flags |= yenvelopeflags::kYFixed;
    MinY = -1.0;
    // The end point is taken off and appended again after the crest and trough, which keeps the
    // list in x order without a sort. MinY was lowered before this, as Normalize would otherwise
    // lift the trough from -1 to the old minimum.
    YEnvelopePoint* last = points.Take(1);
    auto* crest = new YEnvelopePoint(0.25, 1.0, 0.0);
    crest->type = 0;
    points.Append(crest);
    auto* trough = new YEnvelopePoint(0.75, -1.0, 0.0);
    trough->type = 0;
    points.Append(trough);
    points.Append(last);
    AdvanceStamp();
}

// Only positions are compared; a wave whose curve types, curvatures or flags were changed still
// counts as the default.
bool YEnvelope::IsDefaultWave() const {
    static constexpr double kWave[4][2] = {{0.0, 0.0}, {0.25, 1.0}, {0.75, -1.0}, {1.0, 0.0}};
    if (GetCount() != 4) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (std::abs(GetPoint(i).x - kWave[i][0]) >= 1e-10 || std::abs(GetPoint(i).y - kWave[i][1]) >= 1e-10)
            return false;
    return true;
}

namespace {

bool IsPinned(const YEnvelopePoint& p) { return (p.flags & (kXFixed | kLocked)) != 0; }

} // namespace

void YEnvelope::Normalize() {
    const int32_t count = points.GetCount();
    double p = MinX;
    for (int32_t i = 0; i < count; ++i) {
        YEnvelopePoint& point = GetPoint(i);
        point.x = std::max(MinX, std::min(MaxX, point.x));
        point.y = std::max(MinY, std::min(MaxY, point.y));
        // p doubles as a disorder mark. Once an x falls below its predecessor, p becomes MaxX + 1,
        // and as clamped points cannot exceed that, it stays there until the final test. On the
        // range 0 to 1, x values 0, 0.6, 0.4, 1 give p = 0, 0.6, 2, 2, so the points are sorted.
        p = point.x < p ? MaxX + 1.0 : point.x;
    }
    // Two passes push free points into order around pinned ones, which do not move here. This one
    // raises a point to its predecessor's x; the next lowers it to its successor's. A free point
    // at 0.7 before a pinned one at 0.5 ends at 0.5 - 1e-10.
    for (int32_t i = 1; i < count; ++i) {
        YEnvelopePoint& point = GetPoint(i);
        if (IsPinned(point)) continue;
        const YEnvelopePoint& before = GetPoint(i - 1);
        point.x = std::max(point.x, before.x + (IsPinned(before) ? 1e-10 : 0.0));
    }
    for (int32_t i = count - 2; i >= 0; --i) {
        YEnvelopePoint& point = GetPoint(i);
        if (IsPinned(point)) continue;
        const YEnvelopePoint& after = GetPoint(i + 1);
        point.x = std::min(point.x, after.x - (IsPinned(after) ? 1e-10 : 0.0));
    }
    if (p > MaxX) SortPoints();
}

void YEnvelope::Validate() {
    Normalize();
    AdvanceStamp();
}

namespace {

// Whether a must come before b: ascending x, x values within 1e-10 equal; among equal x a point
// fixed in both axes comes first.
bool PointBefore(const YEnvelopePoint& a, const YEnvelopePoint& b) {
    // Equality with a tolerance is not transitive: for x = 0, 0.8e-10 and 1.6e-10 the neighbours
    // are equal but the outer two are not. That breaks the strict weak ordering std::sort demands.
    if (std::fabs(a.x - b.x) > 1e-10) return a.x < b.x;
    const bool aFixed = (a.flags & 0x03) == 0x03;
    const bool bFixed = (b.flags & 0x03) == 0x03;
    return aFixed && !bFixed;
}

} // namespace

// A bottom-up merge sort: stable, and sound with a comparison whose equality has a tolerance.
void YEnvelope::SortPoints() {
    const int32_t count = points.GetCount();
    if (count < 2) return;
    YEnvelopePoint** data = points.GetData();
    std::vector<YEnvelopePoint*> buffer(static_cast<size_t>(count));
    // Runs of width elements are merged in pairs into runs of twice the width. With 5 points the
    // widths are 1, 2 and 4, and the last pass merges 0 to 3 with the lone point 4. Only pointers
    // move, so point addresses stay valid while indices do not.
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t left = 0; left < count; left += 2 * width) {
            const int32_t middle = std::min(left + width, count);
            const int32_t right = std::min(left + 2 * width, count);
            int32_t i = left, j = middle, k = left;
            while (i < middle && j < right)
                buffer[static_cast<size_t>(k++)] = PointBefore(*data[j], *data[i]) ? data[j++] : data[i++];
            while (i < middle) buffer[static_cast<size_t>(k++)] = data[i++];
            while (j < right) buffer[static_cast<size_t>(k++)] = data[j++];
        }
        std::copy(buffer.begin(), buffer.end(), data);
    }
}

// With keep set, the point is not deleted and nothing is returned, so the caller must already hold
// its pointer and takes over ownership.
void YEnvelope::RemovePoint(int32_t index, bool keep, bool shrink) {
    if (index < 0 || index >= points.GetCount()) throw YException("Index out of range.");
    YEnvelopePoint* point = points.Take(index);
    if (!keep) delete point;
    if (shrink) {
        const int32_t wanted = YSmallPointerArray<YEnvelopePoint>::FittingCapacity(points.GetCount());
        if (wanted != points.GetCapacity()) points.SetCapacity(wanted);
    }
}

// Only neighbours are compared, so equal points must already be adjacent. The index stays put
// after a removal because the next point slides into it; the first of a run survives. Points
// sharing x but not y, a vertical step, are kept.
void YEnvelope::RemoveDuplicatePoints() {
    int32_t i = 1;
    while (i < points.GetCount()) {
        const YEnvelopePoint& a = GetPoint(i - 1);
        const YEnvelopePoint& b = GetPoint(i);
        if (std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10)
            RemovePoint(i, false, true);
        else
            ++i;
    }
}

// An x on a point belongs to the segment starting there. With points at 0, 0.25, 0.75 and 1, x =
// 0.25 gives 1, x = -0.1 gives -1, and x = 1 gives the count 4, not 3; an empty envelope gives 0.
int32_t YEnvelope::FindSegment(double x) const {
    const int32_t count = points.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetPoint(i).x > x) return i - 1;
    return count;
}

int32_t YEnvelope::CountSelected() const {
    int32_t n = 0;
    for (int32_t i = 0; i < points.GetCount(); ++i)
        if (GetPoint(i).flags & kSelected) ++n;
    return n;
}

void YEnvelope::SelectAll() {
    for (int32_t i = 0; i < points.GetCount(); ++i) GetPoint(i).flags |= kSelected;
}

void YEnvelope::DeselectAll() {
    for (int32_t i = 0; i < points.GetCount(); ++i) GetPoint(i).flags &= static_cast<uint8_t>(~kSelected);
}

// The mask 0x13 joins the selected bit with both fixed bits, so a selected point fixed in either
// axis survives, such as the ends made by ResetToLine. Going backwards keeps the indices still to
// be visited valid.
void YEnvelope::DeleteSelectedPoints() {
    for (int32_t i = points.GetCount() - 1; i >= 0; --i)
        if ((GetPoint(i).flags & 0x13) == kSelected) RemovePoint(i, false, true);
}
