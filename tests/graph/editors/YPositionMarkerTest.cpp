// The scale graph's mapping and the position marker: painting with its name tag, grabbing near the
// line or on the tag, plain and fine (Ctrl) dragging, pointers, cursors and the change event.

#include "GraphEditorTestSupport.h"

#include "gui/controls/StandardControlsBSupport.h"

#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YScaleGraph.h"
#include "gui/controls/YZoomer.h"
#include "support/GalleryWindows.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace grapheditors;

namespace {

// Drives a position marker inside a graph editor and checks the value it writes, the pixels it
// maps to and the answers it gives to pointer messages. The marker works on a double owned by the
// fixture, so a test can read the result of a drag or change the value in the middle of one.
// Messages go to the editor, which passes them on to the marker, and the editor needs a layout
// before pixels mean anything. One fixture has no window and covers mapping, grabbing and the tag;
// the other shows a headless window, because putting the mouse back needs a real screen position.
struct Listener : YEventTarget {
    int32_t changes = 0;
    void OnChanged(YNotifyEventArgs&) { ++changes; }
};

struct Marker : ::testing::Test {
    YControl parent{nullptr, YString("p")};
    YGraphEditor* editor = nullptr;
    YPositionMarker marker;
    double position = 0.5;
    Listener listener;

    void SetUp() override {
        editor = new YGraphEditor(&parent, YString("graph"));
        editor->SetSize({400, 300});
        editor->UpdateLayout();
        // The marker keeps a pointer to the fixture's position, so a drag is visible there at
        // once.
        marker.value = &position;
        marker.name = YString("Start");
        marker.changed.Connect<&Listener::OnChanged>(&listener);
        editor->AddGraph(&marker, false);
    }
    // Finger 0 stands for the mouse, other numbers for touches. The result is 1 when the marker
    // took the message and 0 when it did not.
    int32_t Send(int32_t type, YPoint at, uint8_t state = 0, int32_t finger = 0) {
        YControlMessage m;
        m.type = type;
        m.position = {at.x, at.y};
        m.inputState = state;
        m.finger = finger;
        return editor->OnMessage(m);
    }
    // Cuts the fraction off, whereas the tests that compare with the tag or the drag result round,
    // so the two can differ by one pixel.
    int32_t LinePixel() const { return static_cast<int32_t>(marker.XToPixel(position)); }
    // A row near the plot's bottom stays clear of the tag, which sits at the top by default, so
    // only the line can be hit.
    int32_t Row() const { return editor->GetPlotRect().bottom - 20; }
};

} // namespace

TEST_F(Marker, TheMappingFollowsTheViewOnlyWhenItsFlagSaysSo) {
    const YRect& plot = editor->GetPlotRect();
    marker.rangeX[1] = 4;
    // The view starts at 0.5 and is 0.25 long; over a range of 0 to 4 that shows the values 2 to
    // 3, which land on the plot's edges.
    editor->GetZoomerX()->SetRange(0, 1, 0.5, 0.25, true);
    EXPECT_DOUBLE_EQ(marker.XToPixel(2), plot.left);
    EXPECT_DOUBLE_EQ(marker.XToPixel(3), plot.right);
    marker.flags &= static_cast<uint8_t>(~YGraph::kFollowViewX);
    // The mapping is computed ahead of use, so it is refreshed after the flag changes.
    marker.UpdateTransform(*editor);
    EXPECT_DOUBLE_EQ(marker.XToPixel(0), plot.left);
    EXPECT_DOUBLE_EQ(marker.XToPixel(4), plot.right);
    EXPECT_DOUBLE_EQ(marker.PixelToX(plot.right), 4);
    EXPECT_DOUBLE_EQ(marker.YToPixel(0), plot.bottom);
    // A view of no width maps without dividing by zero.
    marker.flags |= YGraph::kFollowViewX;
    editor->SetView(0.5, 0.5, 0, 1);
    marker.UpdateTransform(*editor);
    EXPECT_TRUE(std::isfinite(marker.XToPixel(2)));
    EXPECT_TRUE(std::isfinite(marker.PixelToX(100)));
}

