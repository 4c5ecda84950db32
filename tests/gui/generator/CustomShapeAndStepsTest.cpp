// The custom shape window on the generator's own envelope (edits reach the generator and its
// document, its presets and X axis, "Cancel"), and the step window as the envelope menu's step
// tool.

#include "GeneratorEditorSupport.h"

#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YOscillatorCustomShape.h"
#include "gui/generator/YStepSequence.h"
#include "gui/values/controls/YRotaryControl.h"
#include "platform/window/WindowCore.h"
#include "support/GoldenPictures.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <string>

using generatortest::GeneratorEditors;
using generatortest::GoldenPath;

namespace {

// A mouse message at a point of the graph editor's own coordinates.
int32_t SendToGraph(YOscillatorCustomShape& window, int32_t type, double x, double y) {
    YGraphEditor& editor = *window.editor;
    YControlMessage message;
    message.type = type;
    const YPoint origin = editor.GetPositionInWindow();
    message.position = {origin.x + static_cast<int32_t>(std::lround(window.graph.XToPixel(x))),
                        origin.y + static_cast<int32_t>(std::lround(window.graph.YToPixel(y)))};
    return window.graph.OnMessage(editor, message);
}

} // namespace

TEST_F(GeneratorEditors, TheCustomEditButtonOpensTheShapeWindowOnTheGeneratorsEnvelope) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    g.editedSettings.EnvelopeDepth = 1.0;
    e.OnEdit();
    const int32_t before = g.Envelope.GetCount();
    int32_t editorChanges = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++editorChanges; });

    ClickOn(Find(Find(&e, "Custom"), "edit"));
    auto* window = dynamic_cast<YOscillatorCustomShape*>(e.GetCustomShapeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Narrow(window->GetName()), "SignalGenerator_EnvelopeEditor");
    EXPECT_EQ(Narrow(window->GetCaption()), "Edit the signal shape");
    EXPECT_TRUE(window->IsShownInTree());
    EXPECT_EQ(window->graph.GetEnvelope(), &g.Envelope);
    EXPECT_EQ(Narrow(window->presets.GetTypeName()), "YOscillatorCustomShape");
    window->LayoutWindow();
    Pump();
    window->editor->UpdateLayout();
    window->graph.UpdateTransform(*window->editor);

    // A double click off the curve adds a point where the pointer is: it is at once the
    // generator's custom shape, and the editor heard of it once.
    ASSERT_EQ(SendToGraph(*window, YControlMessage::kLeftDoubleClick, 0.4, 0.95), 1);
    Tick();
    ASSERT_EQ(g.Envelope.GetCount(), before + 1);
    int32_t added = -1;
    for (int32_t i = 0; i < g.Envelope.GetCount(); ++i)
        if (std::abs(g.Envelope.GetPoint(i).y - 0.95) < 0.02 && std::abs(g.Envelope.GetPoint(i).x - 0.4) < 0.02) added = i;
    ASSERT_GE(added, 0);
    EXPECT_EQ(editorChanges, 1);

    // The generator's document carries the drawn shape to a fresh generator.
    YXMLItem document(YString("preset"));
    g.Serialize(YArchive{1, &document});
    YSignalGenerator copy;
    copy.Serialize(YArchive{0, &document});
    ASSERT_EQ(copy.Envelope.GetCount(), g.Envelope.GetCount());
    EXPECT_NEAR(copy.Envelope.GetPoint(added).x, g.Envelope.GetPoint(added).x, 1e-9);
    EXPECT_NEAR(copy.Envelope.GetPoint(added).y, g.Envelope.GetPoint(added).y, 1e-9);

    // "Cancel" brings back the shape the window opened with, and tells the editor.
    window->OnCancel();
    EXPECT_EQ(g.Envelope.GetCount(), before);
    EXPECT_EQ(editorChanges, 2);

    // The button closes the open window; closing the editor with it open is clean.
    e.OnCustomEditClick();
    EXPECT_EQ(e.GetCustomShapeWindow(), nullptr);
    e.OnCustomEditClick();
    EXPECT_NE(e.GetCustomShapeWindow(), nullptr);
}

TEST_F(GeneratorEditors, TheShapeWindowsXAxisReadsAsOneBarUnlessTheGeneratorIsSpectral) {
    YSignalGeneratorEditor& e = OpenEditor();
    for (bool spectral : {false, true}) {
        e.GetGenerator().spectral = spectral;
        YOscillatorCustomShape window(e, e.GetGenerator());
        window.autoSaveState = false;
        YGraphEditor& editor = *window.editor;
        if (spectral) {
            EXPECT_EQ(editor.xGrid, &window.gridX);
            EXPECT_EQ(editor.xLow, 0.0);
            EXPECT_EQ(editor.xHigh, 1.0);
            continue;
        }
        ASSERT_EQ(editor.xGrid, &window.GetBarGrid());
        EXPECT_EQ(editor.xLow, 1.0);
        EXPECT_EQ(editor.xHigh, 5.0);
        YString text;
        editor.xLabel(text, editor, 3.5);
        EXPECT_EQ(Narrow(text), "3.50");
        const auto& lines = window.GetBarGrid().GetLines();
        ASSERT_EQ(lines.size(), 17u);
        YString first, last;
        lines.front()->label.GetText(first);
        lines.back()->label.GetText(last);
        EXPECT_EQ(Narrow(first), "1.00");
        EXPECT_EQ(Narrow(last), "5.00");
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_DOUBLE_EQ(lines[i]->position, static_cast<double>(i) / 16) << i;
            EXPECT_EQ(lines[i]->level, i % 4 == 0 ? 0 : i % 2 == 0 ? 1 : 2) << i;
        }
    }
    e.GetGenerator().spectral = false;
}

