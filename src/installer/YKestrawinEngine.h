#pragma once

#include "core/Forward.h"
#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "core/values/YDateTime.h"
#include "installer/Forward.h"
#include "installer/YDeferredSaves.h"
#include "installer/YDownloadThread.h"
#include "installer/YEngineApplication.h"
#include "installer/YExtractionLane.h"
#include "installer/YWorkerIdleSignal.h"
#include "xml/YXMLItem.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class YLargeResourceLibrary;

// The application object's engine half: everything the installer and the downloads keep and do
// without a window. It reports to and asks its application through one interface
// (YEngineApplication), and hands the worker's downloads and addon steps to the download layer
// (YJobServices); with the built-in headless application a silent run and the tests drive the
// whole engine.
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

    // --- The application and the download layer ---

    // The application the engine reports to and asks (null: the built-in headless one). Set
    // before the worker starts; it outlives the worker.
    void SetApplication(YEngineApplication* application);
    YEngineApplication& GetApplication() const { return *m_application.load(std::memory_order_acquire); }
    // The download layer that performs the worker's download, addon and offline steps (null:
    // none, and a download fails like a broken connection).
    void SetJobServices(YJobServices* services) { m_jobServices = services; }

    // One line of the application's log: written with CR LF and flushed when the log is open
    // (write failures are swallowed), then passed to the observer.
    void WriteLogLine(const YString& text);
    // False when a line written now would go nowhere: neither log is open and the observer drops
    // it. Lines built per package ask first.
    bool WantsLogLines() const { return m_log != nullptr || GetApplication().TakesLogLines(); }
    // Logs "  info : " followed by the text, then replaces the status text and, with the flag,
    // the progress value (0 to 1).
    void SetStatusInfo(const YString& text, bool setProgress, double progress);
    // A negative progress leaves the progress as it is.
    void SetStatusInfo(const YString& text, float progress) { SetStatusInfo(text, progress >= 0, progress); }
    // The latest text and progress, read together under the status lock.
    void GetStatusInfo(YString& text, double& progress);
    // The main window's action controls; the engine remembers the state.
    void EnableControls(bool enable);

    // --- The worker, the job driver, completion and requests ---

    // Starts the worker thread (stop counter reset); the job interval is read before every sleep.
    void StartWorker();
    // Raises the worker's stop counter; the job step in progress finishes first.
    void RequestWorkerStop();
    // Requests the stop and waits for the worker without a time limit. A class that serves as
    // the application or the job services calls it in its own destructor, before its part is gone.
    void StopWorker();
    bool IsWorkerRunning() const;
    // Waits until the worker has run a job step, begun after this call, that found no job (all
    // queued work done or abandoned), or until it ended; false when the time limit passed first.
    bool WaitUntilWorkerIdle(uint32_t timeoutMilliseconds);
    // Waits until the packages handed to the extraction lane are installed (or one failed).
    void WaitForExtraction() { m_extraction.Wait(); }
    YWorkerIdleSignal& GetWorkerIdleSignal() { return m_idleSignal; }
    bool IsWorkerStopRequested() const { return workerStopCounter.load() > 0; }
    // One job step of the worker: the first job that applies, or nothing.
    void RunNextJob();
    int32_t GetJobInterval() const { return m_jobInterval.load(); }
    // A shorter interval also ends the worker's pause at once.
    void SetJobInterval(int32_t milliseconds);
    // One slice of the worker's pause; it ends early when the interval is set meanwhile.
    void PauseWorker(int32_t milliseconds);
    // The GUI thread's 100 ms poll of the worker's flags.
    void OnTimer();
    // GUI thread: closes a request that the worker abandoned (rows refreshed, no operation,
    // controls enabled, settings saved); nothing when none is pending. The poll calls it, and so
    // does every request start, under the item-list lock it queues under, before it looks at the
    // operation code.
    void EndFailedRequest();

    // Progress shares of the packages of an operation.
    void InitializePkgsProgress(bool offline, bool redownload);
    // Fetches one queued item through the download layer and decides what follows a complete
    // file: the installation of the packages, the addon's installation, or the next version of
    // the offline data.
    void RunDownloadJob(YInstallItem& item);
    // After a package's complete, verified download: installs the queued packages once the
    // kernel package is in.
    void InstallDownloadedPackages(YInstallItem& item);
    // After a fetch-only addon's download for the offline data: the next version, or the end.
    void OnItemVersionDownloaded(YInstallItem& item);
    // The package part of the offline data: every package queued fetch only, the progress shares
    // set up, the job started and the controls disabled.
    void QueuePackagesForOfflineData();
    // Removes one install item marked for removal.
    void UninstallItem(YInstallItem& item);
    void OnInstallChangeFinished();
    // Ends the running request after a failure: nothing stays queued or marked, the operation
    // code and the job-running flag are cleared and the GUI thread re-enables the controls.
    void AbandonRequest(const YString& reason);
    // A failure that left a job step: logged and reported, and the running request ends.
    void OnJobFailed(const YException& failure);

    // The requests (GUI thread).
    void InstallOrChangeSelected(bool reinstall, bool redownload);
    void UninstallAll();
    bool RequestInstallChange(bool reinstall, bool redownload);
    void PrepareUninstallAll();
    void AskForRequiredPacks(YString pluginName);
    // True when some install item is queued or marked for removal, or some addon is queued.
    bool HasRequestedWork();
    // Set when an "/uninstall" run finds nothing to remove: the run ends without a window.
    bool IsExitRequested() const { return m_exitRequested; }
    // Deletes every "md5" file directly in the "Downloader" folder.
    void DeleteSecurityInfoFiles();

    // An installation older than version 17 (GUI thread, item-list lock held).
    bool RemovePreviousInstallation(bool& reinstall);
    void RemoveOldSharedData();

    // Saves the three settings documents, each failure swallowed.
    void SaveSettingsFiles();
    void SaveSettingsFile();
    // The start-up's save of the three settings documents: made ready now, written by the
    // deferred saves.
    void SaveSettingsFilesDeferred();
    // The three settings documents, each with its file's path.
    std::array<std::pair<const YXMLItem*, const YString*>, 3> SettingsDocuments() const;
    // The saves that the start-up left to be written on their own thread. Whatever writes one of
    // the settings documents or the package database's cache waits for them first (Await).
    YDeferredSaves& GetDeferredSaves() { return m_deferredSaves; }
    // Guards the settings documents that the worker's state updates write into.
    YCriticalSection& GetSettingsLock() { return m_settingsLock; }

    // Job state shared with the GUI thread and the download layer.
    std::atomic<int32_t> offlineJobKind{0};
    std::atomic<uint8_t> offlineCancel{0};
    std::atomic<uint8_t> offlineFolderCreated{0};
    std::atomic<uint8_t> removeAddonsRequest{0};
    std::atomic<int32_t> workerStopCounter{0};

    // Under the addon lock: the user's addon files, the installed addons' records and file names.
    YStringArray& GetManualAddonFiles() { return m_manualAddonFiles; }
    std::vector<std::unique_ptr<YXMLItem>>& GetInstalledAddonRecords() { return m_installedAddonRecords; }
    YStringArray& GetInstalledAddonFileNames() { return m_installedAddonFileNames; }
    YStringArray& GetQueuedAddonNames() { return m_queuedAddonNames; }

    bool IsJobRunning() const { return m_jobRunning.load() != 0; }
    bool IsInstallFinished() const { return (m_installFinished.load() & 1) != 0; }
    bool AreControlsEnabled() const { return m_controlsEnabled.load(); }
    float GetProgressShareCount() const { return m_progressShareCount.load(); }
    float GetRemovalPosition() const { return m_removalPosition.load(); }
    // The three format check boxes and the formats installed at the last finished change.
    void SetFormatChecks(bool vst, bool vst3, bool aax) { m_formatChecks = {vst, vst3, aax}; }
    void SetInstalledFormats(bool vst, bool vst3, bool aax) { m_installedFormats = {vst, vst3, aax}; }
    void SetFennmoorInstruments(bool value) { m_fennmoorInstruments = value; }
    // The one back-off of downloads, kept by the job driver: an attempt that fails without
    // verifying a new block waits kFirstRetryWaitMs, doubling up to kMaxRetryWaitMs, so a broken
    // server or security info is never asked every millisecond; this many such attempts in a row
    // end the request.
    static constexpr int32_t kMaxDownloadAttempts = 5;
    static constexpr int32_t kFirstRetryWaitMs = 500;
    static constexpr int32_t kMaxRetryWaitMs = 30000;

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
    // Writes "archenabled" on a processor-specific variant and counts it when it is chosen; min,
    // max and mac are the entry's "archmin", "archmax" and "mac" attributes (null when missing).
    void SelectArchitectureFiles(YXMLItem& files, const YXMLAttributeNode* min, const YXMLAttributeNode* max,
                                 const YXMLAttributeNode* mac, int32_t& matches);
    void ReportArchitectureMismatch(int32_t matches);
    // The maker's support address named in the architecture messages (a setting).
    void SetSupportAddress(const YString& address) { m_supportAddress = address; }

    // --- Package installation ---

    // Where an installation runs: as the worker's job step, or on the extraction lane beside the
    // worker's next download (the item then never counts as "install running", which would hold
    // back the downloads).
    enum class InstallPlace : uint8_t { kWorkerStep, kBesideDownloads };
    void InstallPackage(YPackageItem* item, bool uninstall, bool keepInstalled, float progressBase,
                        InstallPlace place = InstallPlace::kWorkerStep);
    void UpdateSelectedComponentsAndPaths(YXMLItem& root, bool uninstall);

    // --- State read by the engine ---

    YCriticalSection& GetItemListLock() { return m_itemListLock; }
    YCriticalSection& GetAddonLock() { return m_addonLock; }
    YCriticalSection& GetStatusLock() { return m_statusLock; }

    const std::vector<std::unique_ptr<YPackageItem>>& GetInstallItems() const { return m_installItems; }
    std::vector<YInstallItem*>& GetAddonItems() { return m_addonItems; }
    std::vector<YPluginEntry*>& GetPluginEntries() { return m_pluginEntries; }
    YPackageItem* FindPackageItem(const YString& name) const;
    // The install items as they are now (the caller holds the item-list lock while taking it).
    std::vector<YPackageItem*> GetInstallItemList() const;

    YInstallItem* GetRunningJobItem() const { return m_runningJobItem.load(); }
    YInstallItem* GetItemBeingInstalled() const { return m_itemBeingInstalled.load(); }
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

    const YStringArray& GetPathMacroNames() const { return m_pathMacroNames; }
    const YStringArray& GetPathMacroValues() const { return m_pathMacroValues; }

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

    uint8_t GetOperation() const { return m_operation.load(); }
    void SetOperation(uint8_t code) { m_operation = code; }

    // Process-wide run state of the command line.
    bool IsSilent() const { return m_silent; }
    // A silent run's request was stopped by a failure; the run then ends without having done its
    // work, and says so in its exit code.
    bool HasSilentRequestFailed() const { return m_silentRequestFailed.load() != 0; }
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsUninstallRun() const { return m_uninstallRun; }
    void SetUninstallRun(bool value) { m_uninstallRun = value; }
    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool value) { m_restricted = value; }
    YStringArray& GetSilentPluginNames() { return m_silentPluginNames; }

    // The engine chooses the processor-specific variants for this machine's architecture index,
    // read once at construction; setting another index (limited to 0 to 8) chooses them as on a
    // machine of that level.
    void SetArchitectureIndex(int32_t index);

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

    std::vector<std::unique_ptr<YPackageItem>> m_installItems;
    std::vector<YInstallItem*> m_addonItems;
    std::vector<YPluginEntry*> m_pluginEntries;

    std::atomic<YInstallItem*> m_runningJobItem{nullptr};
    std::atomic<YInstallItem*> m_itemBeingInstalled{nullptr};
    std::atomic<uint8_t> m_installRunning{0};
    std::atomic<uint8_t> m_jobRunning{0};
    std::atomic<uint8_t> m_installFinished{0};
    std::atomic<uint8_t> m_operation{kOperationNone};
    std::atomic<float> m_progressShareCount{0};
    std::atomic<float> m_removalPosition{0};
    std::atomic<int32_t> m_jobInterval{500};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseEnd;
    uint64_t m_intervalsSet = 0; // under m_pauseLock
    std::atomic<uint8_t> m_requestFailed{0};
    std::atomic<uint8_t> m_silentRequestFailed{0};
    std::atomic<bool> m_controlsEnabled{true};
    YCriticalSection m_settingsLock;
    YStringArray m_manualAddonFiles;
    std::vector<std::unique_ptr<YXMLItem>> m_installedAddonRecords;
    YStringArray m_installedAddonFileNames;
    YStringArray m_queuedAddonNames;
    struct Formats {
        bool vst = false, vst3 = false, aax = false;
        bool operator==(const Formats&) const = default;
    };
    Formats m_formatChecks;
    Formats m_installedFormats;
    bool m_fennmoorInstruments = false;
    bool m_exitRequested = false;
    // Packages whose download completed and passed its check since the request began.
    std::vector<YInstallItem*> m_verifiedPackages;
    YInstallItem* m_failingItem = nullptr;
    int32_t m_failedAttempts = 0;
    YWorkerIdleSignal m_idleSignal;
    YDownloadThread m_downloadThread;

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

    YStringArray m_pathMacroNames;
    YStringArray m_pathMacroValues;
    // The plain folder macros name the 64-bit program folders; cleared, they name the folders as
    // the host gives them (the 32-bit ones where the two differ).
    uint8_t m_is64BitSystem = 1;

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
    // The address the architecture messages ask the user to write to.
    YString m_supportAddress = "support@tovarine.com";

    std::unique_ptr<YComponentInstaller> m_componentInstaller;
    // Packages of the running request that the lane was given, in the order it was given them
    // (worker thread only).
    std::vector<YInstallItem*> m_extractedPackages;
    // Declared after everything its steps use, so that it ends first.
    YExtractionLane m_extraction;

    YString m_statusText;
    double m_statusProgress = 0;