TEST_F(Marker, WithoutAValueItIsAbsent) {
    marker.value = nullptr;
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    marker.Paint(*editor, drawer);
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_EQ(marker.OnMessage(*editor, *std::make_unique<YControlMessage>()), 0);
    // The point is computed from the fixture's position, not from the marker's value, so it lies
    // exactly where the line would be and -1 can only come from the null value.
    EXPECT_EQ(marker.GetCursor(*editor, {LinePixel(), Row()}), -1);
}

TEST_F(Marker, ItIsGrabbedNearItsLineOrOnItsTagAndDraggedWithinItsRange) {
    const int32_t line = LinePixel();
    const long rounded = std::lround(marker.XToPixel(position));
    // Seven pixels is the furthest distance that still grabs the line; the eighth is refused by
    // both the press and the cursor.
    EXPECT_EQ(Send(YControlMessage::kLeftDown, {line + 8, Row()}), 0);
    EXPECT_EQ(marker.GetCursor(*editor, {line + 8, Row()}), -1);
    EXPECT_EQ(marker.GetCursor(*editor, {line + 7, Row()}), 12);
    EXPECT_EQ(Send(YControlMessage::kLeftDown, {line + 7, Row()}), 1);
    EXPECT_EQ(marker.dragPointer, 0);
    // The grab offset keeps the line where it was relative to the pointer.
    Send(YControlMessage::kMove, {line + 17, Row()});
    // The pointer went from line + 7 to line + 17, so the line moves by 10 from its rounded pixel
    // instead of jumping under the pointer.
    EXPECT_NEAR(marker.XToPixel(position), rounded + 10, 1e-9);
    EXPECT_EQ(listener.changes, 1);
    Send(YControlMessage::kMove, {editor->GetPlotRect().right + 100, Row()});
    // A pointer beyond the plot holds the value at the end of the range.
    EXPECT_DOUBLE_EQ(position, 1.0);
    // Another pointer's release does not end the drag; its own does.
    EXPECT_EQ(Send(YControlMessage::kLeftUp, {0, 0}, 0, 3), 0);
    EXPECT_EQ(marker.dragPointer, 0);
    EXPECT_EQ(Send(YControlMessage::kLeftUp, {0, 0}), 1);
    EXPECT_EQ(marker.dragPointer, -1);
    EXPECT_EQ(Send(YControlMessage::kMove, {line, Row()}), 0);
    // A touch pointer grabs within the same distance as the mouse.
    const int32_t end = LinePixel();
    EXPECT_EQ(Send(YControlMessage::kLeftDown, {end - 8, Row()}, 0, 2), 0);
    EXPECT_EQ(Send(YControlMessage::kLeftDown, {end - 7, Row()}, 0, 2), 1);
    EXPECT_EQ(marker.dragPointer, 2);
}

TEST_F(Marker, CtrlMovesItFinelyAndNeverOutOfTheUnitRange) {
    const int32_t line = LinePixel();
    Send(YControlMessage::kLeftDown, {line, Row()});
    Send(YControlMessage::kMove, {line + 100, Row()}, YControlMessage::kControl);
    // With Ctrl a pixel is worth 0.0002 whatever the plot's width: 100 pixels add 0.02 to 0.5.
    EXPECT_NEAR(position, 0.52, 1e-12);
    // Writing the value during the drag shows that a fine move adds to the current value: from
    // 0.999 it passes 1 and is held there, while counting from the 0.5 at the press would not
    // reach it.
    position = 0.999;
    Send(YControlMessage::kMove, {line + 200, Row()}, YControlMessage::kControl);
    EXPECT_DOUBLE_EQ(position, 1.0);
    Send(YControlMessage::kLeftUp, {line, Row()});
}

