#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YZoomer.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    // Each control family adds its registration here, one line per family.
    RegisterSplitter(registry);
    RegisterProgressBar(registry);
    RegisterScrollBar(registry);
    RegisterZoomer(registry);
}
