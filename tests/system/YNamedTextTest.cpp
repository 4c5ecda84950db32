/*
 * Expands named texts that refer to each other with {{{name}}} and checks that unknown names
 * vanish and that endless references stop. Built-in texts come from a table set for the whole
 * class and enter a system's map when it starts.
 */
#include "system/module/YSystem.h"

#include "SystemTestSupport.h"
#include "system/events/YEventLock.h"

#include <gtest/gtest.h>

namespace {

struct NamedTextCase {
    const char* name;
    const char* expected;
};

TEST(YSystemNamedText, ReferencesExpandRecursivelyAndUnknownOnesVanish) {
    YSystem system;
    YStringTextMap& texts = system.GetNamedTexts();
    texts.Insert("A", "x{{{B}}}y");
    texts.Insert("B", "1{{{C}}}2");
    texts.Insert("Open", "a{{{B}}}b{{{never closed");
    texts.Insert("Self", "<{{{Self}}}>");
    texts.Insert("Twice", "{{{Twice}}}{{{Twice}}}");
    texts.Insert("Ring1", "1{{{Ring2}}}");
    texts.Insert("Ring2", "2{{{Ring1}}}");
    // Case does not matter in names. A becomes x, then B as 1, the unknown C as nothing, and 2,
    // then y. A reference without its closing braces stays as plain text.
    const NamedTextCase cases[] = {
        {"A", "x12y"},
        {"a", "x12y"},
        {"Open", "a12b{{{never closed"},
        {"Missing", ""},
    };
    for (const NamedTextCase& c : cases)
        EXPECT_EQ(TextOf(system.GetNamedText(YString::FromCString(c.name))),
                  TextOf(YString::FromCString(c.expected)))
            << c.name;

    // Texts that refer to themselves end: the nesting stops at the depth limit, and a text that
    // doubles itself at every level stops at the number of expansions allowed.
    const YString self = system.GetNamedText("Self");
    // The top text and each nested level add one "<" and one ">", and the reference at the limit
    // becomes empty.
    EXPECT_EQ(self.GetLength(), 2 * (YSystem::kNamedTextDepth + 1));
    EXPECT_EQ(self.Find("{{{"), -1);
    EXPECT_EQ(system.GetNamedText("Twice").GetLength(), 0);
    // Each level adds a single digit, hence half the length of Self.
    EXPECT_EQ(system.GetNamedText("Ring1").GetLength(), YSystem::kNamedTextDepth + 1);
}

// The null name ends the table.
const YBuiltInNamedText kBuiltIn[] = {{"Greeting", "hello"}, {nullptr, nullptr}};

TEST(YSystemNamedText, StartingTwiceRegistersTheBuiltInTextsOnceAndShutdownEmptiesThem) {
    // Has to be set before Start, which reads the table.
    YSystem::SetBuiltInNamedTexts(kBuiltIn);
    {
        YSystem system;
        system.Start();
        system.Start();
        EXPECT_EQ(system.GetNamedTexts().GetCount(), 1);
        EXPECT_EQ(system.GetGeneralPool().GetPriorityLevel(), 4);
        EXPECT_EQ(system.GetSecondPool().GetPriorityLevel(), 5);
        EXPECT_EQ(TextOf(system.GetNamedText("greeting")), u"hello");
        system.Shutdown();
        EXPECT_EQ(system.GetNamedTexts().GetCount(), 0);
    }
    // The table setting outlives the system object, so it is taken back here.
    YSystem::SetBuiltInNamedTexts(nullptr);
    SetThreadsActive(true);
}

} // namespace