private:
    YInstallItem* PickInstallItem();
    bool RunAddonStep();
    void EndOfflineJob();
    // Counts a failed attempt without progress towards the cap and sets its back-off; complete
    // when the file was handed on.
    void NoteDownloadAttempt(YInstallItem& item, int32_t newBlocks, bool complete);
    // Takes an addon whose downloads keep failing out of every kind of pending download.
    void GiveUpAddon(YInstallItem& item, const YString& reason);
    // After a request stopped halfway (item-list lock held): a package whose state document is
    // gone counts as not installed, and a plug-in counts as installed only while every package
    // its installation would queue is installed, so a later install repairs what is missing.
    void ReconcileInstalledState();
    void UpdateRowsOfFinishedRequest(uint8_t operation);
    // Hands a verified package of the running request to the extraction lane.
    void ExtractBesideDownloads(YPackageItem& package);
    // Waits for the lane. A package that failed to install there ends the request as a failed
    // installation does; returns whether one did.
    bool FinishExtraction();
    // Whether the worker's next step is a package download, which may run beside the lane.
    bool NextStepIsPackageDownload();
    struct Log;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<YHeadlessApplication> m_headless;
    // Attached on one thread (a window's side at start-up, the headless side as it goes) and read by
    // the worker for every report, which may be running already.
    std::atomic<YEngineApplication*> m_application{nullptr};
    YJobServices* m_jobServices = nullptr;
    // Last, so that it is gone before what its failure reports use.
    YDeferredSaves m_deferredSaves;
};
