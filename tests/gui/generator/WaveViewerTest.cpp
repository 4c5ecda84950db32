// The wave viewer's phase gestures and painting, the wave table reader, the harmonic bar graph's
// labels and editing, and the square-law value's mapping.

#include "GeneratorEditorSupport.h"

#include "audio/generator/YSignalGenerator.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/GraphEditorTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/generator/YSquareLawValue.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using generatortest::GeneratorEditors;
using generatortest::MessageAt;

// The reader advances the phase by a fixed step per output value, so a single call checks the wrap
// at a whole period, the position between samples and the step.
TEST(SampleWaveTable, ReadsLinearlyBetweenSamplesAndWrapsThePhase) {
    std::vector<float> table(8194);
    // Each entry holds its own index, so an expected reading is simply a position in the table.
    // The modulo makes entries 8192 and 8193 repeat samples 0 and 1, which gives the reader a
    // right-hand neighbour at the end of the period.
    for (int32_t i = 0; i < 8194; ++i) table[static_cast<size_t>(i)] = static_cast<float>(i % 8192);
    float out[4];
    // Phase 0.5 lies on sample 4096; a quarter of a sample further reads a quarter of the way on.
    SampleWaveTable(table.data(), out, 1.5, 0.25 / 8192, 4);
    EXPECT_NEAR(out[0], 4096.0f, 1e-2);
    EXPECT_NEAR(out[1], 4096.25f, 1e-2);
    EXPECT_NEAR(out[3], 4096.75f, 1e-2);
    // The last sample interpolates towards the guard copy of sample 0.
    SampleWaveTable(table.data(), out, 8191.5 / 8192, 0.0, 1);
    // Position 8191.5 lies halfway between 8191 and the guard's 0, which gives 4095.5. A ramp that
    // ran on past the end would give about 8191.5 instead.
    EXPECT_NEAR(out[0], 8191 * 0.5f, 1e-1);
}

TEST_F(GeneratorEditors, ViewerPhaseGestures) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalWaveViewer& viewer = *e.GetViewer();
    // A reference into the edited settings lets the test set a starting phase directly, without
    // going through a gesture.
    double& phase = e.GetGenerator().editedSettings.Phase;
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });

    struct WheelCase {
        int32_t delta;
        double expected;
    };
    // The phase moves in steps of 0.01: a delta of 240 makes two steps, while 60 and -1 still make
    // one full step in their own direction. A delta of 0 leaves the phase alone.
    for (const WheelCase& c : {WheelCase{240, 0.02}, WheelCase{60, 0.01}, WheelCase{-1, -0.01}, WheelCase{0, 0.0}}) {
        phase = 0;
        YControlMessage wheel = MessageAt(viewer, YControlMessage::kWheel, {10, 10});
        wheel.wheelDelta = c.delta;
        viewer.OnMessage(wheel);
        EXPECT_NEAR(phase, c.expected, 1e-12) << c.delta;
    }
    EXPECT_EQ(e.GetGenerator().activeSettings.Phase, phase);

    // The wheel messages went to the same editor, so the count starts afresh and the 1 expected
    // below belongs to the double click alone.
    changes = 0;
    phase = 0.4;
    YControlMessage twice = MessageAt(viewer, YControlMessage::kLeftDoubleClick, {10, 10});
    viewer.OnMessage(twice);
    EXPECT_EQ(phase, 0.0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.GetGenerator().activeSettings.Phase, 0.0);

    // A drag is clamped at a whole period.
    phase = 0.95;
    const int32_t width = viewer.GetSize().width;
    YControlMessage down = MessageAt(viewer, YControlMessage::kLeftDown, {20, 20});
    viewer.OnMessage(down);
    EXPECT_TRUE(viewer.IsDragging());
    // The hit area of one and the same point depends on the drag: 13 while it lasts, kHitLeftRight
    // once the button is up.
    EXPECT_EQ(viewer.GetHitArea({20, 20}), 13);
    // From 0.95 the drag has to add only 0.05 to reach the limit, and a fifth of the width is more
    // than enough. The result is exactly 1.0, so the phase stops there and does not wrap to 0.
    YControlMessage move = MessageAt(viewer, YControlMessage::kMove, {20 + width / 5, 20});
    viewer.OnMessage(move);
    EXPECT_EQ(phase, 1.0);
    YControlMessage up = MessageAt(viewer, YControlMessage::kLeftUp, {20 + width / 5, 20});
    viewer.OnMessage(up);
    EXPECT_FALSE(viewer.IsDragging());
    EXPECT_EQ(viewer.GetHitArea({20, 20}), YControl::kHitLeftRight);
}

