// The graph editor scripted through its messages: layout and margins, graphs and their list, the
// view and its zoomers, wheel and Alt gestures, keys, a graph's point dragged with snapping to the
// grid lines drawn last, help texts, hover texts, painting order and the editor's own label
// spacing, and views of no width.

#include "GraphEditorTestSupport.h"

#include "graph/YGraphViewRange.h"
#include "graph/editors/YGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YGraphGrid.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/settings/YGlobalSettings.h"
#include "xml/YXMLItem.h"

#include "core/streams/YMemoryStream.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace grapheditors;

namespace {

// A graph that records what the editor asks of it and, when draggable, moves a point along X with
// the left button, snapped to the grid.
class ProbeGraph : public YGraph {
public:
    std::vector<int32_t> messages;
    // Shared by several graphs, each adding its own tag, so that one list shows the order they
    // painted in. Null means that painting leaves no record.
    std::vector<std::string>* order = nullptr;
    std::string tag;
    YString hover;
    int32_t transforms = 0;
    int32_t cursor = -1;
    bool draggable = false;
    bool dragging = false;
    double pointX = 0;
    // Handed out by GetRange in this order; range[1] is the value that becomes the editor's xHigh.
    double range[4] = {0, 1, 0, 1};
    const char* helpName = "";

    void GetRange(double& a, double& b, double& c, double& d) override {
        a = range[0];
        b = range[1];
        c = range[2];
        d = range[3];
    }
    void UpdateTransform(YGraphEditor&) override { ++transforms; }
    void Paint(YGraphEditor& editor, YDrawer&) override {
        if (order) order->push_back(tag);
        // The text is handed over anew in each paint, so emptying hover takes effect at the next
        // one.
        if (!hover.IsEmpty()) editor.SetHoverText(hover, YColor::FromArgb(0xFF102030u));
    }
    int32_t GetCursor(YGraphEditor&, YPoint) override { return cursor; }
    int32_t OnMessage(YGraphEditor& editor, YControlMessage& message) override {
        // Recorded before the draggable check, so a passive graph also shows which messages it was
        // offered.
        messages.push_back(message.type);
        // 0 leaves the message unhandled and the editor can act on it itself; the drag branches
        // below return 1 to claim it.
        if (!draggable) return 0;
        // Messages carry window coordinates, while PixelToView takes the control's own.
        const YPoint at = editor.WindowToControl(message.position);
        if (message.type == YControlMessage::kLeftDown) {
            dragging = true;
            return 1;
        }
        // A move counts only between a press and its release; others are returned as unhandled.
        if (message.type == YControlMessage::kMove && dragging) {
            // Pixel to view value first, then to the nearest snap position, so pointX ends on a
            // line's exact value and not on a pixel's.
            pointX = editor.SnapX(editor.PixelToView(at).x);
            return 1;
        }
        if (message.type == YControlMessage::kLeftUp && dragging) {
            dragging = false;
            return 1;
        }
        return 0;
    }
    bool SaveState(YXMLItem& state) override {
        YVariant v;
        v.SetInt32(stateValue);
        state.SetAttribute(YHashedString("v"), v);
        return true;
    }
    void LoadState(const YXMLItem& state) override {
        YString text;
        // A missing attribute reads as -1, which differs from the initial 0 and from the values
        // the tests save.
        state.GetAttributeText(text, YHashedString("v"), YString("-1"));
        stateValue = static_cast<int32_t>(text.ToInteger());
    }
    int32_t stateValue = 0;
    std::vector<int32_t> documentedAtLevel;
    void WriteDocumentation(YGraphEditor&, YDocumentationContext& context) override {
        // Noted at the time of the call, because the editor raises the level only while its graphs
        // are written and puts it back afterwards.
        documentedAtLevel.push_back(context.level);
    }
    void SaveHelpText(YXMLItem& help) override {
        // Without a name nothing is written, and the editor's help then has no section for this
        // graph.
        if (!*helpName) return;
        YVariant v;
        v.SetText(YString::FromCString(helpName));
        help.SetAttribute(YHashedString("controlname"), v);
        v.SetText(YString("C"));
        help.SetAttribute(YHashedString("control"), v);
        for (const char* line : {"A", "B"}) help.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(line));
    }
};

// An editor of 400 by 300 pixels in a bare parent, driven by direct calls to OnMessage. The editor
// outlives the graphs that a test declares locally, so each of them has to leave the editor's list
// when it is destroyed.
struct Editor : ::testing::Test {
    YControl parent{nullptr, YString("p")};
    // Created with parent as its parent and not deleted by the fixture; a test that deletes it
    // early sets this to null.
    YGraphEditor* editor = nullptr;

