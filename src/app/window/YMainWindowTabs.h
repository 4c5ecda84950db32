#pragma once

class YControl;
class YKestrawin;

// The builders of the main window's later pages. Each gets its page (an empty panel already in the
// tab set) and fills it; the main window calls them after the plug-ins page is complete.
void CreateAddonsTab(YControl* page, YKestrawin& application);
void CreateSettingsTab(YControl* page, YKestrawin& application);
