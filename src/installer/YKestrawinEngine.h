#pragma once

#include "core/Forward.h"
#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "core/values/YDateTime.h"
#include "installer/Forward.h"
#include "xml_net/YXMLItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YLargeResourceLibrary;

// The application object's engine half: everything the installer and the downloads keep and do
// without a window. The windowed application derives from it and overrides the hooks below for its
// rows, status texts, controls and message boxes; the headless forms here let a silent run and the
// tests drive the whole engine.
class YKestrawinEngine {
public:
    // Operation codes.
    static constexpr uint8_t kOperationNone = 0;
    static constexpr uint8_t kOperationInstallOrChange = 1;
    static constexpr uint8_t kOperationUninstall = 2;
    static constexpr uint8_t kOperationUpdate = 3;
    static constexpr uint8_t kOperationSilentUpdate = 4;

    YKestrawinEngine();
    YKestrawinEngine(const YKestrawinEngine&) = delete;
    YKestrawinEngine& operator=(const YKestrawinEngine&) = delete;
    virtual ~YKestrawinEngine();

    // --- Hooks (headless forms) ---

    // One line of the application's log: written with CR LF and flushed when the log is open;
    // write failures are swallowed.
    virtual void WriteLogLine(const YString& text);
    // The status text and, when progress is not negative, the progress value (0 to 1). Logged as
    // "  info : " followed by the text.
    virtual void SetStatusInfo(const YString& text, float progress);
    // The message boxes go to the dialog presenter. A silent run never waits: it logs the
    // question and takes the safe answer; so does a box closed without an answer.
    virtual bool ShowQuestion(const YString& message, bool yesIsDefault, const YString& caption,
                              bool safeAnswer);
    // A question with three buttons answered 1, 2 or 3; a silent run logs it and answers safeAnswer.
    virtual int32_t ShowQuestionWithButtons(const YString& message, const YString& first,
                                            const YString& second, const YString& third,
                                            int32_t defaultButton, const YString& caption,
                                            int32_t safeAnswer);
    virtual void ShowErrorMessage(const YString& message, const YString& caption);
    virtual void ShowInformation(const YString& message, const YString& caption);
    // The file items' progress: the text and the package's share of the bar (0 to 1).
    virtual void SetInstallProgress(const YString& text, float position);
    // The file-item progress texts of an installation (none in a silent run).
    virtual void SetProgressText(const YString& text, bool force);
    virtual void SetProgressStatus(const YString& text, int32_t minimum, int32_t maximum,
                                   int32_t position, bool force);
    // The version label's caption changed ("Plugin v" and the version).
    virtual void OnVersionLabelChanged(const YString& caption);
    // Merges shipped presets into the user's preset file; see YComponentInstaller. The headless
    // form leaves an existing file unchanged when its time matches and otherwise writes the shipped
    // file in its place.
    virtual void MergePresetFile(const YString& path, YStream& shipped, const YDateTime& shippedTime,
                                 YString& report);

    // --- The log ---

    // Opens (creating or appending to) the log file; lines before this are dropped.
    void OpenLog(const YString& path);
    void CloseLog();
    bool IsLogOpen() const;

    // --- Start-up pieces ---

    void CreatePathMacros();
    void DefinePathMacro(const YString& name, const YString& value);
    // Builds one package item per "files" item of the installer definition, joined with its entry
    // in the package database and its state entry in the package settings.
    void BuildPackageItems();
    void DeletePackageItems();
    // Writes "archenabled" on a processor-specific variant and counts it when it is chosen.
    void SelectArchitectureFiles(YXMLItem& files, int32_t& matches);
    void ReportArchitectureMismatch(int32_t matches);
    // The maker's support address named in the architecture messages (a setting).
    void SetSupportAddress(const YString& address) { m_supportAddress = address; }

    // --- Package installation ---

    void InstallPackage(YPackageItem* item, bool uninstall, bool keepInstalled, float progressBase);
    void UpdateSelectedComponentsAndPaths(YXMLItem& root, bool uninstall);

    // --- State read by the engine ---

    YCriticalSection& GetItemListLock() { return m_itemListLock; }
    YCriticalSection& GetAddonLock() { return m_addonLock; }
    YCriticalSection& GetStatusLock() { return m_statusLock; }

    const std::vector<YPackageItem*>& GetInstallItems() const { return m_installItems; }
    std::vector<YInstallItem*>& GetAddonItems() { return m_addonItems; }
    std::vector<YPluginEntry*>& GetPluginEntries() { return m_pluginEntries; }
    YPackageItem* FindPackageItem(const YString& name) const;

    YInstallItem* GetRunningJobItem() const { return m_runningJobItem; }
    YInstallItem* GetItemBeingInstalled() const { return m_itemBeingInstalled; }
    bool IsInstallRunning() const { return m_installRunning != 0; }

    YXMLItem& GetInstallerDefinition() { return m_installerDefinition; }
    YXMLItem& GetPackageDatabase() { return m_packageDatabase; }
    YXMLItem& GetSettings() { return m_settings; }
    YXMLItem& GetPackageSettings() { return m_packageSettings; }
    YXMLItem& GetPluginSettings() { return m_pluginSettings; }
    // Saves the package settings document to its path (uncompressed).
    void SavePackageSettings();

