/*
 * Checks the numeric parameter values: how they are read from an XML description, stepped,
 * converted to and from positions between 0 and 1, shown and typed as text, and saved. Most values
 * come from MakeValue with a short description, while those with extreme ranges or outside storage
 * are built directly with a YBinding. The integer tests cover limits, rounding and overflow, and
 * the double tests add the scales and units of the special types. Each test makes its own values
 * and shares no state with the others. Where the changed flag matters, it is lowered first so that
 * only the calls under test can raise it.
 */
#include "ValueTestSupport.h"

#include "core/format/YValueText.h"
#include "core/values/YVariant.h"
#include "gui/drawing/text/YText.h"
#include "gui/values/YDoubleValues.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// What a description leaves: value, default, limits and increments of an "int".
TEST(IntValue, DescriptionTable) {
    // Each row lists what the getters must return after loading. Without a default attribute the
    // value attribute also serves as the default, and it is kept as written even when the current
    // value is limited. That is why a value can load as not being its default.
    const struct {
        const char* xml;
        int32_t value, def, min, max, inc, maxInc;
        bool isDefault;
    } cases[] = {
        {R"(<v type="int" max="10" value="7"/>)", 7, 7, 0, 10, 1, 10, true},
        {R"(<v type="int" max="10" default="3" value="5"/>)", 5, 3, 0, 10, 1, 10, false},
        // The range stays 0 to 1; the default is never limited.
        {R"(<v type="int32" value="7"/>)", 1, 7, 0, 1, 1, 10, false},
        // Inverted limits: max is tested first, then min.
        {R"(<v type="int" min="10" max="0" value="5"/>)", 10, 5, 10, 0, 1, 10, false},
        {R"(<v type="int" max="100000"/>)", 0, 0, 0, 100000, 25, 250, true},
        // "inc" and "maxinc" give way to the increments of the range.
        {R"(<v type="int" max="100" inc="7" maxinc="99"/>)", 0, 0, 0, 100, 1, 10, true},
        {R"(<v type="int" max="100" value="-4.6"/>)", 0, -4, 0, 100, 1, 10, false},
    };
    for (const auto& c : cases) {
        const auto value = MakeValue<YInt32Value>(c.xml);
        ASSERT_TRUE(value) << c.xml;
        EXPECT_EQ(value->Get(), c.value) << c.xml;
        EXPECT_EQ(value->GetDefault(), c.def) << c.xml;
        EXPECT_EQ(value->GetMin(), c.min) << c.xml;
        EXPECT_EQ(value->GetMax(), c.max) << c.xml;
        EXPECT_EQ(value->GetInc(), c.inc) << c.xml;
        EXPECT_EQ(value->GetMaxInc(), c.maxInc) << c.xml;
        EXPECT_EQ(value->IsDefault(), c.isDefault) << c.xml;
        EXPECT_TRUE(value->IsInteger());
    }
}

TEST(IntValue, StepsAndPositions) {
    auto value = MakeValue<YInt32Value>(R"(<v type="int" max="100" value="50"/>)");
    // The results fit an increment that doubles with each count of the second argument and stops
    // at GetMaxInc. 1 doubled three times adds 8. Doubled four times it would be 16, but the limit
    // of 10 takes 68 from 58.
    EXPECT_TRUE(value->Step(1, 3));
    EXPECT_EQ(value->Get(), 58);
    value->Step(1, 4);
    EXPECT_EQ(value->Get(), 68);
    // Four fine units make one integer increment. Half of that, 2 units, already moves a whole
    // increment in either direction, and 12 units move three.
    value->StepFine(2);
    EXPECT_EQ(value->Get(), 69);
    value->StepFine(-2);
    EXPECT_EQ(value->Get(), 68);
    value->StepFine(12);
    EXPECT_EQ(value->Get(), 71);
    EXPECT_DOUBLE_EQ(value->ValueToPosition(50), 0.5);
    // 0.504 stands for 50.4 and gives the integer 50.
    EXPECT_EQ(value->PositionToValue(0.504), 50);
    // Both ends count, so the range 0 to 100 has 101 steps. SetStep numbers them from 0, which
    // makes step 37 the value 37 here.
    EXPECT_EQ(value->GetStepCount(), 101);
    EXPECT_TRUE(value->SetStep(37));
    EXPECT_EQ(value->Get(), 37);
    EXPECT_TRUE(value->SetPosition(1));
    EXPECT_EQ(value->Get(), 100);
    // NaN compares false with both limits and could slip through a range test, so a position that
    // is not a number has to be refused.
    EXPECT_FALSE(value->SetPosition(std::numeric_limits<double>::quiet_NaN()));
    // A step at the minimum reports no change but raises the changed flag.
    value->SetPosition(0);
    // Moving to the minimum may itself have raised the flag, so it is lowered before the step
    // under test.
    value->SetChanged(false);
    EXPECT_FALSE(value->Step(-1, 0));
    EXPECT_EQ(value->Get(), 0);
    EXPECT_TRUE(value->IsChanged());
    // An empty range: position 0, and the caption of position 0 for any step.
    auto empty = MakeValue<YInt32Value>(R"(<v type="int" min="3" max="3"/>)");
    EXPECT_EQ(empty->GetPosition(), 0);
    YSharedText caption;
    empty->GetStepCaption(caption, 0);
    YString text;
    caption.GetText(text);
    EXPECT_EQ(UTF8Of(text), "3");
}

