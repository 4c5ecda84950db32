// The envelope graph in a graph editor, scripted through its messages and checked in the model:
// mapping and hit tests, smoothing ranges and grid overrides, inserting, moving, deleting, bending
// curvature, rubber-band selections moved together, drawing and erasing, the wheel and keys,
// presets and window state, and the painting of points and position lines.

#include "GraphEditorTestSupport.h"

#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "core/YLockGuard.h"
#include "gui/drawing/drawer/YOffsetDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/PaintHelpers.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YControlMessage.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <vector>

using namespace grapheditors;
using namespace yenvelopeflags;

namespace {

// Sends mouse, wheel and key messages straight to the envelope graph and checks the points they
// leave, with no system window involved. The fixture lays out a 400 by 300 editor around one
// graph; Pixel turns envelope values into positions by the graph's own mapping, Send delivers one
// message and Drag a press, a move and a release. Points written directly need Validate, and the
// segments need an Update before a hit on the curve is asked for. The tests near the end paint the
// same scene in two ways into bitmaps with equal backgrounds and compare the bytes.
struct EnvelopeGraphFixture : ::testing::Test {
    YControl parent{nullptr, YString("p")};
    YGraphEditor* editor = nullptr;
    YEnvelopeGraph graph;
    // Bound once to the graph's own envelope, so it must be declared after the graph, and it names
    // the edited envelope only while the graph is given no other.
    YEnvelope& e = *graph.GetEnvelope();

    void SetUp() override {
        editor = new YGraphEditor(&parent, YString("graph"));
        editor->SetSize({400, 300});
        editor->AddGraph(&graph, true);
        editor->UpdateLayout();
    }
    // The editor goes while the graph and the parent, both members of the fixture, still exist.
    void TearDown() override { delete editor; }

    // Replaces all points and gives each one type 1. The layout is updated last, so that Pixel
    // maps by the new state.
    void SetPoints(std::initializer_list<PointXY> points) {
        e.Clear();
        for (const PointXY& p : points) {
            auto* point = new YEnvelopePoint(p.x, p.y, 0.0);
            point->type = 1;
            e.AppendPoint(point);
        }
        e.Validate();
        editor->UpdateLayout();
    }
    // Rounds to whole pixels, as a pointer would. A dragged point can therefore miss the wanted
    // value by a fraction of a pixel, which is why the tests allow a tolerance.
    YPoint Pixel(double x, double y) const {
        return {static_cast<int32_t>(std::lround(graph.XToPixel(x))), static_cast<int32_t>(std::lround(graph.YToPixel(y)))};
    }
    // Bypasses the editor and hands back the graph's own answer: the tests expect 1 for a message
    // it took and 0 for one it leaves alone.
    int32_t Send(int32_t type, YPoint at, uint8_t state = 0, int32_t wheel = 0, uint32_t key = 0) {
        YControlMessage m;
        m.type = type;
        m.position = {at.x, at.y};
        m.inputState = state;
        m.wheelDelta = wheel;
        m.key = key;
        return graph.OnMessage(*editor, m);
    }
    void Drag(YPoint from, YPoint to, uint8_t state = 0) {
        Send(YControlMessage::kLeftDown, from, state);
        // The button is part of the state while moving but not on press and release. There is a
        // single move, so a test can count on one step.
        Send(YControlMessage::kMove, to, static_cast<uint8_t>(state | YControlMessage::kLeftButton));
        Send(YControlMessage::kLeftUp, to, state);
    }
    std::vector<PointXY> Points() const {
        std::vector<PointXY> out;
        for (int32_t i = 0; i < e.GetCount(); ++i) out.push_back({e.GetPoint(i).x, e.GetPoint(i).y});
        return out;
    }
    void ExpectPoints(std::initializer_list<PointXY> expected, double tolerance) {
        const std::vector<PointXY> got = Points();
        // An ASSERT leaves only this helper when the sizes differ, which keeps the loop from
        // reading past the end. The calling test goes on.
        ASSERT_EQ(got.size(), expected.size());
        size_t i = 0;
        for (const PointXY& p : expected) {
            EXPECT_NEAR(got[i].x, p.x, tolerance) << "point " << i;
            EXPECT_NEAR(got[i].y, p.y, tolerance) << "point " << i;
            ++i;
        }
    }
    // One pixel in x units, for the full view of the range 0 to 1 only. Right minus left without +
    // 1 is correct here, because 0 maps onto the left pixel and 1 onto the right one.
    double PixelWidth() const { return 1.0 / (editor->GetPlotRect().right - editor->GetPlotRect().left); }
};

} // namespace

TEST_F(EnvelopeGraphFixture, MappingRoundTripsAndFollowsTheView) {
    SetPoints({{0, 0}, {1, 1}});
    const YRect& plot = editor->GetPlotRect();
    EXPECT_DOUBLE_EQ(graph.XToPixel(0), plot.left);
    EXPECT_DOUBLE_EQ(graph.XToPixel(1), plot.right);
    // Screen rows grow downwards, so the value 0 lies on the bottom row and 1 on the top row.
    EXPECT_DOUBLE_EQ(graph.YToPixel(0), plot.bottom);
    EXPECT_DOUBLE_EQ(graph.YToPixel(1), plot.top);
    EXPECT_NEAR(graph.PixelToX(*editor, graph.XToPixel(0.3), false), 0.3, 1e-12);
    EXPECT_NEAR(graph.PixelToY(*editor, graph.YToPixel(0.7), false), 0.7, 1e-12);
    editor->SetView(0.5, 1, 0, 1);
    editor->UpdateLayout();
    EXPECT_DOUBLE_EQ(graph.XToPixel(0.5), plot.left);
    double visible[4];
    graph.GetVisibleRange(visible, *editor);
    EXPECT_DOUBLE_EQ(visible[0], 0.5);
    EXPECT_DOUBLE_EQ(visible[2], 1.0);
}

TEST(EnvelopeSmoothing, RangesOfEndsProportionalPointsAndBells) {
    YEnvelope e;
    for (double x : {0.2, 0.4, 0.9}) e.AppendPoint(new YEnvelopePoint(x, 0.5, 0.0));
    struct Case {
        int32_t index;
        uint8_t flags;
        int32_t kind;
        double left, right;
    };
    // A range reaches halfway to each neighbour. The point at 0.4 gets 0.3, the middle of 0.2 and
    // 0.4, and 0.65, the middle of 0.4 and 0.9. The last point has 0.25 on its left and mirrors it
    // to 1.15, so the range is not cut off at 1. With kProportional the smaller of 0.1 and 0.25
    // serves both sides: 0.3 to 0.5.
    const Case cases[] = {
        {0, 0, 0, 0.1, 0.3},   // the first point mirrors its right half
        {2, 0, 0, 0.65, 1.15}, // the last mirrors its left half
        {1, 0, 0, 0.3, 0.65},
        {0, kProportional, 0, 0.1, 0.3},
        {1, kProportional, 0, 0.3, 0.5}, // the smaller side decides
        {1, 0, 2, 0.2, 0.6},             // "Bells": a fifth of the range each side
    };
    for (const Case& c : cases) {
        e.kind = c.kind;
        e.GetPoint(c.index).flags = c.flags;
        double l = 0, r = 0;
        EnvelopeSmoothingRange(e, c.index, l, r);
        EXPECT_NEAR(l, c.left, 1e-12) << c.index << " " << int(c.flags) << " " << c.kind;
        EXPECT_NEAR(r, c.right, 1e-12) << c.index << " " << int(c.flags) << " " << c.kind;
    }
}

TEST_F(EnvelopeGraphFixture, GridOverridesNeedThreeToAHundredUnits) {
    SetPoints({{0, 0}, {1, 1}});
    for (int32_t units : {2, 101, 0}) {
        e.OverrideUnitsX = units;
        // The overrides reach the editor only through UpdateTransform. The values tried here are
        // the one just below the range, the one just above it, and zero.
        graph.UpdateTransform(*editor);
        EXPECT_EQ(editor->xGridOverride, nullptr) << units;
    }
    e.OverrideUnitsX = 3;
    e.OverrideUnitsY = 5;
    graph.UpdateTransform(*editor);
    ASSERT_NE(editor->xGridOverride, nullptr);
    ASSERT_NE(editor->leftYGridOverride, nullptr);
    // With the grid overrides in place the editor must also have a lock for them.
    EXPECT_NE(editor->gridLock, nullptr);
}

