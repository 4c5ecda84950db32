// A hold of the window's layout: controls shown or hidden meanwhile leave the layout as it is, and
// one layout runs when the last hold is released.

#include "ControlTestSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/YStyleBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kRow[] = R"(<w type="container" sizex="1" sizey="1" minclientsizex="0" minclientsizey="0">
  <h type="horizontal"><c type="container" name="a" minclientsizex="10" minclientsizey="5" layoutratiox="0"
     layoutratioy="0"/>
  <c type="container" name="b" minclientsizex="10" minclientsizey="5" layoutratiox="0" layoutratioy="0"/></h></w>)";

} // namespace

TEST(LayoutHold, ShowsAndHidesWaitForTheLastRelease) {
    YStyleBase style;
    YXMLItem item;
    ReadDescription(item, kRow);
    std::unique_ptr<YControl> window(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
    ASSERT_TRUE(window);
    window->SetStyle(&style);
    window->LayoutWindow();
    YControl* a = window->FindChild(YString("a"));
    YControl* b = window->FindChild(YString("b"));
    const YRect before = b->GetRectInWindow();

    window->HoldLayout();
    b->HoldLayout(); // any control of the window holds the window's layout
    a->Show(false);
    EXPECT_EQ(b->GetRectInWindow(), before);
    window->ReleaseLayout();
    EXPECT_EQ(b->GetRectInWindow(), before);
    b->ReleaseLayout();
    const YRect after = b->GetRectInWindow();
    EXPECT_NE(after, before);

    // Undone within one hold: the layout that runs puts b back.
    window->HoldLayout();
    a->Show(true);
    a->Show(false);
    a->Show(true);
    EXPECT_EQ(b->GetRectInWindow(), after);
    window->ReleaseLayout();
    EXPECT_EQ(b->GetRectInWindow(), before);
    // A release without a hold changes nothing.
    window->ReleaseLayout();
    EXPECT_EQ(b->GetRectInWindow(), before);
}
