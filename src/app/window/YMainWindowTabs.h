#pragma once

class YAddonsTab;
class YControl;
class YMainWindowHost;
class YSettingsTab;

// The builders of the main window's later pages. Each gets its page (an empty panel already in the
// tab set), fills it and returns the page's content; the main window calls them after the plug-ins
// page is complete.
YAddonsTab* CreateAddonsTab(YControl* page, YMainWindowHost& host);
YSettingsTab* CreateSettingsTab(YControl* page, YMainWindowHost& host);
