// A pass over a window's controls looks the window's scaled style up once; any change of a style
// or of the window's scale makes the lookups go the whole way again.

#include "HeadlessWindows.h"

#include "gui/control/YStylePass.h"
#include "gui/window/YControlServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// Answers each lookup with its copy for the scale it is told of, and counts the lookups.
class CountingStyle : public YStyleBase {
public:
    // The answer depends on scale alone and the control passed in is ignored, so a test decides
    // beforehand which copy a lookup gives.
    YStyleBase* GetScaledStyle(YControl&) override {
        ++lookups;
        return scale == 1 ? &copies[0] : &copies[1];
    }
    // Told apart by address: a test that gets &copies[1] knows both which style was asked and at
    // which scale.
    YStyleBase copies[2];
    int32_t scale = 1;
    int32_t lookups = 0;
};

class StylePass : public HeadlessWindows {};

} // namespace

TEST_F(StylePass, OneLookupServesTheWindowsControlsUntilAStyleOrTheScaleChanges) {
    CountingStyle& style = MakeStyle<CountingStyle>();
    CountingStyle& other = MakeStyle<CountingStyle>();
    YControl* window = MakeWindow("w", {50, 50}, false);
    window->SetStyle(&style);
    auto* panel = new YControl(window, YString("panel"));
    auto* inner = new YControl(panel, YString("inner"));
    const std::vector<YControl*> controls{window, panel, inner};
    {
        const YStylePass pass(*window);
        // Zeroed with the pass already open, so a lookup made while setting it up is not counted;
        // the nine questions that follow, three rounds of three controls, must add none.
        style.lookups = 0;
        for (int round = 0; round < 3; ++round)
            for (YControl* control : controls) EXPECT_EQ(&control->GetStyle(), &style.copies[0]);
        EXPECT_EQ(style.lookups, 0);
    }
    // Out of the pass, every question is a lookup.
    for (YControl* control : controls) EXPECT_EQ(&control->GetStyle(), &style.copies[0]);
    EXPECT_EQ(style.lookups, 3);

    struct Change {
        const char* what;
        std::function<void()> make;
        YStyleBase* expected;
    };
    // Lives outside the table so that the last change can destroy it in mid-pass; no control uses
    // it, so the expected style stays the same.
    std::unique_ptr<CountingStyle> going;
    const Change changes[] = {
        {"the window's scale",
         [&] {
             // The style does not read the window's scale, so it is switched by hand, before the
             // call after which the controls must get copies[1].
             style.scale = 2;
             GetControlServices()->ApplyWindowScale(window, 1.0, 2.0);
         },
         &style.copies[1]},
        {"the window's style", [&] { window->SetStyle(&other); }, &other.copies[0]},
        {"a style going", [&] { going.reset(); }, &style.copies[0]},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Undoes the previous round before the new pass opens: the first change leaves scale at 2,
        // the second leaves the window on other.
        style.scale = 1;
        window->SetStyle(&style);
        going = std::make_unique<CountingStyle>();
        const YStylePass pass(*window);
        EXPECT_EQ(&inner->GetStyle(), &style.copies[0]);
        change.make();
        EXPECT_EQ(&inner->GetStyle(), change.expected);
        EXPECT_EQ(&panel->GetStyle(), change.expected);
    }
}

TEST_F(StylePass, AControlWithAStyleOfItsOwnKeepsItInAWindowWithout) {
    CountingStyle& fallback = MakeStyle<CountingStyle>();
    CountingStyle& own = MakeStyle<CountingStyle>();
    CountingStyle& replacement = MakeStyle<CountingStyle>();
    SetDefaultStyle(&fallback);
    YControl* window = MakeWindow("w", {50, 50}, false);
    auto* plain = new YControl(window, YString("plain"));
    auto* styled = new YControl(window, YString("styled"));
    // The window and plain go by the default style, and the pass must not hand that answer to this
    // control.
    styled->SetStyle(&own);
    {
        const YStylePass pass(*window);
        EXPECT_EQ(&plain->GetStyle(), &fallback.copies[0]);
        EXPECT_EQ(&styled->GetStyle(), &own.copies[0]);
        // A new default style is the window's from then on.
        SetDefaultStyle(&replacement);
        EXPECT_EQ(&plain->GetStyle(), &replacement.copies[0]);
        SetDefaultStyle(&fallback);
    }
    SetDefaultStyle(nullptr);
}

TEST_F(StylePass, HoldsOnlyForItsOwnThreadAndNestsOverSeveralWindows) {
    CountingStyle& first = MakeStyle<CountingStyle>();
    CountingStyle& second = MakeStyle<CountingStyle>();
    YControl* one = MakeWindow("one", {50, 50}, false);
    YControl* two = MakeWindow("two", {50, 50}, false);
    one->SetStyle(&first);
    two->SetStyle(&second);
    auto* inOne = new YControl(one, YString("in one"));
    auto* inTwo = new YControl(two, YString("in two"));
    const YStylePass outer(*one);
    {
        const YStylePass inner(*two);
        first.lookups = second.lookups = 0;
        EXPECT_EQ(&inOne->GetStyle(), &first.copies[0]);
        EXPECT_EQ(&inTwo->GetStyle(), &second.copies[0]);
        EXPECT_EQ(first.lookups + second.lookups, 0);
        // Another thread is no part of the passes: it looks the style up itself.
        std::thread([&] { EXPECT_EQ(&inOne->GetStyle(), &first.copies[0]); }).join();
        // The one lookup is the other thread's, since the two questions above were answered from
        // the passes. The join comes first, so the plain counter is read with no thread still
        // writing it.
        EXPECT_EQ(first.lookups, 1);
    }
    // The inner pass has ended, so its window costs a lookup again, while the outer pass still
    // serves the first window and leaves its count at 1.
    second.lookups = 0;
    EXPECT_EQ(&inTwo->GetStyle(), &second.copies[0]);
    EXPECT_EQ(second.lookups, 1);
    EXPECT_EQ(&inOne->GetStyle(), &first.copies[0]);
    EXPECT_EQ(first.lookups, 1);
}
