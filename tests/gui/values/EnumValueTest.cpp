/*
 * Exercises values that hold an index into a list of names, built from XML descriptions through
 * the type registry or, in one test, over a name array kept here. The index is set through names,
 * steps, positions and saved states, then read back as an index, a display text or a position from
 * 0 to 1. The changed flag is cleared before calls whose effect on it matters, because earlier
 * calls may have raised it. The last test covers the registry itself, numeric types included.
 */
#include "ValueTestSupport.h"

#include "core/text/YCharacterFilter.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/drawing/text/YText.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/YEnumValue.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace {
std::unique_ptr<YEnumValueBase> MakeEnum(const std::string& xml) { return MakeValue<YEnumValueBase>(xml); }

TEST(FixedEnumValue, DescriptionTable) {
    // A lone value or a lone default sets both numbers, as "on" gives 1 and 1; with both
    // attributes each keeps its own, so "grayed" with "on" gives default 2 and index 1. Names
    // match in any letter case. An unknown name falls back to an item of the type: "Klingon" gives
    // 31, the same as English.
    const struct {
        const char* xml;
        int32_t index, def;
    } cases[] = {
        {R"(<v type="stdcolor"/>)", 0, 0},
        {R"(<v type="stdcolor" default="purple"/>)", 1, 1},
        {R"(<v type="checkboxstate" value="on"/>)", 1, 1},
        {R"(<v type="checkboxstate" default="grayed" value="on"/>)", 1, 2},
        {R"(<v type="language" value="Klingon"/>)", 31, 31},
        {R"(<v type="language" value="eNgLiSh"/>)", 31, 31},
        {R"(<v type="country" value="Zimbabwe"/>)", 240, 240},
        {R"(<v type="threadpriority" value=""/>)", 3, 3},
        {R"(<v type="controltype" value="7"/>)", 2, 2},
        {R"(<v type="stdcursor" value="arrowlr"/>)", 12, 12},
        {R"(<v type="stdicon" value="stepsequencer"/>)", 137, 137},
        {R"(<v type="captiontype" default="large"/>)", 3, 3},
    };
    for (const auto& c : cases) {
        const auto value = MakeEnum(c.xml);
        ASSERT_TRUE(value) << c.xml;
        EXPECT_EQ(value->GetIndex(), c.index) << c.xml;
        EXPECT_EQ(value->GetDefaultIndex(), c.def) << c.xml;
    }
}

TEST(FixedEnumValue, StateTextsAndSteps) {
    auto check = MakeEnum(R"(<v type="checkboxstate" id="Check" value="on"/>)");
    YXMLItem item;
    check->Serialize({YValueState::kSave, &item});
    // The lone value made "on" the default too, and a value at its default writes no attribute.
    EXPECT_EQ(item.FindAttribute(YHashedString("Check")), nullptr);
    check->SetFromDisplayText(YString("GRAYED"));
    check->Serialize({YValueState::kSave, &item});
    // The saved text is the list's spelling, not the typed "GRAYED".
    EXPECT_EQ(UTF8Of(item.FindAttribute(YHashedString("Check"))->GetValue().ToText()), "grayed");
    auto restored = MakeEnum(R"(<v type="checkboxstate" id="Check"/>)");
    // Flags without kSave load. The text is looked up by identifier, so both values need the same
    // id.
    restored->Serialize({0, &item});
    EXPECT_EQ(restored->GetIndex(), 2);

    // The current name reports no change but raises the changed flag.
    restored->SetChanged(false);
    EXPECT_FALSE(restored->SetFromDisplayText(YString("grayed")));
    EXPECT_TRUE(restored->IsChanged());

    // The unnamed cursor 14 saves an empty text, which loads back as the fallback.
    auto cursor = MakeEnum(R"(<v type="stdcursor"/>)");
    cursor->SetStep(14);
    EXPECT_EQ(DisplayText(*cursor), "");
    YXMLItem cursorState;
    cursor->Serialize({YValueState::kSave, &cursorState});
    auto cursorBack = MakeEnum(R"(<v type="stdcursor" value="wait"/>)");
    cursorBack->Serialize({0, &cursorState});
    EXPECT_EQ(cursorBack->GetIndex(), 0);

    auto list = MakeEnum(R"(<v type="threadpriority" value="Idle"/>)");
    EXPECT_TRUE(list->StepFine(3));
    EXPECT_EQ(list->GetIndex(), 1);
    // Fine amounts are scaled down, not counted as items: 8 moves from 1 to 3 and -9 moves back to
    // 1, while the 3 above still moves.
    list->StepFine(8);
    EXPECT_EQ(list->GetIndex(), 3);
    list->StepFine(-9);
    EXPECT_EQ(list->GetIndex(), 1);
    list->Step(100, 0);
    EXPECT_EQ(list->GetIndex(), 6);
    EXPECT_FALSE(list->StepFine(1));
    // Adding this amount to index 6 would overflow int32_t; the value has to stay on the last item
    // and report no change.
    EXPECT_FALSE(list->Step(std::numeric_limits<int32_t>::max(), 0));
    EXPECT_EQ(list->GetIndex(), 6);
    EXPECT_EQ(list->GetStepCount(), 7);
}

