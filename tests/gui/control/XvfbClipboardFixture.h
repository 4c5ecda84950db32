#pragma once

// A private Xvfb with the X11 driver installed, and xclip playing the other program on the
// clipboard; tests skip where xclip is missing.

#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/TempFiles.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class XvfbClipboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::window::ResetForTesting();
        ASSERT_TRUE(server.Start(320, 240)) << server.GetError();
        if (server.Run("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is missing";
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        platform::window::InstallDriver(driver);
    }
    void TearDown() override {
        platform::window::ResetForTesting();
        driver.reset();
    }
    // The other program's view of the clipboard.
    std::string Read() const { return server.Capture("timeout 20 xclip -o -selection clipboard"); }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
    // The texts handed to xclip, gone with the test.
    YTempFolder files{"kwclip"};
};