TEST_F(EnvelopeGraphFixture, HitTestsFindPointsHandlesSegmentsAndControllers) {
    SetPoints({{0.1, 0.2}, {0.5, 0.8}, {0.9, 0.2}});
    const YPoint p1 = Pixel(0.5, 0.8);
    // Five pixels off in both directions still hits, eight to the side misses, and the same eight
    // hit for a touch pointer.
    EXPECT_EQ(graph.HitPoint(*editor, false, p1.x + 5, p1.y - 5), 1);
    EXPECT_EQ(graph.HitPoint(*editor, false, p1.x + 8, p1.y), -1);
    EXPECT_EQ(graph.HitPoint(*editor, true, p1.x + 8, p1.y), 1) << "touch pointers are wider";
    double hx = 0, hy = 0;
    // With no curvature the handle lies in the middle of its segment: x is (0.1 + 0.5) / 2 = 0.3
    // and y is (0.2 + 0.8) / 2 = 0.5.
    graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_NEAR(hx, 0.3, 1e-12);
    EXPECT_NEAR(hy, 0.5, 1e-12);
    const YPoint h = Pixel(hx, hy);
    EXPECT_EQ(graph.HitCurvatureHandle(*editor, false, h.x, h.y), 0);
    // HitCurve works on the prepared segments, so they are brought up to date first. A segment
    // bears the index of its left point: 0.7 lies between points 1 and 2 and gives 1.
    graph.GetSegments().Update(e, true, false);
    const YPoint onLine = Pixel(0.7, 0.5);
    EXPECT_EQ(graph.HitCurve(*editor, false, onLine.x, onLine.y), 1);
    EXPECT_EQ(graph.HitCurve(*editor, false, onLine.x, onLine.y - 20), -1);
    bool left = false;
    // Seven pixels to the left of the point lies its left smoothing controller. The call returns
    // the point's index and reports the side in the last argument.
    EXPECT_EQ(graph.HitSmoothingController(*editor, false, p1.x - 7, p1.y, left), 1);
    EXPECT_TRUE(left);
}

TEST_F(EnvelopeGraphFixture, DoubleClicksInsertOnTheCurveAndDeleteUnprotectedPoints) {
    SetPoints({{0, 0}, {1, 1}});
    // Protects the first point from deletion, which is tried on it further down.
    e.GetPoint(0).flags |= kXFixed;
    graph.GetSegments().Update(e, true, false);
    // On the curve the new point lies exactly on it, whatever the pixel rounding says.
    const YPoint onCurve = Pixel(0.3, 0.3);
    EXPECT_EQ(Send(YControlMessage::kLeftDoubleClick, onCurve), 1);
    ASSERT_EQ(e.GetCount(), 3);
    // Compared as exact doubles although the click was rounded to a pixel: the new y is the
    // curve's value at the new x and not the pointer's row.
    EXPECT_DOUBLE_EQ(e.GetPoint(1).y, graph.GetSegments().ValueAt(e.GetPoint(1).x));
    // Off the curve it takes the pointer's y.
    const YPoint off = Pixel(0.25, 0.9);
    Send(YControlMessage::kLeftDoubleClick, off);
    // The new point at 0.25 sorts in before the one at 0.3, so it now has index 1.
    ASSERT_EQ(e.GetCount(), 4);
    EXPECT_NEAR(e.GetPoint(1).y, 0.9, 2 * PixelWidth() + 0.01);
    // A second double click on it deletes it; the X-fixed first point stays.
    Send(YControlMessage::kLeftDoubleClick, Pixel(e.GetPoint(1).x, e.GetPoint(1).y));
    EXPECT_EQ(e.GetCount(), 3);
    EXPECT_FALSE(graph.DeletePointAt(*editor, 0, Pixel(0, 0).x, Pixel(0, 0).y));
    EXPECT_EQ(e.GetCount(), 3);
    // Three points with a minimum of three: even the last point, which has no protecting flag,
    // must stay.
    graph.minimumPointCount = 3;
    EXPECT_FALSE(graph.DeletePointAt(*editor, 0, Pixel(1, 1).x, Pixel(1, 1).y));
    graph.maximumPointCount = 3;
    graph.InsertPointAt(*editor, 0, Pixel(0.7, 0.1).x, Pixel(0.7, 0.1).y, 0, false);
    EXPECT_EQ(e.GetCount(), 3) << "the maximum point count stops insertion";
}

TEST_F(EnvelopeGraphFixture, InsertingLeftOfEveryPointCopiesTheFirstPointsType) {
    SetPoints({{0.5, 0.5}, {1, 1}});
    e.GetPoint(0).type = 8;
    e.GetPoint(0).flags |= kIntegralCurvature;
    graph.InsertPointAt(*editor, 0, Pixel(0.1, 0.3).x, Pixel(0.1, 0.3).y, 0, false);
    ASSERT_EQ(e.GetCount(), 3);
    EXPECT_EQ(e.GetPoint(0).type, 8);
    // The pointer holds the inserted point straight away, so a drag can go on from the insertion.
    EXPECT_EQ(graph.GetInput(0).index, 0);
}

TEST_F(EnvelopeGraphFixture, DraggingMovesOnePointAndNotifiesEveryStep) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    int32_t events = 0;
    // A listener that counts. It is a local while the envelope belongs to the fixture, so it must
    // be disconnected before the test returns.
    struct Counter : YEventTarget {
        int32_t* n;
        void On(YEventArgs&) { ++*n; }
    } counter;
    counter.n = &events;
    e.pointChanged.Connect<&Counter::On>(&counter);
    const int32_t stamp = e.changeStamp;
    Drag(Pixel(0.5, 0.5), Pixel(0.25, 0.75));
    ExpectPoints({{0, 0}, {0.25, 0.75}, {1, 1}}, 2 * PixelWidth());
    // One for the single move; the press and the release add none while nothing moves with them.
    EXPECT_EQ(events, 1);
    EXPECT_NE(e.changeStamp, stamp);
    e.pointChanged.DisconnectTarget(&counter);
}

TEST_F(EnvelopeGraphFixture, DeferredNotificationWaitsForTheRelease) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    // Without kNotifyAtOnce the moves change the points silently, and the release sends one event
    // for the whole drag.
    graph.options &= static_cast<uint8_t>(~YEnvelopeGraph::kNotifyAtOnce);
    int32_t events = 0;
    struct Counter : YEventTarget {
        int32_t* n;
        void On(YEventArgs&) { ++*n; }
    } counter;
    counter.n = &events;
    e.pointChanged.Connect<&Counter::On>(&counter);
    Send(YControlMessage::kLeftDown, Pixel(0.5, 0.5));
    Send(YControlMessage::kMove, Pixel(0.4, 0.5), YControlMessage::kLeftButton);
    Send(YControlMessage::kMove, Pixel(0.3, 0.5), YControlMessage::kLeftButton);
    EXPECT_EQ(events, 0);
    Send(YControlMessage::kLeftUp, Pixel(0.3, 0.5));
    EXPECT_EQ(events, 1);
    e.pointChanged.DisconnectTarget(&counter);
}

TEST_F(EnvelopeGraphFixture, LockedAndFullyFixedPointsDoNotMove) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    // The cast brings both values to one type: joining two flags yields an int, and a braced list
    // in a range loop needs equal types.
    for (uint8_t flags : {kLocked, static_cast<uint8_t>(kXFixed | kYFixed)}) {
        e.GetPoint(1).flags = flags;
        Drag(Pixel(0.5, 0.5), Pixel(0.3, 0.9));
        // An exact comparison, so the press may not even pull the point to the pixel it was
        // grabbed on.
        EXPECT_DOUBLE_EQ(e.GetPoint(1).x, 0.5) << int(flags);
        EXPECT_DOUBLE_EQ(e.GetPoint(1).y, 0.5) << int(flags);
    }
    // An X-fixed point moves in y only.
    e.GetPoint(1).flags = kXFixed;
    Drag(Pixel(0.5, 0.5), Pixel(0.3, 0.9));
    EXPECT_DOUBLE_EQ(e.GetPoint(1).x, 0.5);
    EXPECT_NEAR(e.GetPoint(1).y, 0.9, 0.01);
}

// A locked point holds both segments beside it: neither can be dragged, while a segment one point
// further away still moves. Its own curvature handle is held too, the one of the segment that ends
// at it is not.
TEST_F(EnvelopeGraphFixture, ALockHoldsForTheSegmentsBesideALockedPoint) {
    // Runs all 24 combinations of four locked points, three segments and two types. Each starts
    // from fresh points, since a drag changes them.
    for (int32_t locked = 0; locked < 4; ++locked) {
        for (int32_t segment = 0; segment < 3; ++segment) {
            for (int32_t type : {6, 1}) { // "Smooth 1" has no curvature handle, "Mode 2" one on the curve
                SetPoints({{0, 0.5}, {1.0 / 3, 0.5}, {2.0 / 3, 0.5}, {1, 0.5}});
                for (int32_t i = 0; i < 4; ++i) e.GetPoint(i).type = type;
                e.GetPoint(locked).flags |= kLocked;
                // The types and the lock were written after SetPoints, so the segments are worked
                // out again before the press looks for them.
                graph.GetSegments().Update(e, true, true);
                const double mid = (segment + 0.5) / 3;
                Send(YControlMessage::kLeftDown, Pixel(mid, 0.5));
                // Read while the button is down, because the release ends the input.
                const int32_t kind = graph.GetInput(0).kind;
                Send(YControlMessage::kMove, Pixel(mid, 0.8), YControlMessage::kLeftButton);
                Send(YControlMessage::kLeftUp, Pixel(mid, 0.8));
                // Segment n runs from point n to point n + 1, so a locked point touches the
                // segment of its own index and the one before it.
                const bool beside = locked == segment || locked == segment + 1;
                const std::string label = "locked " + std::to_string(locked) + ", segment " + std::to_string(segment) +
                                          ", type " + std::to_string(type);
                if (type == 1) {
                    // The middle of a flat type 1 segment is its handle, which belongs to the left
                    // point. If that point is locked the press falls through to a rubber band; if
                    // only the right one is locked the handle can still be grabbed.
                    EXPECT_EQ(kind, locked == segment ? YEnvelopeGraphInput::kRubberBand : YEnvelopeGraphInput::kCurvature)
                        << label;
                    EXPECT_EQ(e.GetPoint(locked).c, 0.0) << label;
                    continue;
                }
                EXPECT_EQ(kind, beside ? YEnvelopeGraphInput::kRubberBand : YEnvelopeGraphInput::kSegment) << label;
                for (int32_t i = 0; i < 4; ++i) {
                    // For example, with point 0 locked and segment 2 dragged, points 2 and 3 go to
                    // 0.8 and points 0 and 1 stay at 0.5. Beside a lock nothing moves, not even
                    // the free end.
                    const bool moved = !beside && (i == segment || i == segment + 1);
                    EXPECT_NEAR(e.GetPoint(i).y, moved ? 0.8 : 0.5, 0.01) << label << ", point " << i;
                }
            }
        }
    }
}

