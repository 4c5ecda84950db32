// A knob laid out at its minimal size shows its whole name: the name's line, less the text border
// the painter keeps on both sides, is as wide as the name in the style's label font. Knobs,
// rotators, progress bars and scroll bars laid out in a window hold their whole element image.

#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/controls/YRotaryControl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KnobSize, TheNameFitsTheKnobAtItsMinimalSize) {
    for (int32_t scale : {1, 2}) {
        auto style = ctlb::MakeStyle(scale);
        YControl window(&YControl::GetRoot(), YString("knobs"));
        window.SetStyle(style.get());
        for (const char* label : {"Gain", "Harmonicity", "Attack time of the envelope"}) {
            SCOPED_TRACE(std::string(label) + " at " + std::to_string(scale) + "x");
            YKnob* knob = CreateKnob(&window, YString::FromCString(label), YString("knob"),
                                     new YDoubleValue(YBinding<double>(0.5), 0, 1), true);
            const YSize minimal = knob->GetMinimalSize();
            knob->SetRect({0, 0, minimal.width - 1, minimal.height - 1});
            YRect frame, content;
            style->GetWindowRects(*knob, frame, content);
            const int32_t border = style->GetMetric(knob, 0, 2);
            YFontFace* face = style->GetFont(style->knob.fontLabel, knob, 0).GetFace();
            ASSERT_NE(face, nullptr);
            // Whichever letter case the knob paints its name in.
            YSize plain, upper;
            face->MeasureText(plain, YString::FromCString(label), false);
            face->MeasureText(upper, YString::FromCString(label), true);
            const int32_t nameLine = (content.right - border) - (content.left + border) + 1;
            EXPECT_GE(nameLine, std::max(plain.width, upper.width));
            EXPECT_LE(content.right, minimal.width - 1);
            delete knob;
        }
    }
}

// The side of a knob element's square frames: the width of its vertical strip, at the style's scale.
int32_t KnobSide(ctlb::DejaVuStyle& style, const YStyleKnob& record) {
    const YStyleImageVariant& strip = *record.image.Normal().variants.front();
    return style.ScaleY(strip.bitmap.GetWidth() / std::max(1, strip.placement.oversampling));
}

TEST(KnobSize, ControlsInAWindowRowHoldTheirWholeImage) {
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE(std::to_string(scale) + "x");
        auto style = ctlb::MakeStyle(scale);
        YControl window(&YControl::GetRoot(), YString("row"));
        window.SetStyle(style.get());
        auto* row = new YSideLayout(&window, YSideLayout::kTop);
        // The knob joins the row as the windows that build their knobs in code add them.
        YKnob* knob = AddKnob(window, YString("Detail"), YString("detail"),
                              new YDoubleValue(YBinding<double>(0.5), 0, 1), true);
        auto* rotator = new YKnob(&window, YString("rotator"), new YDoubleValue(YBinding<double>(50), 0, 100), true);
        rotator->SetControlType(YControl::kRotator);
        rotator->styleVariant = 4;
        auto* progress = new YProgressBar(&window, YString("progress"), 0, 1);
        auto* scroll = new YScrollBar(&window, YString("scroll"), YScrollBar::kVertical, 0, 100, 0, 10);
        for (YControl* control : {static_cast<YControl*>(rotator), static_cast<YControl*>(progress),
                                  static_cast<YControl*>(scroll)})
            row->AddChild(control);
        window.LayoutWindow();

        const YStyleDrawing& track = style->progressBar.track.Normal().drawing;
        const YStyleDrawing& bar = style->vScrollBar.track.Normal().drawing;
        const int32_t barSize = style->vScrollBar.scrollBarSize;
        struct Case {
            const char* what;
            YControl* control;
            YSize image;
        };
        const Case cases[] = {
            {"knob", knob, {KnobSide(*style, style->knob), KnobSide(*style, style->knob)}},
            {"rotator", rotator, {KnobSide(*style, style->rotator), KnobSide(*style, style->rotator)}},
            {"progress bar", progress, {track.width, track.height}},
            {"scroll bar", scroll, {std::max(bar.width, barSize), std::max(bar.height, barSize)}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_GT(c.image.width, 0);
            EXPECT_GE(c.control->GetSize().width, c.image.width);
            EXPECT_GE(c.control->GetSize().height, c.image.height);
        }
        // A knob without a value button keeps its texts on its frame's rows.
        YRect frame, content;
        style->GetWindowRects(*knob, frame, content);
        EXPECT_GE(content.top, 0);
        EXPECT_LE(content.bottom, knob->GetSize().height - 1);
    }
}

} // namespace
