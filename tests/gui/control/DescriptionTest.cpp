/*
 * Turns XML descriptions into control trees and checks them against rectangles worked out by hand,
 * then checks the messages for damaged descriptions and the lookup in the name tables. Layouts act
 * in the order they are written, so each one takes its strip from what the ones before it left.
 * Rectangles include their right and bottom edges, so 0 to 19 is 20 pixels wide.
 */
#include "ControlFromDescription.h"

#include "core/YException.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/names/YNameTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// The border takes 5 pixels on each side, then the top strip, the left strip and the grid share
// the rest in that order. A layout ratio of 0 keeps a control at its minimal size in that
// direction, while the others stretch.
const char* kWindow = R"(<window type="container" name="main" controltype="panel" sizex="200" sizey="100"
        minclientsizex="0" minclientsizey="0" caption="Main" info="Main help">
  <k type="occupyborder" left="5" top="5" right="5" bottom="5"/>
  <t type="top">
    <c type="container" name="header" minclientsizex="10" minclientsizey="20" layoutratioy="0">
      <h type="horizontal" spacing="2">
        <c type="container" name="h1" minclientsizex="10" minclientsizey="5" layoutratiox="0" layoutratioy="0"/>
        <c type="container" name="h2" minclientsizex="10" minclientsizey="5" tabstop="1"/>
      </h>
    </c>
  </t>
  <l type="left">
    <c type="container" name="side" controltype="display" minclientsizex="30" minclientsizey="10" layoutratiox="0"/>
  </l>
  <g type="grid" columns="2">
    <c type="container" name="g1" minclientsizex="10" minclientsizey="10" layoutratiox="0" layoutratioy="0"/>
    <c type="container" name="g2" minclientsizex="20" minclientsizey="10" layoutratioy="0"
       layoutplacement="left"/>
    <c type="container" name="g3" hspan="2" minclientsizex="10" minclientsizey="10">
      <o type="overlay"><c type="container" name="over" font="bold"/></o>
    </c>
  </g>
</window>)";
} // namespace

TEST(Description, BuildsTheTreeAndLaysItOutByTheLayoutsInOrder) {
    auto window = ControlFromDescription(kWindow);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsTopLevel());
    EXPECT_EQ(window->GetControlType(), YControl::kPanel);
    EXPECT_EQ(Narrow(window->GetCaption()), "Main");
    EXPECT_EQ(window->GetLayouts().size(), 4u);
    // The minimal size: grid 30 x 20, the left strip 30 wide, the top strip 20 high, borders 5.
    EXPECT_EQ(window->GetMinimalSize(), (YSize{70, 50}));
    // The minimal width 70 is 5 + 30 + 30 + 5 and the height 50 is 5 + 20 + 20 + 5, so the given
    // 200 x 100 is large enough and stays.
    window->LayoutWindow();
    // In the 20-pixel header, h1 is 5 high and centred at 5 + (20 - 5) / 2 = 12, and h2 starts at
    // 17, after h1's 10 pixels and the spacing of 2. The first grid row stays 10 high because both
    // its controls have a vertical ratio of 0, so g3 gets the remaining height.
    struct Case {
        const char* name;
        YRect rect; // in window coordinates
    } cases[] = {
        {"header", {5, 5, 194, 24}}, {"h1", {5, 12, 14, 16}},     {"h2", {17, 5, 194, 24}},
        {"side", {5, 25, 34, 94}},   {"g1", {35, 25, 44, 34}},    {"g2", {45, 25, 194, 34}},
        {"g3", {35, 35, 194, 94}},   {"over", {35, 35, 194, 94}},
    };
    for (const Case& c : cases) {
        YControl* control = window->FindChild(YString::FromCString(c.name));
        ASSERT_TRUE(control) << c.name;
        EXPECT_EQ(control->GetRectInWindow(), c.rect) << c.name;
    }
    EXPECT_EQ(window->FindChild(YString("over"))->GetFontIndex(), 1);
    EXPECT_EQ(window->FindChild(YString("side"))->GetControlType(), YControl::kDisplay);
    EXPECT_TRUE(window->FindChild(YString("h2"))->tabStop);
    EXPECT_EQ(Narrow(window->FindChild(YString("over"))->GetIdentifierPath()), "main_g3_over");
}

