// The item selector over a typed value: a "value" child of its description gives its items, and
// selecting one sets the value's step.

#include "ValueControlSupport.h"

#include "gui/controls/selector/YItemSelector.h"
#include "gui/values/YEnumValue.h"

using namespace valuectl;

TEST_F(ValueControlTest, ASelectorTakesItsItemsFromAnEnumeratedValue) {
    YXMLItem item;
    LoadXml(item, R"(<e type="selector"><value type="captiontype" value="normal"/></e>)");
    auto* selector = dynamic_cast<YItemSelector*>(
        YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item));
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetItemCount(), 4);
    YString text;
    selector->GetItem(3).caption.GetText(text);
    EXPECT_EQ(Text(text), "large");
    EXPECT_EQ(selector->GetSelected(), 2);
    selector->SetSelected(YBinding<int32_t>(1), false);
    auto* adapter = dynamic_cast<YSelectorValueAdapter*>(selector->GetValue());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(Shown(adapter->GetValue()), "small");
}