// A drag step changes the wave alone: the window repaints the viewer's part, and what it then
// shows is what a repaint of the whole window shows.
TEST_F(GeneratorEditors, ADragStepRepaintsTheViewerOnly) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalWaveViewer& viewer = *e.GetViewer();
    YBitmap before;
    // Taking the picture also paints what is pending. The dirty rectangle must be empty
    // afterwards, or the one read after the drag could include areas left over from opening the
    // editor.
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &before));
    ASSERT_TRUE(window->GetDirtyRect().IsEmpty());

    YControlMessage down = MessageAt(viewer, YControlMessage::kLeftDown, {20, 20});
    viewer.OnMessage(down);
    YControlMessage move = MessageAt(viewer, YControlMessage::kMove, {20 + viewer.GetSize().width / 7, 20});
    viewer.OnMessage(move);
    // Without a phase change the rectangle and the pictures below would prove nothing about a drag
    // step.
    ASSERT_NE(e.GetGenerator().editedSettings.Phase, 0.0);
    // The rectangle is read before the next screenshot, because that repaints the window and
    // clears it.
    const YRect dirty = window->GetDirtyRect();
    const YRect inWindow = viewer.GetRectInWindow();
    EXPECT_EQ(dirty.left, inWindow.left);
    EXPECT_EQ(dirty.top, inWindow.top);
    EXPECT_EQ(dirty.right, inWindow.right);
    EXPECT_EQ(dirty.bottom, inWindow.bottom);

    YBitmap stepped, whole;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &stepped));
    // The second picture is painted from scratch, so a pixel that the partial repaint left stale
    // shows up as a difference between the two.
    window->InvalidateWholeWindow();
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &whole));
    ASSERT_EQ(stepped.GetWidth(), whole.GetWidth());
    ASSERT_EQ(stepped.GetHeight(), whole.GetHeight());
    // Two counts are needed: differing compares the partial with the full repaint, moved compares
    // it with the picture before the drag. A viewer that was not repainted properly could
    // otherwise go unnoticed if the wave had not visibly changed.
    int32_t differing = 0, moved = 0;
    for (int32_t y = 0; y < whole.GetHeight(); ++y)
        for (int32_t x = 0; x < whole.GetWidth(); ++x) {
            differing += stepped.PixelAt(x, y).ToArgb() != whole.PixelAt(x, y).ToArgb();
            moved += stepped.PixelAt(x, y).ToArgb() != before.PixelAt(x, y).ToArgb();
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(moved, 0) << "the wave did not move";
    YControlMessage up = MessageAt(viewer, YControlMessage::kLeftUp, {20, 20});
    viewer.OnMessage(up);
}

TEST_F(GeneratorEditors, ViewerDrawsOnePeriodAndTheDepthText) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalWaveViewer& viewer = *e.GetViewer();
    grapheditors::FontDrawer drawer;
    viewer.PaintContent(drawer);
    const YRect r = viewer.GetClientRect();
    const int32_t n = r.right - r.left - 9;
    ASSERT_EQ(viewer.GetPoints().GetCount(), n);
    // The sine: its top a quarter of the way along, h pixels above the base line.
    const int32_t h = (r.bottom - r.top - 9) / 2;
    const int32_t y0 = r.bottom - h - 5;
    // The division n / 4 drops the remainder, so this point may lie just beside the true crest,
    // hence the tolerance of a pixel.
    EXPECT_NEAR(viewer.GetPoints()[n / 4].y, y0 - h, 1.0);
    EXPECT_NEAR(viewer.GetPoints()[0].y, y0, 1e-6);

    // Rendering keeps the depth only while there is a custom sample.
    e.GetGenerator().customSamplePresent = true;
    auto depthText = [&](double depth) {
        e.GetGenerator().editedSettings.Depth = depth;
        grapheditors::FontDrawer texts;
        texts.colors[2] = YColor::FromArgb(0xFFFFFFFFu);
        viewer.PaintContent(texts);
        // The drawer records its calls as text. The first aligned text call yields what stands
        // between its first pair of quotes; with no such call the result is empty, which is how a
        // missing depth text is recognised.
        for (const std::string& call : texts.calls)
            if (call.rfind("PaintAlignedText", 0) == 0) {
                const size_t open = call.find('"');
                return call.substr(open + 1, call.find('"', open + 1) - open - 1);
            }
        return std::string();
    };
    // The depth is a fraction shown as a percentage, with two decimals for 0.50 and one for 25.0.
    // A depth of zero draws no text at all.
    EXPECT_EQ(depthText(0.005), "Custom sample depth: 0.50%");
    EXPECT_EQ(depthText(0.25), "Custom sample depth: 25.0%");
    EXPECT_EQ(depthText(0.0), "");
}

