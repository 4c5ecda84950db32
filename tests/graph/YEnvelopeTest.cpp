/*
 * Checks the envelope in memory: change stamps, point order, segment lookup, removal, copying, and
 * the texts a point gives for its curvature. Tests append points in the order given and often
 * change them directly through GetPoint, which leaves the order rules unchecked until Normalize,
 * Validate or SortPoints is called. Fixed points act as barriers for free ones, and 1e-10 is the
 * smallest gap kept beside them.
 */
#include "graph/YEnvelope.h"

#include "core/YException.h"

#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace yenvelopeflags;

// Points go in exactly as listed, without sorting, which lets the tests below start from a list
// that is out of order.
void AddPoints(YEnvelope& envelope, const std::vector<std::pair<double, double>>& xy) {
    for (const auto& [x, y] : xy) envelope.AppendPoint(new YEnvelopePoint(x, y, 0.0));
}

std::vector<double> Xs(const YEnvelope& envelope) {
    std::vector<double> xs;
    for (int32_t i = 0; i < envelope.GetCount(); ++i) xs.push_back(envelope.GetPoint(i).x);
    return xs;
}

TEST(YEnvelope, NewEnvelopeIsEmptyNormalUnitRanges) {
    YEnvelope e;
    EXPECT_EQ(e.GetCount(), 0);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.MinX, 0.0);
    EXPECT_EQ(e.MaxY, 1.0);
    EXPECT_NE(e.changeStamp, -1);
    EXPECT_TRUE(e.Assignable);
}

// The stamp wraps from the largest value to INT32_MIN, and the next step goes straight to 0.
// Counting on therefore never passes through the negative numbers to -1, a value that stamps must
// not take.
TEST(YEnvelope, StampsWrapAndNeverBecomeMinusOne) {
    EXPECT_EQ(YEnvelope::NextStamp(2147483647), INT32_MIN);
    EXPECT_EQ(YEnvelope::NextStamp(INT32_MIN), 0);
    EXPECT_EQ(YEnvelope::NextStamp(-1), 0);
    EXPECT_EQ(YEnvelope::NextStamp(5), 6);
}

TEST(YEnvelope, ResetToLineMakesTwoFixedPointsAndAdvancesTwice) {
    YEnvelope e;
    e.MinX = -1.0;
    e.MaxX = 1.0;
    e.changeStamp = 10;
    e.ResetToLine(0.0, 1.0);
    ASSERT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.GetPoint(0).x, -1.0);
    EXPECT_EQ(e.GetPoint(0).y, 0.0);
    EXPECT_EQ(e.GetPoint(1).x, 1.0);
    EXPECT_EQ(e.GetPoint(1).y, 1.0);
    // 0x8D is the 0x8C of a newly made point plus bit 0x01. The x values come from MinX and MaxX,
    // not from a fixed 0 and 1.
    EXPECT_EQ(e.GetPoint(0).flags, 0x8D);
    EXPECT_EQ(e.GetPoint(1).type, 1);
    EXPECT_EQ(e.changeStamp, 12);
}

TEST(YEnvelope, NormalizeClampsAndOrders) {
    YEnvelope e;
    AddPoints(e, {{0.5, 0.0}, {0.2, 0.0}, {1.7, 2.0}});
    e.Normalize();
    // Order is repaired by moving points, not by swapping them: 0.2 follows 0.5, so it is raised
    // to 0.5. The last point is cut from (1.7, 2.0) to (1.0, 1.0).
    EXPECT_EQ(Xs(e), (std::vector<double>{0.5, 0.5, 1.0}));
    EXPECT_EQ(e.GetPoint(2).y, 1.0);

    YEnvelope f;
    AddPoints(f, {{0.0, 0.0}, {0.0, 0.5}, {0.0, 1.0}});
    f.GetPoint(0).flags |= kXFixed;
    f.Normalize();
    // Two free points may share an x, but a free point may not touch a fixed one, so it is pushed
    // at least 1e-10 away from the fixed point at 0.
    EXPECT_GE(f.GetPoint(1).x, 1e-10);
}

TEST(YEnvelope, SortPutsDoublyFixedFirstAmongEqualAndIsStable) {
    YEnvelope e;
    // The 1e-11 between the first two points is too small to count, so they are equal in x and the
    // one with both low flag bits goes first, although its x is slightly larger. The two points at
    // 0.3 have equal flags and keep their order.
    AddPoints(e, {{0.5, 0.1}, {0.5 + 1e-11, 0.2}, {0.3, 0.3}, {0.3, 0.4}});
    e.GetPoint(1).flags = 0x03;
    e.SortPoints();
    std::vector<double> ys;
    for (int32_t i = 0; i < e.GetCount(); ++i) ys.push_back(e.GetPoint(i).y);
    EXPECT_EQ(ys, (std::vector<double>{0.3, 0.4, 0.2, 0.1}));
}

