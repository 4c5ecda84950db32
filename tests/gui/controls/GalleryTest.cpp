// The gallery: a window of every control of the family in every paint state, painted through the
// window system by the software drawer in the shipped style, its texts in DejaVu by path. Its
// pictures are kept as goldens (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal them as well.

#include "ControlsSupport.h"
#include "KeptPictures.h"

#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/raster/YBitmap.h"
#include "support/GalleryWindows.h"

#include <gtest/gtest.h>

using namespace controlstest;

namespace {
// normal, focused, highlighted, clicked, disabled.
constexpr uint8_t kStates[] = {1, 1 | 2, 1 | 4, 1 | 4 | 8, 0};
constexpr int32_t kColumns = static_cast<int32_t>(std::size(kStates));

// A control shown in a fixed paint state.
template <class Control> class Pinned final : public Control {
public:
    template <class... Args>
    explicit Pinned(uint8_t state, Args&&... args) : Control(std::forward<Args>(args)...), m_state(state) {}
    uint8_t GetPaintState() const override { return m_state; }

private:
    uint8_t m_state;
};

YSharedText Caption(const char* text) { return MakeLaidOutCaption(YString::FromCString(text), 24); }

// One row per look of the family; each cell a control in the column's state.
using RowMaker = YControl* (*)(YControl* parent, uint8_t state);
const RowMaker kRows[] = {
    [](YControl* p, uint8_t s) -> YControl* { return new Pinned<YStatic>(s, p, YString("s"), Caption("Static"), true); },
    [](YControl* p, uint8_t s) -> YControl* { return new Pinned<YLabel>(s, p, YString("l"), Caption("Label")); },
    [](YControl* p, uint8_t s) -> YControl* {
        auto* c = new Pinned<YColorLabel>(s, p, YString("c"));
        c->cornerSize = 4;
        c->inset = 2;
        c->color = YColor::FromArgb(0xFF3070C0);
        return c;
    },
    [](YControl* p, uint8_t s) -> YControl* { return new Pinned<YPanel>(s, p, YString("p"), true); },
    [](YControl* p, uint8_t s) -> YControl* { return new Pinned<YButton>(s, p, YString("b"), Caption("Button")); },
    [](YControl* p, uint8_t s) -> YControl* {
        auto* b = new Pinned<YButton>(s, p, YString("f"), Caption("Flat"));
        b->SetLookKind(false);
        return b;
    },
    [](YControl* p, uint8_t s) -> YControl* {
        auto* b = new Pinned<YButton>(s, p, YString("w"), Caption("Switch"));
        b->flagsA |= YButton::kSwitchable;
        b->flagsB |= YButton::kColoredBySwitch;
        b->SetSwitched(true);
        return b;
    },
    [](YControl* p, uint8_t s) -> YControl* {
        return new Pinned<YRepeaterButton>(s, p, YString("r"), Caption("Repeat"));
    },
    [](YControl* p, uint8_t s) -> YControl* {
        return new Pinned<YCheckBox>(s, p, YString("x0"), Caption("Off"), YBinding<int8_t>(int8_t{0}));
    },
    [](YControl* p, uint8_t s) -> YControl* {
        return new Pinned<YCheckBox>(s, p, YString("x1"), Caption("On"), YBinding<int8_t>(int8_t{1}));
    },
    [](YControl* p, uint8_t s) -> YControl* {
        return new Pinned<YCheckBox>(s, p, YString("x2"), Caption("Third"), YBinding<int8_t>(int8_t{2}));
    },
    [](YControl* p, uint8_t s) -> YControl* {
        auto* x = new Pinned<YCheckBox>(s, p, YString("x3"), Caption("Radio"), YBinding<int8_t>(int8_t{1}));
        x->options |= YCheckBox::kRadioButton;
        return x;
    },
};
constexpr int32_t kRowCount = static_cast<int32_t>(std::size(kRows));

std::unique_ptr<YControl> BuildGallery(YTexturedStyle& style, int32_t scale) {
    const int32_t cellW = 92 * scale, cellH = 26 * scale, gap = 6 * scale;
    const YSize size{kColumns * (cellW + gap) + gap, kRowCount * (cellH + gap) + gap};
    auto window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("gallery"));
    window->SetStyle(&style);
    // The cells stand outside any layout, where a window keeps room for their minimal sizes only:
    // the window keeps their whole rows below its caption.
    window->minClientSize = {0, size.height};
    for (int32_t row = 0; row < kRowCount; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            YControl* cell = kRows[row](window.get(), kStates[column]);
            const int32_t x = gap + column * (cellW + gap), y = gap + row * (cellH + gap);
            cell->SetRect({x, y, x + cellW - 1, y + cellH - 1});
        }
    window->CreateWindow(YString("Gallery"), size);
    window->ShowWindow();
    return window;
}

class ControlGallery
    : public kwtest::GalleryTest<YTexturedStyle, WithoutStandardControls<::testing::TestWithParam<int32_t>>> {
protected:
    void Show() {
        RegisterStandardControls();
        style = MakeShippedStyle("Charcoal", GetParam());
        window = BuildGallery(*style, GetParam());
    }
};
} // namespace

TEST_P(ControlGallery, HeadlessEveryControlAndStatePaintsAsKept) {
    gallery.StartHeadless();
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("Controls", GetParam()));
}

TEST_P(ControlGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(1400, 900));
    Show();
    gallery.ExpectKeptPicture(window.get(), KeptPicturePath("Controls", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlGallery, ::testing::Values(1, 2));