// The highlight is one column, a whole period after the first wrapped back into the period.
TEST_F(GeneratorEditors, ViewerMarksTheHighlightPositionWhileTheSwitchIsOn) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalWaveViewer& viewer = *e.GetViewer();
    const YRect r = viewer.GetClientRect();
    const auto marks = [&](double position, bool show) {
        e.GetGenerator().highlightPosition = position;
        // The switch does not belong to this viewer, so its value is put back after painting and
        // does not leak into other tests.
        const bool kept = ShowHighlightPosition();
        ShowHighlightPosition() = show;
        grapheditors::FontDrawer drawer;
        viewer.PaintContent(drawer);
        ShowHighlightPosition() = kept;
        std::vector<std::string> fills;
        for (const std::string& call : drawer.calls)
            if (call.rfind("FillRectangle ", 0) == 0) fills.push_back(call.substr(0, call.find(')') + 1));
        return fills;
    };
    const int32_t span = r.right - r.left - 9;
    // With left 0 and a span of 200 the column is 5 + 50 = 55. The rounding must agree with the
    // viewer's, since the strings are compared exactly.
    const int32_t x = r.left + 5 + static_cast<int32_t>(std::nearbyint(0.25 * span));
    // Left and right are the same x because the rectangle's edges are inclusive: this is one
    // column, a pixel short of the client area at top and bottom.
    const std::string quarter = "FillRectangle (" + std::to_string(x) + "," + std::to_string(r.top + 1) + "," +
                                std::to_string(x) + "," + std::to_string(r.bottom - 1) + ")";
    EXPECT_EQ(marks(1.25, true), std::vector<std::string>{quarter});
    EXPECT_EQ(marks(0.25, true), std::vector<std::string>{quarter});
    // A negative position means no mark; it is not wrapped to the middle of the period.
    EXPECT_TRUE(marks(-0.5, true).empty());
    EXPECT_TRUE(marks(0.25, false).empty());
}

// Bar b stands for harmonic b + 1, and a label appears where that is a power of two: bar 7 is
// harmonic 8, three octaves up, while bar 2 is harmonic 3 and stays blank.
TEST(HarmonicBarGraph, OctaveBarsAreLabelled) {
    const std::pair<int32_t, const char*> cases[] = {{0, "Fundamental"}, {1, "+1 oct"}, {2, ""},
                                                     {3, "+2 oct"},     {7, "+3 oct"}, {15, "+4 oct"},
                                                     {31, "+5 oct"},    {30, ""}};
    for (const auto& [bar, label] : cases) EXPECT_EQ(Narrow(YHarmonicBarGraph::GetLabel(bar)), label) << bar;
}

