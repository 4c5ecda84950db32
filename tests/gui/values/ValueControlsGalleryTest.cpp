// The gallery of the knobs, rotators, value buttons, vertical sliders, trackers and switchers at
// several values, painted by the software drawer through the shipped style at 100 % and 200 %.
// Its pictures are kept as goldens (written when missing, to be looked at); on an X server the
// screenshot and the server's pixels must equal them as well. Texts are DejaVu Sans read by path.

#include "gui/controls/StandardControlsBSupport.h"

#include "gui/values/YDoubleValues.h"
#include "gui/values/YNumericValue.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YTracker.h"
#include "gui/values/controls/YValueControls.h"
#include "support/GalleryWindows.h"

#include <gtest/gtest.h>

namespace {

YValue* Real(double value, double min, double max) { return new YDoubleValue(YBinding<double>(value), min, max); }

std::unique_ptr<YControl> BuildGallery(ctlb::DejaVuStyle& style, int32_t scale) {
    RegisterStandardControls();
    RegisterValueControls();
    auto gallery = std::make_unique<YControl>(&YControl::GetRoot(), YString("values"));
    YControl* window = gallery.get();
    window->SetStyle(&style);
    const auto s = [scale](int32_t v) { return v * scale; };
    const auto place = [&s](YControl* control, int32_t x, int32_t y, int32_t w, int32_t h) {
        control->SetRect({s(x), s(y), s(x + w) - 1, s(y + h) - 1});
    };
    const double positions[] = {0, 0.3, 1};
    for (int32_t i = 0; i < 3; ++i) {
        auto* knob = CreateKnob(window, YString("Gain"), YString("knob"), Real(positions[i], 0, 1), true);
        place(knob, 10, 10 + 50 * i, 150, 44);
        auto* rotator = new YKnob(window, YString("rotator"), Real(positions[i] * 100, 0, 100), true);
        rotator->SetControlType(YControl::kRotator);
        rotator->styleVariant = 4;
        place(rotator, 170, 10 + 50 * i, 120, 44);
        auto* button = new YValueButton(window, YString("button"), new YVolumeValue(), true);
        button->GetValue()->SetPosition(positions[i]);
        button->Actualise();
        place(button, 300, 10 + 30 * i, 100, 24);
        auto* slider = new YVerticalSlider(window, YString("slider"), Real(positions[i], 0, 1), true);
        place(slider, 410 + 30 * i, 10, 26, 140);
        auto* tracker = new YTracker(window, YString("tracker"), Real(positions[i], 0, 1), true, nullptr, false);
        place(tracker, 10, 170 + 30 * i, 240, 24);
    }
    auto* interval = new YTracker(window, YString("interval"), Real(0.25, 0, 1), true, Real(0.75, 0, 1), true);
    place(interval, 260, 170, 240, 24);
    auto* switcher = new YSwitcher(window, YString("switcher"), new YInt32Value(YBinding<int32_t>(3), 0, 9), true, true);
    place(switcher, 260, 200, 160, 24);

    // The controls stand outside any layout, where a window keeps room for their minimal sizes
    // only: the window keeps the rows down to the lowest one's bottom, with the margin above them.
    window->minClientSize = {0, s(264)};
    window->CreateWindow(YString("Values"), {s(510), s(270)});
    window->ShowWindow();
    return gallery;
}

std::string GoldenPath(int32_t scale) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/values/data/ValueControlsGallery" + std::to_string(scale) + "x.png";
}

class ValueControlsGallery : public kwtest::GalleryTest<ctlb::DejaVuStyle, ::testing::TestWithParam<int32_t>> {
protected:
    void Show() {
        style = ctlb::MakeStyle(GetParam());
        window = BuildGallery(*style, GetParam());
    }
};

} // namespace

TEST_P(ValueControlsGallery, HeadlessEveryControlPaintsAsKept) {
    gallery.StartHeadless();
    Show();
    gallery.ExpectKeptPicture(window.get(), GoldenPath(GetParam()));
}

TEST_P(ValueControlsGallery, OnAnXServerTheScreenshotAndTheServersPixelsAreTheKeptPicture) {
    ASSERT_TRUE(gallery.StartOnXvfb(1200, 1000));
    Show();
    gallery.ExpectKeptPicture(window.get(), GoldenPath(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Scales, ValueControlsGallery, ::testing::Values(1, 2));
