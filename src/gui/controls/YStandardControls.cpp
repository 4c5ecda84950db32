#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    (void)registry;
    // Each control family adds its registration here, one line per family.
}
