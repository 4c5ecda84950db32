/*
 * Builds a window of two stacked panels from XML and checks three things on it: how collapsing
 * spreads from a panel to its child, how the collapsed state travels through a preset item, and
 * how a window is handed to the documentation generator. Each test makes its own tree, but the
 * queue of pending changes and the documenter hook are shared between tests. A test therefore
 * empties the queue or removes the hook before it ends.
 */
#include "ControlFromDescription.h"

#include "gui/control/YControlDocumentation.h"
#include "gui/control/YGUITypeRegistry.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class YDocumentationContext {};

namespace {
// A window of two panels stacked: the upper one collapsable, with a collapsable child.
const char* kStackedPanels =
    R"(<w type="container" name="win" sizex="100" sizey="100" minclientsizex="0" minclientsizey="0">
  <v type="vertical">
    <c type="container" name="upper" collapsable="1" enablesavestate="1" minclientsizex="10" minclientsizey="10">
      <o type="overlay"><c type="container" name="inner" collapsable="1" minclientsizex="5" minclientsizey="5"/></o>
    </c>
    <c type="container" name="lower" minclientsizex="10" minclientsizey="10"/>
  </v>
</w>)";

int32_t Height(YControl* window, const char* name) {
    return window->FindChild(YString::FromCString(name))->GetSize().height;
}
} // namespace

TEST(Collapsing, ACollapsedPanelKeepsItsBarAndPassesTheStateOn) {
    auto window = ControlFromDescription(kStackedPanels);
    YControl* upper = window->FindChild(YString("upper"));
    YControl* inner = window->FindChild(YString("inner"));
    // Height 12 is what the collapsed panel keeps; the later expectations 12 and 88 rest on it.
    upper->collapsedSize = {0, 12};
    window->LayoutWindow();
    const int32_t expanded = Height(window.get(), "upper");
    EXPECT_EQ(expanded + Height(window.get(), "lower"), 100);
    int changes = 0;
    upper->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    inner->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });

    // The null source marks the setting as the panel's own. The setting that reaches inner names
    // upper as its source, which is how inherited and own settings are told apart.
    upper->SetCollapsed({true, nullptr, true});
    EXPECT_TRUE(upper->IsCollapsed());
    EXPECT_TRUE(inner->IsCollapsed());
    EXPECT_EQ(inner->GetCollapsedSetting().source, upper);
    // No LayoutWindow call stands between, so collapsing alone has arranged the panels again:
    // upper shrinks to 12 and lower takes the other 100 - 12 = 88.
    EXPECT_EQ(Height(window.get(), "upper"), 12);
    EXPECT_EQ(Height(window.get(), "lower"), 88);
    // The notifications wait until the queue runs.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(YControl::ExecutePendingChanges(), 2);
    EXPECT_EQ(changes, 2);

    // A control's own setting outlives an inherited one.
    inner->SetCollapsed({true, nullptr, true});
    upper->SetCollapsed({false, nullptr, true});
    EXPECT_FALSE(upper->IsCollapsed());
    EXPECT_TRUE(inner->IsCollapsed());
    EXPECT_EQ(Height(window.get(), "upper"), expanded);

    // The parent's state change clears own settings and enables; the documentation reset too.
    inner->Enable(false);
    upper->OnParentStateChanged();
    EXPECT_FALSE(inner->IsCollapsed());
    EXPECT_TRUE(inner->IsEnabled());
    upper->SetCollapsed({true, nullptr, true});
    upper->Enable(false);
    window->ResetForDocumentation();
    EXPECT_FALSE(upper->IsCollapsed());
    EXPECT_FALSE(inner->IsCollapsed());
    EXPECT_TRUE(upper->IsEnabled());

    // A control destroyed before the queue runs is skipped.
    YControl::ExecutePendingChanges();
    // The queue was emptied just before, so this change is its one entry, and upper dies with its
    // window before the queue runs. Inner is deleted by hand first and must leave upper's children
    // then, or the window would delete it a second time.
    upper->PostChange();
    delete inner;
    inner = nullptr;
    window.reset();
    EXPECT_EQ(YControl::ExecutePendingChanges(), 0);
}

TEST(Presets, TheStateTravelsInTheStateSubItem) {
    auto window = ControlFromDescription(kStackedPanels);
    window->saveSubControlState = true;
    window->LayoutWindow();
    window->FindChild(YString("upper"))->SetCollapsed({true, nullptr, true});

    YXMLItem preset(YString("preset"));
    YString caption;
    EXPECT_FALSE(window->GetPresetCaption(preset, caption, nullptr));
    EXPECT_FALSE(window->CaptionNeedsContent());
    // Quietly the control writes its state only; the name is the manager's to write.
    ASSERT_TRUE(window->SavePreset(preset, 0, nullptr, true, YString("Narrow")));
    EXPECT_FALSE(window->GetPresetCaption(preset, caption, nullptr));
    const YXMLItem* state = preset.FindSubItem(YString("state"));
    ASSERT_NE(state, nullptr);
    const YXMLItem* upperState = state->FindSubItem(YString("upper"));
    ASSERT_NE(upperState, nullptr);
    const YXMLAttributeNode* collapsed = upperState->FindAttribute(YHashedString(YString("collapsed")));
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->GetValue().ToInt32(), 1);
    // Saving again replaces the state rather than adding a second one.
    ASSERT_TRUE(window->SavePreset(preset, 0, nullptr, true, YString()));
    EXPECT_EQ(preset.CountSubItems(YString("state")), 1);

    // A fresh tree starts expanded, so a collapsed panel after loading can come from the preset
    // alone.
    auto other = ControlFromDescription(kStackedPanels);
    other->saveSubControlState = true;
    other->LayoutWindow();
    ASSERT_TRUE(other->LoadPreset(preset, nullptr));
    EXPECT_TRUE(other->FindChild(YString("upper"))->IsCollapsed());

    // A preset without state gets an empty one; loading it changes nothing and succeeds.
    YXMLItem bare(YString("preset"));
    EXPECT_TRUE(other->LoadPreset(bare, nullptr));
    // LoadPreset writes to the item it reads: the missing state sub-item is added to it.
    EXPECT_NE(bare.FindSubItem(YString("state")), nullptr);
    EXPECT_TRUE(other->FindChild(YString("upper"))->IsCollapsed());
    YControl::ExecutePendingChanges();
}

TEST(Documentation, ASubWindowIsShownWhileTheGeneratorDocumentsIt) {
    auto window = ControlFromDescription(kStackedPanels);
    std::string seen;
    // The hook captures the local string by reference, so it must be removed before the test
    // returns; the last line does that.
    SetSubWindowDocumenter([&](YDocumentationContext&, YControl& documented, const YString& title,
                               int32_t placement, bool includePlain) {
        seen = Narrow(documented.GetName()) + " " + Narrow(title) + " " + std::to_string(placement) +
               (includePlain ? " plain" : " controls") + (documented.IsVisible() ? " shown" : " hidden");
    });
    YDocumentationContext context;
    // Asked on lower, the documenter receives the whole window, win. The window is visible during
    // the call and hidden afterwards.
    window->FindChild(YString("lower"))->DocumentAsSubWindow(context, YString("#"), 0);
    EXPECT_EQ(seen, "win # 0 controls shown");
    EXPECT_FALSE(window->IsVisible());
    window->AddDocumentation(context); // the base adds nothing
    SetSubWindowDocumenter(nullptr);
}