    void SetUp() override {
        editor = new YGraphEditor(&parent, YString("graph"));
        editor->SetSize({400, 300});
        editor->UpdateLayout();
    }
    YControlMessage Message(int32_t type, YPoint at, uint8_t state = 0) {
        YControlMessage m;
        m.type = type;
        // Control coordinates serve as window coordinates here, since the editor is not moved away
        // from its parent's corner.
        m.position = {at.x, at.y};
        m.inputState = state;
        return m;
    }
    int32_t Send(int32_t type, YPoint at, uint8_t state = 0, int32_t wheel = 0, uint32_t key = 0) {
        YControlMessage m = Message(type, at, state);
        m.wheelDelta = wheel;
        m.key = key;
        return editor->OnMessage(m);
    }
    YPoint Middle() const {
        const YRect& p = editor->GetPlotRect();
        return {(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    }
    double XPage() const { return editor->GetXEnd() - editor->GetXStart(); }
    double YPage() const { return editor->GetYEnd() - editor->GetYStart(); }
};

} // namespace

TEST_F(Editor, ANewEditorShowsEverythingAndItsMarginsFollowTheLabelFlags) {
    EXPECT_EQ(editor->GetXStart(), 0);
    EXPECT_EQ(editor->GetXEnd(), 1);
    EXPECT_EQ(editor->GetYStart(), 0);
    EXPECT_EQ(editor->GetYEnd(), 1);
    EXPECT_TRUE(editor->GetZoomerX()->IsVisible());
    EXPECT_TRUE(editor->GetZoomerY()->IsVisible());
    int32_t l = 0, t = 0, r = 0, b = 0;
    editor->GetMargins(l, t, r, b);
    EXPECT_EQ(l, 41);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(b, 17);
    const YRect client = editor->GetEditorClientRect();
    EXPECT_EQ(editor->GetPlotRect().left, 41);
    EXPECT_EQ(editor->GetPlotRect().bottom, client.bottom - 17);
    EXPECT_LT(client.right, 399) << "the Y zoomer takes the right side";
    editor->flags1 &= static_cast<uint8_t>(~(YGraphEditor::kLabelsX | YGraphEditor::kLabelsLeftY));
    editor->flags2 &= static_cast<uint8_t>(~(YGraphEditor::kLabelsRightY | YGraphEditor::kAxisLines));
    // The margins follow the flags at once; only the zoomers and the plot rectangle need
    // UpdateLayout.
    editor->GetMargins(l, t, r, b);
    EXPECT_EQ(l + t + r + b, 0);
    // Without vertical zoom the Y zoomer goes and the plot takes its room.
    editor->flags1 &= static_cast<uint8_t>(~YGraphEditor::kZoomY);
    editor->UpdateLayout();
    EXPECT_FALSE(editor->GetZoomerY()->IsVisible());
    // With no margins and no Y zoomer the plot reaches the last of the 400 columns.
    EXPECT_EQ(editor->GetPlotRect().right, 399);
}

TEST_F(Editor, GraphsJoinInOrderTakeTheRangeOnceAndLeaveWhenDeleted) {
    auto first = std::make_unique<ProbeGraph>();
    auto second = std::make_unique<ProbeGraph>();
    auto third = std::make_unique<ProbeGraph>();
    first->range[1] = 10;
    second->range[1] = 20;
    editor->AddGraph(first.get(), true);
    editor->AddGraph(second.get(), true);
    editor->AddGraph(third.get(), false);
    // The second graph asks for its range to be taken too, but the first one's 10 stands and 20 is
    // ignored.
    EXPECT_EQ(editor->xHigh, 10);
    EXPECT_EQ(first->owner, editor);
    // Joining transforms a graph once, and the two graphs added later don't transform it again.
    EXPECT_EQ(first->transforms, 1);
    editor->UpdateLayout();
    EXPECT_EQ(first->transforms, 2);
    // Destroying a graph takes it out of the editor's list; the remaining ones keep their order.
    second.reset();
    ASSERT_EQ(editor->GetGraphs().size(), 2u);
    EXPECT_EQ(editor->GetGraphs()[0], first.get());
    EXPECT_EQ(editor->GetGraphs()[1], third.get());
    // The editor goes first, as when graphs are members of the window that holds it.
    delete editor;
    editor = nullptr;
    // The editor clears the back pointer as it goes, so the graphs destroyed below don't reach
    // into a deleted editor.
    EXPECT_EQ(first->owner, nullptr);
    first.reset();
    third.reset();
}

TEST_F(Editor, AStyleChangeLaysTheEditorAndItsGraphsOutAgain) {
    auto graph = std::make_unique<ProbeGraph>();
    editor->AddGraph(graph.get(), true);
    const int32_t before = graph->transforms;
    parent.ReapplyStyle();
    // The parent's style change reaches the child editor, whose new layout transforms each graph
    // exactly once.
    EXPECT_EQ(graph->transforms, before + 1);
}

TEST(GraphColor, ExplicitColourOpacityAndTheLeastAlpha) {
    YControl parent(nullptr, YString("p"));
    YGraphEditor editor(&parent, YString("g"));
    YRecordingDrawer drawer;
    // The style's colour for the graph. Its alpha of 200 also scales that of an explicit colour.
    drawer.colors[1] = YColor{10, 20, 30, 200};
    struct Case {
        YColor explicitColor;
        float opacity;
        YColor expected;
    };
    // An explicit colour with alpha 0 counts as unset and gives way to the style's. Otherwise the
    // alphas and the opacity multiply: 128 * 200 / 255 * 0.5 is about 50. An opacity of 0 still
    // gives alpha 1, the least allowed.
    const Case cases[] = {
        {{255, 255, 255, 0}, 1.0f, {10, 20, 30, 200}},
        {{1, 2, 3, 255}, 1.0f, {1, 2, 3, 200}},
        {{1, 2, 3, 128}, 0.5f, {1, 2, 3, 50}},
        {{255, 255, 255, 0}, 0.5f, {10, 20, 30, 100}},
        {{255, 255, 255, 0}, 0.0f, {10, 20, 30, 1}},
    };
    for (const Case& c : cases) {
        YGraph graph;
        graph.explicitColor = c.explicitColor;
        graph.opacity = c.opacity;
        EXPECT_EQ(graph.GetColor(editor, drawer), c.expected) << c.opacity << " " << int(c.explicitColor.alpha);
    }
}

TEST_F(Editor, TheViewFollowsTheZoomersAndABoundModelKeepsIt) {
    // The last two numbers are position and page, so the view ends at 0.25 + 0.5 = 0.75.
    editor->GetZoomerY()->SetRange(0, 1, 0.25, 0.5, true);
    EXPECT_DOUBLE_EQ(editor->GetYStart(), 0.25);
    EXPECT_DOUBLE_EQ(editor->GetYEnd(), 0.75);
    editor->GetZoomerX()->SetRange(0, 1, 0.1, 0.2, true);
    EXPECT_DOUBLE_EQ(editor->GetXStart(), 0.1);
    // The double nearest to the computed sum 0.1 + 0.2, which is not quite 0.3.
    EXPECT_DOUBLE_EQ(editor->GetXEnd(), 0.30000000000000004);

    YGraphViewRange model;
    model.MinX = 0.4;
    model.MaxX = 0.6;
    // Locks the Y zoomer once the model is bound, so the wheel below may change X only.
    model.LY = true;
    editor->BindView(model);
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->GetPosition(), 0.4);
    EXPECT_TRUE(editor->GetZoomerY()->IsLocked());
    Send(YControlMessage::kWheel, Middle(), 0, -120);
    // A notch down divides the page by 0.8: 0.2 / 0.8 = 0.25. The result is read from the model,
    // which shows that the editor writes its view back.
    EXPECT_NEAR(model.MaxX - model.MinX, 0.25, 1e-12) << "the model holds the view";
    EXPECT_EQ(model.MinY, 0) << "the locked Y zoomer stays";
}

