// The gallery: a window of every control of the family in every paint state, painted through the
// window system by the software drawer in the shipped style, its texts in DejaVu by path. Its
// pictures are kept as goldens (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal them as well.

#include "ControlsSupport.h"

#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/raster/YBitmap.h"
#include "platform/x11/X11Driver.h"
#include "support/GoldenPictures.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace controlstest;
namespace pw = platform::window;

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

struct Gallery {
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YControl> window;
};

Gallery BuildGallery(int32_t scale) {
    Gallery gallery;
    gallery.style = MakeShippedStyle("Charcoal", scale);
    const int32_t cellW = 92 * scale, cellH = 26 * scale, gap = 6 * scale;
    const YSize size{kColumns * (cellW + gap) + gap, kRowCount * (cellH + gap) + gap};
    gallery.window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("gallery"));
    gallery.window->SetStyle(gallery.style.get());
    gallery.window->minClientSize = {0, 0};
    for (int32_t row = 0; row < kRowCount; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            YControl* cell = kRows[row](gallery.window.get(), kStates[column]);
            const int32_t x = gap + column * (cellW + gap), y = gap + row * (cellH + gap);
            cell->SetRect({x, y, x + cellW - 1, y + cellH - 1});
        }
    gallery.window->CreateWindow(YString("Gallery"), size);
    gallery.window->ShowWindow();
    return gallery;
}

std::string GoldenPath(int32_t scale) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/controls/data/Controls" + std::to_string(scale) + "x.png";
}

// Compares with the kept picture, or keeps it when there is none yet.
class ControlGallery : public ::testing::TestWithParam<int32_t> {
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
        windows = StartWindowSystem();
        RegisterStandardControls();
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

TEST_P(ControlGallery, HeadlessEveryControlAndStatePaintsAsKept) {
    const int32_t scale = GetParam();
    Start("");
    gallery = BuildGallery(scale);
    kwtest::ExpectGoldenPicture(*Shot(), GoldenPath(scale));
}

TEST_P(ControlGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    const int32_t scale = GetParam();
    kwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(1400, 900, 96)) << server.GetError();
    Start(server.GetDisplayName());
    gallery = BuildGallery(scale);
    const std::unique_ptr<YBitmap> shot = Shot();
    kwtest::ExpectGoldenPicture(*shot, GoldenPath(scale));
    driver->Sync();
    const YSize size = shot->GetSize();
    const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(gallery.window.get()));
    std::vector<uint32_t> shown;
    // The server shows the frame once the window system has painted it: pump until it does.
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

INSTANTIATE_TEST_SUITE_P(Scales, ControlGallery, ::testing::Values(1, 2));
