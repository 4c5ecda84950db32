#include "app/window/YMainWindowTabs.h"

// The addons and settings pages are built elsewhere; until they are, the pages stay empty.
void CreateAddonsTab(YControl* /*page*/, YKestrawin& /*application*/) {}
void CreateSettingsTab(YControl* /*page*/, YKestrawin& /*application*/) {}