TEST_F(EnvelopeGraphFixture, ARubberBandSelectsAndTheSelectionMovesTogether) {
    SetPoints({{0, 0}, {0.3, 0.3}, {0.4, 0.4}, {1, 1}});
    // Band around the two middle points, from lower left to upper right.
    Send(YControlMessage::kLeftDown, Pixel(0.25, 0.2));
    // The press lies well below the line, clear of points, handles and curve, so it starts a band.
    EXPECT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kRubberBand);
    Send(YControlMessage::kMove, Pixel(0.45, 0.5), YControlMessage::kLeftButton);
    Send(YControlMessage::kLeftUp, Pixel(0.45, 0.5));
    EXPECT_EQ(e.CountSelected(), 2);
    EXPECT_TRUE(e.GetPoint(1).flags & kSelected);
    EXPECT_TRUE(e.GetPoint(2).flags & kSelected);
    // Grabbing a selected point drags both by the same amount.
    Send(YControlMessage::kLeftDown, Pixel(0.3, 0.3));
    EXPECT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kSelection);
    Send(YControlMessage::kMove, Pixel(0.5, 0.6), YControlMessage::kLeftButton);
    Send(YControlMessage::kLeftUp, Pixel(0.5, 0.6));
    // The distance is measured on the grabbed point, where pixel rounding enters. The second point
    // must then have moved by exactly that much, hence the tight 1e-12 below.
    const double dx = e.GetPoint(1).x - 0.3, dy = e.GetPoint(1).y - 0.3;
    EXPECT_NEAR(dx, 0.2, 0.01);
    EXPECT_NEAR(dy, 0.3, 0.01);
    EXPECT_NEAR(e.GetPoint(2).x, 0.4 + dx, 1e-12);
    EXPECT_NEAR(e.GetPoint(2).y, 0.4 + dy, 1e-12);
    EXPECT_EQ(e.CountSelected(), 2);
    // Ctrl+A selects all, Delete removes the selected points that are not fixed.
    e.GetPoint(0).flags |= kXFixed;
    // Keys act when they are released. 65 is the key code of A and 46 that of Delete.
    EXPECT_EQ(Send(YControlMessage::kKeyUp, {0, 0}, YControlMessage::kControl, 0, 65), 1);
    EXPECT_EQ(e.CountSelected(), 4);
    EXPECT_EQ(Send(YControlMessage::kKeyUp, {0, 0}, 0, 0, 46), 1);
    // Of the four selected points only the X-fixed first one survives, so Delete does not pass
    // over the whole selection when one point in it is protected.
    ASSERT_EQ(e.GetCount(), 1);
    EXPECT_DOUBLE_EQ(e.GetPoint(0).x, 0);
}

TEST_F(EnvelopeGraphFixture, CurvatureBendsCoarselyOrFinelyWithShift) {
    SetPoints({{0, 0}, {1, 1}});
    // "Free 1" has a free handle: a coarse move puts the handle at the pointer.
    e.GetPoint(0).type = 3;
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_DOUBLE_EQ(hx, 0.5);
    EXPECT_DOUBLE_EQ(hy, 0.5);
    // The handle's offset from the middle counts in halves of the segment: (0.75 - 0.5) / 0.5
    // gives cx 0.5 and (0.25 - 0.5) / 0.5 gives c -0.5.
    Drag(Pixel(hx, hy), Pixel(0.75, 0.25));
    EXPECT_NEAR(e.GetPoint(0).cx, 0.5, 0.02);
    EXPECT_NEAR(e.GetPoint(0).c, -0.5, 0.02);
    // "Mode 2" keeps its handle on the curve; with Shift a move changes c a tenth as much, and on
    // a rising segment upwards means less.
    e.GetPoint(0).type = 1;
    e.GetPoint(0).cx = 0;
    e.GetPoint(0).c = 0;
    // The fields above were written directly, so the stamp is advanced by hand before the segments
    // and the handle are worked out again.
    e.AdvanceStamp();
    graph.GetSegments().Update(e, true, false);
    const YPoint from = Pixel(0.5, 0.5);
    Send(YControlMessage::kLeftDown, from);
    ASSERT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kCurvature);
    // Moves by whole pixels and not by values, since the fine factor is counted per pixel. The 10
    // pixels sideways must leave cx alone for this type.
    Send(YControlMessage::kMove, {from.x - 10, from.y - 20}, YControlMessage::kLeftButton | YControlMessage::kShift);
    EXPECT_EQ(graph.GetCursor(*editor, from), 13) << "fine drags show the hollow cursor";
    Send(YControlMessage::kLeftUp, {from.x - 10, from.y - 20});
    // 20 pixels up times 0.005 a pixel, times 0.1 for Shift, is 0.01, taken off because the
    // segment rises.
    EXPECT_NEAR(e.GetPoint(0).c, -20 * 0.005 * 0.1, 1e-12);
    EXPECT_EQ(e.GetPoint(0).cx, 0);
    // A double click on the handle clears it.
    e.AdvanceStamp();
    graph.GetSegments().Update(e, true, false);
    graph.GetCurvatureHandle(0, hx, hy);
    Send(YControlMessage::kLeftDoubleClick, Pixel(hx, hy));
    EXPECT_EQ(e.GetPoint(0).c, 0);
}

TEST_F(EnvelopeGraphFixture, AFreeHandleWithoutWidthOrHeightKeepsItsValueAndANumber) {
    struct Case {
        const char* name;
        PointXY a, b;
        PointXY to;
        double cx, c; // what the drag leaves
    };
    // The handle goes to the pointer along the axis the segment spans; the other value stays.
    const Case cases[] = {
        {"flat", {0, 0.5}, {1, 0.5}, {0.75, 0.5}, 0.5, 0.25},
        {"flat, pointer above", {0, 0.5}, {1, 0.5}, {0.75, 0.8}, 0.5, 0.25},
        {"vertical step", {0.5, 0}, {0.5, 1}, {0.5, 0.75}, 0.25, 0.5},
    };
    for (const Case& c : cases) {
        // Equal y values give a segment with no height and equal x values one with no width, so
        // working out c or cx from the pointer would divide by zero.
        SetPoints({c.a, c.b});
        YEnvelopePoint& p = e.GetPoint(0);
        p.type = 3;
        // Both start at 0.25, which puts the flat segment's handle at x 0.5 + 0.25 * 0.5 = 0.625.
        // Dragging it to 0.75 gives cx 0.5, while c keeps its 0.25 wherever the pointer's row is.
        p.cx = 0.25;
        p.c = 0.25;
        double hx = 0, hy = 0;
        graph.GetCurvatureHandle(0, hx, hy);
        Send(YControlMessage::kLeftDown, Pixel(hx, hy));
        ASSERT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kCurvature) << c.name;
        Send(YControlMessage::kMove, Pixel(c.to.x, c.to.y), YControlMessage::kLeftButton);
        Send(YControlMessage::kLeftUp, Pixel(c.to.x, c.to.y));
        const YEnvelopePoint& q = e.GetPoint(0);
        ASSERT_TRUE(std::isfinite(q.cx) && std::isfinite(q.c)) << c.name;
        EXPECT_NEAR(q.cx, c.cx, 0.02) << c.name;
        EXPECT_NEAR(q.c, c.c, 0.02) << c.name;
    }
}

TEST(EnvelopeCurvatureText, AValueThatIsNotANumberHasNoText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t type;
        double cx, c;
        const char* text;
    };
    // Type 1 shows c alone, type 3 shows cx and c, type 12 a number of waves. One value that is
    // not finite empties the whole text: the type 3 case with a good c of 0.25 does not show half
    // a label.
    const Case cases[] = {
        {1, 0, -0.35, "-35%"}, {1, 0, nan, ""},          {3, 0.5, 0.25, "50% x 25%"}, {3, nan, 0.25, ""},
        {12, 0, 0.5, "16 waves"}, {12, 0, nan, ""}, {8, 0, std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case& c : cases) {
        YEnvelopePoint p(0, 0, c.c);
        p.type = c.type;
        p.cx = c.cx;
        EXPECT_EQ(Text(p.GetCurvatureText()), c.text) << c.type << " " << c.cx << " " << c.c;
    }
}