TEST(IntValue, TextsFormatsAndState) {
    auto value = MakeValue<YInt32Value>(R"(<v type="int" min="-100" max="100"/>)");
    // Reading stops at the first character that does not belong to the number, so the trailing
    // letters are ignored.
    EXPECT_TRUE(value->SetFromDisplayText(YString("-12abc")));
    EXPECT_EQ(value->Get(), -12);
    EXPECT_TRUE(value->SetFromDisplayText(YString("+5")));
    EXPECT_EQ(value->Get(), 0);
    // The number does not even fit in 64 bits. It must end at the upper limit and not wrap to some
    // value inside the range.
    EXPECT_TRUE(value->SetFromDisplayText(YString("99999999999999999999")));
    EXPECT_EQ(value->Get(), 100);
    // A unit after the placeholder must be typed too; a hexadecimal placeholder reads hex.
    auto items = MakeValue<YInt32Value>(R"(<v type="int" max="300" format="No. {0} items"/>)");
    items->SetFromDisplayText(YString("No. 7 items"));
    EXPECT_EQ(DisplayText(*items), "No. 7 items");
    // A text that does not match the format is refused as a whole, and the earlier 7 stays.
    EXPECT_FALSE(items->SetFromDisplayText(YString("9")));
    EXPECT_EQ(items->Get(), 7);
    // Only converts: 150 of 300 is position 0.5, and the value is not set. Text that cannot be
    // read gives position 0.
    EXPECT_DOUBLE_EQ(items->PositionFromDisplayText(YString("No. 150 items")), 0.5);
    EXPECT_EQ(items->PositionFromDisplayText(YString("x")), 0);
    auto hex = MakeValue<YInt32Value>(R"(<v type="int" max="1000" value="255" format="{0x}"/>)");
    // The typed text is the one the value itself showed, so the test does not depend on how the
    // hexadecimal number is spelled. The value is moved to 0 in between, so 255 can only come from
    // reading that text.
    const std::string shown = DisplayText(*hex);
    hex->SetPosition(0);
    EXPECT_TRUE(hex->SetFromDisplayText(YString::FromCString(shown.c_str())));
    EXPECT_EQ(hex->Get(), 255) << shown;

    // Saved only away from the default; restored through the limits; missing means default.
    auto state = MakeValue<YInt32Value>(R"(<v type="int" id="Gain" max="40" value="7"/>)");
    YXMLItem item;
    // The id names the attribute in the item. The value still equals its default of 7, so saving
    // must leave the item without it.
    state->Serialize({YValueState::kSave, &item});
    EXPECT_EQ(item.FindAttribute(YHashedString("Gain")), nullptr);
    state->SetFromDisplayText(YString("12"));
    state->Serialize({YValueState::kSave, &item});
    ASSERT_NE(item.FindAttribute(YHashedString("Gain")), nullptr);
    EXPECT_EQ(UTF8Of(item.FindAttribute(YHashedString("Gain"))->GetValue().ToText()), "12");
    YVariant big;
    big.SetText(YString("42"));
    item.SetAttribute(YHashedString("Gain"), big);
    // Without kSave in the first field the same call restores. The stored 42 passes through the
    // limit of 40, so a state saved under a wider range cannot put the value outside the present
    // one.
    state->Serialize({0, &item});
    EXPECT_EQ(state->Get(), 40);
    YXMLItem none;
    state->Serialize({0, &none});
    // Because a default is not written, a missing attribute has to set the default again. Keeping
    // the current 40 would lose the saved state.
    EXPECT_EQ(state->Get(), 7);
}

