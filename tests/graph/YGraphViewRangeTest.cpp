// The view range record in its sub-item: only what differs from the defaults is written, reading
// keeps a window of at least 1e-10 inside 0..1, and a default view leaves no trace.

#include "GraphTestSupport.h"

#include "core/values/YVariant.h"
#include "graph/YGraphViewRange.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

namespace {

YXMLItem& WithRange(YXMLItem& parent, const char* minX, const char* maxX) {
    YXMLItem& zoom = parent.GetOrAddSubItem(YString("Zoom"));
    YVariant v;
    v.SetText(YString::FromCString(minX));
    zoom.SetAttribute(YHashedString("MinX"), v);
    v.SetText(YString::FromCString(maxX));
    zoom.SetAttribute(YHashedString("MaxX"), v);
    return zoom;
}

} // namespace

TEST(GraphViewRange, ADefaultViewLeavesNoTraceAndAChangedOneRoundTrips) {
    YXMLItem parent(YString("p"));
    YGraphViewRange range;
    range.Serialize(1, parent, YString("Zoom"));
    EXPECT_EQ(parent.GetSubItemCount(), 0);

    range.MinX = 0.25;
    range.MaxY = 0.5;
    range.LY = true;
    range.Serialize(1, parent, YString("Zoom"));
    ASSERT_EQ(parent.GetSubItemCount(), 1);
    const YXMLItem& zoom = *parent.FindSubItem(YString("Zoom"));
    EXPECT_EQ(zoom.GetAttributes().GetCount(), 3) << "MinX, MaxY and LY only";
    YGraphViewRange back;
    back.Serialize(0, parent, YString("Zoom"));
    EXPECT_EQ(back.MinX, 0.25);
    EXPECT_EQ(back.MaxX, 1);
    EXPECT_EQ(back.MaxY, 0.5);
    EXPECT_FALSE(back.LX);
    EXPECT_TRUE(back.LY);
    // Reading an absent element reads the defaults and leaves nothing behind.
    YXMLItem empty(YString("p"));
    back.Serialize(0, empty, YString("Zoom"));
    EXPECT_EQ(back.MinX, 0);
    EXPECT_FALSE(back.LY);
    EXPECT_EQ(empty.GetSubItemCount(), 0);
}

TEST(GraphViewRange, ReadingKeepsAWindowInsideTheAxis) {
    struct Case {
        const char* minX;
        const char* maxX;
        double expectMin, expectMax;
    };
    const Case cases[] = {
        {"0.2", "0.2", 0.2, 0.2 + 1e-10},
        {"1", "1", 0.9999999999, 0.9999999999 + 1e-10},
        {"0.1", "3", 0.1, 1.0},
        {"0.5", "0.25", 0.5, 0.5 + 1e-10},
        // Stored numbers that are not finite read as missing.
        {"nan", "inf", 0.0, 1.0},
    };
    for (const Case& c : cases) {
        YXMLItem parent(YString("p"));
        WithRange(parent, c.minX, c.maxX);
        YGraphViewRange range;
        range.Serialize(0, parent, YString("Zoom"));
        EXPECT_DOUBLE_EQ(range.MinX, c.expectMin) << c.minX << " " << c.maxX;
        EXPECT_DOUBLE_EQ(range.MaxX, c.expectMax) << c.minX << " " << c.maxX;
    }
}