TEST_F(EnvelopeGraphFixture, APlotOfOnePixelOrARangeOfNoExtentMapsOntoTheOrigin) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    struct Case {
        const char* name;
        YSize size;
        double maxX, maxY;
    };
    const Case cases[] = {
        {"one pixel", {1, 1}, 1, 1},
        {"no X range", {400, 300}, 0, 1},
        {"no Y range", {400, 300}, 1, 0},
    };
    // The label, zoom and axis flags are cleared, so that these parts play no role in the tiny and
    // the empty cases.
    editor->flags1 &= static_cast<uint8_t>(~(YGraphEditor::kLabelsX | YGraphEditor::kLabelsLeftY | YGraphEditor::kZoomX |
                                             YGraphEditor::kZoomY));
    editor->flags2 &= static_cast<uint8_t>(~(YGraphEditor::kLabelsRightY | YGraphEditor::kAxisLines));
    for (const Case& c : cases) {
        e.MaxX = c.maxX;
        e.MaxY = c.maxY;
        editor->SetSize(c.size);
        editor->UpdateLayout();
        const YRect& plot = editor->GetPlotRect();
        for (double v : {0.0, 0.5, 1.0}) {
            // Values across the range are mapped both ways, since a zero extent or a single pixel
            // would make a plain division yield infinity or no number at all.
            EXPECT_TRUE(std::isfinite(graph.XToPixel(v)) && std::isfinite(graph.YToPixel(v))) << c.name << " " << v;
            EXPECT_TRUE(std::isfinite(graph.PixelToX(*editor, plot.left + v, true))) << c.name << " " << v;
            EXPECT_TRUE(std::isfinite(graph.PixelToY(*editor, plot.bottom - v, true))) << c.name << " " << v;
        }
        // Without an extent every value lands where the range begins: the left edge for x and the
        // bottom for y. Otherwise 1 lies on the far edge as usual.
        EXPECT_EQ(graph.XToPixel(1), c.maxX == 0 ? plot.left : plot.right) << c.name;
        EXPECT_EQ(graph.YToPixel(1), c.maxY == 0 ? plot.bottom : plot.top) << c.name;
        // The hit tests find a point where there is one and nothing where there is not.
        EXPECT_GE(graph.HitPoint(*editor, false, plot.left, plot.bottom), 0) << c.name;
    }
}

TEST_F(EnvelopeGraphFixture, DraggingASegmentMovesBothPointsUnlessFixed) {
    SetPoints({{0, 0.2}, {0.4, 0.2}, {1, 0.2}});
    // Only the y of the dragged segment's left end is held. The right end must follow the pointer
    // on its own, so the segment tilts.
    e.GetPoint(1).flags |= kYFixed;
    graph.GetSegments().Update(e, true, false);
    // Pressed at 0.85 and not at 0.7, the middle between 0.4 and 1, where the curvature handle
    // would be grabbed instead.
    Send(YControlMessage::kLeftDown, Pixel(0.85, 0.2));
    ASSERT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kSegment);
    Send(YControlMessage::kMove, Pixel(0.85, 0.6), YControlMessage::kLeftButton);
    Send(YControlMessage::kLeftUp, Pixel(0.85, 0.6));
    EXPECT_DOUBLE_EQ(e.GetPoint(1).y, 0.2);
    EXPECT_NEAR(e.GetPoint(2).y, 0.6, 0.01);
    EXPECT_DOUBLE_EQ(e.GetPoint(0).y, 0.2);
}

TEST_F(EnvelopeGraphFixture, TheWheelChangesSmoothingInTwentiethsWithinZeroToOne) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    const YPoint p = Pixel(0.5, 0.5);
    // One wheel notch is 120, so 240 is two notches of 0.05 each and gives 0.1. Both sides of the
    // point change, although the pointer is on its right.
    EXPECT_EQ(Send(YControlMessage::kWheel, {p.x + 7, p.y}, 0, 240), 1);
    EXPECT_DOUBLE_EQ(e.GetPoint(1).SmoothX1, 0.1);
    EXPECT_DOUBLE_EQ(e.GetPoint(1).SmoothX2, 0.1);
    // Ten notches down would take 0.5 off 0.1, and the value stops at 0.
    Send(YControlMessage::kWheel, {p.x + 7, p.y}, 0, -1200);
    EXPECT_DOUBLE_EQ(e.GetPoint(1).SmoothX1, 0);
    EXPECT_EQ(Send(YControlMessage::kWheel, {p.x + 7, p.y}, YControlMessage::kControl, 120), 0) << "zooms instead";
}

TEST_F(EnvelopeGraphFixture, DrawingReplacesSweptPointsAndAStraightStrokeLeavesItsEnds) {
    SetPoints({{0, 0}, {1, 0}});
    // Both ends are X-fixed so that they outlast the stroke as well as the erasing.
    e.GetPoint(0).flags |= kXFixed;
    e.GetPoint(1).flags |= kXFixed;
    // A Ctrl-drag along a straight line from x 0.2 to 0.6 at y 0.5.
    YPoint at = Pixel(0.2, 0.5);
    Send(YControlMessage::kLeftDown, at, YControlMessage::kControl);
    // The bound lies a little above 0.6 because adding 0.02 again and again gathers rounding
    // errors, and the step at 0.6 must not be lost to them.
    for (double x = 0.22; x <= 0.6001; x += 0.02) {
        at = Pixel(x, 0.5);
        Send(YControlMessage::kMove, at, YControlMessage::kControl | YControlMessage::kLeftButton);
    }
    Send(YControlMessage::kLeftUp, at);
    // The ends stay fixed; the stroke leaves few points, all at y 0.5.
    ASSERT_GE(e.GetCount(), 4);
    // The press and twenty moves are thinned out to two or three points beside the two fixed ends,
    // as points on a straight line add nothing.
    EXPECT_LE(e.GetCount(), 5);
    for (int32_t i = 1; i + 1 < e.GetCount(); ++i) EXPECT_NEAR(e.GetPoint(i).y, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(e.GetPoint(0).x, 0);
    EXPECT_DOUBLE_EQ(e.GetPoint(e.GetCount() - 1).x, 1);
    // Ctrl with the right button erases all but the fixed ends.
    at = Pixel(0.1, 0.5);
    Send(YControlMessage::kRightDown, at, YControlMessage::kControl);
    for (double x = 0.15; x <= 0.99; x += 0.05)
        Send(YControlMessage::kMove, Pixel(x, 0.5), YControlMessage::kControl | YControlMessage::kRightButton);
    // A last move to the right edge, because the loop ends near 0.95 and the sweep is to reach the
    // fixed point at 1 as well.
    Send(YControlMessage::kMove, Pixel(1, 0.5), YControlMessage::kControl | YControlMessage::kRightButton);
    EXPECT_EQ(e.GetCount(), 2);
}

TEST_F(EnvelopeGraphFixture, DrawingWithSnapToGridXMovesPointsInsteadOfReplacingThem) {
    SetPoints({{0, 0}, {0.5, 0.2}, {1, 0}});
    e.SnapToGridX = true;
    const YPoint at = Pixel(0.5, 0.8);
    // The last argument is the column the stroke came from. Passing the same column again makes it
    // a stroke of a single column.
    graph.DrawAt(*editor, 0, at.x, at.y, at.x);
    // The count is unchanged: the point at 0.5 was lifted to the pointer and none was put in
    // beside it.
    ASSERT_EQ(e.GetCount(), 3);
    EXPECT_NEAR(e.GetPoint(1).y, 0.8, 0.01);
    // A Y-fixed point keeps its y.
    e.GetPoint(1).flags |= kYFixed;
    const YPoint low = Pixel(0.5, 0.1);
    graph.DrawAt(*editor, 0, low.x, low.y, low.x);
    EXPECT_NEAR(e.GetPoint(1).y, 0.8, 0.01);
}

TEST_F(EnvelopeGraphFixture, ErasingAtTheSameColumnTakesThatColumnAndThreeToItsRight) {
    SetPoints({{0, 0}, {1, 0}});
    const double w = PixelWidth();
    const int32_t column = Pixel(0.5, 0).x;
    const double base = graph.PixelToX(*editor, column, false);
    // A quarter of a pixel past the start of each column, so that rounding cannot carry a point
    // over into the neighbouring one.
    for (int32_t k : {-1, 0, 3, 4}) e.AppendPoint(new YEnvelopePoint(base + k * w + w / 4, 0.5, 0.0));
    // The new points were appended behind the one at x = 1, so they must be put in order before
    // anything relies on rising x.
    e.SortPoints();
    e.Validate();
    graph.ErasePointsAt(*editor, 0, column, 100, column);
    // -1 and 4 columns away survive, 0 and 3 go.
    ASSERT_EQ(e.GetCount(), 4);
    // With the ends at index 0 and 3, the two survivors are left at 1 and 2: the one a column to
    // the left and the one four to the right.
    EXPECT_NEAR(e.GetPoint(1).x, base - w + w / 4, 1e-12);
    EXPECT_NEAR(e.GetPoint(2).x, base + 4 * w + w / 4, 1e-12);
}

TEST_F(EnvelopeGraphFixture, TheRightButtonOffersTheRightPoints) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
    struct Seen {
        std::vector<YEnvelopePoint*> points;
        bool insert = false;
        int32_t shown = 0;
    };
    // Static, so that the runner below can reach it without capturing anything. It is cleared on
    // the next line because it would keep its contents if the test is run again in the same
    // process.
    static Seen seen;
    seen = Seen{};
    // Takes the place of the menu: it notes what would have been offered and returns at once. The
    // runner is shared by all graphs, so it is set back to null at the end.
    YEnvelopeGraph::GetMenuRunner() = [](YEnvelopeGraph&, YGraphEditor&, const YPoint&,
                                         std::vector<YEnvelopePoint*>& points, bool insert) {
        seen.points = points;
        seen.insert = insert;
        ++seen.shown;
    };
    Send(YControlMessage::kRightUp, Pixel(0.5, 0.5));
    ASSERT_EQ(seen.points.size(), 1u);
    EXPECT_EQ(seen.points[0], &e.GetPoint(1));
    EXPECT_FALSE(seen.insert);
    graph.GetSegments().Update(e, true, false);
    // This spot is on the falling line from 0.5, 0.5 to 1, 0 but away from its middle at 0.75, so
    // it hits the segment and neither a point nor the handle.
    Send(YControlMessage::kRightUp, Pixel(0.8, 0.2));
    ASSERT_EQ(seen.points.size(), 2u) << "a segment offers its two points";
    EXPECT_TRUE(seen.insert);
    Send(YControlMessage::kRightUp, Pixel(0.5, 0.95));
    EXPECT_EQ(seen.points.size(), 3u) << "empty space offers every point";
    EXPECT_EQ(Send(YControlMessage::kRightUp, Pixel(0.5, 0.95), YControlMessage::kShift), 0);
    // Three menus from four clicks: the one with Shift was answered with 0 and opened none.
    EXPECT_EQ(seen.shown, 3);
    YEnvelopeGraph::GetMenuRunner() = nullptr;
}

