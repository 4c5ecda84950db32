// Golden pictures of a graph editor under the shipped "Charcoal" style with DejaVu Sans read by
// path: percentage grid below, integer grid on the left, a rising reference line, a stereo sample
// graph and a named position marker. Painted by the software drawer through the window system
// headless, and on an X server, where the server's pixels must equal the kept picture as well. A
// missing picture is written to be looked at, and the test fails.

#include "gui/controls/StandardControlsBSupport.h"

#include "GraphEditorTestSupport.h"
#include "audio/buffer/YSampleBuffer.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YGraphGrid.h"
#include "graph/editors/YSampleGraph.h"
#include "graph/editors/YScaleGraph.h"
#include "support/GalleryWindows.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GraphGoldens : public kwtest::GalleryTest<ctlb::DejaVuStyle> {
protected:
    void SetUp() override {
        environment.Set("KW_USER_DATA_DIR", home.Path());
        environment.Set("KW_COMMON_DATA_DIR", home.Path());
        sample.SetFormat(2, 48000, 4800, true);
        for (int32_t i = 0; i < 4800; ++i) {
            const double t = i / 4800.0;
            sample.GetChannel(0)[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * 3 * t) * (1 - t));
            sample.GetChannel(1)[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 7 * t));
        }
        xGrid.SetNumberedLines(0, 100, 20);
        yGrid.SetIntegerLines(0, 10, 1);
    }
    void Build() {
        style = ctlb::MakeStyle(1);
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("graphs"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        auto* editor = new YGraphEditor(window.get(), YString("editor"));
        editor->SetRect({0, 0, 399, 259});
        editor->xGrid = &xGrid;
        editor->leftYGrid = &yGrid;
        editor->flags3 = YGraphEditor::kRisingReference;
        graph.sample = &sample;
        marker.value = &markerValue;
        marker.name = YString("Start");
        marker.labelSide = 1;
        editor->AddGraph(&marker, false);
        editor->AddGraph(&graph, false);
        window->CreateWindow(YString("Graphs"), {400, 260});
        window->MoveWindowOnScreen({0, 0});
        window->ShowWindow();
        editor->UpdateLayout();
        window->InvalidateWholeWindow();
    }

    YTempFolder home{"kw-graph-goldens"};
    kwtest::ScopedEnvironment environment;
    YSampleBuffer sample;
    YGraphGrid xGrid;
    YGraphGrid yGrid;
    YSampleGraph graph;
    YPositionMarker marker;
    double markerValue = 0.3;
};

} // namespace

TEST_F(GraphGoldens, HeadlessTheEditorPaintsAsKept) {
    gallery.StartHeadless();
    Build();
    kwtest::ExpectGoldenPicture(*gallery.Shot(window.get()), grapheditors::GoldenPath("GraphEditor"));
}

TEST_F(GraphGoldens, OnAnXServerTheEditorPaintsAsKept) {
    ASSERT_TRUE(gallery.StartOnXvfb(800, 600));
    Build();
    kwtest::ExpectGoldenPicture(*gallery.Shot(window.get()), grapheditors::GoldenPath("GraphEditor"));
}