TEST_F(Editor, TheWheelZoomsOneStepAroundThePointerOrScrolls) {
    const YPoint at = Middle();
    const YPointF before = editor->PixelToView(at);
    // 360 is three notches of 120, yet the page shrinks by a single factor of 0.8.
    EXPECT_EQ(Send(YControlMessage::kWheel, at, 0, 360), 1);
    EXPECT_NEAR(XPage(), 0.8, 1e-12) << "one step whatever the number of notches";
    EXPECT_NEAR(YPage(), 0.8, 1e-12);
    const YPointF after = editor->PixelToView(at);
    EXPECT_NEAR(after.x, before.x, 1e-9) << "the point under the pointer stays";
    EXPECT_NEAR(after.y, before.y, 1e-9);
    Send(YControlMessage::kWheel, at, 0, -120);
    // Zooming out is the exact inverse, 0.8 / 0.8 = 1, so the whole range shows again.
    EXPECT_NEAR(XPage(), 1.0, 1e-12);

    // Zooms in first, because a bar whose page covers the whole range has nowhere to scroll.
    Send(YControlMessage::kWheel, at, 0, 120);
    YScrollBar* bar = editor->GetZoomerX()->GetScrollBar();
    const int32_t position = bar->GetPosition();
    const int32_t step = bar->GetLineStep();
    EXPECT_EQ(Send(YControlMessage::kWheel, at, YControlMessage::kShift, 120), 1);
    // With Shift a notch up moves the horizontal bar back by one line step and leaves the zoom
    // alone.
    EXPECT_EQ(bar->GetPosition(), position - step);
    EXPECT_NEAR(editor->GetXStart(), editor->GetZoomerX()->GetPosition(), 1e-12);

    // Over the Y labels the Y axis zooms even when vertical zoom is off and the zoomer locked.
    editor->flags1 &= static_cast<uint8_t>(~YGraphEditor::kZoomY);
    editor->GetZoomerY()->SetLock(YBinding<bool>(true), false);
    const double yPage = YPage();
    // Column 5 lies in the left margin, which is 41 pixels wide and holds the Y labels.
    Send(YControlMessage::kWheel, {5, at.y}, 0, 120);
    EXPECT_NEAR(YPage(), yPage * 0.8, 1e-12);
    Send(YControlMessage::kWheel, at, 0, 120);
    EXPECT_NEAR(YPage(), yPage * 0.8, 1e-12) << "inside the plot the disabled axis stays";
}