TEST_F(EnvelopeGraphFixture, PresetsAndWindowStateRoundTrip) {
    SetPoints({{0, 0.25}, {0.4, 0.9}, {1, 0.1}});
    // Each value set here is looked for in a second graph, so a field lost on the way through the
    // XML is noticed.
    e.GetPoint(1).type = 9;
    e.GetPoint(1).cx = 0.3;
    e.kind = 2;
    e.Assignable = false;
    YXMLItem preset(YString("preset"));
    ASSERT_TRUE(graph.SavePreset(preset, 0, nullptr, false, YString()));
    YString text;
    preset.GetAttributeText(text, YHashedString("maxx"), YString());
    EXPECT_EQ(Text(text), "1");
    YEnvelopeGraph other;
    ASSERT_TRUE(other.LoadPreset(preset, nullptr));
    const YEnvelope& o = *other.GetEnvelope();
    ASSERT_EQ(o.GetCount(), 3);
    EXPECT_EQ(o.kind, 2);
    EXPECT_EQ(o.GetPoint(1).type, 9);
    EXPECT_DOUBLE_EQ(o.GetPoint(1).cx, 0.3);
    EXPECT_DOUBLE_EQ(o.GetPoint(1).y, 0.9);
    EXPECT_FALSE(o.Assignable) << "the stored switch is loaded with the points";
    // The window state is a separate way of saving, so it is checked with a third graph that has
    // seen nothing of the preset.
    YXMLItem state(YString("graph0"));
    ASSERT_TRUE(graph.SaveState(state));
    YEnvelopeGraph third;
    third.LoadState(state);
    ASSERT_EQ(third.GetEnvelope()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(third.GetEnvelope()->GetPoint(2).y, 0.1);
    EXPECT_FALSE(third.GetEnvelope()->Assignable);
}

TEST_F(EnvelopeGraphFixture, PaintingDrawsPointsInTheirColoursAndHandlesForNormalEnvelopes) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
    e.GetPoint(0).flags |= kLocked;
    e.GetPoint(1).flags |= kSelected;
    // Records the drawing calls as text. The fonts it hands out are needed because the paint may
    // measure and draw labels.
    FontDrawer drawer;
    drawer.width = 400;
    drawer.height = 300;
    drawer.clip = {0, 0, 399, 299};
    graph.Paint(*editor, drawer);
    int32_t red = 0, green = 0, circles = 0;
    for (const std::string& call : drawer.calls) {
        // Looks at the start of the call, which keeps the filled discs of the points apart from
        // the plain circles that outline the handles.
        if (call.rfind("FillCircle", 0) == 0) {
            if (call.find("FFFF0000") != std::string::npos) ++red;
            if (call.find("FF00FF00") != std::string::npos) ++green;
        }
        if (call.rfind("Circle", 0) == 0) ++circles;
    }
    // One point is locked and one is selected, so one disc of each colour is expected. The counts
    // do not say which flag has which colour.
    EXPECT_EQ(red, 1);
    EXPECT_EQ(green, 1);
    EXPECT_EQ(circles, 2) << "one handle outline per segment";
    drawer.calls.clear();
    // For this kind there must be no circle of either sort, so the name is searched for anywhere
    // in the call.
    e.kind = 1;
    graph.Paint(*editor, drawer);
    for (const std::string& call : drawer.calls) EXPECT_EQ(call.find("Circle"), std::string::npos) << call;
}

// The curvature handles kept from one paint to the next follow every change of the points (which
// advances the envelope's stamp) and of the view: each paint draws what a graph painting its
// envelope for the first time draws.
TEST_F(EnvelopeGraphFixture, PaintedHandlesFollowThePointsAndTheView) {
    SetPoints({{0, 0}, {0.3, 0.8}, {0.6, 0.2}, {1, 0.5}});
    // Keeps the circle calls in the order they were drawn, with their positions and colours in the
    // text, so two paints can be compared as lists.
    const auto handles = [](YEnvelopeGraph& g, YGraphEditor& ed) {
        FontDrawer drawer;
        drawer.width = 400;
        drawer.height = 300;
        drawer.clip = {0, 0, 399, 299};
        g.Paint(ed, drawer);
        std::vector<std::string> circles;
        for (const std::string& call : drawer.calls)
            if (call.rfind("Circle", 0) == 0 || call.rfind("FillCircle", 0) == 0) circles.push_back(call);
        return circles;
    };
    // Paints a copy of the envelope in a new editor of the same size and view. Nothing can be kept
    // from an earlier paint there, which makes it the measure for the graph under test.
    const auto fresh = [&] {
        YGraphEditor* other = new YGraphEditor(&parent, YString("other"));
        other->SetSize({400, 300});
        YEnvelopeGraph first;
        first.GetEnvelope()->CopyFrom(e);
        other->AddGraph(&first, false);
        other->SetView(editor->GetXStart(), editor->GetXEnd(), editor->GetYStart(), editor->GetYEnd());
        other->UpdateLayout();
        std::vector<std::string> circles = handles(first, *other);
        delete other;
        return circles;
    };
    const std::vector<std::string> before = handles(graph, *editor);
    // A second paint with nothing changed draws from what was kept, and it must come out the same.
    EXPECT_EQ(handles(graph, *editor), before);
    e.GetPoint(1).c = 0.6;
    e.GetPoint(2).y = 0.9;
    e.Validate();
    const std::vector<std::string> moved = handles(graph, *editor);
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, fresh());
    // Now only the view changes and no point does, so handles kept by the state of the points
    // alone would be drawn in their old places.
    editor->SetView(0.2, 0.9, 0.1, 1);
    editor->UpdateLayout();
    const std::vector<std::string> zoomed = handles(graph, *editor);
    EXPECT_NE(zoomed, moved);
    EXPECT_EQ(zoomed, fresh());
}

