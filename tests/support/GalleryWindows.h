#pragma once

// The picture suites' window system: headless on the window layer with a manual clock, or on a
// private Xvfb display through the X11 driver; screenshots of shown windows compared with their
// kept pictures, and on an X server the server's own pixels compared with the screenshot.
//
// Header-only: only the GUI suites, which link the window system and the X11 driver, include it.

#include "gui/control/YControl.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kwtest {

class GalleryWindows {
public:
    GalleryWindows() = default;
    ~GalleryWindows() { Stop(); }
    GalleryWindows(const GalleryWindows&) = delete;
    GalleryWindows& operator=(const GalleryWindows&) = delete;

    // The window system on a fresh headless window layer with a manual clock.
    void StartHeadless() {
        Stop();
        platform::window::ResetForTesting();
        platform::window::UseManualClock(true, 100000);
        StartWindowSystem();
    }

    // The window system on a private Xvfb screen of the size; with manualClock the layer's timers
    // run on the hand-moved clock as headless (for time shown in the pictures). False, with the
    // reason reported, when the server or its display does not come up.
    bool StartOnXvfb(int width, int height, bool manualClock = false) {
        Stop();
        if (!m_server.Start(width, height, 96)) {
            ADD_FAILURE() << m_server.GetError();
            return false;
        }
        platform::window::ResetForTesting();
        m_driver = platform::x11::X11Driver::Open(m_server.GetDisplayName().c_str());
        if (!m_driver) {
            ADD_FAILURE() << "no connection to the display " << m_server.GetDisplayName();
            platform::window::ResetForTesting();
            return false;
        }
        platform::window::InstallDriver(m_driver);
        if (manualClock) platform::window::UseManualClock(true, 100000);
        StartWindowSystem();
        return true;
    }

    // Ends the window system and the display, leaving the window layer fresh. Windows must be gone.
    void Stop() {
        if (m_windows || m_driver) {
            m_windows.reset();
            if (m_driver) platform::window::RemoveDriver();
            m_driver.reset();
            platform::window::ResetForTesting();
        }
        m_server.Stop();
    }

    YWin32WindowSystem* BackEnd() const { return m_windows->GetBackEnd(); }
    void Pump() { BackEnd()->ProcessMessages(); }

    // The window's picture as the window system paints it.
    std::unique_ptr<YBitmap> Shot(YControl* window) {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(BackEnd()->TakeScreenshot(window, shot.get()));
        return shot;
    }

    // The server's pixels of the window equal the picture. The server shows a frame once the
    // message loop has handed it over: pump, then a round trip to the server, until its first and
    // last pixels are the picture's (bounded, for a server that never shows it).
    void ExpectServerShows(YControl* window, const YBitmap& shot) {
        ASSERT_TRUE(m_driver) << "no X server";
        const YSize size = shot.GetSize();
        const uint64_t id = platform::window::GetNativeId(BackEnd()->GetNativeHandle(window));
        const auto colour = [&shot](int32_t x, int32_t y) { return shot.PixelAt(x, y).ToArgb() & 0xFFFFFFu; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<uint32_t> shown;
        m_driver->Sync();
        for (;;) {
            shown = m_driver->ReadPixels(id, size.width, size.height);
            if (!shown.empty() && shown.front() == colour(0, 0) &&
                shown.back() == colour(size.width - 1, size.height - 1))
                break;
            if (std::chrono::steady_clock::now() > deadline) break;
            Pump();
            m_driver->Sync();
        }
        ASSERT_EQ(shown.size(), static_cast<size_t>(size.width) * size.height);
        EXPECT_EQ(CountDifferentPixels(shown, shot), 0);
    }

    // The window's screenshot equals the kept picture (written when missing); on an X server the
    // server shows the same pixels. Answers the screenshot.
    std::unique_ptr<YBitmap> ExpectKeptPicture(YControl* window, const std::string& path) {
        std::unique_ptr<YBitmap> shot = Shot(window);
        ExpectGoldenPicture(*shot, path);
        if (m_driver) ExpectServerShows(window, *shot);
        return shot;
    }

private:
    void StartWindowSystem() {
        InstallControlServices();
        m_windows = std::make_unique<YWindows>();
        m_windows->SetBackEnd();
        GetMessagePumpCounter() = 1;
    }

    XvfbServer m_server;
    std::shared_ptr<platform::x11::X11Driver> m_driver;
    std::unique_ptr<YWindows> m_windows;
};

// A picture suite's fixture over the test base (a plain test or one with parameters): the window
// system above, with the window and style a test shows, closed in that order before the system.
template <class Style, class Base = ::testing::Test> class GalleryTest : public Base {
protected:
    void TearDown() override {
        window.reset();
        style.reset();
        gallery.Stop();
        Base::TearDown();
    }

    GalleryWindows gallery;
    std::unique_ptr<Style> style;
    std::unique_ptr<YControl> window;
};

} // namespace kwtest