TEST_F(Editor, AnAltDragZoomsIntoItsRectangleOnBothAxes) {
    // Vertical zoom is switched off on purpose: the wheel respects that flag inside the plot, but
    // the rectangle still zooms both axes.
    editor->flags1 &= static_cast<uint8_t>(~YGraphEditor::kZoomY);
    editor->UpdateLayout();
    const YRect p = editor->GetPlotRect();
    const YPoint from{p.left + (p.right - p.left) / 4, p.top + (p.bottom - p.top) / 4};
    const YPoint to{p.left + (p.right - p.left) / 2, p.top + (p.bottom - p.top) / 2};
    // Both corners are converted before the drag, since the zoom changes what a pixel stands for.
    const YPointF a = editor->PixelToView(from);
    const YPointF b = editor->PixelToView(to);
    EXPECT_EQ(Send(YControlMessage::kLeftDown, from, YControlMessage::kAlt), 1);
    // While the rectangle is being drawn the hit area is 2, wherever a plain hover would have
    // given another.
    EXPECT_EQ(editor->GetHitArea(to), 2);
    EXPECT_EQ(Send(YControlMessage::kMove, to, YControlMessage::kAlt), 1);
    // Released without Alt: a drag once begun is finished by the button alone.
    EXPECT_EQ(Send(YControlMessage::kLeftUp, to), 1);
    EXPECT_NEAR(editor->GetXStart(), a.x, 1e-12);
    EXPECT_NEAR(editor->GetXEnd(), b.x, 1e-12);
    // Pixel rows grow downwards and view values upwards, so the lower corner b gives the start and
    // the upper corner a the end.
    EXPECT_NEAR(editor->GetYStart(), b.y, 1e-12);
    EXPECT_NEAR(editor->GetYEnd(), a.y, 1e-12);
    EXPECT_EQ(editor->flags1 & YGraphEditor::kZoomDrag, 0);

    // A rectangle of no width ends the drag without zooming.
    const double page = XPage();
    Send(YControlMessage::kLeftDown, to, YControlMessage::kAlt);
    Send(YControlMessage::kMove, {to.x, to.y + 20}, YControlMessage::kAlt);
    // The release is still claimed although nothing zooms, because it belongs to the drag.
    EXPECT_EQ(Send(YControlMessage::kLeftUp, {to.x, to.y + 20}), 1);
    EXPECT_DOUBLE_EQ(XPage(), page);
}