// The point and handle layers painted as one batch give the pixels of the layers painted shape by
// shape: shapes in x order reaching across strips (wide bars, large and degenerate circles) and
// piled on the same pixels, translucent and opaque colours, clips that cut strips, miss the shapes
// or are empty, straight into the bitmap's drawer and through an offset drawer over it.
TEST(EnvelopeLayers, StripsPaintWhatWholeLayersPaint) {
    // A fixed seed gives the same shapes on each run and platform. The numbers are cut down with %
    // because the standard's distributions may differ between libraries.
    std::mt19937 random(17);
    const auto colour = [&] {
        YColor c = YColor::FromArgb(random());
        const uint32_t pick = random() % 3;
        // A third of the colours get alpha 200, a third are opaque and the rest keep a random
        // alpha, so both blending and plain overwriting occur.
        c.alpha = pick == 0 ? 200 : pick == 1 ? 255 : c.alpha;
        return c;
    };
    const auto shapes = [&](int32_t count) {
        std::vector<YEnvelopeLayerShape> out;
        for (int32_t i = 0; i < count; ++i) {
            // Runs from left to right with up to 4 pixels of jitter: shape 450 of 900 lies at 350,
            // give or take 4. The rows go from -15 to 214, so some shapes stick out of the 200
            // rows.
            const YPoint at{i * 700 / count + int32_t(random() % 9) - 4, int32_t(random() % 230) - 15};
            const uint32_t kind = random() % 3;
            if (kind == 0) {
                // About one bar in ten may reach up to 299 pixels to each side and so cross
                // several strips; the others stay below 12.
                const int32_t half = random() % 10 == 0 ? int32_t(random() % 300) : int32_t(random() % 12);
                out.push_back({{at.x - half, at.y - 1, at.x + half, at.y + int32_t(random() % 6)}, {}, colour(), 0,
                               YEnvelopeLayerShape::kRectangle});
                continue;
            }
            // Mostly -1 to 6, so circles with no radius or a negative one are among them, and now
            // and then 70 to cross strips. The bounds use the absolute value, which keeps left at
            // or below right.
            const int32_t r = random() % 12 == 0 ? 70 : int32_t(random() % 8) - 1;
            const int32_t reach = std::abs(r);
            out.push_back({{at.x - reach, at.y - reach, at.x + reach, at.y + reach}, at, colour(), r,
                           kind == 1 ? YEnvelopeLayerShape::kDisc : YEnvelopeLayerShape::kRing});
        }
        return out;
    };
    // Which case applies depends on the order of the tests: trial 10 meets both conditions and
    // gets the whole picture, so the empty clip occurs for 3 only. Handles use the clip of the
    // next trial, so trial 2 has empty handles and trial 3 empty points.
    const auto clip = [&](int32_t trial) {
        if (trial % 5 == 0) return YRect{0, 0, 699, 199};
        if (trial % 7 == 3) return YRect{300, 10, 200, 50}; // empty
        // The start may lie left of or above the bitmap, or beyond its last column, so some clips
        // cut the shapes and some can miss them.
        const int32_t x0 = int32_t(random() % 720) - 10, y0 = int32_t(random() % 200) - 10;
        return YRect{x0, y0, x0 + int32_t(random() % 500), y0 + int32_t(random() % 200)};
    };
    for (int32_t trial = 0; trial < 16; ++trial) {
        const std::vector<YEnvelopeLayerShape> points = shapes(900), handles = shapes(600);
        const YRect pointsClip = clip(trial), handlesClip = clip(trial + 1);
        YBitmap whole(700, 200), strips(700, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 700; ++x) whole.PixelAt(x, y) = strips.PixelAt(x, y) = YColor::FromArgb(random());
        YDrawerToYBitmap wholeDrawer(&whole, trial % 2 == 0), stripDrawer(&strips, trial % 2 == 0);
        if (trial % 4 == 1) {
            // Through offset drawers: the batch is moved as a whole, the single shapes one by one.
            const YPoint origin{int32_t(random() % 40) - 20, int32_t(random() % 30) - 15};
            YOffsetDrawer wholeOffset(&wholeDrawer, origin, {700, 200}, 0, nullptr, 0, nullptr);
            YOffsetDrawer stripOffset(&stripDrawer, origin, {700, 200}, 0, nullptr, 0, nullptr);
            // The last argument picks the way of painting: false draws shape by shape and is the
            // measure, true goes through strips.
            PaintEnvelopeLayers(wholeOffset, pointsClip, points, handlesClip, handles, false);
            PaintEnvelopeLayers(stripOffset, pointsClip, points, handlesClip, handles, true);
            YRect wholeClip, stripClip;
            wholeOffset.GetClipRectangle(wholeClip);
            stripOffset.GetClipRectangle(stripClip);
            EXPECT_TRUE(wholeClip.left == stripClip.left && wholeClip.top == stripClip.top &&
                        wholeClip.right == stripClip.right && wholeClip.bottom == stripClip.bottom)
                << "the last layer's clip stays";
        } else {
            PaintEnvelopeLayers(wholeDrawer, pointsClip, points, handlesClip, handles, false);
            PaintEnvelopeLayers(stripDrawer, pointsClip, points, handlesClip, handles, true);
        }
        // All 140000 pixels are compared byte by byte. The first trial that differs ends the test,
        // since its number is enough to find the case again with the fixed seed.
        ASSERT_EQ(std::memcmp(whole.GetPixels(), strips.GetPixels(), 700 * 200 * sizeof(YColor)), 0) << "trial " << trial;
    }
}

TEST(PositionLine, DrawsInsideTheViewWithFadingSideLines) {
    YControl parent(nullptr, YString("p"));
    YGraphEditor editor(&parent, YString("g"));
    editor.SetSize({200, 100});
    editor.UpdateLayout();
    YPositionLineGraph line;
    editor.AddGraph(&line, false);
    YRecordingDrawer drawer;
    drawer.colors[1] = YColor{0, 0, 255, 240};
    // The line sits at 0.5 of the full view. With a glow of 3 it is drawn as three lines, each
    // fainter than the one before.
    line.count = 1;
    line.leftGlow = 3;
    double value = 0.5;
    line.valuePtr = &value;
    line.Paint(editor, drawer);
    // Drops the calls that are not lines, such as clips, so the rest can be counted and addressed
    // by index.
    std::erase_if(drawer.calls, [](const std::string& c) { return c.rfind("Line", 0) != 0; });
    ASSERT_EQ(drawer.calls.size(), 3u);
    // The colour's alpha of 240 at opacity 0.5 gives 120, which is 78 in hex. Half of that is 60
    // or 3C, and a third is 40 or 28.
    EXPECT_NE(drawer.calls[0].find("78FF0000"), std::string::npos) << drawer.calls[0]; // opacity 0.5
    EXPECT_NE(drawer.calls[1].find("3CFF0000"), std::string::npos) << drawer.calls[1]; // half
    EXPECT_NE(drawer.calls[2].find("28FF0000"), std::string::npos) << drawer.calls[2]; // a third
    drawer.calls.clear();
    // The view now ends at 0.4, so the line at 0.5 is outside and not even its side lines may
    // show.
    editor.SetView(0, 0.4, 0, 1);
    line.Paint(editor, drawer);
    std::erase_if(drawer.calls, [](const std::string& c) { return c.rfind("Line", 0) != 0; });
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(ContrastColour, StrongestChannelToFullOrBlackOrWhite) {
    struct Case {
        uint32_t in, out;
    };
    // Alpha is kept throughout. Black turns to white and a strongest channel of 80 gives black. In
    // the last case the strongest channel 40 is raised to FF and the others by the same factor,
    // cut down to whole numbers: 20 becomes 7F and 10 becomes 3F.
    const Case cases[] = {{0x80000000u, 0x80FFFFFFu}, {0xFF804020u, 0xFF000000u}, {0xFF402010u, 0xFFFF7F3Fu}};
    for (const Case& c : cases) {
        YColor color = YColor::FromArgb(c.in);
        ContrastColor(color);
        EXPECT_EQ(color.ToArgb(), c.out) << std::hex << c.in;
    }
}

TEST(EnvelopeBounds, LoadedEnvelopesAreHeldToThePointLimit) {
    YEnvelope e;
    e.ResetToLine(0, 1);
    // The line has two points, and a limit of exactly two lets it pass: only more points than the
    // limit raise the exception.
    EXPECT_NO_THROW(CheckLoadedEnvelope(e, 2));
    EXPECT_THROW(CheckLoadedEnvelope(e, 1), YException);
}

TEST_F(EnvelopeGraphFixture, FineDragsMoveByAFractionOfTheVisibleSpanPerPixel) {
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    const YPoint from = Pixel(0.5, 0.5);
    Send(YControlMessage::kLeftDown, from);
    Send(YControlMessage::kMove, {from.x + 100, from.y - 50}, YControlMessage::kLeftButton | YControlMessage::kShift);
    // Each pixel counts for 1e-4 of the visible span, which is 1 here, so 100 pixels move the
    // point by 0.01. The y value grows by 0.005, as 50 pixels up on the screen is a rise.
    EXPECT_NEAR(e.GetPoint(1).x, 0.5 + 100 * 1e-4, 1e-12);
    EXPECT_NEAR(e.GetPoint(1).y, 0.5 + 50 * 1e-4, 1e-12);
    EXPECT_TRUE(graph.GetInput(0).fine);
    Send(YControlMessage::kLeftUp, {from.x + 100, from.y - 50});
    // The release lets go of the point: an index of -1 means that this input holds nothing.
    EXPECT_EQ(graph.GetInput(0).index, -1);
}

TEST_F(EnvelopeGraphFixture, TheHoverLabelNamesWhatIsDragged) {
    SetPoints({{0, 0}, {1, 1}});
    e.GetPoint(0).type = 3;
    FontDrawer drawer;
    drawer.width = 400;
    drawer.height = 300;
    drawer.clip = {0, 0, 399, 299};
    // A segment drag shows both ends.
    graph.GetSegments().Update(e, true, false);
    // At 0.8 the press is on the line but clear of the handle in its middle and of the end point,
    // so it takes the segment.
    Send(YControlMessage::kLeftDown, Pixel(0.8, 0.8));
    ASSERT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kSegment);
    // The hover text is set while painting, so it is read only after a paint made during the drag.
    graph.Paint(*editor, drawer);
    const std::string segment = Text(editor->GetHoverText());
    EXPECT_EQ(segment.rfind("A = ", 0), 0u) << segment;
    EXPECT_NE(segment.find("\nB = "), std::string::npos) << segment;
    Send(YControlMessage::kLeftUp, Pixel(0.8, 0.8));
    // A smoothing controller drag shows its factor as a percentage.
    e.GetPoint(1).SmoothX1 = 0.25;
    const YPoint end = Pixel(1, 1);
    // Seven pixels left of the last point is its left smoothing controller, which the assert below
    // confirms before the text is judged.
    Send(YControlMessage::kLeftDown, {end.x - 7, end.y});
    ASSERT_EQ(graph.GetInput(0).kind, YEnvelopeGraphInput::kSmoothLeft);
    graph.Paint(*editor, drawer);
    EXPECT_NE(Text(editor->GetHoverText()).find("25"), std::string::npos) << Text(editor->GetHoverText());
}