    // The "Downloader" data folder and the files and folders inside it.
    const YString& GetDownloaderFolder() const { return m_downloaderFolder; }
    void SetDownloaderFolder(const YString& folder);
    const YString& GetPackageStateFolder() const { return m_packageStateFolder; }
    const YString& GetDownloadFolder() const { return m_downloadFolder; }
    void SetDownloadFolder(const YString& folder) { m_downloadFolder = folder; }
    const YString& GetOfflineFolder() const { return m_offlineFolder; }
    void SetOfflineFolder(const YString& folder) { m_offlineFolder = folder; }

    const YStringArray& GetMacroNames() const { return m_macroNames; }
    const YStringArray& GetMacroValues() const { return m_macroValues; }

    // Job formats, set by the request that starts a job.
    void SetJobFormats(bool vst, bool vst3, bool aax) {
        m_jobVST = vst ? 1 : 0;
        m_jobVST3 = vst3 ? 1 : 0;
        m_jobAAX = aax ? 1 : 0;
    }
    uint8_t GetJobVST() const { return m_jobVST; }
    uint8_t GetJobVST3() const { return m_jobVST3; }
    uint8_t GetJobAAX() const { return m_jobAAX; }

    // "VST64PluginsPath" and "VST3CustomPath".
    const YString& GetVSTFolder() const { return m_vstFolder; }
    void SetVSTFolder(const YString& folder) { m_vstFolder = folder; }
    const YString& GetVST3CustomFolder() const { return m_vst3CustomFolder; }
    void SetVST3CustomFolder(const YString& folder) { m_vst3CustomFolder = folder; }

    // The plug-in folders of this host: ~/.vst and ~/.vst3 for the user, <system>/lib/vst and
    // <system>/lib/vst3 for all users, "AAX" under the program files.
    static YString GetUserVSTFolder();
    static YString GetUserVST3Folder();
    static YString GetCommonVSTFolder();
    static YString GetCommonVST3Folder();
    static YString GetAAXFolder();

    uint8_t GetOperation() const { return m_operation; }
    void SetOperation(uint8_t code) { m_operation = code; }

    // Process-wide run state of the command line.
    bool IsSilent() const { return m_silent; }
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsUninstallRun() const { return m_uninstallRun; }
    void SetUninstallRun(bool value) { m_uninstallRun = value; }
    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool value) { m_restricted = value; }
    YStringArray& GetSilentPluginNames() { return m_silentPluginNames; }

    // The architecture index: the instruction-set level minus 1, limited to 0 to 8.
    int32_t GetArchitectureIndex() const { return m_architectureIndex; }
    void SetArchitectureIndex(int32_t index);
    static int32_t ArchitectureIndexForLevel(int32_t level);

    // The kernel version that plug-ins are compared with ("17.00.00" by default).
    YString& GetKernelVersion() { return m_kernelVersion; }
    const YString& GetInstalledPluginVersion() const { return m_installedPluginVersion; }

    YComponentInstaller& GetComponentInstaller() { return *m_componentInstaller; }

    // The retry question of the file items: {0} the file, {1} the failure.
    const YString& GetRetryQuestion() const { return m_retryQuestion; }
    static const char kRetryQuestion[];

protected:
    friend class YInstallItem;
    friend class YPackageItem;

    YCriticalSection m_addonLock;
    YCriticalSection m_itemListLock;
    YCriticalSection m_statusLock;

    std::vector<YPackageItem*> m_installItems; // owned
    std::vector<YInstallItem*> m_addonItems;
    std::vector<YPluginEntry*> m_pluginEntries;

    YInstallItem* m_runningJobItem = nullptr;
    YInstallItem* m_itemBeingInstalled = nullptr;
    std::atomic<uint8_t> m_installRunning{0};
    std::atomic<uint8_t> m_jobRunning{0};
    std::atomic<uint8_t> m_installFinished{0};
    uint8_t m_operation = kOperationNone;
    float m_progressShareCount = 0;
    float m_removalPosition = 0;
    int32_t m_jobInterval = 500;

    YXMLItem m_installerDefinition;
    YXMLItem m_packageDatabase;
    YXMLItem m_settings;
    YXMLItem m_packageSettings;
    YXMLItem m_pluginSettings;
    YString m_settingsPath;
    YString m_packageSettingsPath;
    YString m_pluginSettingsPath;

    YString m_downloaderFolder;
    YString m_packageStateFolder;
    YString m_downloadFolder;
    YString m_offlineFolder;

    YStringArray m_macroNames;
    YStringArray m_macroValues;

    uint8_t m_jobVST = 0;
    uint8_t m_jobVST3 = 0;
    uint8_t m_jobAAX = 0;
    YString m_vstFolder;
    YString m_vst3CustomFolder;

    YString m_kernelVersion;
    YString m_installedPluginVersion;
    int32_t m_architectureIndex = 0;

    bool m_silent = false;
    bool m_uninstallRun = false;
    bool m_restricted = false;
    YStringArray m_silentPluginNames;
    YString m_retryQuestion;
    YString m_supportAddress;

    std::unique_ptr<YComponentInstaller> m_componentInstaller;

private:
    struct Log;
    std::unique_ptr<Log> m_log;
};
