// The enable caption button: its state switches the target's enabled state or only its children's
// participation, on construction, on every click and on style updates; without a target nothing.

#include "ValueControlSupport.h"

#include "gui/values/controls/YEnableButton.h"

using namespace valuectl;

TEST_F(ValueControlTest, TheEnableButtonSwitchesItsTargetInEitherMode) {
    YControl* target = new YControl(window.get(), YString("panel"));
    bool on = false;
    YEnableButton plain(YBinding<bool>::To(on), target, false, YSharedText());
    EXPECT_EQ(Text(plain.name), "Enable");
    EXPECT_FALSE(target->IsEnabled()) << "applied once on construction";
    on = true;
    plain.events[0].Fire(*window);
    EXPECT_TRUE(target->IsEnabled());

    bool sub = false;
    YEnableButton subControls(YBinding<bool>::To(sub), target, true, YSharedText());
    EXPECT_FALSE(target->enabledSubControls);
    EXPECT_TRUE(target->IsEnabled()) << "sub-control mode leaves the target's own state";
    sub = true;
    subControls.UpdateStyle(*window);
    EXPECT_TRUE(target->enabledSubControls);

    YEnableButton none(YBinding<bool>(false), nullptr, false, YSharedText());
    none.events[0].Fire(*window);
    none.UpdateStyle(*window);
    EXPECT_EQ(none.GetTarget(), nullptr);
}
