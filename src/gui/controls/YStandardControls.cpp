#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/tabset/YTabSet.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    (void)registry;
    RegisterTabSet(registry);
    // Each control family adds its registration here, one line per family.
}
