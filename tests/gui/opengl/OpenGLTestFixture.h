#pragma once

// Windows of the window system drawn by the OpenGL drawer on a private Xvfb (Mesa's llvmpipe),
// with the software drawer painting the same scene beside it as the reference.

#include "gui/window/WindowTestFixture.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/window/YWindowText.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "platform/glx/GLXPlatform.h"
#include "platform/x11/X11Driver.h"
#include "support/MesaLeakSuppressions.h"
#include "support/XvfbServer.h"

#include <cstdlib>
#include <string>

// Opaque white, the colour that shows every channel of what a drawer covers.
constexpr YColor kWhite{255, 255, 255, 255};

class OpenGLTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        server = new kwtest::XvfbServer;
        started = server->Start(1280, 1024, 96);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    OpenGLTest() { settings.enable = 1; }
    void BeforeBackEnd() override {
        pw::UseManualClock(false);
        ASSERT_TRUE(started) << server->GetError();
        driver = platform::x11::X11Driver::Open(server->GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        glx = platform::glx::GLXPlatform::Open(server->GetDisplayName().c_str());
        ASSERT_NE(glx, nullptr);
        SetOpenGLPlatform(glx);
        GetOpenGLGlobals().maxTextureSizeOverride = 0;
        GetOpenGLGlobals().nonPowerOfTwo = true;
        InstallOpenGLDrawer(*windows);
    }
    void TearDown() override {
        WindowTest::TearDown(); // the window system's end ends the OpenGL state
        SetOpenGLPlatform(nullptr);
        GetOpenGLGlobals().libraryLoaded = false;
        glx.reset();
        driver.reset();
    }

    YDrawerOpenGL* GLDrawerOf(YControl* window) {
        YWin32WindowData* data = FindWindowData(window);
        return data ? dynamic_cast<YDrawerOpenGL*>(data->gpuDrawer.get()) : nullptr;
    }
    // Paints the window through its drawer and gives its screenshot.
    std::unique_ptr<YBitmap> PaintAndShoot(YControl* window, std::function<void(YDrawer&)> painter) {
        window->painter = std::move(painter);
        backEnd->InvalidateWindowRect(window, {0, 0, window->clientSize.x - 1, window->clientSize.y - 1});
        backEnd->UpdateNativeWindow(window);
        auto shot = std::make_unique<YBitmap>();
        backEnd->TakeScreenshot(window, shot.get());
        return shot;
    }
    // The same scene painted by the software drawer on an opaque black bitmap of the window's size.
    static std::unique_ptr<YBitmap> PaintInSoftware(YWindowPoint size, const std::function<void(YDrawer&)>& painter) {
        auto bitmap = std::make_unique<YBitmap>(size.x, size.y);
        bitmap->Fill(YColor{0, 0, 0, 255});
        YDrawerToYBitmap drawer(bitmap.get(), false);
        drawer.SetClipRectangle({0, 0, size.x - 1, size.y - 1});
        painter(drawer);
        bitmap->SetAlpha(255);
        return bitmap;
    }

    inline static kwtest::XvfbServer* server = nullptr;
    inline static bool started = false;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::shared_ptr<platform::glx::GLXPlatform> glx;
};

// How far two pictures of the same size differ: the largest channel difference, and how many
// pixels differ by more than a threshold in any colour channel.
struct PictureDifference {
    int32_t maxChannel = 0;
    int64_t pixelsOver = 0;
    double meanChannel = 0;
};
inline PictureDifference Compare(const YBitmap& a, const YBitmap& b, int32_t threshold) {
    PictureDifference d;
    int64_t sum = 0;
    const int64_t count = int64_t{a.GetWidth()} * a.GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        const YColor& p = a.GetPixels()[i];
        const YColor& q = b.GetPixels()[i];
        const int32_t diff = std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
        d.maxChannel = std::max(d.maxChannel, diff);
        sum += diff;
        if (diff > threshold) ++d.pixelsOver;
    }
    d.meanChannel = count ? static_cast<double>(sum) / count : 0;
    return d;
}

