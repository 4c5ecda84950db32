// A knob laid out at its minimal size shows its whole name: the name's line, less the text border
// the painter keeps on both sides, is as wide as the name in the style's label font.

#include "gui/controls/StandardControlsBSupport.h"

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

} // namespace