TEST_F(GeneratorEditors, TheShapeWindowPaintsAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.OnCustomEditClick();
    YControl& window = *e.GetCustomShapeWindow();
    window.LayoutWindow();
    window.InvalidateWholeWindow();
    Pump();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(&window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath("CustomShape"));
}

namespace {

// The envelope menu of a graph whose envelope spans a Y range of its own.
class EnvelopeSteps : public GeneratorEditors {
protected:
    void SetUp() override {
        GeneratorEditors::SetUp();
        RegisterSignalGeneratorEditor(EnsureTypeRegistry());
        envelope.ResetToLine(0.5, 0.5);
        envelope.MinY = -2;
        envelope.MaxY = 2;
        envelope.baseValue = 0.5;
        graph.SetEnvelope(&envelope, false);
        menu = std::make_unique<YEnvelopeGraphMenu>(nullptr, graph, nullptr, targets, true);
        windows->StartTick();
    }
    void TearDown() override {
        menu.reset();
        graph.SetEnvelope(nullptr, false);
        YEnvelopeGraphMenu::GetStepEditor() = nullptr;
        GeneratorEditors::TearDown();
    }
    // Clicks the menu's "Step sequencer" button; while the step window it opens runs, the script
    // gets it, and then the window's button of the given name is clicked.
    void RunSteps(const std::function<void(YStepSequence&)>& script, const char* button) {
        const auto scripted = [this, script, button](YControl&) {
            auto* steps = dynamic_cast<YStepSequence*>(
                YControl::GetRoot().FindChild(YString("EnvelopeStepSequencerEditor")));
            ASSERT_NE(steps, nullptr);
            ASSERT_TRUE(steps->IsRunningModal());
            script(*steps);
            YControl* target = steps->FindChild(YString::FromCString(button));
            ASSERT_NE(target, nullptr);
            Click(steps, CentreOf(target));
            platform::window::AdvanceManualClock(1000);
        };
        // The installed step tool, with the script queued for the window's own run.
        const YEnvelopeGraphMenu::StepEditor installed = YEnvelopeGraphMenu::GetStepEditor();
        ASSERT_TRUE(installed);
        YEnvelopeGraphMenu::GetStepEditor() = [&](YEnvelopeGraphMenu& m, int32_t& count, double* values) {
            platform::window::AdvanceManualClock(1000);
            m.PostCall(scripted);
            return installed(m, count, values);
        };
        if (!menu->HasSystemWindow()) {
            menu->LayoutWindow();
            menu->CreateWindow(menu->GetCaption(), menu->GetSize());
        }
        menu->ShowWindow();
        Pump();
        Click(menu.get(), CentreOf(menu->FindChild(YString("StepSequencer"))));
        Pump();
        Tick();
        YEnvelopeGraphMenu::GetStepEditor() = installed;
    }

    YEnvelope envelope;
    YEnvelopeGraph graph;
    std::vector<YEnvelopePoint*> targets;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};

} // namespace

TEST_F(EnvelopeSteps, TheMenusStepToolRunsTheStepWindowAndItsOkGivesStairs) {
    RunSteps(
        [](YStepSequence& steps) {
            // The window works in the envelope's range, from its base value.
            YStepBarGraph& bars = steps.GetStepGraph();
            EXPECT_EQ(bars.valueMinimum, -2.0);
            EXPECT_EQ(bars.valueMaximum, 2.0);
            EXPECT_EQ(bars.defaultValue, 0.5);
            EXPECT_EQ(steps.GetGraphEditor()->leftYLow, -2.0);
            // Its value grid is labelled over the same range.
            const auto& lines = steps.GetYGrid().GetLines();
            ASSERT_FALSE(lines.empty());
            YString low, high;
            lines.front()->label.GetText(low);
            lines.back()->label.GetText(high);
            EXPECT_EQ(Narrow(low), "-200%");
            EXPECT_EQ(Narrow(high), "200%");
            auto* count = dynamic_cast<YKnob*>(steps.FindChild(YString("Count")));
            ASSERT_NE(count, nullptr);
            count->GetValue()->SetFromDisplayText(YString("4"));
            count->NotifyChange();
            bars.SetStep(0, -1.5);
            bars.SetStep(1, 1.5);
            bars.SetStep(3, 2.0);
        },
        "Ok");
    ASSERT_EQ(envelope.GetCount(), 5);
    const double expected[][2] = {{0, -1.5}, {0.25, 1.5}, {0.5, 0.5}, {0.75, 2.0}, {1, 2.0}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(envelope.GetPoint(i).x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(envelope.GetPoint(i).y, expected[i][1]) << i;
        EXPECT_EQ(envelope.GetPoint(i).type, 8) << i;
    }
    EXPECT_EQ(graph.stepCount, 4);

    // "Cancel" leaves the envelope as it was.
    const int32_t stamp = envelope.changeStamp;
    RunSteps([](YStepSequence& steps) { steps.GetStepGraph().SetStep(0, 0.0); }, "Cancel");
    EXPECT_EQ(envelope.changeStamp, stamp);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(0).y, -1.5);
}