TEST(FixedEnumValue, PositionsOfAThreeItemList) {
    auto value = MakeEnum(R"(<v type="horizontalobjectlayout"/>)");
    const struct {
        double position;
        int32_t index;
    } cases[] = {{0.0, 0}, {0.3, 0}, {0.5, 1}, {1.0, 2}, {-4, 0}, {7, 2}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        // Positions are not rounded to the nearest item: 0.3 * 2 is 0.6, nearer to item 1, yet it
        // selects item 0. NaN needs its own answer, since converting it to an integer is
        // undefined.
        value->SetPosition(c.position);
        EXPECT_EQ(value->GetIndex(), c.index) << c.position;
        YString name;
        // Formatting takes the position as an argument and has to map it to the same item as
        // SetPosition.
        value->FormatPosition(name, c.position);
        EXPECT_EQ(UTF8Of(name), DisplayText(*value)) << c.position;
    }
    for (int32_t i = 0; i < 3; ++i) {
        value->SetStep(i);
        // The position is the index divided by the count less one, so index 1 of 3 gives 1 / 2.
        EXPECT_DOUBLE_EQ(value->GetPosition(), i * 0.5);
    }
    EXPECT_DOUBLE_EQ(value->PositionFromDisplayText(YString("right")), 1.0);
    // An unknown name does not give the current position: the loop left index 2, whose position is
    // 1.0.
    EXPECT_DOUBLE_EQ(value->PositionFromDisplayText(YString("nowhere")), 0.5);
}

// Indexes from outside the list (an old state document, an owner's variable) are limited to it.
TEST(FixedEnumValue, OutOfRangeIndexesAreClamped) {
    auto value = MakeEnum(R"(<v type="modalvalue"/>)");
    // The limited index still differs from the old one, so the call reports a change.
    EXPECT_TRUE(value->SetStep(99));
    EXPECT_EQ(value->GetIndex(), 4);
    value->SetStep(-5);
    EXPECT_EQ(value->GetIndex(), 0);
    YSharedText caption;
    value->GetStepCaption(caption, 1000);
    YString text;
    caption.GetText(text);
    EXPECT_EQ(UTF8Of(text), "no");
    int32_t outside = 1;
    // The value now reads and writes the variable itself, which must outlive that use. Writing
    // 12345 directly bypasses SetStep, so the readers limit the index on their own; the variable
    // changes when Clamp writes 4 back.
    value->BindIndex(outside);
    outside = 12345;
    EXPECT_EQ(DisplayText(*value), "no");
    EXPECT_DOUBLE_EQ(value->GetPosition(), 1.0);
    value->Clamp();
    EXPECT_EQ(outside, 4);
}

const char* const kNames[] = {"1/4", "1/8", "Triplet"};
// The value takes the address of a pointer to the names, so the array needs this named pointer.
const char* const* kNameList = kNames;