TEST(YEnvelope, FindSegmentTable) {
    YEnvelope e;
    AddPoints(e, {{0.0, 0.0}, {0.5, 0.0}, {1.0, 0.0}});
    // An x before the first point gives -1, and an x on a point gives the segment that starts
    // there, so 0.5 gives 1. At the last point the result is the point count, 3, so callers must
    // check it before using it as an index. An empty envelope gives 0, which is its count too.
    const std::pair<double, int32_t> cases[] = {{-0.1, -1}, {0.0, 0}, {0.5, 1}, {1.0, 3}, {0.7, 1}};
    for (const auto& [x, index] : cases) EXPECT_EQ(e.FindSegment(x), index) << x;
    YEnvelope empty;
    EXPECT_EQ(empty.FindSegment(0.3), 0);
}

TEST(YEnvelope, RemovePointChecksIndexAndShrinks) {
    YEnvelope e;
    for (int i = 0; i < 17; ++i) e.AppendPoint(new YEnvelopePoint(i / 16.0, 0.0, 0.0));
    // Storage follows the count both ways: 17 points need 32 slots, 16 fit in 16, and at 5 the
    // points move back into the inline buffer. The refused removal must leave the count at 17.
    EXPECT_EQ(e.points.GetCapacity(), 32);
    try {
        e.RemovePoint(17, false, true);
        FAIL();
    } catch (const YException& ex) {
        EXPECT_EQ(Text(ex.GetMessage()), "Index out of range.");
    }
    EXPECT_EQ(e.GetCount(), 17);
    e.RemovePoint(3, false, true);
    EXPECT_EQ(e.points.GetCapacity(), 16);
    while (e.GetCount() > 5) e.RemovePoint(0, false, true);
    EXPECT_EQ(e.points.GetCapacity(), 5);
    EXPECT_TRUE(e.points.IsInline());
    // Point 3 went first, then the eleven front points 0 to 2 and 4 to 11, so the original point
    // 12 now leads.
    EXPECT_EQ(e.GetPoint(0).x, 12.0 / 16.0);
}

TEST(YEnvelope, MoveAndDeleteKeepOrderRules) {
    YEnvelope e;
    AddPoints(e, {{0.0, 0.0}, {0.3, 0.5}, {0.6, 0.2}, {1.0, 1.0}});
    e.GetPoint(0).flags |= kXFixed;
    e.GetPoint(3).flags |= kXFixed;
    // A point dragged past its free neighbour takes the neighbour along.
    e.GetPoint(1).x = 0.9;
    e.Validate();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.0, 0.9, 0.9, 1.0}));
    // Free points never pass or touch a fixed neighbour.
    e.GetPoint(1).x = -0.5;
    e.GetPoint(2).x = 1.0;
    e.Normalize();
    // Both free points were put on or past a fixed end, and each is brought back to 1e-10 inside
    // it.
    EXPECT_EQ(e.GetPoint(1).x, 1e-10);
    EXPECT_EQ(e.GetPoint(2).x, 1.0 - 1e-10);
    // Selected free points go, selected fixed end points stay.
    e.SelectAll();
    EXPECT_EQ(e.CountSelected(), 4);
    e.DeleteSelectedPoints();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.0, 1.0}));
    e.DeselectAll();
    EXPECT_EQ(e.CountSelected(), 0);
}

TEST(YEnvelope, RemoveDuplicatePointsIgnoresFlags) {
    YEnvelope e;
    AddPoints(e, {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.5, 1.0}});
    e.GetPoint(1).flags |= kXFixed;
    e.RemoveDuplicatePoints();
    // The three points at (0, 0) become one even though the middle one is fixed. Loading is
    // stricter: there, a differing fixed flag keeps both points.
    EXPECT_EQ(e.GetCount(), 2);
}

TEST(YEnvelope, CopyFromCopiesAllButAssignableAndStamp) {
    YEnvelope a;
    a.MinY = -1.0;
    a.ResetToLine(-1.0, 1.0);
    a.kind = 2;
    a.Assignable = false;
    a.SnapToGridX = true;
    a.OverrideUnitsY = 4;
    YEnvelope b;
    b.CopyFrom(a);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b.GetPoint(0).y, -1.0);
    EXPECT_EQ(b.kind, 2);
    // The source has false here, so the true shows that the target kept its own setting.
    EXPECT_TRUE(b.Assignable);
    EXPECT_TRUE(b.SnapToGridX);
    EXPECT_EQ(b.OverrideUnitsY, 4);
    EXPECT_EQ(b.MinY, -1.0);
    // The points are cloned, so a later edit in one envelope does not reach the other.
    EXPECT_NE(&b.GetPoint(0), &a.GetPoint(0));
}

