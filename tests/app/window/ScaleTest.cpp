// The GUI scale: each step of the caption buttons zooms the main window's style within 0.4 to 2.0
// and keeps the value for the next start.

#include "WindowTestSupport.h"

#include "app/window/YMainWindow.h"
#include "gui/controls/ControlsSupport.h"
#include "gui/style/YTexturedStyle.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

class Scale : public AppWindow {
protected:
    // The application with its main window, painted by the shipped style at scale 1.
    YMainWindow& StartWithWindow() {
        YKestrawin::Setup setup;
        setup.dataFolder = Y(dataFolder);
        setup.serverHost = Y(serverHost);
        setup.withWindow = true;
        app = std::make_unique<YKestrawin>(YRunOptions{}, setup);
        YMainWindow& window = *app->GetMainWindow();
        zoomed = controlstest::MakeShippedStyle("Charcoal", 1);
        window.SetStyle(zoomed.get());
        window.SetSize(window.GetMinimalSize());
        window.LayoutWindow();
        return window;
    }
    void TearDown() override {
        AppWindow::TearDown();
        zoomed.reset();
    }
    std::unique_ptr<YTexturedStyle> zoomed;
};

} // namespace

TEST_F(Scale, EachStepZoomsTheWindowsStyleWithinItsBoundsAndIsKept) {
    StartWithWindow();
    const double base = zoomed->GetScaleFactor();
    const struct {
        double delta;
        double scale;
    } steps[] = {{0.1, 1.1}, {-0.1, 1.0}, {5.0, 2.0}, {0.1, 2.0}, {-5.0, 0.4}, {-0.1, 0.4}, {0.6, 1.0}};
    for (const auto& step : steps) {
        app->UpdateScale(step.delta);
        EXPECT_NEAR(app->GetScale(), step.scale, 1e-9) << step.delta;
        EXPECT_NEAR(zoomed->GetScaleFactor(), base * step.scale, 1e-9) << step.delta;
        EXPECT_NEAR(app->GetPackageSettings().GetRequiredAttribute("Scale").ToDouble(), step.scale, 1e-9) << step.delta;
    }
}

// A stored scale is applied to the window's style at the start.
TEST_F(Scale, AStoredScaleZoomsTheWindowAtTheStart) {
    WriteText(dataFolder + "/SettingsPackage.xml", "<KestrawinPackagesSettings Scale=\"1.2\"/>");
    YKestrawin::Setup setup;
    setup.dataFolder = Y(dataFolder);
    setup.serverHost = Y(serverHost);
    setup.withWindow = true;
    app = std::make_unique<YKestrawin>(YRunOptions{}, setup);
    auto* style = dynamic_cast<YStyle*>(&app->GetMainWindow()->GetWindowStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_NEAR(style->userScale, 1.2, 1e-9);
    EXPECT_NEAR(app->GetScale(), 1.2, 1e-9);
}
