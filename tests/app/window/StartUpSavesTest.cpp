// The saves a window's start-up hands over wait for the window's first tick: their writing must
// not compete with making and painting the first frame.

#include "WindowTestSupport.h"

#include "app/window/YMainWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wintest;

namespace {

// Each test starts the application itself and checks two things: whether the deferred saves are
// held, and whether the cache file is on disk.
class StartUpSaves : public AppWindow {
protected:
    // Hides the base fixture's Start, which takes a window; here the flag decides whether the
    // application makes its own.
    void Start(bool withWindow) {
        YKestrawin::Setup setup;
        setup.dataFolder = Y(dataFolder);
        setup.serverHost = Y(serverHost);
        setup.withWindow = withWindow;
        app = std::make_unique<YKestrawin>(YRunOptions{}, setup);
    }
    bool CacheWritten() const { return std::filesystem::exists(dataFolder + "/YINSTALLERDATABASE.ybx"); }
};

} // namespace

TEST_F(StartUpSaves, AWindowsStartUpWritesThemFromItsFirstTickOn) {
    Start(true);
    ASSERT_NE(app->GetMainWindow(), nullptr);
    EXPECT_TRUE(app->GetDeferredSaves().IsHeld());
    EXPECT_FALSE(CacheWritten());
    // Called directly instead of pumping, so the release happens exactly between the two checks.
    app->GetMainWindow()->OnTick();
    EXPECT_FALSE(app->GetDeferredSaves().IsHeld());
    // Release only lets the writing begin, so the file is looked for after waiting.
    app->GetDeferredSaves().Await();
    EXPECT_TRUE(CacheWritten());
}

TEST_F(StartUpSaves, AStartUpWithoutAWindowLetsThemGoAtItsEnd) {
    Start(false);
    EXPECT_FALSE(app->GetDeferredSaves().IsHeld());
    app->GetDeferredSaves().Await();
    EXPECT_TRUE(CacheWritten());
}

TEST_F(StartUpSaves, AWindowClosedBeforeItsFirstTickStillWritesThem) {
    Start(true);
    EXPECT_FALSE(CacheWritten());
    // With no tick and no Await, the file must exist once destruction returns.
    app.reset();
    EXPECT_TRUE(CacheWritten());
}
