/*
 * Checks the tables that turn names into indices, and the values that descriptions build from such
 * names. A template first walks each table from index to name and back, which shows that a table
 * agrees with itself; a list of fixed pairs then pins chosen names to absolute indices, which a
 * consistent but shifted table would get wrong. The last test goes through
 * CreateValueFromDescription and reads the resulting variant as a number, covering starting
 * values, fallbacks and an unknown type.
 */
#include "gui/control/ControlTestSupport.h"

#include "gui/control/names/YNameTables.h"
#include "gui/control/YValueTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
// Every name of the list finds its own index, in upper case too, and the names are distinct.
template <class List> void ExpectRoundTrip(const char* what) {
    // Collects the names met so far; a name held by two indices could not lead back to both.
    std::set<std::string> seen;
    for (int32_t i = 0; i < List::kCount; ++i) {
        const std::string name = List::GetName(i);
        // A table may have unnamed slots, such as index 14 of the cursors. They can't round trip,
        // because looking up an empty name must give -1.
        if (name.empty()) continue;
        EXPECT_TRUE(seen.insert(name).second) << what << " repeats " << name;
        std::string upper = name;
        // std::toupper takes an int that must be EOF or fit an unsigned char; a plain char may be
        // negative for non-ASCII bytes, hence the cast before the call.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(List::Find(YString::FromCString(name.c_str())), i) << what << " " << name;
        EXPECT_EQ(List::Find(YString::FromCString(upper.c_str())), i) << what << " " << upper;
    }
    // Both misses must give -1 and not 0, since 0 is a real entry, such as "Default" among the
    // languages.
    EXPECT_EQ(List::Find(YString()), -1) << what;
    EXPECT_EQ(List::Find(YString("no such name")), -1) << what;
}
} // namespace

TEST(NameTables, EveryListRoundTripsNameToIndex) {
    ExpectRoundTrip<YLanguageNames>("language");
    ExpectRoundTrip<YCountryNames>("country");
    ExpectRoundTrip<YStdIconNames>("stdicon");
    ExpectRoundTrip<YStyleMetricNames>("metric");
    ExpectRoundTrip<YStdBitmapNames>("stdbitmap");
    ExpectRoundTrip<YStdCursorNames>("stdcursor");
    ExpectRoundTrip<YStdColorNames>("stdcolor");
    ExpectRoundTrip<YThreadPriorityNames>("threadpriority");
    ExpectRoundTrip<YHorizontalObjectLayoutNames>("horizontal");
    ExpectRoundTrip<YVerticalObjectLayoutNames>("vertical");
    ExpectRoundTrip<YCheckBoxStateNames>("checkboxstate");
    ExpectRoundTrip<YBrightnessModeNames>("brightness");
    ExpectRoundTrip<YInversionKindNames>("inversion");
    ExpectRoundTrip<YImageModeNames>("image mode");
    ExpectRoundTrip<YGradientTypeNames>("gradient");
    ExpectRoundTrip<YCornerTypeNames>("corner");
    ExpectRoundTrip<YDrawingModeNames>("drawing mode");
}

