// A display that goes away under an OpenGL window: the GL path ends and the window paints in
// software from then on.

#include "OpenGLTestFixture.h"

#include <chrono>
#include <thread>

namespace {

class OpenGLLostDisplayTest : public OpenGLTest {
protected:
    void BeforeBackEnd() override {
        pw::UseManualClock(false);
        ASSERT_TRUE(own.Start(640, 480, 96)) << own.GetError();
        driver = platform::x11::X11Driver::Open(own.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        glx = platform::glx::GLXPlatform::Open(own.GetDisplayName().c_str());
        ASSERT_NE(glx, nullptr);
        SetOpenGLPlatform(glx);
        GetOpenGLGlobals().maxTextureSizeOverride = 0;
        InstallOpenGLDrawer(*windows);
    }
    kwtest::XvfbServer own;
};

TEST_F(OpenGLLostDisplayTest, LosingTheDisplayEndsTheGLPathAndTheWindowPaintsInSoftware) {
    YControl* window = MakeWindow({10, 10}, {100, 80});
    YDrawerOpenGL* drawer = GLDrawerOf(window);
    ASSERT_TRUE(drawer && drawer->HasContext());
    auto paint = [](YDrawer& d) {
        YRect r{0, 0, 99, 79};
        d.FillRectangle(r, YColor{0, 0, 255, 255}, 12);
    };
    EXPECT_EQ(PaintAndShoot(window, paint)->PixelAt(50, 40), (YColor{0, 0, 255, 255}));
    own.Stop();
    // Waits for the loss itself, within a generous bound.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!glx->IsLost() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_TRUE(glx->IsLost());
    const int before = window->wholeInvalidations;
    PaintAndShoot(window, paint);
    EXPECT_FALSE(drawer->HasContext());
    EXPECT_EQ(backEnd->GetWindowDrawer(window), static_cast<YDrawer*>(FindWindowData(window)->softwareDrawer.get()));
    EXPECT_GT(window->wholeInvalidations, before);
    // The software drawer paints the next frame into the back buffer.
    EXPECT_EQ(PaintAndShoot(window, paint)->PixelAt(50, 40), (YColor{0, 0, 255, 255}));
}

} // namespace
