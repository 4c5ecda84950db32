// A window's paint in horizontal bands: every band paints its rows of what the dispatch in one go
// paints, so the pixels are the same, and a repaint of a few dirty controls paints no more of the
// window than it does in one go.

#include "ControlsSupport.h"

#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/window/YControlServices.h"
#include "support/GalleryWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace controlstest;

namespace {
YSharedText BusyCaption(const char* text) { return MakeLaidOutCaption(YString::FromCString(text), 24); }

// A large panel (which holds its paint back over its large children) of framed panels, each full of
// buttons, check boxes, texts and translucent colour labels at sizes and places that no band
// height lines up with; beside it a column of controls straight on the window.
std::unique_ptr<YControl> BuildBusyWindow(YTexturedStyle& style, std::vector<YControl*>& some) {
    auto window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("busy"));
    window->SetStyle(&style);
    window->minClientSize = {0, 0};
    auto* big = new YPanel(window.get(), YString("big"), true);
    big->SetRect({8, 8, 737, 691});
    for (int32_t panel = 0; panel < 6; ++panel) {
        auto* inner = new YPanel(big, YString("inner"), true);
        const int32_t px = 10 + (panel % 2) * 360, py = 10 + (panel / 2) * 222;
        inner->SetRect({px, py, px + 349, py + 212});
        for (int32_t i = 0; i < 21; ++i) {
            const int32_t x = 8 + (i % 3) * 112, y = 8 + (i / 3) * 29 + (i % 3) * 3;
            YControl* cell = nullptr;
            switch (i % 4) {
            case 0: cell = new YButton(inner, YString("b"), BusyCaption("Button")); break;
            case 1: cell = new YCheckBox(inner, YString("x"), BusyCaption("Check"), YBinding<int8_t>(int8_t{1})); break;
            case 2: cell = new YStatic(inner, YString("s"), BusyCaption("Some text"), true); break;
            default: {
                auto* label = new YColorLabel(inner, YString("c"));
                label->cornerSize = 5;
                label->inset = 2;
                label->color = YColor::FromArgb(0x8030A0E0);
                cell = label;
            }
            }
            cell->SetRect({x, y, x + 104, y + 24});
            if (i % 5 == 2) some.push_back(cell);
        }
    }
    for (int32_t i = 0; i < 12; ++i) {
        YControl* button = new YButton(window.get(), YString("side"), BusyCaption("Side"));
        const int32_t y = 12 + i * 57;
        button->SetRect({752, y, 871, y + 44});
        if (i % 4 == 1) some.push_back(button);
    }
    window->CreateWindow(YString("Busy"), {880, 700});
    window->ShowWindow();
    return window;
}

class BandedPaintTest
    : public kwtest::GalleryTest<YTexturedStyle, WithoutStandardControls<::testing::TestWithParam<int32_t>>> {
protected:
    void SetUp() override {
        gallery.StartHeadless();
        RegisterStandardControls();
        style = MakeShippedStyle("Charcoal", 1);
        window = BuildBusyWindow(*style, some);
        gallery.Pump();
        auto* drawer = dynamic_cast<YDrawerToYBitmap*>(gallery.BackEnd()->GetWindowDrawer(window.get()));
        ASSERT_NE(drawer, nullptr);
        buffer = drawer->GetTarget();
        ASSERT_NE(buffer, nullptr);
    }

    // The back buffer after a dispatch over a marker colour, in one go (no bands) or in bands, the
    // rows each band reported kept in `reported`.
    std::vector<uint32_t> Paint(bool whole, const YPaintBands* bands) {
        buffer->Fill(YColor::FromArgb(0xFF12EF34));
        if (whole)
            window->InvalidateWholeWindow();
        else
            for (YControl* control : some) control->Invalidate();
        YControl::PerformPaintDispatch(window.get(), bands);
        std::vector<uint32_t> pixels(static_cast<size_t>(buffer->GetWidth()) * buffer->GetHeight());
        std::memcpy(pixels.data(), buffer->GetPixels(), pixels.size() * sizeof(uint32_t));
        return pixels;
    }

    std::vector<YControl*> some;
    YBitmap* buffer = nullptr;
};

