#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/controls/vector/YVectorEditor.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    (void)registry;
    RegisterTabSet(registry);
    RegisterTreeControl(registry);
    RegisterItemSelector(registry);
    RegisterVectorEditor(registry);
    // Each control family adds its registration here, one line per family.
    RegisterListControls(registry);
    RegisterMenuControls(registry);
}
