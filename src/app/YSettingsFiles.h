#pragma once

#include "core/text/YString.h"

#include <cstdint>

class YXMLItem;

// The three settings documents in the "Downloader" folder and their root names.
inline constexpr char kAddonSettingsFile[] = "Settings.xml";
inline constexpr char kPackageSettingsFile[] = "SettingsPackage.xml";
inline constexpr char kPluginSettingsFile[] = "SettingsPlugins.xml";
inline constexpr char kAddonSettingsRoot[] = "KestrawinAddonsSettings";
inline constexpr char kPackageSettingsRoot[] = "KestrawinPackagesSettings";
inline constexpr char kPluginSettingsRoot[] = "KestrawinPluginsSettings";

// Loads a settings document in any stored form. A missing, unreadable or foreign file leaves the
// document empty; the root name is set either way, so the next save writes the right root.
void LoadSettingsDocument(YXMLItem& document, const YString& path, const char* rootName);

// Keys of the package settings' root. A missing key gives the default; a text that is no number
// reads as 0.
int32_t ReadSettingFlag(YXMLItem& root, const char* key, int32_t fallback);
YString ReadSettingText(YXMLItem& root, const char* key, const YString& fallback);
double ReadSettingDouble(YXMLItem& root, const char* key, double fallback);

// The check-box settings of the package settings' root, read once when the settings page is
// built and written back at exit.
struct YApplicationChecks {
    int32_t beta = 1;           // "CheckBeta"
    int32_t fnrInstruments = 1; // "CheckFNRInstr"
    int32_t vst = 1;            // "CheckVST"
    int32_t vst3 = 1;           // "CheckVST3"
    int32_t aax = 1;            // "CheckAAX"
    int32_t autoPackageUpdate = 1; // "CheckAutoPkgUpdate"
    int32_t autoSelfUpdate = 1;    // "CheckAutoSelfUpdate"
    int32_t offlinePC = 1;      // "CheckOffInstallerPC"
    int32_t offlineMac = 0;     // "CheckOffInstallerMac"

    void Read(YXMLItem& root);
    // Each as 0 or 1, in the order the exit writes them.
    void Write(YXMLItem& root) const;
};
