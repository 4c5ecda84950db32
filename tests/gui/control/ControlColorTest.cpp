// A control's colourising colour follows the global switches: "Colorize" for the small controls
// (types after the editor), "ColorizePanels" for windows, panels, displays, editors and plain ones.

#include "gui/control/YControl.h"
#include "gui/settings/YGlobalSettings.h"

#include <gtest/gtest.h>

TEST(ControlColor, TheGlobalSwitchesClearTheAlphaOfTheirKindOnly) {
    struct Case {
        int32_t type;
        bool colorize, colorizePanels;
        uint32_t expected;
    } const cases[] = {
        {YControl::kButton, true, true, 0x80FF8000u},  {YControl::kButton, false, true, 0x00FF8000u},
        {YControl::kButton, true, false, 0x80FF8000u}, {YControl::kStatic, false, true, 0x00FF8000u},
        {YControl::kEditor, false, true, 0x80FF8000u}, {YControl::kEditor, true, false, 0x00FF8000u},
        {YControl::kPanel, true, false, 0x00FF8000u},  {YControl::kEmpty, true, false, 0x00FF8000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.colorize << c.colorizePanels);
        GetGlobalSettings().colorize = c.colorize;
        GetGlobalSettings().colorizePanels = c.colorizePanels;
        YControl control(nullptr, YString("tinted"));
        control.SetControlType(c.type);
        control.colorize = 0x80FF8000u;
        EXPECT_EQ(control.GetColor(), c.expected);
        EXPECT_EQ(control.colorize, 0x80FF8000u) << "the control keeps its own colour";
    }
    ResetGlobalSettingsForTesting();
}
