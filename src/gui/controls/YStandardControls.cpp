#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YStatic.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    // Each control family adds its registration here, one line per family.
    RegisterStaticControls(registry);
    RegisterPanels(registry);
    RegisterButtons(registry);
    RegisterRepeaterButton(registry);
    RegisterCheckBox(registry);
}
