/*
 * Creates the addons and settings tabs under their given pages and makes each one its page's
 * client control before returning it.
 */
#include "app/window/YMainWindowTabs.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YSettingsTab.h"

YAddonsTab* CreateAddonsTab(YControl* page, YMainWindowHost& host) {
    auto* tab = new YAddonsTab(page, host);
    page->SetClientControl(tab);
    return tab;
}

YSettingsTab* CreateSettingsTab(YControl* page, YMainWindowHost& host) {
    auto* tab = new YSettingsTab(page, host);
    page->SetClientControl(tab);
    return tab;
}