TEST_P(BandedPaintTest, BandsPaintTheWindowPixelForPixelAsOneGoAndReportTheirRowsInOrder) {
    const int32_t rows = GetParam();
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "full repaint" : "dirty controls");
        const std::vector<uint32_t> once = Paint(whole, nullptr);
        std::vector<std::pair<int32_t, int32_t>> reported;
        YPaintBands bands{3, 698, rows, [&](int32_t top, int32_t bottom) { reported.emplace_back(top, bottom); }, {}};
        const std::vector<uint32_t> banded = Paint(whole, &bands);
        EXPECT_TRUE(banded == once);
        // The marker stays where the dispatch in one go leaves it.
        const bool untouched = std::find(once.begin(), once.end(), 0xFF12EF34u) != once.end();
        EXPECT_EQ(untouched, !whole);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.front().first, 3);
        EXPECT_EQ(reported.back().second, 698);
        for (size_t i = 1; i < reported.size(); ++i) EXPECT_EQ(reported[i].first, reported[i - 1].second + 1);
    }
}

TEST_P(BandedPaintTest, BandBordersFallBetweenTheWindowsChildrenWhereABandsReachAllowsIt) {
    // The side buttons are 45 rows high, 57 rows apart: from 100 rows on, every band's reach (half a
    // band to one and a half, or a quarter to three quarters of the rest near the end) holds rows
    // between two of them.
    if (GetParam() < 100) GTEST_SKIP();
    std::vector<std::pair<int32_t, int32_t>> reported;
    YPaintBands bands{3, 698, GetParam(), [&](int32_t top, int32_t bottom) { reported.emplace_back(top, bottom); }, {}};
    Paint(true, &bands);
    ASSERT_GT(reported.size(), 1u);
    for (size_t i = 0; i + 1 < reported.size(); ++i) {
        const int32_t border = reported[i].second;
        EXPECT_GE(border - reported[i].first + 1, GetParam() / 4);
        EXPECT_LE(border - reported[i].first + 1, GetParam() + GetParam() / 2);
        for (const YControl* child : window->GetChildren()) {
            if (!dynamic_cast<const YButton*>(child)) continue;
            const int32_t top = child->GetPositionInWindow().y;
            EXPECT_FALSE(top <= border && border < top + child->GetSize().height - 1) << "border below " << border;
        }
    }
}

// A control whose paint walks much data on every call asks its window for one band.
class PaintedOncePerPass : public YControl {
public:
    explicit PaintedOncePerPass(YControl* parent) : YControl(parent, YString("once")) { SetControlType(kNoBackground); }
    void PaintContent(YDrawer& drawer) override {
        PaintWindowInOneBand();
        ++paints;
        YRect all = GetClientRect();
        drawer.FillRectangle(all, YColor::FromArgb(0x80E03070), 1);
    }
    int32_t paints = 0;
};

TEST_P(BandedPaintTest, AControlAskingForOneBandIsPaintedOncePerPassFromThenOn) {
    auto* once = new PaintedOncePerPass(window.get());
    once->SetRect({600, 60, 700, 640});
    std::vector<std::pair<int32_t, int32_t>> reported;
    YPaintBands bands{3, 698, GetParam(), [&](int32_t top, int32_t bottom) { reported.emplace_back(top, bottom); }, {}};
    // The pass that first meets it goes on in one band from the band after.
    Paint(true, &bands);
    EXPECT_LE(once->paints, 2);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().second, 698);
    const int32_t top = once->GetPositionInWindow().y;
    const auto meets = std::find_if(reported.begin(), reported.end(),
                                    [top](const auto& band) { return band.first <= top && top <= band.second; });
    ASSERT_NE(meets, reported.end());
    EXPECT_LE(reported.end() - meets, 2);
    // Later passes paint in one band, pixel for pixel as in one go.
    once->paints = 0;
    reported.clear();
    const std::vector<uint32_t> banded = Paint(true, &bands);
    EXPECT_EQ(once->paints, 1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), std::make_pair(3, 698));
    EXPECT_TRUE(banded == Paint(true, nullptr));
}

INSTANTIATE_TEST_SUITE_P(BandRows, BandedPaintTest, ::testing::Values(1, 37, 100, 250));
} // namespace
