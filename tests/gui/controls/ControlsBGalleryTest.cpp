// The gallery of the scroll bars, progress bars, splitter, zoomers, scroller and on-screen keyboard
// in their states, painted by the software drawer through the window system at 100 % and 200 %.
// Its pictures are kept as goldens (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal them as well. Texts are DejaVu Sans read by path.

#include "KeptPictures.h"
#include "StandardControlsBSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YZoomer.h"
#include "support/GalleryWindows.h"

#include <gtest/gtest.h>

using namespace ctlb;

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

std::unique_ptr<YControl> BuildGallery(DejaVuStyle& style, int32_t scale) {
    // The standard makers (the real buttons once they are registered) make the keys and zoom buttons.
    RegisterStandardControls();
    auto gallery = std::make_unique<YControl>(&YControl::GetRoot(), YString("gallery"));
    YControl* window = gallery.get();
    window->SetStyle(&style);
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

class ControlsGallery
    : public kwtest::GalleryTest<DejaVuStyle, WithoutStandardControls<::testing::TestWithParam<int32_t>>> {
protected:
    void Show() {
        style = MakeStyle(GetParam());
        window = BuildGallery(*style, GetParam());
    }
};

} // namespace

TEST_P(ControlsGallery, HeadlessEveryControlAndStatePaintsAsKept) {
    gallery.StartHeadless();
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("ControlsBGallery", GetParam()));
}

TEST_P(ControlsGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(1200, 1000));
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("ControlsBGallery", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlsGallery, ::testing::Values(1, 2));