TEST(EnumValue, OwnerListEdgeCases) {
    YEnumValue value(&kNameList, 3, 1);
    EXPECT_EQ(DisplayText(value), "1/8");
    value.SetChanged(false);
    // An unknown name leaves the flag down, unlike typing the current name, which raises it.
    EXPECT_FALSE(value.SetFromDisplayText(YString("1/16")));
    EXPECT_FALSE(value.IsChanged());
    EXPECT_TRUE(value.SetFromDisplayText(YString("TRIPLET")));
    EXPECT_EQ(value.GetIndex(), 2);
    EXPECT_DOUBLE_EQ(value.PositionFromDisplayText(YString("1/4")), 0.0);
    EXPECT_TRUE(value.SetDefault());
    EXPECT_EQ(value.GetIndex(), 1);

    // With one item the count less one is 0, so a position cannot be derived by division: it is 0,
    // and formatting gives an empty text although the item has a name.
    YEnumValue one(&kNameList, 1, 0);
    EXPECT_EQ(DisplayText(one), "1/4");
    YString position;
    one.FormatPosition(position, 0.7);
    EXPECT_EQ(UTF8Of(position), "");
    EXPECT_EQ(one.GetPosition(), 0);

    YEnumValue none(&kNameList, 0, 0);
    EXPECT_EQ(DisplayText(none), "");
    none.SetChanged(false);
    // Clamping raises the flag even when the index stays 0.
    none.Clamp();
    EXPECT_EQ(none.GetIndex(), 0);
    EXPECT_TRUE(none.IsChanged());
    EXPECT_FALSE(none.SetFromDisplayText(YString("1/4")));
    YSharedText caption;
    none.GetStepCaption(caption, 3);
    EXPECT_FALSE(none.SetStep(5));
    EXPECT_EQ(none.GetIndex(), 0);
}

// Every value type name of descriptions makes its typed value, and the registry's starting
// values follow the typed values.
TEST(ValueObjects, EveryTypeNameIsRegistered) {
    const char* names[] = {"int", "int32", "int64", "int16", "float", "double", "stepdouble", "percents",
                           "signalgeneratorshape", "frequency", "frequencylog", "frequencylinear", "volume",
                           "panorama", "pitch", "timems", "stdicon", "stdbitmap", "stdcursor", "stdfont",
                           "stdcolor", "horizontalobjectlayout", "verticalobjectlayout", "language", "country",
                           "threadpriority", "controltype", "captiontype", "modalvalue", "checkboxstate"};
    const std::set<std::string> kReals = {"float", "double", "stepdouble", "percents", "signalgeneratorshape",
                                          "frequency", "frequencylog", "frequencylinear", "volume", "panorama",
                                          "pitch", "timems"};
    for (const char* name : names) {
        auto value = MakeValue(std::string("<v type=\"") + name + "\" id=\"Named\"/>");
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(UTF8Of(value->GetIdentifier()), "Named") << name;
        EXPECT_EQ(value->IsInteger(), kReals.count(name) == 0) << name;
        // Typing accepts digits and "-" for integers, a decimal point too for reals, anything for
        // the named items of an enumeration.
        const bool enumeration = dynamic_cast<YEnumValueBase*>(value.get()) != nullptr;
        // Filters are shared objects, so they are compared by address. Enumerations are tested
        // first because they also count as integers and would otherwise expect the digit filter.
        const YCharacterFilter& expected =
            enumeration ? kAnyCharacterFilter : kReals.count(name) ? kDecimalFilter : kIntegerFilter;
        EXPECT_EQ(&value->GetCharacterFilter(), &expected) << name;
    }
    EXPECT_EQ(MakeValue(R"(<v type="nosuchtype"/>)"), nullptr);
    EXPECT_EQ(MakeValue(R"(<v/>)"), nullptr);
    YXMLItem item;
    ReadValueDescription(item, R"(<v type="int" value="42"/>)");
    // Type names are found in any letter case. The starting value is 1, not the 42 in the
    // description.
    const YGUITypeRegistry::ValueFactory start = EnsureTypeRegistry().FindValue(YString("INT"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start(item).ToInt32(), 1);
}
} // namespace
