// A window painted on an X server puts its rows as the paint walk finishes them: whatever order its
// controls lie in, and where a paint moves a control into rows already put, the server shows the
// back buffer once the paint is done.

#include "HeadlessWindows.h"
#include "PaintStyle.h"

#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace pw = platform::window;

namespace {
// A control whose paint moves another one, which the walk visits after it, to `to`.
class MovingControl : public YControl {
public:
    MovingControl(YControl* parent, const char* name) : YControl(parent, YString::FromCString(name)) {}
    YControl* moved = nullptr;
    YRect to;
    void PaintContent(YDrawer& drawer) override {
        YControl::PaintContent(drawer);
        if (moved) moved->SetRect(to);
    }
};

class PresentedRows : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 120;
    static constexpr int32_t kHeight = 400;

    static void SetUpTestSuite() {
        server = new kwtest::XvfbServer;
        started = server->Start(640, 480, 96);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started) << server->GetError();
        pw::ResetForTesting();
        driver = platform::x11::X11Driver::Open(server->GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        windows = StartWindowSystem();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        // Seven buttons down the window, in the walk's order.
        for (int32_t i = 0; i < 7; ++i) {
            auto* button = new YControl(window.get(), YString("button"));
            button->SetRect({10, 40 + 48 * i, 109, 79 + 48 * i});
            button->SetControlType(YControl::kButton);
        }
        mover = new MovingControl(window.get(), "mover");
        mover->SetRect({10, 340, 109, 379});
        mover->SetControlType(YControl::kPanel);
        moved = new YControl(window.get(), YString("moved"));
        moved->SetControlType(YControl::kButton);
        // Last in the walk, at the window's top, like a caption bar.
        auto* top = new YControl(window.get(), YString("top"));
        top->SetRect({0, 0, kWidth - 1, 29});
        top->SetControlType(YControl::kPanel);
        window->CreateWindow(YString("Rows"), {kWidth, kHeight});
        window->ShowWindow();
        Settle();
    }
    void TearDown() override {
        window.reset();
        windows.reset();
        if (driver) pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }
    // The first exposure reaches the window through the X reader: pumps until nothing has been
    // painted for 300 ms (at most five seconds), so that no late exposure paints over a frame.
    void Settle() {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::seconds(5);
        auto quietSince = Clock::now();
        while (Clock::now() < end && Clock::now() - quietSince < std::chrono::milliseconds(300)) {
            driver->Sync();
            style.painted.clear();
            windows->GetBackEnd()->ProcessMessages();
            if (!style.painted.empty()) quietSince = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // One paint of the whole window, in colours of its own, with `moved` starting at `from`.
    void PaintFrame(uint32_t frame, const YRect& from) {
        style.backgrounds = {{YControl::kWindow, 0xFF203040 + frame * 0x111111},
                             {YControl::kPanel, 0xFF405060 + frame * 0x0A0B0C},
                             {YControl::kButton, 0xFF608090 + frame * 0x050607}};
        moved->SetRect(from);
        window->InvalidateWholeWindow();
        windows->GetBackEnd()->UpdateNativeWindow(window.get());
    }
    // The pixels that differ between the server's picture of the window and its back buffer.
    int32_t DifferencesOnTheServer() {
        driver->Sync();
        const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(window.get()));
        const std::vector<uint32_t> shown = driver->ReadPixels(id, kWidth, kHeight);
        const YBitmap& buffer = *FindWindowData(window.get())->backBuffer;
        if (shown.size() != size_t(kWidth) * kHeight || buffer.GetWidth() != kWidth || buffer.GetHeight() != kHeight)
            return -1;
        int32_t differing = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                differing += shown[size_t(y) * kWidth + size_t(x)] != (buffer.PixelAt(x, y).ToArgb() & 0xFFFFFF);
        return differing;
    }

    static kwtest::XvfbServer* server;
    static bool started;
    std::shared_ptr<platform::x11::X11Driver> driver;
    PaintStyle style;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YControl> window;
    MovingControl* mover = nullptr;
    YControl* moved = nullptr;
};
kwtest::XvfbServer* PresentedRows::server = nullptr;
bool PresentedRows::started = false;
} // namespace

TEST_F(PresentedRows, TheServerShowsTheBufferWhateverOrderTheControlsPaintIn) {
    // Frames in turn: the moved control where it starts, and then drawn up by the mover's paint
    // over the first buttons, whose rows the pass has put by then.
    const YRect bottom{20, 382, 99, 397};
    const YRect high{20, 50, 99, 89};
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        const bool moves = frame % 2 == 0;
        mover->moved = moves ? moved : nullptr;
        mover->to = high;
        PaintFrame(frame, bottom);
        EXPECT_EQ(moved->GetRectInWindow(), moves ? high : bottom) << frame;
        EXPECT_EQ(DifferencesOnTheServer(), 0) << frame;
    }
}