// A numeric placement is the number of the alignment name: 0 "center,center" to 10 "right,bottom",
// with 3 and 7 unnamed.
TEST(Description, NumericPlacementsSitWhereTheirNamesDo) {
    // A ratio of 0 both ways keeps the control at 20 x 10 in the 100 x 50 overlay, so the
    // placement alone decides where it sits. The rectangle is returned by value, since the window
    // dies with the call.
    const auto placed = [](const std::string& placement) {
        auto window = ControlFromDescription(
            R"(<w type="container" sizex="100" sizey="50" minclientsizex="0" minclientsizey="0"><o type="overlay">
               <c name="a" type="container" minclientsizex="20" minclientsizey="10" layoutratiox="0"
               layoutratioy="0" layoutplacement=")" +
            placement + R"("/></o></w>)");
        window->LayoutWindow();
        return window->FindChild(YString("a"))->GetRectInWindow();
    };
    // Centred means (100 - 20) / 2 = 40 across and (50 - 10) / 2 = 20 down; right starts at 80 and
    // bottom at 40.
    const struct {
        const char* number;
        const char* name;
        YRect rect;
    } cases[] = {
        {"0", "center,center", {40, 20, 59, 29}}, {"1", "left,center", {0, 20, 19, 29}},
        {"2", "right,center", {80, 20, 99, 29}},  {"4", "center,top", {40, 0, 59, 9}},
        {"5", "left,top", {0, 0, 19, 9}},         {"6", "right,top", {80, 0, 99, 9}},
        {"8", "center,bottom", {40, 40, 59, 49}}, {"9", "left,bottom", {0, 40, 19, 49}},
        {"10", "right,bottom", {80, 40, 99, 49}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placed(c.name), c.rect) << c.name;
        EXPECT_EQ(placed(c.number), c.rect) << c.number;
    }
}

TEST(Description, TooSmallAWindowGrowsToItsMinimalSize) {
    auto window = ControlFromDescription(
        R"(<w type="container" sizex="1" sizey="1" minclientsizex="0" minclientsizey="0">
        <v type="vertical" spacing="3"><c type="container"/><c type="container" layoutborderx="2"/></v></w>)");
    // The width is 8 + 2 + 2 = 12. The height is 8 + 3 + 8 = 19 with the spacing of 3, as
    // layoutborderx adds nothing vertically.
    window->LayoutWindow();
    // Two 8 x 8 controls (the plain minimum), one with 2 pixels of border on each side.
    EXPECT_EQ(window->GetSize(), (YSize{12, 19}));
}

TEST(Description, DamagedDescriptionsAreRefusedWithAClearMessage) {
    auto message = [](const std::string& xml) {
        try {
            ControlFromDescription(xml);
        } catch (const YException& e) {
            return Narrow(e.GetMessage());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(R"(<w type="container"><c type="gizmo" name="knob1"/></w>)"),
              "Unknown GUI element type \"gizmo\" in element \"knob1\".");
    // Without a name attribute the message falls back to the element's tag, here c; the case above
    // was reported by its name.
    EXPECT_EQ(message(R"(<w type="container"><grid type="grid"><c type="gadget"/></grid></w>)"),
              "Unknown GUI element type \"gadget\" in element \"c\".");
    std::string deep;
    for (int i = 0; i < kMaxDescriptionDepth + 5; ++i) deep += "<c type=\"container\">";
    for (int i = 0; i < kMaxDescriptionDepth + 5; ++i) deep += "</c>";
    EXPECT_EQ(message(deep), "The GUI description is nested too deeply.");
    // The top element of an unknown type gives no control and no error.
    EXPECT_EQ(ControlFromDescription(R"(<w type="nothing"/>)"), nullptr);
    // Nothing half-built stays under the root.
    EXPECT_TRUE(YControl::GetRoot().GetChildren().empty());
}

TEST(NameTables, NamesRoundTripWithoutCaseAndAccents) {
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(YControlTypeNames().Find(YString::FromCString(YControlTypeNames().GetName(i))), i);
    EXPECT_EQ(YControlTypeNames().Find(YString("MenuBar")), 24);
    EXPECT_EQ(YControlTypeNames().Find(YString(u"Pánel")), 3);
    // A name must match as a whole; a longer word that begins with it is not found.
    EXPECT_EQ(YControlTypeNames().Find(YString("panels")), -1);
    EXPECT_EQ(YModalValueNames().Find(YString("Cancel")), 2);
    EXPECT_EQ(YStdFontNames().Find(YString("large4")), 7);
    EXPECT_EQ(YCaptionTypeNames().Find(YString("large")), 3);
}
