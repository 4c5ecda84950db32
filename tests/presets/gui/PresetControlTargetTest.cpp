// A control as a preset manager's target: its state is the preset, stored under the name and the
// information the user gives, or quietly.

#include "gui/dialogwindows/DialogTestSupport.h"

#include "gui/controls/YEdit.h"
#include "presets/PresetTestSupport.h"
#include "presets/YPresetManager.h"
#include "support/HostFolderSandbox.h"
#include "support/TempFiles.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dlgtest;

namespace {

using presettest::Attribute;

// Counts the items in the manager's document to tell whether a request stored anything, and reads
// their attributes to see what. One scripted presenter answers the prompts in turn, so each answer
// is queued before AddPreset asks. The last step calls the control directly to reach the path
// without a prompt.
int32_t CountSubItems(const YXMLItem& document) {
    int32_t count = 0;
    for (const YXMLItem* sub = document.GetFirstSubItem(); sub; sub = sub->GetNext()) ++count;
    return count;
}

class PresetControlTarget : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        // Keeps the host folders used by this suite out of the real home.
        kwtest::SandboxRoot("presetsgui");
    }
    YTempFolder folder{"kwcontrolpresets"};
};

} // namespace

TEST_F(PresetControlTarget, AControlsStateIsStoredAfterTheNamePromptOrQuietly) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YEdit edit(&YControl::GetRoot(), YString("Cutoff"), YString("1000"), false);
    YPresetManager manager;
    manager.SetTarget(&edit, YString("ControlTarget"), nullptr,
                      YString::FromCString((folder.Path() + "/ControlTarget.presets").c_str()));

    // The 1 accepts the prompt, and the two texts are the name and the information; the 0 further
    // down declines.
    script.Add(YDialogAnswer{1, YString("Bright"), YString("an open filter")});
    manager.AddPreset(nullptr, YString());
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(::Narrow(script.GetRequests()[0].text), "Preset 1");
    ASSERT_EQ(CountSubItems(manager.GetDocument()), 1);
    const YXMLItem& stored = *manager.GetDocument().GetFirstSubItem();
    EXPECT_EQ(Attribute(stored, "name"), "Bright");
    EXPECT_EQ(Attribute(stored, "info"), "an open filter");

    // Declined: nothing is stored.
    script.Add(YDialogAnswer{0, YString(), YString()});
    manager.AddPreset(nullptr, YString());
    EXPECT_EQ(CountSubItems(manager.GetDocument()), 1);

    // Quietly: no prompt, the state only.
    YXMLItem quiet(YString("preset"));
    EXPECT_TRUE(edit.SavePreset(quiet, 3, nullptr, true, YString("Given")));
    // Still the two prompts from the AddPreset calls, so the quiet save asked nothing.
    EXPECT_EQ(script.GetRequests().size(), 2u);
    // The name passed in is not written to the item; only the state is.
    EXPECT_EQ(quiet.GetAttributes().GetCount(), 0);
    EXPECT_NE(quiet.FindSubItem(YString("state")), nullptr);
}