TEST_F(GeneratorEditors, DraggingABarStoresItsFloatAndRendersTheHarmonics) {
    YSignalGeneratorEditor& e = OpenEditor();
    ClickOn(e.harmonicsButton);
    // The layout has to follow the click that shows the harmonics, because the plot rectangle read
    // below depends on it.
    window->LayoutWindow();
    YGraphEditor& editor = *e.GetHarmonicGraphs().magnitudesEditor;
    editor.UpdateLayout();
    YHarmonicBarGraph& graph = e.GetHarmonicGraphs().magnitudes;
    // The listener overwrites this with the bar index carried in data[1]; if it stayed -1, the
    // event did not arrive.
    int32_t indexed = -1;
    struct Listener : YEventTarget {
        int32_t* index;
        void On(YEventArgs& args) { *index = static_cast<int32_t>(args.data[1]); }
    } listener;
    listener.index = &indexed;
    e.GetGenerator().GetGraphEvent(YSignalGenerator::kMagnitudesChanged).Connect<&Listener::On>(&listener);
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });

    const YRect plot = editor.GetPlotRect();
    const int32_t n = graph.GetBarCount();
    ASSERT_EQ(n, 32);
    // The middle of bar 2, at mid height.
    const int32_t x = plot.left + static_cast<int32_t>((2.5 / n) * (plot.right - plot.left + 1));
    const int32_t y = (plot.top + plot.bottom) / 2;
    YControlMessage down = MessageAt(editor, YControlMessage::kLeftDown, {x, y});
    EXPECT_NE(graph.OnMessage(editor, down), 0);
    YControlMessage up = MessageAt(editor, YControlMessage::kLeftUp, {x, y});
    graph.OnMessage(editor, up);
    const double expected = editor.PixelToView({x, y}).y;
    // The view value is a double but the bar stores a float, so the same narrowing is applied
    // before the exact comparison.
    EXPECT_EQ(e.GetGenerator().editedHarmonics.magnitudes[2], static_cast<float>(expected));
    EXPECT_EQ(indexed, 2);
    // Press and release together make a single change notification.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.GetGenerator().activeHarmonics.magnitudes[2], e.GetGenerator().editedHarmonics.magnitudes[2]);

    // With "RightClickDefault" off, Ctrl with a right click resets the bar to the default value.
    YControlMessage right = MessageAt(editor, YControlMessage::kRightDown, {x, y});
    right.inputState = YControlMessage::kControl;
    graph.OnMessage(editor, right);
    EXPECT_EQ(e.GetGenerator().editedHarmonics.magnitudes[2], 0.0f);
    // A right drag resets every bar it crosses until the release.
    for (int32_t bar : {3, 4}) e.GetGenerator().editedHarmonics.magnitudes[bar] = 0.5f;
    // One bar width further lands in bar 3, with Ctrl still held.
    YControlMessage drag = MessageAt(editor, YControlMessage::kMove, {x + (plot.right - plot.left + 1) / n, y});
    drag.inputState = YControlMessage::kControl;
    graph.OnMessage(editor, drag);
    YControlMessage release = MessageAt(editor, YControlMessage::kRightUp, {x, y});
    graph.OnMessage(editor, release);
    // The same message moves on to bar 4 after the release, so bar 4 must keep its 0.5.
    drag.position.x += (plot.right - plot.left + 1) / n;
    graph.OnMessage(editor, drag);
    EXPECT_EQ(e.GetGenerator().editedHarmonics.magnitudes[3], 0.0f);
    EXPECT_EQ(e.GetGenerator().editedHarmonics.magnitudes[4], 0.5f) << "the release ended the right drag";
    // Ctrl is read at every move: a drag begun plainly goes on finely with the grabbed bar.
    const float before = e.GetGenerator().editedHarmonics.magnitudes[2];
    YControlMessage press = MessageAt(editor, YControlMessage::kLeftDown, {x, y});
    graph.OnMessage(editor, press);
    const float pressed = e.GetGenerator().editedHarmonics.magnitudes[2];
    EXPECT_NE(pressed, before);
    // Pixel rows count downwards, so y - 10 is an upward move. In fine mode each pixel adds 0.001
    // to the pressed value, 0.01 in all, where a plain drag would take the value under the
    // pointer.
    YControlMessage fine = MessageAt(editor, YControlMessage::kMove, {x, y - 10});
    fine.inputState = YControlMessage::kControl;
    graph.OnMessage(editor, fine);
    EXPECT_NEAR(e.GetGenerator().editedHarmonics.magnitudes[2], pressed + 10 * 0.001f, 1e-6f);
    graph.OnMessage(editor, up);
}

// The position is the square root of (value - minimum) / (maximum - minimum), and setting a
// position squares it back: 0.25 reads as 0.5, and 0.5 stores 0.25.
TEST(SquareLawValue, PositionIsTheRootOfTheFraction) {
    double storage = 0.25;
    YSquareLawValue unit(YBinding<double>::To(storage), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(unit.GetPosition(), 0.5);
    storage = 0.0;
    EXPECT_TRUE(unit.SetPosition(0.5));
    EXPECT_DOUBLE_EQ(storage, 0.25);

    double averaging = 1.0;
    YSquareLawValue wide(YBinding<double>::To(averaging), 1.0, 256.0);
    EXPECT_DOUBLE_EQ(wide.GetPosition(), 0.0);
    EXPECT_TRUE(wide.StepFine(1));
    // A fine step moves the position by 0.00025, not the value. Near the minimum the square makes
    // this tiny: 255 * 0.00025 * 0.00025 is about 0.000016.
    EXPECT_DOUBLE_EQ(averaging, 1.0 + 255.0 * 0.00025 * 0.00025);
    // Five steps back from the first step would pass the minimum, so the value stops at 1.0. The
    // call returns true because the value still changed; the next one changes nothing and returns
    // false.
    EXPECT_TRUE(wide.StepFine(-5));
    EXPECT_DOUBLE_EQ(averaging, 1.0);
    EXPECT_FALSE(wide.StepFine(-1));
}
