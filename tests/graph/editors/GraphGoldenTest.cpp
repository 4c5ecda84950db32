// Golden pictures of a graph editor under the shipped "Charcoal" style with DejaVu Sans read by
// path: percentage grid below, integer grid on the left, a rising reference line, a stereo sample
// graph and a named position marker. Painted by the software drawer through the window system
// headless, and on an X server, where the server's pixels must equal the kept picture as well. A
// missing picture is written to be looked at, and the test fails.

#include "gui/controls/StandardControlsBSupport.h"

#include "audio/buffer/YSampleBuffer.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YGraphGrid.h"
#include "graph/editors/YSampleGraph.h"
#include "graph/editors/YScaleGraph.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/TempFiles.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace pw = platform::window;

namespace {

std::string GoldenPath(const char* name) { return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png"; }

class GraphGoldens : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KW_USER_DATA_DIR", home.Path().c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", home.Path().c_str(), 1);
        sample.SetFormat(2, 48000, 4800, true);
        for (int32_t i = 0; i < 4800; ++i) {
            const double t = i / 4800.0;
            sample.GetChannel(0)[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * 3 * t) * (1 - t));
            sample.GetChannel(1)[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 7 * t));
        }
        xGrid.SetNumberedLines(0, 100, 20);
        yGrid.SetIntegerLines(0, 10, 1);
    }
    void TearDown() override {
        window.reset();
        style.reset();
        windows.reset();
        if (driver) pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }
    void Start(const std::string& display) {
        pw::ResetForTesting();
        if (!display.empty()) {
            driver = platform::x11::X11Driver::Open(display.c_str());
            ASSERT_NE(driver, nullptr);
            pw::InstallDriver(driver);
        } else {
            pw::UseManualClock(true, 100000);
        }
        InstallControlServices();
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
        GetMessagePumpCounter() = 1;
        style = ctlb::MakeStyle(1);
    }
    void Build() {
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
    std::unique_ptr<YBitmap> Shot() {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(windows->GetBackEnd()->TakeScreenshot(window.get(), shot.get()));
        return shot;
    }

    YTempFolder home{"kw-graph-goldens"};
    YSampleBuffer sample;
    YGraphGrid xGrid;
    YGraphGrid yGrid;
    YSampleGraph graph;
    YPositionMarker marker;
    double markerValue = 0.3;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<ctlb::DejaVuStyle> style;
    std::unique_ptr<YControl> window;
};

} // namespace

TEST_F(GraphGoldens, HeadlessTheEditorPaintsAsKept) {
    Start("");
    Build();
    kwtest::ExpectGoldenPicture(*Shot(), GoldenPath("GraphEditor"));
}

TEST_F(GraphGoldens, OnAnXServerTheEditorPaintsAsKept) {
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(800, 600, 96)) << server.GetError();
    Start(server.GetDisplayName());
    Build();
    kwtest::ExpectGoldenPicture(*Shot(), GoldenPath("GraphEditor"));
}
