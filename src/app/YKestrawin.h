#pragma once

#include "app/YApplicationSide.h"
#include "app/YCommandLine.h"
#include "app/YSettingsFiles.h"
#include "app/window/YMainWindow.h"
#include "app/window/YPluginCatalog.h"
#include "delivery/YDelivery.h"

#include <cstdint>
#include <memory>
#include <vector>

class YMemoryStream;
class YWindowApplicationSide;

// The application object: the engine and the download layer with the program's start-up, its
// settings files, its installer data and its shut-down. It is also the main window; until the
// window's pages exist, what they show is reduced to the hooks' headless forms, so a silent run
// and the tests need no display.
//
// The constructor is the whole start-up: settings, server override and default folders, the
// online or offline decision, the self-update check, the installer definition, the addon list and
// the package database, the plug-in list, the command line's request and the worker's start.
class YKestrawin : public YDelivery, public YMainWindowHost {
public:
    // Where the program's data and servers are; the run fills it from the host.
    struct Setup {
        YString dataFolder; // the "Downloader" folder
        YString serverHost; // the maker's web server, both server bases start with it
        bool withWindow = false; // an interactive run on a display: the main window is built
    };

    YKestrawin(const YRunOptions& options, const Setup& setup);
    ~YKestrawin() override;

    // --- Results the run reads after construction ---
    // 2 when a silent install found no server; above 0 ends a silent run at once.
    int32_t GetSilentExitCode() const { return m_silentExitCode; }
    // Waits up to the time for the worker to end; true when it has ended or never ran.
    bool WaitForWorkerEnd(uint32_t milliseconds);

    // --- State ---
    double GetScale() const { return m_scale; }
    const YString& GetInstalledVersion() const override { return m_installedPluginVersion; }
    bool IsPackageCacheAvailable() const { return m_packageCacheAvailable; }
    bool IsOfflinePackagesPresent() const { return m_offlinePackagesPresent; }
    void SetPackageCacheAvailable(bool available) override;
    // "Path" of "GullwickConfig.xml".
    YString& GetGullwickFolder() override { return m_gullwickFolder; }
    std::vector<std::unique_ptr<YInstallItem>>& GetOwnedAddonItems() override { return m_ownedAddonItems; }
    YApplicationChecks& GetChecks() override { return m_checks; }
    const YString& GetSettingsPath() const { return m_settingsPath; }

    // --- Operations of the start-up and the pages ---

    // Queues the updates at once when automatic, in silent runs and offline; else after asking.
    bool CheckForPackageUpdates(bool fromOfflineData) override;
    // Deletes every file of a package's folder but its current package file and its ".md5".
    void DeleteOutdatedPackageFiles();
    // Drops every pending mark of the items and plug-ins and saves the three settings files.
    void CancelPendingRequests() override;
    // The headless form of the scale buttons: keeps the scale within 0.4 to 2.0 and stores it.
    void UpdateScale(double delta);

    void ApplyOfflineMode() override;
    void WritePluginState(YPluginEntry& entry) override;

    // --- The main window (null in silent runs and runs without a display) ---
    YMainWindow* GetMainWindow() const override { return m_mainWindow.get(); }
    bool ShowsWindows() const override { return !IsSilent() && m_setup.withWindow; }
    YPluginCatalog& GetPluginCatalog() { return m_pluginCatalog; }
    // Shows the main window and runs it until it closes.
    void RunMainWindow();

    // What the main window asks of the application.
    YDelivery& GetEngine() override { return *this; }
    bool IsOfflineMode() const override { return IsOffline(); }
    YString FetchServerFile(const YString& path, YStream& target) override;
    YString GetDataFolder() const override { return m_downloaderFolder; }
    YString GetMakerWebAddress() const override;
    void OpenWebPage(const YString& address) override;

protected:
    void SaveSettingsDocuments(bool all) override;

private:
    void StartUp();
    void LoadSettings();
    void ReadServerOverride();
    void ReadDefaultFolders();
    YString ReadDefaultVSTSuggestion();
    void LoadInstallerDefinition();
    void ReportMode();
    void LoadAddons();
    void PreparePackageStateFolder();
    void DeleteLeftovers();
    void LoadPackageDatabase();
    void BuildPluginEntries();
    void BuildMainWindow(std::shared_ptr<YPluginPictureLoader> pictures);
    void ReleaseWindowSide();
    // The pending marks of CancelPendingRequests, dropped without the save.
    void ClearPendingMarks();
    void RequestFromCommandLine();
    void StartWorkerThread();
    void WriteExitSettings();
    // A start-up message: shown in interactive runs only (the log line is the caller's).
    void ShowStartupMessage(const YString& text);
    YString Fetch(const char* path, YMemoryStream& target);

    YApplicationSide m_side{*this};
    YRunOptions m_options;
    Setup m_setup;
    YApplicationChecks m_checks;
    std::vector<std::unique_ptr<YPluginEntry>> m_ownedPluginEntries;
    std::vector<std::unique_ptr<YInstallItem>> m_ownedAddonItems;
    YString m_gullwickFolder;
    YPluginCatalog m_pluginCatalog;
    std::unique_ptr<YMainWindow> m_mainWindow;
    // A window run's side of the engine: it reports to the main window's pages.
    std::unique_ptr<YWindowApplicationSide> m_windowSide;
    double m_scale = 1.0;
    int32_t m_silentExitCode = 0;
    bool m_packageCacheAvailable = false;
    bool m_offlinePackagesPresent = false;
};

// The one application object of the process, for callbacks that receive no object.
YKestrawin* GetApplicationObject();
