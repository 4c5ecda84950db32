// The gallery of the scroll bars, progress bars, splitter, zoomers, scroller and on-screen keyboard
// in their states, painted by the software drawer through the window system at 100 % and 200 %.
// Its pictures are kept as goldens (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal them as well. Texts are DejaVu Sans read by path.

#include "StandardControlsBSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YZoomer.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace ctlb;
namespace pw = platform::window;

namespace {

// A control shown in a fixed paint state (hovered, clicked) without the pointer.
template <class Control> class Stated : public Control {
public:
    template <class... Args>
    Stated(uint8_t state, Args&&... args) : Control(std::forward<Args>(args)...), m_state(state) {}
    uint8_t GetPaintState() const override { return m_state; }

private:
    uint8_t m_state;
};

constexpr uint8_t kNormal = 1, kHighlighted = 1 | 4, kClicked = 1 | 4 | 8, kDisabled = 0;

struct Gallery {
    std::unique_ptr<DejaVuStyle> style;
    std::unique_ptr<YControl> window;
};

Gallery BuildGallery(int32_t scale) {
    // The standard makers (the real buttons once they are registered) make the keys and zoom buttons.
    RegisterStandardControls();
    Gallery gallery;
    gallery.style = MakeStyle(scale);
    gallery.window = std::make_unique<YControl>(&YControl::GetRoot(), YString("gallery"));
    YControl* window = gallery.window.get();
    window->SetStyle(gallery.style.get());
    const auto s = [scale](int32_t v) { return v * scale; };
    const auto place = [&s](YControl* control, int32_t x, int32_t y, int32_t w, int32_t h) {
        control->SetRect({s(x), s(y), s(x + w) - 1, s(y + h) - 1});
    };
    // Scroll bars: at the start, in the middle (hovered), at the end (clicked), and disabled.
    const uint8_t barStates[] = {kNormal, kHighlighted, kClicked, kNormal};
    const int32_t barPositions[] = {0, 45, 90, 0};
    for (int32_t i = 0; i < 4; ++i) {
        auto* bar = new Stated<YScrollBar>(barStates[i], window, YString("h"), YScrollBar::kHorizontal, 0, 99,
                                           barPositions[i], i == 3 ? 100 : 10);
        if (i == 3) bar->SetRange(0, 99, 0, 100, false);
        place(bar, 10, 10 + 22 * i, 180, 14);
        auto* vertical = new Stated<YScrollBar>(barStates[i], window, YString("v"), YScrollBar::kVertical, 0, 99,
                                                barPositions[i], i == 3 ? 100 : 25);
        if (i == 3) vertical->SetRange(0, 99, 0, 100, false);
        place(vertical, 200 + 20 * i, 10, 14, 110);
    }
    // Progress bars at 0, 50 and 100 %, and one disabled.
    const double positions[] = {0, 0.5, 1, 0.25};
    for (int32_t i = 0; i < 4; ++i) {
        auto* bar = new Stated<YProgressBar>(i == 3 ? kDisabled : kNormal, window, YString("p"), 0.0, 1.0);
        bar->SetPosition(positions[i], true);
        place(bar, 10, 100 + 26 * i, 180, 20);
    }
    // A 2 x 2 splitter of panels; its column bar is pressed below.
    auto* splitter = new YSplitter(window, YString("splitter"), true);
    splitter->SetDimensions(2, 2);
    for (int32_t i = 0; i < 4; ++i) {
        auto* panel = new YControl(splitter, YString("cell"));
        panel->SetControlType(i % 3 == 0 ? YControl::kDisplay : YControl::kControl);
        splitter->SetCellControl(i % 2, i / 2, panel);
    }
    place(splitter, 290, 10, 200, 110);
    // Zoomers: horizontal zoomed in, vertical showing all.
    auto* zoomer = new YZoomer(window, YString("zh"), YZoomer::kHorizontal, 0, 10, YZoomer::kAllButtons, 0.5);
    zoomer->SetRange(0, 10, 4, 2.5, false);
    place(zoomer, 200, 130, 290, 18);
    auto* vertical = new YZoomer(window, YString("zv"), 0, 0, 10, YZoomer::kAllButtons, 0.5);
    place(vertical, 470, 156, 20, 90);
    // A scroller over a taller display panel, scrolled down.
    auto* scroller = new YScrollerContainer(window, YString("scroller"), YScrollerContainer::kScrollVertical |
                                            YScrollerContainer::kScrollHorizontal, YControl::kPanel);
    auto* content = new YControl(scroller->GetInnerContainer(), YString("content"));
    content->SetControlType(YControl::kDisplay);
    content->minClientSize = {s(300), s(200)};
    scroller->GetInnerContainer()->SetClientControl(content);
    place(scroller, 200, 156, 260, 90);
    // The on-screen keyboard without a filter.
    auto* keyboard = new YOnScreenKeyboard(window, YString("Keyboard"), nullptr, true);
    place(keyboard, 10, 256, 480, 200);

    window->CreateWindow(YString("Gallery"), {s(500), s(490)});
    // Fixed rectangles: the window's own layout pass must not move them, only lay out their insides.
    scroller->GetVerticalBar()->SetPosition(40, true);
    scroller->GetHorizontalBar()->SetPosition(20, true);
    YControlMessage press;
    press.type = YControlMessage::kLeftDown;
    const YRect cell = splitter->GetCellControl(0, 0)->GetRectInWindow();
    press.position = {cell.right + 4 * scale, cell.top + 5};
    YControl::DispatchMessage(window, press);
    window->ShowWindow();
    return gallery;
}

std::string GoldenPath(int32_t scale) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/controls/data/ControlsBGallery" + std::to_string(scale) + "x.png";
}

class ControlsGallery : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override {
        gallery.window.reset();
        gallery.style.reset();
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
    }
    std::unique_ptr<YBitmap> Shot() {
        auto shot = std::make_unique<YBitmap>();
        EXPECT_TRUE(windows->GetBackEnd()->TakeScreenshot(gallery.window.get(), shot.get()));
        return shot;
    }

    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    Gallery gallery;
};

} // namespace

TEST_P(ControlsGallery, HeadlessEveryControlAndStatePaintsAsKept) {
    Start("");
    gallery = BuildGallery(GetParam());
    kwtest::ExpectGoldenPicture(*Shot(), GoldenPath(GetParam()));
}

TEST_P(ControlsGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(1200, 1000, 96)) << server.GetError();
    Start(server.GetDisplayName());
    gallery = BuildGallery(GetParam());
    const std::unique_ptr<YBitmap> shot = Shot();
    kwtest::ExpectGoldenPicture(*shot, GoldenPath(GetParam()));
    driver->Sync();
    const YSize size = shot->GetSize();
    const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(gallery.window.get()));
    std::vector<uint32_t> shown;
    // Bounded wait for the server to show the painted frame.
    for (int attempt = 0; attempt < 200; ++attempt) {
        shown = driver->ReadPixels(id, size.width, size.height);
        if (!shown.empty() && shown[0] == (shot->PixelAt(0, 0).ToArgb() & 0xFFFFFF) &&
            shown.back() == (shot->PixelAt(size.width - 1, size.height - 1).ToArgb() & 0xFFFFFF))
            break;
        windows->GetBackEnd()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(shown.size(), static_cast<size_t>(size.width) * size.height);
    const int32_t different = kwtest::CountDifferentPixels(shown, *shot);
    EXPECT_EQ(different, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlsGallery, ::testing::Values(1, 2));