TEST(NameTables, FixedEntriesStandWhereTheProgramExpectsThem) {
    struct Case {
        // The tables are separate types with static Find functions of one signature, so a plain
        // function pointer lets one array cover them all.
        int32_t (*find)(const YString&);
        const char16_t* name;
        int32_t index;
    };
    const Case cases[] = {
        {&YLanguageNames::Find, u"Default", 0},
        {&YLanguageNames::Find, u"C", 1},
        {&YLanguageNames::Find, u"Abkhazian", 2},
        {&YLanguageNames::Find, u"Afan", 3},
        {&YLanguageNames::Find, u"Afar", 4},
        {&YLanguageNames::Find, u"english", 31},
        {&YLanguageNames::Find, u"Zhuang", 139},
        {&YLanguageNames::Find, u"Zulu", 140},
        {&YLanguageNames::Find, u"Nynorsk", 141},
        {&YCountryNames::Find, u"Default", 0},
        {&YCountryNames::Find, u"Afghanistan", 1},
        {&YCountryNames::Find, u"ALBANIA", 2},
        {&YCountryNames::Find, u"Algeria", 3},
        {&YCountryNames::Find, u"Yugoslavia", 238},
        {&YCountryNames::Find, u"Zambia", 239},
        {&YCountryNames::Find, u"Zimbabwe", 240},
        {&YStdIconNames::Find, u"left", 0},
        {&YStdIconNames::Find, u"leftthin", 4},
        {&YStdIconNames::Find, u"righttriangle", 8},
        {&YStdIconNames::Find, u"close", 26},
        {&YStdIconNames::Find, u"help", 30},
        {&YStdIconNames::Find, u"ok", 45},
        {&YStdIconNames::Find, u"cancel", 46},
        {&YStdIconNames::Find, u"process", 113},
        {&YStdIconNames::Find, u"stepsequencer", 137},
        {&YStyleMetricNames::Find, u"XSpaceInYContent", 0},
        {&YStyleMetricNames::Find, u"labelspace", 7},
        {&YStyleMetricNames::Find, u"UnitColorizeTracker", 49},
        {&YStdCursorNames::Find, u"hollow", 13},
        {&YStdBitmapNames::Find, u"exclamation", 4},
        {&YThreadPriorityNames::Find, u"normal", 3},
        {&YCheckBoxStateNames::Find, u"Grayed", 2},
        {&YDrawingModeNames::Find, u"alphablend", 1},
        {&YDrawingModeNames::Find, u"DarkenByContrast", 26},
        {&YCornerTypeNames::Find, u"round left & right line", 5},
        {&YGradientTypeNames::Find, u"vertical double", 2},
    };
    // The failure message names the entry, as the index alone would not tell which table or row
    // was wrong.
    for (const Case& c : cases) EXPECT_EQ(c.find(YString(c.name)), c.index) << Narrow(YString(c.name));
    // Accents are ignored as well as case.
    EXPECT_GE(YCountryNames::Find(YString("Curacao")), 0);
    // Two misses would compare equal at -1, so the check above, that the plain spelling is found
    // at all, is what gives this one its meaning.
    EXPECT_EQ(YCountryNames::Find(YString(u"CURA\u00c7AO")), YCountryNames::Find(YString("Curacao")));
    EXPECT_EQ(YLanguageNames::Find(YString(u"\u00c9nglish")), kLanguageEnglish);
    // The slot after "hollow" at 13 has no name, and GetName answers with an empty string there,
    // not null.
    EXPECT_STREQ(YStdCursorNames::GetName(14), "");
}

TEST(ValueTypes, DescriptionsGiveTheStartingValue) {
    // A numeric name is not taken as an index: "7" for controltype gives 2. An unknown language
    // and an empty thread priority likewise end at 31 and 3, the indices of "english" and
    // "normal".
    struct Case {
        const char* xml;
        int64_t index;
    };
    // Fixed lists: "default" sets the start, "value" overrides it; empty, unknown and numeric
    // names select the list's fallback.
    const Case cases[] = {
        {R"(<v type="stdcolor"/>)", 0},
        {R"(<v type="stdcolor" default="purple"/>)", 1},
        {R"(<v type="checkboxstate" value="on"/>)", 1},
        {R"(<v type="checkboxstate" default="grayed" value="on"/>)", 1},
        {R"(<v type="language" value="Klingon"/>)", 31},
        {R"(<v type="language" value="ENGLISH"/>)", 31},
        {R"(<v type="country" value="Zimbabwe"/>)", 240},
        {R"(<v type="threadpriority" value=""/>)", 3},
        {R"(<v type="controltype" value="7"/>)", 2},
        {R"(<v type="modalvalue" value="cancel"/>)", 2},
        {R"(<v type="stdcursor" value="arrowlr"/>)", 12},
        {R"(<v type="int" value="42"/>)", 42},
        {R"(<v type="int64" default="-7"/>)", -7},
    };
    for (const Case& c : cases) {
        YXMLItem item;
        ReadDescription(item, c.xml);
        YVariant value;
        ASSERT_TRUE(CreateValueFromDescription(item, value)) << c.xml;
        // ToInt64 serves the list types as well as int and int64, so one column of expected
        // numbers is enough.
        EXPECT_EQ(value.ToInt64(), c.index) << c.xml;
    }
    // A frequency has a fraction that the integer comparison above would lose, so it is read as a
    // double. 440.5 is exact in binary.
    YXMLItem number;
    ReadDescription(number, R"(<v type="frequency" value="440.5"/>)");
    YVariant value;
    ASSERT_TRUE(CreateValueFromDescription(number, value));
    EXPECT_DOUBLE_EQ(value.ToDouble(), 440.5);
    YXMLItem unknown;
    ReadDescription(unknown, R"(<v type="nosuchtype"/>)");
    // An unknown type is reported through the return value, not by an exception or a default
    // value.
    EXPECT_FALSE(CreateValueFromDescription(unknown, value));
}
