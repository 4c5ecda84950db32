#include "core/text/YString.h"
#include "gui/drawing/drawer/YStandardImages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(YStandardImages, NamesAndIndexesFindEachOther) {
    struct Case {
        int32_t index;
        const char* name;
    };
    const Case icons[] = {{0, "left"}, {4, "leftthin"}, {30, "help"}, {44, "drive"}, {84, "zoomdefault"},
                          {113, "process"}, {137, "stepsequencer"}, {57, "std57"}};
    for (const Case& c : icons) {
        EXPECT_STREQ(GetStdIconName(c.index), c.name);
        EXPECT_EQ(FindStdIcon(YString::FromCString(c.name)), c.index);
    }
    std::set<std::string> names;
    for (int32_t i = 0; i < kStdIconCount; ++i) names.insert(GetStdIconName(i));
    EXPECT_EQ(names.size(), size_t(kStdIconCount)); // every name unique
    for (const char* help : {"collapseh", "downthick", "analyse", "export", "import", "network", "replace", "rotate", "enable"})
        EXPECT_GE(FindStdIcon(YString::FromCString(help)), 0) << help;
    EXPECT_EQ(FindStdIcon("HELP"), 30);
    EXPECT_EQ(FindStdIcon("nosuchicon"), -1);
    // A name matches whole: neither its start nor a longer name finds it, in either text width.
    EXPECT_EQ(FindStdIcon("hel"), -1);
    EXPECT_EQ(FindStdIcon(YString::FromCString("helpx")), -1);
    EXPECT_EQ(FindStdIcon(YString(u"Search")), 121);
    // Names sharing their first letters with many others, in either case; a name of one letter or
    // none matches nothing.
    const Case shared[] = {{57, "std57"}, {57, "STD57"}, {57, "sTd57"}, {134, "signal"}, {134, "SIGNAL"},
                           {-1, "s"},     {-1, "S"},     {-1, ""},      {-1, "st"},      {-1, "sx57"}};
    for (const Case& c : shared) {
        EXPECT_EQ(FindStdIcon(YString::FromCString(c.name)), c.index) << c.name;
        EXPECT_EQ(FindStdIcon(YString::FromLiteral(c.name)), c.index) << c.name;
    }
    EXPECT_EQ(GetStdIconName(138), nullptr);
    EXPECT_EQ(FindStdBitmap("exclamation"), 4);
    EXPECT_STREQ(GetStdBitmapName(0), "yes");
    EXPECT_EQ(FindCursor("hollow"), 13);
    EXPECT_STREQ(GetCursorName(3), "ibeam");
    EXPECT_EQ(GetCursorName(14), nullptr);
}