namespace {
// The software drawer that paints in one go where the window's would paint in two bands of rows.
class OneGoDrawer final : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    // Calls the paint once for all rows on this very drawer. The weights only serve to divide rows
    // among bands, so they are not needed.
    void PaintInRowBands(const YBandPaint& paint, const YRowWeights& /*weights*/) override {
        paint(*this, YRowSpan::All());
    }
};

// The software drawer as the window has it, counting the bands it paints in.
class BandCountingDrawer final : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    void PaintInRowBands(const YBandPaint& paint, const YRowWeights& weights) override {
        YDrawerToYBitmap::PaintInRowBands(
            [&](YDrawer& band, YRowSpan rows) {
                // Counts and then passes the band on unchanged, so the base class still decides
                // how the rows are divided.
                ++bands;
                paint(band, rows);
            },
            weights);
    }
    // Atomic, because bands may be painted on several threads at the same moment.
    std::atomic<int32_t> bands{0};
};
} // namespace

// The editor's graphs painted in bands of rows at once, one per thread, give the pixels of the
// paint in one go: an envelope with translucent, selected and locked points, smoothing controllers
// and curvature handles, a second one without its area, an envelope of another kind, and a
// position line between them painted in one step; through an offset drawer, over the whole editor
// and under a clip that cuts it.
TEST_F(EnvelopeGraphFixture, BandsOfRowsPaintWhatOneGoPaints) {
    // The bitmap is larger than the editor: with the origin at 31, 17 the 1000 by 760 area ends
    // before column 1031 and row 777. Paint that strays outside the editor is thus compared too.
    constexpr int32_t kWidth = 1060, kHeight = 820;
    editor->SetSize({1000, 760});
    e.Clear();
    for (int32_t i = 0; i < 600; ++i) {
        auto* point = new YEnvelopePoint(i / 599.0, 0.5 + 0.45 * std::sin(i * 0.05), 0.0);
        // The types run through 1 to 9, every fifth point is smoothed, every seventh selected and
        // every eleventh locked, so these properties also meet on single points.
        point->type = 1 + i % 9;
        point->c = 0.3;
        point->SmoothX1 = i % 5 == 0 ? 0.4 : 0;
        if (i % 7 == 0) point->flags |= kSelected;
        if (i % 11 == 0) point->flags |= kLocked;
        e.AppendPoint(point);
    }
    e.Validate();
    YEnvelopeGraph second;
    YEnvelope& other = *second.GetEnvelope();
    other.Clear();
    for (int32_t i = 0; i < 40; ++i) other.AppendPoint(new YEnvelopePoint(i / 39.0, (i % 3) / 2.0, 0.0));
    other.Validate();
    // Leaves the area under the second curve out, and its colour is translucent, so a row painted
    // twice or left out would show.
    second.options &= static_cast<uint8_t>(~YEnvelopeGraph::kFillArea);
    second.explicitColor = YColor::FromArgb(0xC080C0FFu);
    YPositionLineGraph line;
    line.value = 0.4;
    line.leftGlow = 6;
    YEnvelopeGraph third;
    YEnvelope& stepped = *third.GetEnvelope();
    stepped.Clear();
    for (int32_t i = 0; i < 30; ++i) stepped.AppendPoint(new YEnvelopePoint(i / 29.0, 0.2 + (i % 4) * 0.2, 0.0));
    stepped.kind = 1;
    stepped.Validate();
    editor->AddGraph(&second, false);
    // The order matters: the position line stands between the envelopes, which splits the bands
    // into a run before it and a run after it.
    editor->AddGraph(&line, false);
    editor->AddGraph(&third, false);
    editor->UpdateLayout();
    std::mt19937 random(5);
    const YRect clips[] = {{0, 0, 999, 759}, {20, 30, 980, 740}};
    for (const YRect& clip : clips) {
        // As many bands as the helpers offer threads (one go without a second processor).
        const int64_t rows = int64_t{clip.bottom} - clip.top + 1;
        // Asks the helpers how many parts they would make of this many pixels and rows, so the
        // expected count follows the machine the test runs on. The second clip, for instance, has
        // 740 - 30 + 1 = 711 rows.
        const int32_t bandsPerRun =
            softdraw::SharedRowsParts(softdraw::YPaintHelpers::Get(), rows * (clip.right - clip.left + 1), rows);
        YBitmap whole(kWidth, kHeight), banded(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) whole.PixelAt(x, y) = banded.PixelAt(x, y) = YColor::FromArgb(random());
        // Both bitmaps start from the same random pixels, so blending onto the background is
        // compared as well.
        OneGoDrawer wholeDrawer(&whole);
        BandCountingDrawer bandedDrawer(&banded);
        const YPoint origin{31, 17};
        YOffsetDrawer wholeOffset(&wholeDrawer, origin, {1000, 760}, 0, editor, 0, nullptr);
        YOffsetDrawer bandedOffset(&bandedDrawer, origin, {1000, 760}, 0, editor, 0, nullptr);
        wholeOffset.SetClipRectangle(clip);
        bandedOffset.SetClipRectangle(clip);
        editor->PaintContent(wholeOffset);
        editor->PaintContent(bandedOffset);
        // The envelopes before the position line make one run and the one after it another, and
        // each is divided into the same number of bands.
        EXPECT_EQ(bandedDrawer.bands.load(), 2 * bandsPerRun) << "two runs of graphs, each in its bands";
        EXPECT_EQ(std::memcmp(whole.GetPixels(), banded.GetPixels(), size_t{kWidth} * kHeight * sizeof(YColor)), 0)
            << "clip " << clip.left << "," << clip.top;
    }
}

// Bands of rows draw what the preparation in one call draws when its middle step is worked out on
// another thread while the painting thread goes on with the drawer, as the axes do: a clip of its
// own and a fill into the same pixels.
TEST_F(EnvelopeGraphFixture, BandsOfRowsDrawAPreparationWorkedOutOnAnotherThread) {
    constexpr int32_t kWidth = 400, kHeight = 300;
    e.Clear();
    for (int32_t i = 0; i < 300; ++i) {
        auto* point = new YEnvelopePoint(i / 299.0, 0.5 + 0.4 * std::sin(i * 0.07), 0.0);
        point->type = 1 + i % 9;
        if (i % 7 == 0) point->flags |= kSelected;
        e.AppendPoint(point);
    }
    e.Validate();
    editor->UpdateLayout();
    const YRect whole{0, 0, kWidth - 1, kHeight - 1};
    const YRect bar{30, 40, 200, 90};
    const YColor shade = YColor::FromArgb(0x8040A0C0u);
    YBitmap once(kWidth, kHeight), apart(kWidth, kHeight);
    once.Fill(YColor::FromArgb(0xFF101010u));
    apart.Fill(YColor::FromArgb(0xFF101010u));

    OneGoDrawer onceDrawer(&once);
    YOffsetDrawer onceOffset(&onceDrawer, {0, 0}, {kWidth, kHeight}, 0, editor, 0, nullptr);
    // The measure: the bar is filled first under its own clip, then the graph is painted in one
    // call over the whole area.
    onceOffset.SetClipRectangle(bar);
    YRect fill = bar;
    onceOffset.FillRectangle(fill, shade, 1);
    onceOffset.SetClipRectangle(whole);
    graph.Paint(*editor, onceOffset);

    BandCountingDrawer bandedDrawer(&apart);
    YOffsetDrawer bandedOffset(&bandedDrawer, {0, 0}, {kWidth, kHeight}, 0, editor, 0, nullptr);
    bandedOffset.SetClipRectangle(whole);
    // The first step, still on the painting thread, is the one that gets to see the drawer. The
    // assert stands before the thread is started, so leaving here drops no running thread.
    ASSERT_TRUE(graph.BeginPreparePaint(*editor, bandedOffset));
    // Only the middle step runs here. The drawer's clip is changed meanwhile, so this step must
    // not depend on the drawer.
    std::thread worker([&] { graph.PreparePaintApart(); });
    bandedOffset.SetClipRectangle(bar);
    // The bar is copied again, so that the second fill starts from the same rectangle as the
    // first.
    fill = bar;
    bandedOffset.FillRectangle(fill, shade, 1);
    // The results are complete only after the join, so it has to come before FinishPreparePaint.
    // Nothing between the start of the thread and this line may return, as destroying a thread
    // that was not joined ends the program.
    worker.join();
    bandedOffset.SetClipRectangle(whole);
    graph.FinishPreparePaint(*editor);
    YRowWeights weights;
    // One entry for each row, starting at zero. The graph adds its share, and the drawer uses the
    // sums to divide the rows among the bands.
    weights.rows.assign(kHeight, 0);
    graph.AddRowWeights(weights);
    bandedOffset.PaintInRowBands([&](YDrawer& band, YRowSpan rows) { graph.PaintPrepared(*editor, band, rows); },
                                 weights);
    // Confirms that the painting went through PaintInRowBands of this drawer and not past it.
    EXPECT_GT(bandedDrawer.bands.load(), 0);
    EXPECT_EQ(std::memcmp(once.GetPixels(), apart.GetPixels(), size_t{kWidth} * kHeight * sizeof(YColor)), 0);
}

