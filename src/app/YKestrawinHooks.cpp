// The program's side of the engine's interface, gathered in one place: where the engine reports a
// log line, a row, a control state or a save point, the program answers here. Until the main
// window's pages exist, the rows and controls are the settings nodes and flags they stand for.

#include "app/YKestrawin.h"

#include "app/YApplicationLog.h"
#include "core/YException.h"
#include "core/values/YVariant.h"
#include "installer/YPluginEntry.h"
#include "system/files/YFile.h"

void YKestrawin::WriteLogLine(const YString& text) { ::WriteLogLine(text); }

void YKestrawin::SaveSettingsDocuments(bool all) {
    if (all)
        SaveSettingsFiles();
    else
        SaveSettingsFile();
}

void YKestrawin::ApplyOfflineMode() {
    // The server's controls are the window's; offline, what remains is whether the package
    // cache allows an installation at all.
    if (IsOffline()) EnableControls(m_packageCacheAvailable || m_offlinePackagesPresent);
}

bool YKestrawin::CheckVST64Folder() {
    const YString& folder = GetVSTFolder();
    if (folder.IsEmpty()) return false;
    if (YFile::DirectoryExists(folder)) return true;
    try {
        YFile::CreatePath(folder);
        return true;
    } catch (const YException&) {
        return false;
    }
}

void YKestrawin::UpdatePluginRow(YPluginEntry& entry) {
    YLockGuard guard(&m_settingsLock);
    YVariant key;
    key.SetText(entry.GetName());
    YXMLItem& state = m_pluginSettings.GetOrAddSubItemWithAttribute("item", "name", key);
    const auto write = [&state](const char* name, bool value) {
        YVariant flag;
        flag.SetInt8(value ? 1 : 0);
        state.SetAttribute(YHashedString(name), flag);
    };
    write("Install", entry.IsInstallRequested());
    write("Installed", entry.IsInstalled());
    write("Uninstall", entry.IsUninstallRequested());
}
