// A hold of the window's layout: controls shown or hidden meanwhile leave the layout as it is, and
// one layout runs when the last hold is released. A window whose content comes to need more room
// grows on the screen.

#include "ControlTestSupport.h"
#include "HeadlessWindows.h"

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

namespace {

class WindowGrowth : public HeadlessWindows {};

YSize NativeSize(YWin32WindowSystem& backEnd, YControl* window) {
    YWindowRect rect;
    backEnd.GetWindowRectangle(rect, window);
    return {rect.right - rect.left + 1, rect.bottom - rect.top + 1};
}

} // namespace

// A status text grown long after the window was laid out: the window's layout takes the room, and
// its system window grows with it, so that nothing is laid out past the window's edge. Room to
// spare stays; the window never shrinks.
TEST_F(WindowGrowth, ContentThatCameToNeedMoreRoomGrowsTheSystemWindow) {
    YStyleBase& style = MakeStyle<YStyleBase>();
    YControl* window = MakeWindow("grow", {120, 80});
    window->SetStyle(&style);
    auto* content = new YControl(window, YString("content"));
    content->minClientSize = {40, 20};
    window->SetClientControl(content);
    window->ShowWindow();
    Pump();
    ASSERT_EQ(NativeSize(*BackEnd(), window), (YSize{120, 80}));

    const struct {
        YSize needed;
        YSize expected;
    } cases[] = {{{300, 20}, {300, 80}}, {{300, 200}, {300, 200}}, {{50, 50}, {300, 200}}};
    for (const auto& c : cases) {
        content->minClientSize = c.needed;
        content->Relayout();
        Pump();
        const YSize size = window->GetSize();
        EXPECT_GE(size.width, c.expected.width);
        EXPECT_GE(size.height, c.expected.height);
        EXPECT_EQ(NativeSize(*BackEnd(), window), size) << c.needed.width << " x " << c.needed.height;
        EXPECT_GE(content->GetRectInWindow().right, c.needed.width - 1);
    }
}