TEST_F(Editor, AnAltCtrlDragKeepsTheViewPointUnderThePointer) {
    const YPoint at = Middle();
    // Two steps leave a page of 0.64. At full view there would be no room to scroll and the
    // grabbed point couldn't follow the pointer.
    Send(YControlMessage::kWheel, at, 0, 120);
    Send(YControlMessage::kWheel, at, 0, 120);
    const YPoint from{at.x - 30, at.y - 20};
    const YPoint to{at.x + 10, at.y + 15};
    const YPointF grabbed = editor->PixelToView(from);
    const uint8_t altCtrl = YControlMessage::kAlt | YControlMessage::kControl;
    EXPECT_EQ(Send(YControlMessage::kLeftDown, from, altCtrl), 1);
    EXPECT_EQ(editor->GetHitArea(at), 9);
    EXPECT_EQ(Send(YControlMessage::kMove, to, altCtrl), 1);
    const YPointF now = editor->PixelToView(to);
    // The view value grabbed at the press now lies under the new pointer position, 40 pixels to
    // the right and 35 down.
    EXPECT_NEAR(now.x, grabbed.x, 1e-9);
    EXPECT_NEAR(now.y, grabbed.y, 1e-9);
    Send(YControlMessage::kLeftUp, to);
    EXPECT_EQ(editor->flags1 & (YGraphEditor::kScrollDrag | YGraphEditor::kZoomDrag), 0);
}

TEST_F(Editor, DoubleClicksKeysAndOtherInputReachTheRightPlace) {
    ProbeGraph graph;
    editor->AddGraph(&graph, false);
    const YPoint at = Middle();
    // With Alt a right double click zooms in one step to 0.8, and a left one zooms out again.
    EXPECT_EQ(Send(YControlMessage::kRightDoubleClick, at, YControlMessage::kAlt), 1);
    EXPECT_NEAR(XPage(), 0.8, 1e-12);
    EXPECT_EQ(Send(YControlMessage::kLeftDoubleClick, at, YControlMessage::kAlt), 1);
    EXPECT_NEAR(XPage(), 1.0, 1e-12);
    // Alt with Shift is no zoom: the graph gets it.
    Send(YControlMessage::kRightDoubleClick, at, YControlMessage::kAlt | YControlMessage::kShift);
    EXPECT_NEAR(XPage(), 1.0, 1e-12);
    ASSERT_FALSE(graph.messages.empty());
    EXPECT_EQ(graph.messages.back(), YControlMessage::kRightDoubleClick);

    Send(YControlMessage::kWheel, at, 0, 120);
    YScrollBar* bar = editor->GetZoomerY()->GetScrollBar();
    const int32_t position = bar->GetPosition();
    // Key 40 is the down arrow, which moves the vertical bar by one line step. The step above
    // zoomed in to give the bar room.
    EXPECT_EQ(Send(YControlMessage::kKeyDown, at, 0, 0, 40), 1);
    EXPECT_NEAR(bar->GetPosition(), position + bar->GetLineStep(), 1) << "the zoomer maps the bar back through its range";
    // The Y zoomer counts from the top and the view from the bottom, so the zoomer's position is
    // the distance of the view's end from 1.
    EXPECT_NEAR(editor->GetYEnd(), 1 - editor->GetZoomerY()->GetPosition(), 1e-12);
    const size_t seen = graph.messages.size();
    // Key 38 is the up arrow. The probe returns 0 for it, so the 1 comes from the editor itself.
    EXPECT_EQ(Send(YControlMessage::kKeyUp, at, 0, 0, 38), 1) << "arrow key-ups are swallowed";
    EXPECT_EQ(graph.messages.size(), seen + 1) << "after the graphs had their turn";

    // A graph that is not shown gets nothing; cursors come from graphs first.
    graph.cursor = 6;
    EXPECT_EQ(editor->GetHitArea(at), 6);
    // Hidden, the graph is passed over for messages and also for the cursor, although its cursor
    // is still 6.
    graph.flags &= static_cast<uint8_t>(~YGraph::kShown);
    Send(YControlMessage::kMove, at);
    EXPECT_EQ(graph.messages.size(), seen + 1);
    EXPECT_NE(editor->GetHitArea(at), 6);
    // Column 2 is in the left label margin, and the next check's point, 3 pixels below the plot,
    // in the bottom one of 17 pixels; each has its own hit area.
    EXPECT_EQ(editor->GetHitArea({2, at.y}), 11);
    EXPECT_EQ(editor->GetHitArea({at.x, editor->GetPlotRect().bottom + 3}), 12);
}