// The preparation that the editor starts before its element paints is what the content's paint
// then draws only while the paint reads what it began with: a clip changed in between is drawn as
// a paint that never started ahead (one with a before-paint handler) draws it.
TEST_F(EnvelopeGraphFixture, BandsOfRowsDrawAPreparationStartedAheadOnlyWhileItHolds) {
    constexpr int32_t kWidth = 400, kHeight = 300;
    e.Clear();
    for (int32_t i = 0; i < 500; ++i) {
        auto* point = new YEnvelopePoint(i / 499.0, 0.5 + 0.4 * std::sin(i * 0.03), 0.0);
        point->type = 1 + i % 9;
        e.AppendPoint(point);
    }
    e.Validate();
    editor->UpdateLayout();
    const YRect whole{0, 0, kWidth - 1, kHeight - 1};
    const YRect part{40, 20, 300, 250};
    // Paints the element at `elementClip`, then the content at `clip`.
    const auto paint = [&](const YRect& elementClip, const YRect& clip) {
        // Each paint gets a new bitmap with the same opaque background, so two results differ only
        // by what was drawn.
        auto pixels = std::make_unique<YBitmap>(kWidth, kHeight);
        pixels->Fill(YColor::FromArgb(0xFF101010u));
        OneGoDrawer target(pixels.get());
        YOffsetDrawer drawer(&target, {0, 0}, {kWidth, kHeight}, 0, editor, 0, nullptr);
        drawer.SetClipRectangle(elementClip);
        editor->PaintElement(drawer, 0);
        drawer.SetClipRectangle(clip);
        editor->PaintContent(drawer);
        return pixels;
    };
    const auto same = [&](const YBitmap& a, const YBitmap& b) {
        return std::memcmp(a.GetPixels(), b.GetPixels(), size_t{kWidth} * kHeight * sizeof(YColor)) == 0;
    };
    // A handler that does nothing but whose presence keeps the editor from starting ahead. The two
    // pictures taken under it are the measure for the rest, and it is cleared before the paints to
    // be checked.
    editor->GetBeforePaintEvent().Add([](YControl&) {});
    const auto plainWhole = paint(whole, whole);
    const auto plainPart = paint(whole, part);
    editor->GetBeforePaintEvent().Clear();
    // The two clips must give different pictures, or else drawing the outdated preparation could
    // not be noticed.
    ASSERT_FALSE(same(*plainWhole, *plainPart));
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(same(*paint(whole, whole), *plainWhole)) << round;
        // The element is painted under the whole clip and the content under the smaller one, so
        // the preparation started with the element no longer fits and must not be drawn as it is.
        EXPECT_TRUE(same(*paint(whole, part), *plainPart)) << round;
    }
}

namespace {
// The envelope's lock, counting the shared takes: the preparation's copy of the points is one.
class CountingEnvelopeLock final : public YLock {
public:
    // Blocks until the lock is free and always reports success. The count goes up only after the
    // shared lock is held, so a counted take is one that really has the lock.
    bool Lock(bool /*wait*/, int32_t mode, int32_t /*reserved*/) override {
        if (mode == kEnvelopeShared) {
            m_mutex.lock_shared();
            {
                std::lock_guard guard(m_countLock);
                ++m_shared;
            }
            // Wakes the waiting test after the guard on the count has gone, so it does not run
            // straight into a held mutex.
            m_counted.notify_all();
        } else {
            m_mutex.lock();
        }
        return true;
    }
    // The mode must be the one given to Lock, because a shared hold and an exclusive one are
    // released by different calls.
    void Unlock(int32_t mode) override {
        if (mode == kEnvelopeShared)
            m_mutex.unlock_shared();
        else
            m_mutex.unlock();
    }
    int32_t SharedTakes() {
        std::lock_guard guard(m_countLock);
        return m_shared;
    }
    // Until the lock has been taken shared more than `count` times, or the time is up.
    void AwaitSharedTakesAbove(int32_t count, std::chrono::milliseconds limit) {
        std::unique_lock guard(m_countLock);
        // The condition is checked before waiting and after each wake-up, so a take that came
        // early is not missed. When the time runs out it simply returns and the test goes on.
        m_counted.wait_for(guard, limit, [&] { return m_shared > count; });
    }

private:
    std::shared_mutex m_mutex;
    std::mutex m_countLock;
    std::condition_variable m_counted;
    int32_t m_shared = 0;
};
} // namespace

// The window's notice starts the preparation before anything of its pass paints, and a control
// painted before the editor may change the envelope meanwhile: the content's paint then draws the
// envelope as it is, not the copy the helper took at the notice.
TEST_F(EnvelopeGraphFixture, BandsOfRowsDrawTheEnvelopeAsItIsWhenItChangesAfterThePaintNotice) {
    constexpr int32_t kWidth = 400, kHeight = 300;
    CountingEnvelopeLock lock;
    // The envelope keeps a plain pointer to this local lock. It is set back to null as the last
    // step, since the envelope outlives the test body.
    e.lock = &lock;
    const auto wave = [&] {
        e.Clear();
        for (int32_t i = 0; i < 500; ++i)
            e.AppendPoint(new YEnvelopePoint(i / 499.0, 0.5 + 0.4 * std::sin(i * 0.03), 0.0));
        e.Validate();
    };
    const auto change = [&] {
        // Taken exclusively, because a helper may be copying the points at this very moment.
        YLockGuard guard(e.lock, true, kEnvelopeExclusive);
        e.ResetToLine(0.2, 0.8);
    };
    const YRect whole{0, 0, kWidth - 1, kHeight - 1};
    // The pass as the window runs it: the notice, whatever paints before the editor, the editor.
    const auto paint = [&](bool notice, const std::function<void()>& before) {
        auto pixels = std::make_unique<YBitmap>(kWidth, kHeight);
        pixels->Fill(YColor::FromArgb(0xFF101010u));
        OneGoDrawer target(pixels.get());
        YOffsetDrawer drawer(&target, {0, 0}, {kWidth, kHeight}, 0, editor, 0, nullptr);
        drawer.SetClipRectangle(whole);
        if (notice) {
            // Read before the notice goes out. A quick helper could otherwise have made its copy
            // already, and the wait would look for one more.
            const int32_t copies = lock.SharedTakes();
            editor->OnPaintComing(drawer);
            // A helper that takes the work copies the points before the change.
            if (softdraw::YPaintHelpers::Get()) lock.AwaitSharedTakesAbove(copies, std::chrono::seconds(2));
        }
        // Stands for a control painted earlier in the same pass: it runs after the notice and
        // before the editor's own paint.
        before();
        editor->PaintElement(drawer, 0);
        editor->PaintContent(drawer);
        editor->OnPaintPassEnded();
        return pixels;
    };
    const auto same = [&](const YBitmap& a, const YBitmap& b) {
        return std::memcmp(a.GetPixels(), b.GetPixels(), size_t{kWidth} * kHeight * sizeof(YColor)) == 0;
    };
    wave();
    editor->UpdateLayout();
    // The two reference pictures are painted without the notice, so no preparation from before the
    // paint can play a part in them.
    const auto plainWave = paint(false, [] {});
    change();
    const auto plainLine = paint(false, [] {});
    ASSERT_FALSE(same(*plainWave, *plainLine));
    for (int round = 0; round < 3; ++round) {
        // The wave is laid anew in each round, since the second paint of the round before turned
        // it into a line.
        wave();
        EXPECT_TRUE(same(*paint(true, [] {}), *plainWave)) << round;
        // The notice finds the wave and the paint finds the line. The picture must be the line's,
        // so a copy made at the notice has to be dropped.
        EXPECT_TRUE(same(*paint(true, change), *plainLine)) << round;
    }
    e.lock = nullptr;
}
