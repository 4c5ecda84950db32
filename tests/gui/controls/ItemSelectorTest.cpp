// The item selector: cells tiling the client rectangle, selection by click and arrows, the bound
// value's steps, state with a stale index, and its description.

#include "TabSetSupport.h"

#include "../control/ControlTestSupport.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/selector/YItemSelector.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tabtreetest;

// A bound value whose steps divide the range 0 to 1 evenly: step s of n lies at s / (n - 1). The
// position is public so that a test can move the value without the selector taking part.
class StepValue : public YSelectorValue {
public:
    explicit StepValue(int32_t steps) : m_steps(steps) {}
    int32_t GetStepCount() const override { return m_steps; }
    YSharedText GetStepCaption(int32_t step) const override { return YSharedText(YString::FromInteger(step), 0); }
    double GetPosition() const override { return position; }
    // A single step has no distance to divide, so it gets 0 rather than a division by zero. With
    // four steps, step 3 gives 3 / 3 = 1.0.
    void SetStep(int32_t step) override { position = m_steps > 1 ? static_cast<double>(step) / (m_steps - 1) : 0.0; }
    double position = 0.0;

private:
    int32_t m_steps;
};

class ItemSelectorTest : public StyledWindowTest {
protected:
    // Items, flags and columns are all in place before LayoutItems, which works out the cells from
    // them. The rectangle's right and bottom are inclusive, so a width of 100 ends at 99.
    YItemSelector* Make(int32_t items, YSize size, uint8_t flags = 0, int32_t columns = 1) {
        auto* selector = new YItemSelector(window.get(), YString("sel"), nullptr, false, false);
        for (int32_t i = 0; i < items; ++i) selector->AddItem(YSharedText(YString::FromInteger(i), 0));
        selector->flags = flags;
        selector->columns = columns;
        selector->SetRect({0, 0, size.width - 1, size.height - 1});
        selector->LayoutItems();
        return selector;
    }
    // Hands the message straight to the control, past any window dispatch, and returns the
    // control's answer: 1 where it consumed the message.
    static int32_t Send(YControl* control, int32_t type, YPoint point = {}, uint32_t key = 0) {
        YControlMessage message;
        message.type = type;
        message.control = control;
        message.position = {point.x, point.y};
        message.key = key;
        return control->OnMessage(message);
    }
};

TEST_F(ItemSelectorTest, CellsTileTheClientRectangleInARowOrAGrid) {
    YItemSelector* row = Make(3, {100, 20});
    // The edges are i * 100 / 3 in whole numbers: 0, 33, 66, 100. Each cell ends one pixel before
    // the next begins, so the last takes the spare pixel.
    const int32_t expected[3][2] = {{0, 32}, {33, 65}, {66, 99}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row->GetItem(i).rect.left, expected[i][0]);
        EXPECT_EQ(row->GetItem(i).rect.right, expected[i][1]);
    }
    YItemSelector* grid = Make(5, {100, 30}, YItemSelector::kGridMode, 2);
    // Five items in two columns need three rows of 10 pixels. Item 4 is row 2, column 0, hence top
    // 20 and bottom 29; item 3 is row 1, column 1, hence left 50.
    EXPECT_EQ(grid->GetItem(4).rect.left, 0);
    EXPECT_EQ(grid->GetItem(4).rect.top, 20);
    EXPECT_EQ(grid->GetItem(4).rect.bottom, 29);
    EXPECT_EQ(grid->GetItem(3).rect.left, 50);
    // A grid of no columns is read as one column.
    YItemSelector* broken = Make(2, {50, 20}, YItemSelector::kGridMode, 0);
    EXPECT_EQ(broken->GetItem(1).rect.top, 10);
}

TEST_F(ItemSelectorTest, ClicksAndArrowsSelectAndTheEndsAreConsumedQuietly) {
    YItemSelector* selector = Make(3, {90, 20});
    ChangeCounter changes(*selector);
    // Key 37 is the left arrow. At the first item it is still consumed, yet no change is reported.
    EXPECT_EQ(Send(selector, YControlMessage::kKeyDown, {}, 37), 1);
    EXPECT_EQ(changes.Run(), 0);
    // Cells are 30 pixels wide, so x 75 falls into the third. The right arrow, 39, then finds no
    // further item, and the count stays at one.
    Send(selector, YControlMessage::kLeftDown, {75, 5});
    EXPECT_EQ(selector->GetSelected(), 2);
    EXPECT_EQ(Send(selector, YControlMessage::kKeyDown, {}, 39), 1);
    EXPECT_EQ(changes.Run(), 1);
    // A press outside every item selects nothing but moves the hover mark.
    Send(selector, YControlMessage::kLeftDown, {35, 5});
    EXPECT_EQ(selector->GetHover(), 1);
    Send(selector, YControlMessage::kLeftDown, {500, 5});
    EXPECT_EQ(selector->GetHover(), -1);
    EXPECT_EQ(selector->GetSelected(), 1);
    EXPECT_EQ(changes.Run(), 2);
}