TEST_F(Editor, APointDraggedByAGraphSnapsToTheGridLinesDrawnLast) {
    // Without drawn grid lines nothing snaps.
    EXPECT_DOUBLE_EQ(editor->SnapX(0.123), 0.123);
    // The view's two ends are candidates along with the lines, so 0.2 goes to 0 (0.2 away) and not
    // to 0.5 (0.3 away), while 0.75 lies midway between 0.5 and 1.
    editor->GetSnapPositionsX() = {0.5};
    EXPECT_DOUBLE_EQ(editor->SnapX(0.49), 0.5);
    EXPECT_DOUBLE_EQ(editor->SnapX(0.2), 0);
    EXPECT_DOUBLE_EQ(editor->SnapX(0.75), 1) << "a tie goes up";
    // A value outside the view lands on the nearer end.
    EXPECT_DOUBLE_EQ(editor->SnapX(-3), 0);
    EXPECT_DOUBLE_EQ(editor->SnapX(7), 1);

    YGraphGrid grid;
    grid.SetNumberedLines(0, 100, 20);
    editor->xGrid = &grid;
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    // The paint is what fills the snap positions, replacing the 0.5 set by hand, so it has to come
    // before the drag.
    editor->PaintContent(drawer);
    ProbeGraph graph;
    graph.draggable = true;
    editor->AddGraph(&graph, false);
    const YRect p = editor->GetPlotRect();
    // The inverse of PixelToView for the view from 0 to 1, rounded to a whole pixel. The rounding
    // doesn't show in the results, because snapping returns the line's own value.
    const auto pixelOf = [&](double x) { return static_cast<int32_t>(std::lround(p.left + x * (p.right - p.left))); };
    EXPECT_EQ(Send(YControlMessage::kLeftDown, {pixelOf(0.1), 100}), 1);
    Send(YControlMessage::kMove, {pixelOf(0.33), 100});
    // 0.33 is 0.02 away from the line at 0.35 and 0.03 away from the one at 0.30.
    EXPECT_DOUBLE_EQ(graph.pointX, 0.35) << "the bare level-1 lines lie every 5 %";
    Send(YControlMessage::kMove, {pixelOf(0.61), 100});
    EXPECT_DOUBLE_EQ(graph.pointX, 0.6);
    EXPECT_EQ(Send(YControlMessage::kLeftUp, {pixelOf(0.61), 100}), 1);
    // The grid is a local that goes before the editor does, so the editor must not keep the
    // pointer.
    editor->xGrid = nullptr;
}

TEST_F(Editor, HelpListsTheGesturesAndTheShownGraphs) {
    ProbeGraph named;
    named.helpName = "N";
    ProbeGraph unnamed;
    editor->AddGraph(&named, false);
    editor->AddGraph(&unnamed, false);
    YXMLItem help(YString("help"));
    editor->SaveHelpText(help);
    YString text;
    help.GetAttributeText(text, YHashedString("controlname"), YString());
    EXPECT_EQ(Text(text), "Graph editor");
    // The gestures for both axes; switching vertical zoom off below leaves one of the four.
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 4);
    help.GetAttributeText(text, YHashedString("info"), YString());
    // The graph's name becomes the header, its control text follows and each item a list entry.
    // The unnamed graph adds nothing.
    EXPECT_EQ(Text(text), "<header1>N</header1>C<li>A</li><li>B</li>");

    editor->flags1 &= static_cast<uint8_t>(~YGraphEditor::kZoomY);
    named.flags &= static_cast<uint8_t>(~YGraph::kShown);
    YXMLItem fewer(YString("help"));
    editor->SaveHelpText(fewer);
    EXPECT_EQ(fewer.CountSubItems(YString("controlitem")), 1);
    // With no section to show, the attribute is left out altogether and not written empty.
    EXPECT_FALSE(fewer.HasAttribute(YHashedString("info")));
}

// The documentation generator collects a control's help through its own writer: the editor's kind,
// its gestures and the sections of its graphs reach the pages.
TEST_F(Editor, TheDocumentationCollectsTheEditorsOwnHelp) {
    YEnvelopeGraph graph;
    editor->SetHelpText(YString("<name>Shape</name> edits it."));
    editor->AddGraph(&graph, true);
    YXMLItem help(YString("help"));
    CollectControlHelp(*editor, help);
    YString text;
    help.GetAttributeText(text, YHashedString("controlname"), YString());
    EXPECT_EQ(Text(text), "Graph editor");
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 4);
    help.GetAttributeText(text, YHashedString("info"), YString());
    // Searching backwards from position 0 makes this a test of how the text starts: the editor's
    // own help comes first, then the graph's section.
    EXPECT_EQ(Text(text).rfind("<name>Shape</name> edits it.<header1>Envelope graph</header1>Envelope graph provides", 0), 0u)
        << Text(text);
}

