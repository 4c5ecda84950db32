#include "app/window/YMainWindowTabs.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YSettingsTab.h"

YAddonsTab* CreateAddonsTab(YControl* page, YKestrawin& application) {
    auto* tab = new YAddonsTab(page, application);
    page->SetClientControl(tab);
    return tab;
}

YSettingsTab* CreateSettingsTab(YControl* page, YKestrawin& application) {
    auto* tab = new YSettingsTab(page, application);
    page->SetClientControl(tab);
    return tab;
}