TEST_F(Marker, TheTagSitsBesideTheLineAsItsSideSaysAndCanBeGrabbed) {
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    const int32_t x = static_cast<int32_t>(std::lround(marker.XToPixel(position)));
    marker.labelSide = 255;
    // Painting is what places the tag's rectangle, so each change of side, position or name is
    // painted before it is checked.
    marker.Paint(*editor, drawer);
    EXPECT_EQ(marker.labelRect.right, x);
    EXPECT_EQ(marker.labelRect.top, editor->GetPlotRect().top);
    marker.labelSide = 1;
    marker.labelPosition = 1;
    marker.Paint(*editor, drawer);
    EXPECT_EQ(marker.labelRect.left, x);
    EXPECT_EQ(marker.labelRect.bottom, editor->GetPlotRect().bottom);
    // On the tag, far from the line, the marker is grabbed.
    const YPoint onTag{marker.labelRect.right - 1, marker.labelRect.bottom - 2};
    // Makes sure the point is out of the line's seven-pixel reach, so that the grab can only come
    // from the tag.
    ASSERT_GE(onTag.x - x, 8);
    EXPECT_EQ(Send(YControlMessage::kLeftDown, onTag), 1);
    Send(YControlMessage::kLeftUp, onTag);

    marker.name = YString();
    marker.Paint(*editor, drawer);
    EXPECT_TRUE(marker.labelRect.IsEmpty());
    // Without a name the tag's area is empty, and the same point no longer grabs anything.
    EXPECT_EQ(Send(YControlMessage::kLeftDown, onTag), 0);
}

namespace {

// A marker in a shown window, where the pointer can be put back.
class ShownMarker : public kwtest::GalleryTest<ctlb::DejaVuStyle> {
protected:
    void SetUp() override {
        gallery.StartHeadless();
        style = ctlb::MakeStyle(1);
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("markers"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        editor = new YGraphEditor(window.get(), YString("editor"));
        editor->SetRect({0, 0, 399, 259});
        marker.value = &position;
        editor->AddGraph(&marker, false);
        window->CreateWindow(YString("Markers"), {400, 260});
        window->MoveWindowOnScreen({0, 0});
        window->ShowWindow();
        editor->UpdateLayout();
    }
    void Send(int32_t type, YPoint at, uint8_t state, int32_t finger) {
        // The editor takes positions relative to its window, so its own offset is added to the
        // plot coordinates.
        const YPoint origin = editor->GetPositionInWindow();
        YControlMessage m;
        m.type = type;
        m.position = {origin.x + at.x, origin.y + at.y};
        m.inputState = state;
        m.finger = finger;
        editor->OnMessage(m);
    }

    YGraphEditor* editor = nullptr;
    YPositionMarker marker;
    double position = 0.5;
};

} // namespace

// The mouse is put back where the fine drag holds it; a finger cannot be, so each of its moves
// counts from the last one instead of from where the drag began.
TEST_F(ShownMarker, AFineDragPutsTheMouseBackButCountsATouchFromItsLastMove) {
    const auto line = static_cast<int32_t>(std::lround(marker.XToPixel(position)));
    const int32_t row = editor->GetPlotRect().bottom - 20;
    struct Case {
        int32_t finger;
        double after; // the value after moves 10 and then 20 pixels right of the press
        bool putBack;
    };
    // At 0.0002 per pixel the mouse adds 10 and then 20 pixels, as it was back at the press in
    // between: 0.002 + 0.004. The touch adds 10 and then the 10 since its last move: 0.004 in
    // total.
    for (const Case c : {Case{0, 0.5 + 0.002 + 0.004, true}, Case{1, 0.5 + 0.004, false}}) {
        SCOPED_TRACE(c.finger);
        position = 0.5;
        const YPoint press{line, row};
        const YPoint pressOnScreen = editor->ClientToScreen(press);
        Send(YControlMessage::kLeftDown, press, 0, c.finger);
        // The pointer is really moved before the message is sent, for the touch as well, so that
        // staying 10 pixels to the right proves nobody put it back.
        platform::window::InjectMouseMove({pressOnScreen.x + 10, pressOnScreen.y});
        Send(YControlMessage::kMove, {line + 10, row}, YControlMessage::kControl, c.finger);
        EXPECT_EQ(platform::window::GetCursorPos().x, c.putBack ? pressOnScreen.x : pressOnScreen.x + 10);
        platform::window::InjectMouseMove({pressOnScreen.x + 20, pressOnScreen.y});
        Send(YControlMessage::kMove, {line + 20, row}, YControlMessage::kControl, c.finger);
        EXPECT_NEAR(position, c.after, 1e-12);
        Send(YControlMessage::kLeftUp, {line + 20, row}, 0, c.finger);
    }
}