// A copy kept between uses and refreshed in place holds what a fresh copy holds, whether the source
// has grown or shrunk since, and keeps the point objects it already had.
TEST(YEnvelope, CopyFromInPlaceHoldsWhatAFreshCopyHolds) {
    YEnvelope kept;
    // The counts make the kept copy grow, shrink, become empty and fill again, so both reusing and
    // releasing points are exercised.
    for (const int32_t count : {3, 40, 1, 0, 5}) {
        YEnvelope source;
        for (int32_t i = 0; i < count; ++i) {
            auto* p = new YEnvelopePoint(i / 64.0, 0.5 + i / 128.0, 0.25 * i);
            p->flags = static_cast<uint8_t>(i * 37);
            p->cx = -0.5 * i;
            p->SmoothX1 = 0.01 * i;
            p->SmoothX2 = 0.02 * i;
            p->type = i % kEnvelopePointTypeCount;
            p->smoothingType = i % 2;
            source.AppendPoint(p);
        }
        source.kind = count % 3;
        source.MaxY = 2.0 + count;
        source.baseValue = 0.125 * count;
        source.Assignable = false;
        // Taken before the refresh, and only when both sides have a point. After the empty round
        // there is no old object to compare, so the last round skips this check.
        const YEnvelopePoint* first = kept.GetCount() > 0 && count > 0 ? &kept.GetPoint(0) : nullptr;
        YEnvelope fresh;
        fresh.CopyFrom(source);
        kept.CopyFromInPlace(source);
        ASSERT_EQ(kept.GetCount(), count);
        if (first) {
            EXPECT_EQ(&kept.GetPoint(0), first);
        }
        for (int32_t i = 0; i < count; ++i) {
            const YEnvelopePoint &a = kept.GetPoint(i), &b = fresh.GetPoint(i);
            EXPECT_NE(&a, &source.GetPoint(i));
            EXPECT_EQ(std::tie(a.x, a.y, a.flags, a.cx, a.c, a.SmoothX1, a.SmoothX2, a.type, a.smoothingType),
                      std::tie(b.x, b.y, b.flags, b.cx, b.c, b.SmoothX1, b.SmoothX2, b.type, b.smoothingType))
                << "count " << count << " point " << i;
        }
        EXPECT_EQ(std::tie(kept.kind, kept.MaxY, kept.baseValue, kept.Assignable),
                  std::tie(fresh.kind, fresh.MaxY, fresh.baseValue, fresh.Assignable));
    }
}

TEST(YEnvelopePoint, CopyTypeFromTakesCurveSettingsOnly) {
    YEnvelopePoint a(0.1, 0.2, 0.3), b(0.5, 0.6, 0.7);
    b.type = 9;
    b.smoothingType = 1;
    b.flags = 0x04 | 0x01;
    a.flags = 0x8C | 0x10;
    a.CopyTypeFrom(b);
    EXPECT_EQ(a.type, 9);
    EXPECT_EQ(a.smoothingType, 1);
    // Bit 0x04 comes from b, while 0x80 and 0x08 are cleared because b lacks them. Bit 0x10 stays
    // from a, and b's 0x01 is not taken over: 0x9C and 0x05 give 0x14.
    EXPECT_EQ(a.flags, 0x14);
    EXPECT_EQ(a.c, 0.3);
}

TEST(YEnvelopePoint, CurvatureTexts) {
    struct Case {
        int32_t type;
        double cx, c;
        uint8_t flags;
        const char* text;
    };
    // The type decides how c is shown: as a percentage, as a count with its own noun, or not at
    // all for type 6. Type 3 puts cx before c. A count of one takes the singular, and 0.125 shows
    // as 12%, not 13%.
    const Case cases[] = {
        {0, 0, -0.354, 0x8C, "-35%"}, {3, 0.5, -0.25, 0x8C, "50% x -25%"},
        {8, 0, 0.1, 0x8C, "1 stair"}, {10, 0, 0.5, 0x8C, "16 teeth"},
        {6, 0, 0.5, 0x8C, ""},        {12, 0, 1.0, 0x8C, "64 waves"},
        {9, 0, 0.1, 0x0C, "1 pulse"}, {2, 0, 0.125, 0x8C, "12%"},
    };
    for (const Case& k : cases) {
        YEnvelopePoint p(0, 0, k.c);
        p.type = k.type;
        p.cx = k.cx;
        p.flags = k.flags;
        EXPECT_EQ(Text(p.GetCurvatureText()), k.text) << k.type;
    }
}

} // namespace