TEST_F(Editor, AHoverTextSetByAGraphShowsOnceAndGraphsPaintInTheirPasses) {
    std::vector<std::string> order;
    ProbeGraph a, b, c;
    a.tag = "a";
    b.tag = "b";
    c.tag = "c";
    for (ProbeGraph* g : {&a, &b, &c}) {
        g->order = &order;
        editor->AddGraph(g, false);
    }
    // Moves a to the second pass, which runs after the other graphs are done.
    a.flags |= YGraph::kSecondPass;
    b.hover = YString("hello");
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    editor->PaintContent(drawer);
    // Graphs paint from the last added to the first, so c comes before b, and the second pass ends
    // with a.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    // The quotes around the text make this match a whole label and not part of a longer one.
    const auto shows = [&drawer](const std::string& text) {
        for (const std::string& call : drawer.calls)
            if (call.rfind("PaintAlignedText", 0) == 0 && call.find("\"" + text + "\"") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows("hello"));
    EXPECT_EQ(Text(editor->GetHoverText()), "hello");
    b.hover = YString();
    // The drawer keeps adding to its record, so the first paint's calls must go or the old label
    // would be found again.
    drawer.calls.clear();
    editor->PaintContent(drawer);
    EXPECT_FALSE(shows("hello"));
    // Each paint starts with no hover text; one that no graph sets again is gone.
    EXPECT_TRUE(editor->GetHoverText().IsEmpty());
}

TEST_F(Editor, ItsOwnSpacingLabelsEvenlyAndAFailingLabelStopsOnlyTheAxes) {
    editor->SetSize({300 + 41 + 5 + 200, 300});
    editor->flags1 &= static_cast<uint8_t>(~YGraphEditor::kZoomY);
    editor->UpdateLayout();
    // The margins take 41 pixels on the left and 5 on the right, which leaves a plot exactly 300
    // wide.
    editor->SetSize({300 + 41 + 5, 300});
    editor->UpdateLayout();
    const YRect p = editor->GetPlotRect();
    ASSERT_EQ(p.right - p.left + 1, 300);
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    editor->PaintContent(drawer);
    std::vector<std::string> centred;
    // Picks the labels of the X axis by their drawing flags; other aligned texts are recorded
    // under the same call name.
    for (const std::string& call : drawer.calls)
        if (call.rfind("PaintAlignedText", 0) == 0 && call.find(" f25 ") != std::string::npos) centred.push_back(call);
    ASSERT_EQ(centred.size(), 4u) << ::testing::PrintToString(drawer.calls);
    for (int32_t k = 1; k <= 4; ++k) {
        // Labels stand every 60 pixels, and each text box begins 60 to the left of its line. The
        // first line is at p.left + 60, so its box begins at p.left.
        const int32_t x = p.left + 60 * k;
        EXPECT_EQ(centred[static_cast<size_t>(k) - 1].rfind("PaintAlignedText (" + std::to_string(x - 60) + ",", 0), 0u)
            << centred[static_cast<size_t>(k) - 1];
    }

    std::vector<std::string> order;
    ProbeGraph graph;
    graph.order = &order;
    editor->AddGraph(&graph, false);
    // The exception is caught inside PaintContent. The graph, added after the first paint, is
    // still painted once, which gives the single entry below.
    editor->xLabel = [](YString&, YGraphEditor&, double) { throw std::runtime_error("label"); };
    editor->PaintContent(drawer);
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(Editor, AViewOfNoWidthNeitherDividesByZeroNorHangs) {
    // Start equals end on both axes, so the page is 0 and a scale worked out from it would divide
    // by zero.
    editor->SetView(0.5, 0.5, 0.25, 0.25);
    editor->flags3 = YGraphEditor::kRisingReference | YGraphEditor::kFallingReference;
    // Set without a press, so that the paint also goes through its code for the zoom rectangle.
    editor->flags1 |= YGraphEditor::kZoomDrag;
    YGraphGrid grid;
    // Lines without an end over a view without width: a loop that waits to get past the view's end
    // by a pixel step of 0 would never stop.
    grid.SetTimeLines(0, 2, 0.1, YGraphGrid::kNoEnd);
    editor->xGrid = &grid;
    editor->leftYGrid = &grid;
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    editor->PaintContent(drawer);
    const YPointF view = editor->PixelToView(Middle());
    // With no width each pixel maps to the view's start.
    EXPECT_DOUBLE_EQ(view.x, 0.5);
    EXPECT_DOUBLE_EQ(view.y, 0.25);
    // Scaling a page of 0 gives 0 again, and the check below is that neither end turns into
    // infinity or NaN.
    Send(YControlMessage::kWheel, Middle(), 0, 120);
    EXPECT_TRUE(std::isfinite(editor->GetXStart()) && std::isfinite(editor->GetXEnd()));
    editor->xGrid = nullptr;
    editor->leftYGrid = nullptr;
}

TEST_F(Editor, GraphsKeepTheirStateUnderNumberedItems) {
    ProbeGraph first, second;
    first.stateValue = 7;
    second.stateValue = 9;
    editor->AddGraph(&first, false);
    editor->AddGraph(&second, false);
    YXMLItem state(YString("state"));
    EXPECT_TRUE(editor->SaveWindowState(state)) << "the graphs wrote their states";
    // Items are numbered by the graph's place in the list, so loading depends on the graphs being
    // added in the same order.
    ASSERT_NE(state.FindSubItem(YString("graph0")), nullptr);
    ASSERT_NE(state.FindSubItem(YString("graph1")), nullptr);
    // Cleared so that the 7 and 9 found afterwards can only come from the loaded state.
    first.stateValue = second.stateValue = 0;
    int32_t changes = 0;
    editor->GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    editor->LoadWindowState(state);
    EXPECT_EQ(first.stateValue, 7);
    EXPECT_EQ(second.stateValue, 9);
    // One notification for the whole load, not one for each graph.
    EXPECT_EQ(changes, 1);
}

TEST_F(Editor, GraphsAreDocumentedOneLevelDownExceptInTheIntroduction) {
    ProbeGraph first, second;
    editor->AddGraph(&first, false);
    editor->AddGraph(&second, false);
    int32_t events = 0;
    editor->GetDocumentationEvent().Add([&events](YControl&) { ++events; });
    YMemoryStream page;
    // Mode 2 is the introduction, which leaves the graphs out; that is why each graph below has
    // two entries and not three.
    for (int32_t mode : {0, 1, 2}) {
        YDocumentationContext context(page, YString(), mode);
        context.level = 3;
        editor->AddDocumentation(context);
        // The level is raised to 4 for the graphs only and must be back at 3 for whatever is
        // written next.
        EXPECT_EQ(context.level, 3) << mode;
    }
    EXPECT_EQ(first.documentedAtLevel, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(second.documentedAtLevel, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(events, 3) << "the event fires in every mode";
    // The envelope graph's menu is left out of the introduction as well.
    YEnvelopeGraph envelope;
    YDocumentationContext intro(page, YString(), 2);
    bool documented = false;
    SetSubWindowDocumenter([&](YDocumentationContext&, YControl&, const YString&, int32_t, bool) { documented = true; });
    envelope.WriteDocumentation(*editor, intro);
    // Checked before the full run, since nothing sets the flag back to false.
    EXPECT_FALSE(documented);
    YDocumentationContext full(page, YString(), 1);
    envelope.WriteDocumentation(*editor, full);
    EXPECT_TRUE(documented);
    // The documenter is global and captures a local by reference, so it has to be removed before
    // the test returns.
    SetSubWindowDocumenter(nullptr);
}

TEST_F(Editor, WhileGPUDrawingIsOffACompanionPaintsItsGraphAndGoesWithIt) {
    // Switched off only around AddGraph, because the companion is created as the graph joins. The
    // setting is global, so it's put back before the first ASSERT could leave the test.
    GetGlobalSettings().enable = 0;
    std::vector<std::string> order;
    auto graph = std::make_unique<ProbeGraph>();
    graph->order = &order;
    graph->tag = "g";
    graph->flags |= YGraph::kWantsCompanion;
    const size_t children = editor->GetChildren().size();
    editor->AddGraph(graph.get(), false);
    GetGlobalSettings().enable = 1;
    ASSERT_NE(graph->companion, nullptr);
    EXPECT_EQ(editor->GetChildren().size(), children + 1);
    editor->UpdateLayout();
    const YRect& area = editor->GetCompanionArea();
    EXPECT_EQ(graph->companion->GetPosition(), (YPoint{area.left, area.top}));
    // The area's right edge is inclusive, hence the 1 added for the width.
    EXPECT_EQ(graph->companion->GetSize().width, area.right - area.left + 1);
    FontDrawer drawer;
    drawer.clip = {0, 0, 399, 299};
    editor->PaintContent(drawer);
    // Painting the graph here as well would draw it twice, once in the editor and once in the
    // companion.
    EXPECT_TRUE(order.empty()) << "the editor leaves the graph to its companion";
    graph->companion->PaintContent(drawer);
    EXPECT_EQ(order.size(), 1u);
    // Destroying the graph takes its companion out of the editor's children as well as the graph
    // out of the list.
    graph.reset();
    EXPECT_EQ(editor->GetChildren().size(), children);
    EXPECT_TRUE(editor->GetGraphs().empty());
}