TEST_F(ItemSelectorTest, AStaleStoredIndexIsClampedToTheLastItem) {
    YItemSelector* selector = Make(3, {90, 20});
    ChangeCounter changes(*selector);
    YXMLItem state;
    YVariant seven;
    seven.SetInt32(7);
    // Index 7 of three items becomes 2, and the -4 stored below becomes 0. Restoring state reports
    // no change either time.
    state.SetAttribute(YHashedString("selected"), seven);
    selector->LoadWindowState(state);
    EXPECT_EQ(selector->GetSelected(), 2);
    seven.SetInt32(-4);
    state.SetAttribute(YHashedString("selected"), seven);
    selector->LoadWindowState(state);
    EXPECT_EQ(selector->GetSelected(), 0);
    EXPECT_EQ(changes.Run(), 0);
}

TEST_F(ItemSelectorTest, ABoundValueGivesTheItemsAndFollowsTheSelection) {
    auto* value = new StepValue(4);
    // Set before the selector is built, which takes its first selection from the value.
    value->position = 0.7;
    auto* selector = new YItemSelector(window.get(), YString("sel"), value, true, true);
    EXPECT_EQ(selector->GetItemCount(), 4);
    EXPECT_EQ(selector->GetSelected(), 2); // 0.7 x 3 = 2.1
    // Step 9 of four is clamped to 3, and the clamped step is what goes back into the value, as 3
    // / 3 = 1.0.
    selector->SetSelected(YBinding<int32_t>(9), false);
    EXPECT_EQ(selector->GetSelected(), 3);
    EXPECT_DOUBLE_EQ(value->position, 1.0);
    // The value moves behind the selector's back; Actualise makes it read the position again.
    value->position = 0.0;
    selector->Actualise();
    EXPECT_EQ(selector->GetSelected(), 0);
    // With one step the position has no influence: 0.9 x 0 = 0.
    StepValue single(1);
    single.position = 0.9;
    EXPECT_EQ(YItemSelector::StepIndexOf(single), 0);
}

TEST_F(ItemSelectorTest, ASelectionBoundToAVariableIsWrittenThroughUntilItIsLetGo) {
    YItemSelector* selector = Make(4, {80, 20});
    // The selector's own value is 1 from here on; it must come back unharmed once the binding
    // ends.
    selector->SetSelected(YBinding<int32_t>(1), false);
    // The binding refers to this local, so it has to stay alive until the empty binding near the
    // end replaces it.
    int32_t owners = 3;
    selector->SetSelected(YBinding<int32_t>::To(owners), false);
    EXPECT_EQ(selector->GetSelected(), 3);
    // A value given later goes into the owner's variable.
    selector->SetSelected(YBinding<int32_t>(2), false);
    EXPECT_EQ(owners, 2);
    // Filling the items from a value keeps the binding: the value's step lands in the variable.
    StepValue steps(5);
    // The end of the range is the last of five steps, index 4.
    steps.position = 1.0;
    selector->SetValue(&steps, false);
    EXPECT_EQ(owners, 4);
    selector->SetValue(nullptr, false);
    // Reset so that the last check can tell whether the released variable is still written.
    owners = 0;
    for (int32_t i = 0; i < 3; ++i) selector->AddItem(YSharedText(YString::FromInteger(i), 0));
    // Let go, the selector's own value is in use again, as it stood before the binding.
    selector->SetSelected(YBinding<int32_t>(), false);
    EXPECT_EQ(selector->GetSelected(), 1);
    selector->SetSelected(YBinding<int32_t>(2), false);
    EXPECT_EQ(owners, 0);
}

TEST_F(ItemSelectorTest, DescriptionItemsBecomeCaptionsAndAnEmptySelectorMeasures16) {
    RegisterStandardControls();
    YXMLItem item;
    ReadDescription(item, R"(<s type="selector"><item>One</item><item>Two</item></s>)");
    // The description's type is looked up in the registry, so the standard controls must be
    // registered first. The cast gives null if another kind of control was built.
    auto* selector = dynamic_cast<YItemSelector*>(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item, false));
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetItemCount(), 2);
    YString text;
    selector->GetItem(1).caption.GetText(text);
    EXPECT_EQ(Narrow(text), "Two");
    YItemSelector* empty = Make(0, {10, 10});
    int32_t width = 0;
    int32_t height = 0;
    empty->GetContentSize(width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

} // namespace

TEST_F(ItemSelectorTest, AGridSelectorTakesTheRoomOfItsLayoutBothWays) {
    auto* layout = new YStackLayout(window.get(), YStackLayout::kVertical);
    YItemSelector* grid = Make(5, {10, 10}, YItemSelector::kGridMode, 2);
    layout->AddChild(grid);
    EXPECT_EQ(layout->GetStretchDirections(), 3);
    // The layout replaces the 10 x 10 given by Make. The grid's size leaves out its border, which
    // is therefore taken off the content area twice in each direction.
    window->LayoutWindow();
    const YRect content = window->GetContentArea();
    EXPECT_EQ(grid->GetSize().width, content.GetWidth() - 2 * grid->GetBorderX());
    EXPECT_EQ(grid->GetSize().height, content.GetHeight() - 2 * grid->GetBorderY());
}
