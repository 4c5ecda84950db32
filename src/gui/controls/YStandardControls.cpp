#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YEdit.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    (void)registry;
    // Each control family adds its registration here, one line per family.
    RegisterEditControls(registry);
}