// Wide ranges never overflow: step counts, steps and positions are computed in 64 bits or
// limited, and the sanitizer would report any wrap.
TEST(IntValue, WideRangesSaturate) {
    YInt64Value wide(YBinding<int64_t>(0), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    // The full 64-bit range holds 2^64 values, too many even for a 64-bit count, so the result
    // stops at the largest int32_t.
    EXPECT_EQ(wide.GetStepCount(), std::numeric_limits<int32_t>::max());
    // The largest int64_t has no exact double. It rounds up to 2^63, and casting that back would
    // overflow, so the end position has to be limited to the maximum.
    EXPECT_EQ(wide.PositionToValue(1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(wide.PositionToValue(0), std::numeric_limits<int64_t>::min());
    // Both the number of steps and the doubling count are far beyond what 64 bits could hold if
    // multiplied out, so the step must stop at the upper limit.
    EXPECT_TRUE(wide.Step(std::numeric_limits<int32_t>::max(), 1000));
    EXPECT_EQ(wide.Get(), std::numeric_limits<int64_t>::max());
    // The most negative int32_t cannot be negated in 32 bits, so the code must not take its
    // absolute value in that width.
    wide.StepFine(std::numeric_limits<int32_t>::min());
    EXPECT_LT(wide.Get(), 0);
    // The state text of each end reads back as that end.
    for (const int64_t end : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        YInt64Value saved(YBinding<int64_t>(end), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        YString text;
        saved.GetText(text);
        wide.SetText(text);
        EXPECT_EQ(wide.Get(), end) << UTF8Of(text);
    }
    YInt32Value full(YBinding<int32_t>(0), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(full.GetStepCount(), std::numeric_limits<int32_t>::max());
    full.Step(-5000, 62);
    EXPECT_EQ(full.Get(), std::numeric_limits<int32_t>::min());
    auto small = MakeValue<YInt16Value>(R"(<v type="int16" min="-100" max="100"/>)");
    // The range is 200 wide and starts at -100, so the middle lies at -100 + 100 = 0.
    EXPECT_EQ(small->PositionToValue(0.5), 0);
    // A description's numbers are read in the value's own width: 40000 is -25536 in 16 bits.
    EXPECT_EQ(MakeValue<YInt16Value>(R"(<v type="int16" max="40000"/>)")->GetMax(), -25536);
    YInt16Value shorts(YBinding<int16_t>(0), -32768, 32767);
    // 65535 / 4000 gives an increment of 16 and so a largest increment of 160. The width of 65535
    // does not fit in the 16 bits of the value, nor does the step count of 65536.
    EXPECT_EQ(shorts.GetMaxInc(), 160);
    EXPECT_EQ(shorts.GetStepCount(), 65536);
    // An outside variable is the value's storage.
    int32_t outside = 3;
    YInt32Value bound(YBinding<int32_t>::To(outside), 0, 10);
    bound.Step(1, 0);
    // The step writes through to the bound variable. The default keeps the 3 that the variable
    // held at construction and does not follow it afterwards.
    EXPECT_EQ(outside, 4);
    EXPECT_EQ(bound.GetDefault(), 3);
}

TEST(DoubleValues, IncrementsStepsAndScales) {
    auto plain = MakeValue<YDoubleValue>(R"(<v type="double" inc="0.5"/>)");
    // The inc attribute of 0.5 has no effect here either: the range 0 to 1 divided by 4000 gives
    // 0.00025, and the largest increment is ten times that.
    EXPECT_DOUBLE_EQ(plain->GetInc(), 0.00025);
    EXPECT_DOUBLE_EQ(plain->GetMaxInc(), 0.0025);
    EXPECT_FALSE(plain->IsInteger());

    auto stepped = MakeValue<YSteppedValue>(R"(<v type="stepdouble" step="0.25"/>)");
    stepped->SetFromDisplayText(YString("0.3"));
    EXPECT_DOUBLE_EQ(stepped->Get(), 0.25);
    // 0.375 lies halfway between two steps (0.375 / 0.25 = 1.5) and goes to the upper one.
    stepped->SetFromDisplayText(YString("0.375"));
    EXPECT_DOUBLE_EQ(stepped->Get(), 0.5);
    // A step of 0 rounds nothing instead of making the value not a number.
    for (const char* step : {"0", "-1", "1e-320"}) {
        auto zero = MakeValue<YSteppedValue>(std::string(R"(<v type="stepdouble" step=")") + step + R"("/>)");
        zero->SetFromDisplayText(YString("0.3"));
        EXPECT_NEAR(zero->Get(), 0.3, 1e-15) << step;
        zero->StepFine(4);
        EXPECT_TRUE(std::isfinite(zero->Get())) << step;
    }

    auto frequency = MakeValue<YFrequencyValue>(R"(<v type="frequency"/>)");
    // Without attributes the number starts as 0 and is limited to the lowest frequency, 20, while
    // the default stays an unlimited 0. So the value is not its default, and setting the default
    // again ends at 20.
    EXPECT_DOUBLE_EQ(frequency->Get(), 20);
    EXPECT_EQ(frequency->GetDefault(), 0);
    EXPECT_FALSE(frequency->IsDefault());
    EXPECT_TRUE(frequency->SetDefault());
    EXPECT_DOUBLE_EQ(frequency->Get(), 20);
    // The scale is logarithmic, so the middle is the geometric mean: the square root of 20 * 20000
    // is 632.46.
    EXPECT_NEAR(frequency->ValueToPosition(632.4555320336759), 0.5, 1e-12);
    EXPECT_NEAR(frequency->PositionToValue(1), 20000, 1e-9);
    frequency->SetPosition(0.5);
    // Fine steps move the position and not the frequency: 4 units of 0.00025 add 0.001 anywhere on
    // the scale.
    frequency->StepFine(4);
    EXPECT_NEAR(frequency->GetPosition(), 0.501, 1e-12);
    // An interval in seconds becomes its reciprocal in Hz, 1 / 0.004 = 250. An interval of 0 has
    // no frequency and is refused.
    EXPECT_TRUE(frequency->SetFromInterval(0.004));
    EXPECT_DOUBLE_EQ(frequency->Get(), 250);
    EXPECT_FALSE(frequency->SetFromInterval(0));
    // A range that starts at 0 Hz keeps finite positions and steps.
    auto fromZero = MakeValue<YFrequencyValue>(R"(<v type="frequency" min="0" max="1000" value="10"/>)");
    EXPECT_TRUE(std::isfinite(fromZero->GetPosition()));
    fromZero->StepFine(-400000);
    EXPECT_TRUE(std::isfinite(fromZero->Get()));
    EXPECT_GE(fromZero->Get(), 0);
    fromZero->StepFine(4);
    EXPECT_TRUE(std::isfinite(fromZero->Get()));

    auto logarithmic = MakeValue<YLogFrequencyValue>(R"(<v type="frequencylog" min="0"/>)");
    // This type stores the base 10 logarithm of the frequency: half a second is 2 Hz, kept as
    // about 0.301.
    EXPECT_TRUE(logarithmic->SetFromInterval(0.5));
    EXPECT_DOUBLE_EQ(logarithmic->Get(), std::log10(2.0));
    // A negative frequency has no logarithm, so the entry is refused and the stored number
    // remains.
    EXPECT_FALSE(logarithmic->SetFromDisplayText(YString("-440")));
    EXPECT_DOUBLE_EQ(logarithmic->Get(), std::log10(2.0));
    EXPECT_EQ(logarithmic->PositionFromDisplayText(YString("0")), 0);

    auto linear = MakeValue<YLinearFrequencyValue>(R"(<v type="frequencylinear"/>)");
    EXPECT_DOUBLE_EQ(linear->Get(), 1000);
    linear->StepFine(4);
    // Here position and frequency are proportional over a width of 20000 - 20 = 19980 Hz, so the
    // start position is a plain quotient. The fine step again adds 0.001 to it.
    EXPECT_NEAR(linear->GetPosition(), (1000.0 - 20) / 19980 + 0.001, 1e-12);

    YCurvedTimeValue curved;
    curved.SetPosition(0.5);
    // The curve is a fourth power: 0.5 to the fourth is 0.0625, scaled over the range from 0.0001
    // to 1. This gives short times more room on the control.
    EXPECT_NEAR(curved.Get(), 0.0001 + 0.9999 * 0.0625, 1e-15);
    EXPECT_NEAR(curved.GetPosition(), 0.5, 1e-12);
    // A time value takes the interval as it is, unlike the frequencies, which take its reciprocal.
    EXPECT_TRUE(curved.SetFromInterval(0.25));
    EXPECT_DOUBLE_EQ(curved.Get(), 0.25);

    auto shape = MakeValue<YSteppedValue>(R"(<v type="signalgeneratorshape" value="5.3"/>)");
    EXPECT_DOUBLE_EQ(shape->Get(), 5.3);
    // The whole part selects a name and the fraction the share of the next one: 5.3 is 70% of
    // shape 5 and 30% of shape 6. The value is not rounded to a whole step.
    EXPECT_EQ(DisplayText(*shape), "70% Sine, 30% Harmonics");
    YString at;
    shape->FormatPosition(at, 1.0);
    EXPECT_EQ(UTF8Of(at), "Mess");

    // Every one of the 16 shape names typed reads as its position, the last as well as the first,
    // and so does each morph text the value shows between two neighbours.
    for (int32_t i = 0; i < 16; ++i) {
        shape->Store(static_cast<double>(i));
        const std::string name = DisplayText(*shape);
        // 7.5 is none of the numbers tested, so a result that matches must come from the typed
        // text and not from what was stored before.
        shape->Store(7.5);
        ASSERT_TRUE(shape->SetFromDisplayText(YString::FromCString(name.c_str()))) << name;
        EXPECT_DOUBLE_EQ(shape->Get(), i) << name;
        // The last shape has no neighbour above it to mix with.
        if (i == 15) continue;
        shape->Store(i + 0.25);
        const std::string morph = DisplayText(*shape);
        shape->Store(7.5);
        ASSERT_TRUE(shape->SetFromDisplayText(YString::FromCString(morph.c_str()))) << morph;
        EXPECT_NEAR(shape->Get(), i + 0.25, 1e-9) << morph;
    }

    auto panorama = MakeValue<YPanoramaValue>(R"(<v type="panorama"/>)");
    EXPECT_EQ(DisplayText(*panorama), "center");
    // The origin lies in the middle because the range runs from -1 to 1 and the centre is 0.
    EXPECT_DOUBLE_EQ(panorama->GetOriginPosition(), 0.5);
    auto time = MakeValue<YTimeValue>(R"(<v type="timems"/>)");
    // Typed and shown in milliseconds but stored in seconds, so 250 becomes 0.25. SetFromInterval
    // takes seconds directly.
    time->SetFromDisplayText(YString("250"));
    EXPECT_DOUBLE_EQ(time->Get(), 0.25);
    EXPECT_TRUE(time->SetFromInterval(0.5));
    EXPECT_DOUBLE_EQ(time->Get(), 0.5);
    auto volume = MakeValue<YVolumeValue>(R"(<v type="volume" value="0"/>)");
    EXPECT_EQ(DisplayText(*volume), "silence");
    // The number stored is a gain but the number typed is in decibels: 0 dB is gain 1, and -6 dB
    // is 10^(-6/20) = 0.501187. A stored 0 has no finite decibel number and shows as a word.
    volume->SetFromDisplayText(YString("0"));
    EXPECT_DOUBLE_EQ(volume->Get(), 1);
    volume->SetFromDisplayText(YString("-6"));
    EXPECT_NEAR(volume->Get(), 0.501187, 1e-6);
}

// Every numeric type shows its value with core's value text, and its display text read back
// gives a value that shows the same text again.
TEST(DoubleValues, DisplayTextsRoundTrip) {
    using TextFunction = void (*)(YString&, double);
    // The tolerance is the error the rounding of the text may cause in the stored unit. For
    // frequency it is as wide as 50 Hz because high values are shown in kHz with few digits. The
    // text function is null where the table names no matching core function, and then only the
    // round trip is checked.
    const struct {
        const char* xml;
        std::vector<double> values;
        TextFunction text; // core's value text of the stored number, or null
        double tolerance;
    } cases[] = {
        {R"(<v type="frequency"/>)", {20, 27.5, 440, 632.456, 1000, 4186.01, 12500, 20000}, &FrequencyToText, 50},
        {R"(<v type="frequencylinear"/>)", {20, 99.99, 440, 9999, 15000}, &FrequencyToText, 50},
        {R"(<v type="frequencylog"/>)", {std::log10(20.0), std::log10(440.0), std::log10(15000.0)}, nullptr, 0.003},
        {R"(<v type="percents" min="-1"/>)", {-0.5, 0.005, 0.123, 1}, &PercentToText, 0.0005},
        {R"(<v type="volume"/>)", {0, 0.001, 0.25, 0.5, 1}, &GainToDecibelText, 0.002},
        {R"(<v type="panorama"/>)", {-1, -0.5, 0, 0.25, 1}, &PanToText, 0.005},
        {R"(<v type="pitch"/>)", {-12, -3.25, 0, 0.01, 7}, nullptr, 0.005},
        {R"(<v type="timems"/>)", {0, 0.00005, 0.0005, 0.005, 0.25, 1}, &SecondsToMillisecondsText, 0.0005},
        {R"(<v type="signalgeneratorshape"/>)", {0, 5, 5.3, 7.99, 14.5, 15}, nullptr, 0.005},
        {R"(<v type="double" min="-10" max="10"/>)", {-9.87654, 0, 3.14159}, nullptr, 0.00005},
        {R"(<v type="float" max="10"/>)", {0.5f, 9.25f}, nullptr, 0.00005},
    };
    for (const auto& c : cases) {
        for (const double number : c.values) {
            auto value = MakeValue<YValue>(c.xml);
            auto back = MakeValue<YValue>(c.xml);
            ASSERT_TRUE(value && back) << c.xml;
            // Works for every type, but the trip through a position can change the last digits. A
            // value stored as double therefore gets the exact number written over it, while others
            // keep what the position gave them.
            value->SetPosition(value->ValueToPosition(number));
            auto* real = dynamic_cast<YNumericValue<double>*>(value.get());
            if (real) real->Store(number);
            const std::string shown = DisplayText(*value);
            if (c.text) {
                YString expected;
                c.text(expected, number);
                EXPECT_EQ(shown, UTF8Of(expected)) << c.xml << " " << number;
            }
            back->SetFromDisplayText(YString::FromCString(shown.c_str()));
            // The text, not the number, must survive unchanged: showing, reading and showing again
            // must not drift even where the text has dropped digits.
            EXPECT_EQ(DisplayText(*back), shown) << c.xml << " " << number;
            auto* realBack = dynamic_cast<YNumericValue<double>*>(back.get());
            if (realBack) {
                EXPECT_NEAR(realBack->Get(), number, c.tolerance) << c.xml << " " << shown;
            }
            // Two paths to the same result: converting the text straight to a position must agree
            // with setting the value from it and asking for its position.
            EXPECT_NEAR(back->PositionFromDisplayText(YString::FromCString(shown.c_str())), back->GetPosition(), 1e-12)
                << c.xml << " " << shown;
        }
    }
    // Fixed texts of the types that format on their own.
    const struct {
        // The typed text goes in, and the text the value then shows is compared. A bare number is
        // read in the shown unit, so 0.5 means half a percent. Units such as kHz are read in
        // either case, and a frequency of 1500 is still shown in Hz.
        const char* xml;
        const char* typed;
        const char* shown;
    } texts[] = {
        {R"(<v type="percents"/>)", "0.5", "0.50%"},
        {R"(<v type="percents"/>)", "50", "50.0%"},
        {R"(<v type="pitch"/>)", "3.5", "+3.50"},
        {R"(<v type="pitch"/>)", "+2.25", "+2.25"},
        {R"(<v type="pitch"/>)", "0", "0"},
        {R"(<v type="panorama"/>)", "-50", "50% left"},
        {R"(<v type="panorama"/>)", "50% left", "50% left"},
        {R"(<v type="frequency"/>)", "1.5 kHz", "1500 Hz"},
        {R"(<v type="frequency"/>)", "12.5 khz", "12.5 kHz"},
        {R"(<v type="timems"/>)", "250", "250 ms"},
        {R"(<v type="volume"/>)", "silence", "silence"},
    };
    for (const auto& t : texts) {
        auto value = MakeValue<YValue>(t.xml);
        value->SetFromDisplayText(YString::FromCString(t.typed));
        EXPECT_EQ(DisplayText(*value), t.shown) << t.xml << " " << t.typed;
    }
    // Phase is stored in turns and typed in degrees, so 90 becomes 0.25. The text of core's
    // PhaseToText must read back as the same quarter turn.
    YPhaseValue phase(YBinding<double>(0.0), -1, 1);
    phase.SetFromDisplayText(YString("90"));
    EXPECT_DOUBLE_EQ(phase.Get(), 0.25);
    YString degrees;
    PhaseToText(degrees, 0.25);
    EXPECT_EQ(DisplayText(phase), UTF8Of(degrees));
    phase.SetFromDisplayText(degrees);
    EXPECT_DOUBLE_EQ(phase.Get(), 0.25);
}

// Typed texts that name no finite number are refused: no change, nothing stored.
TEST(DoubleValues, NonFiniteEntriesAreRefused) {
    for (const char* xml : {R"(<v type="double" max="1e300"/>)", R"(<v type="float"/>)", R"(<v type="volume"/>)",
                            R"(<v type="frequency"/>)", R"(<v type="percents"/>)", R"(<v type="timems"/>)",
                            R"(<v type="pitch"/>)", R"(<v type="frequencylog"/>)"}) {
        auto value = MakeValue<YValue>(xml);
        const std::string before = DisplayText(*value);
        value->SetChanged(false);
        // The exponent is beyond the range of a double, so a plain conversion yields infinity.
        // Limiting that would silently jump to an end of the range, so the text must be refused,
        // with or without a unit.
        for (const char* typed : {"1e+999", "-1e+999", "1e+999 kHz"}) {
            EXPECT_FALSE(value->SetFromDisplayText(YString::FromCString(typed))) << xml << " " << typed;
            EXPECT_EQ(value->PositionFromDisplayText(YString::FromCString(typed)), 0) << xml << " " << typed;
            value->SetText(YString::FromCString(typed));
        }
        EXPECT_FALSE(value->SetPosition(std::numeric_limits<double>::infinity()));
        // The flag was lowered before the loop, so this covers all the refused calls together,
        // including SetText, whose result is not looked at.
        EXPECT_FALSE(value->IsChanged()) << xml;
        EXPECT_EQ(DisplayText(*value), before) << xml;
    }
}

TEST(DoubleValues, ArrayConversionsMatchSingleOnes) {
    for (const char* xml : {R"(<v type="double" min="-2" max="6"/>)", R"(<v type="frequency"/>)",
                            R"(<v type="int" min="-50" max="50"/>)"}) {
        auto value = MakeValue<YValue>(xml);
        std::vector<double> positions = {0, 0.125, 0.5, 0.8, 1};
        // Copied before any conversion, because PositionsToValues overwrites the array it is
        // given.
        std::vector<float> floats(positions.begin(), positions.end());
        std::vector<double> expected;
        if (auto* real = dynamic_cast<YNumericValue<double>*>(value.get())) {
            for (double p : positions) expected.push_back(real->PositionToValue(p));
            real->PositionsToValues(positions.data(), 5);
            real->PositionsToValues(floats.data(), 5);
        } else {
            auto* integer = dynamic_cast<YInt32Value*>(value.get());
            // The integer array conversion does not round: position 0.125 must give -37.5. That is
            // why the expected numbers come from the formula and not from PositionToValue, which
            // returns whole numbers.
            for (double p : positions) expected.push_back(-50 + 100 * p);
            integer->PositionsToValues(positions.data(), 5);
            integer->PositionsToValues(floats.data(), 5);
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            // The relative part follows the size of the value, and the small constant keeps the
            // test usable where the expected value is 0. The float array gets a wider margin
            // because a float holds only about seven digits.
            EXPECT_NEAR(positions[i], expected[i], std::fabs(expected[i]) * 1e-12 + 1e-12) << xml << " " << i;
            EXPECT_NEAR(floats[i], expected[i], std::fabs(expected[i]) * 1e-5 + 1e-5) << xml << " " << i;
        }
    }
    YCurvedTimeValue curved;
    std::vector<double> positions = {0, 0.5, 0.9, 1};
    std::vector<double> expected;
    for (double p : positions) expected.push_back(curved.PositionToValue(p));
    // The curved type is checked on its own because its fourth power would show up a conversion
    // that treats the whole array as linear.
    curved.PositionsToValues(positions.data(), 4);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(positions[i], expected[i], 1e-15);
}
} // namespace
