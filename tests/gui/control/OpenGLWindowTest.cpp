// A window of controls drawn by the OpenGL drawer on a private Xvfb (Mesa's llvmpipe): its
// screenshot equals the same window painted in software.

#include "HeadlessWindows.h"
#include "PaintStyle.h"

#include "gui/control/YWindowPainter.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/window/YWin32WindowData.h"
#include "platform/glx/GLXPlatform.h"
#include "platform/x11/X11Driver.h"
#include "support/MesaLeakSuppressions.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

// Both windows of a test share the fixture's one style, so a difference between their pictures can
// only come from the way they were drawn, and a colour changed in the style reaches both.
class OpenGLWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::window::ResetForTesting();
        ASSERT_TRUE(server.Start(640, 480)) << server.GetError();
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        // The driver goes in before the window system starts, because StartWindowSystem takes the
        // window layer as it finds it.
        platform::window::InstallDriver(driver);
        glx = platform::glx::GLXPlatform::Open(server.GetDisplayName().c_str());
        ASSERT_NE(glx, nullptr);
        SetOpenGLPlatform(glx);
        windows = StartWindowSystem();
        InstallOpenGLDrawer(*windows);
    }
    // gtest calls this even after a failed assertion in SetUp, so the pointers may still be null;
    // resetting them is then harmless. The windows go first, then the window system, and the GLX
    // platform and X11 driver they draw through go last.
    void TearDown() override {
        for (auto& window : made) window.reset();
        windows.reset();
        SetOpenGLPlatform(nullptr);
        // This flag is global and would otherwise carry over into the next test of the process.
        GetOpenGLGlobals().libraryLoaded = false;
        platform::window::ResetForTesting();
        glx.reset();
        driver.reset();
    }
    // The setting is written before the native window is created and differs from call to call, so
    // a GPU and a software window can stand side by side. The fixture keeps ownership of the
    // returned window.
    YControl* MakeWindow(bool gpu) {
        windows->GetSettings().enable = gpu ? 1 : 0;
        made.push_back(std::make_unique<YControl>(&YControl::GetRoot(), YString("w")));
        YControl* window = made.back().get();
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        YControl *a = nullptr, *a1 = nullptr, *spacer = nullptr, *b = nullptr;
        AddPaintChildren(window, a, a1, spacer, b);
        window->CreateWindow(YString("Painted"), {100, 80});
        window->ShowWindow();
        return window;
    }
    std::unique_ptr<YBitmap> Screenshot(YControl* window) {
        auto shot = std::make_unique<YBitmap>();
        windows->GetBackEnd()->TakeScreenshot(window, shot.get());
        return shot;
    }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::shared_ptr<platform::glx::GLXPlatform> glx;
    std::unique_ptr<YWindows> windows;
    PaintStyle style;
    std::vector<std::unique_ptr<YControl>> made;
};

TEST_F(OpenGLWindow, ScreenshotOfTheOpenGLWindowEqualsItsSoftwarePaint) {
    YControl* gl = MakeWindow(true);
    // The cast gives null for a missing or different drawer. Without this check the test could
    // compare two software pictures and pass.
    auto* drawer = dynamic_cast<YDrawerOpenGL*>(FindWindowData(gl)->gpuDrawer.get());
    ASSERT_TRUE(drawer && drawer->HasContext()) << (drawer ? drawer->GetErrorText().GetLength() : -1);
    YControl* software = MakeWindow(false);
    ASSERT_FALSE(windows->GetBackEnd()->DrawsWithGPU(software));
    const std::unique_ptr<YBitmap> a = Screenshot(gl);
    const std::unique_ptr<YBitmap> b = Screenshot(software);
    // The sizes are checked first because the loop below reads 100 * 80 = 8000 pixels straight
    // from both buffers.
    ASSERT_EQ(a->GetSize(), (YSize{100, 80}));
    ASSERT_EQ(b->GetSize(), a->GetSize());
    int64_t differing = 0;
    for (int64_t i = 0; i < 100 * 80; ++i) differing += !(a->GetPixels()[i] == b->GetPixels()[i]);
    EXPECT_EQ(differing, 0);
    // A known colour at one point rules out two pictures that are equal only because both are
    // blank.
    EXPECT_EQ(a->PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu);

    // A later frame repaints only the changed control over the kept picture of the last one.
    style.backgrounds[YControl::kButton] = 0xFF00FF00;
    for (YControl* window : {gl, software}) window->GetChildren().back()->Invalidate(); // button b
    // Cleared after the invalidation and checked before the software screenshot, since both
    // windows record into the same list.
    style.painted.clear();
    const std::unique_ptr<YBitmap> c = Screenshot(gl);
    // The window itself is painted again along with b; the comparison also fixes their order.
    EXPECT_EQ(style.painted, (std::vector<std::string>{"w", "b"}));
    const std::unique_ptr<YBitmap> d = Screenshot(software);
    differing = 0;
    for (int64_t i = 0; i < 100 * 80; ++i) differing += !(c->GetPixels()[i] == d->GetPixels()[i]);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(c->PixelAt(70, 70).ToArgb(), 0xFF00FF00u);
    // Button a1 was not repainted: its pixels are the kept ones of the first frame.
    EXPECT_EQ(c->PixelAt(20, 20).ToArgb(), 0xFF6A8CAFu);
}

} // namespace
