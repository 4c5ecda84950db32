#pragma once

#include "core/YLockGuard.h"
#include "core/containers/YHashMap.h"
#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "delivery/YDeliveryItem.h"
#include "installer/YProgressReporter.h"
#include "delivery/YSecurityInfo.h"
#include "installer/YJobServices.h"
#include "installer/YKestrawinEngine.h"
#include "xml/YXMLItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YFileStream;
class YProgressSink;

// The download half of the application object: server access, whole-file and verified block
// downloads, the program's own updates, addons, content packs and the offline installation data.
// It performs the steps the engine's job driver hands it (YJobServices); everything that touches a
// window goes to the engine's application, so the whole layer runs in a test.
class YDelivery : public YKestrawinEngine, private YJobServices {
public:
    static constexpr int64_t kBlockSize = YSecurityInfo::kBlockSize;
    // The running program's version, in the form of the version list.
    static constexpr char kBuiltInVersion[] = "01.19";

    YDelivery();
    // Stops the worker before this part of the object is gone.
    ~YDelivery() override;
    YDelivery(const YDelivery&) = delete;
    YDelivery& operator=(const YDelivery&) = delete;

    // --- Server access ---

    // Fetches the server path (beginning with "/") into the target at its position, from the
    // first or the second server base, or from the local source folder for "/download/" paths.
    // Returns the error text, empty on success; transfer failures never throw.
    YString DownloadFile(YString path, YStream& target, bool firstBase, YProgressSink* progress,
                         int64_t rangeStart, int64_t rangeEnd);
    // Decides between online and offline mode once during start-up; true = offline.
    bool TestServerConnection();

    // The program-wide offline flag.
    static bool IsOffline() { return s_offline.load(); }
    static void SetOffline(bool offline) { s_offline.store(offline); }

    // The setups that the offline panel's boxes include in offline installation data; until a
    // panel tells, the stored settings decide. The settings take the boxes' states only at exit.
    void SetOfflineSetupChoice(bool pc, bool mac) {
        m_offlineSetupChoice.store(static_cast<int8_t>((pc ? 1 : 0) | (mac ? 2 : 0)));
    }

    // Sets both server bases to the configured host (the second one keeps it for the run).
    void SetServerHost(const YString& host);
    void SetFirstServerBase(const YString& base) { m_firstServerBase = base; }
    const YString& GetFirstServerBase() const { return m_firstServerBase; }
    const YString& GetSecondServerBase() const { return m_secondServerBase; }
    void SetLocalSourceFolder(const YString& folder) { m_localSourceFolder = folder; }
    const YString& GetLocalSourceFolder() const { return m_localSourceFolder; }

    // --- Verified item download (worker thread) ---

    // Fetches one item and says what follows; never installs. Items are stored below the
    // engine's folders: packages in the "Downloader" folder, addons in the download folder.
    YDownloadResult DownloadItem(YDeliveryItem& item);

    // The worker's download job: the engine's item seen through its download view.
    YDownloadResult DownloadItem(YInstallItem& item) override;
    // Installs an addon whose download completed; a failure is handled like the download's.
    void InstallDownloadedAddon(YInstallItem& item, const YString& localFile) override;
    YDeliveryItem* GetCurrentItem() const { return m_currentItem.load(); }

    // --- Addon list ---

    // Loads "PRODUCTSX.xml": from the server's second base, or offline from the "Downloader"
    // folder. Its root's "server" becomes the first server base, and every addon's type enters
    // the filter checked. False when the online download failed (no addons this run); an
    // unreadable list throws.
    bool LoadAddonList();
    YXMLItem& GetAddonList() { return m_addonList; }
    // Product name to its checked flag.
    YStringHashMap<uint8_t>& GetAddonFilter() { return m_addonFilter; }
    bool IsAddonOffered(YXMLItem& element) const;

    // --- Self-update and setups ---

    void CheckForSelfUpdate();
    void ReadVersionDatabase(YString& version, YString& setupName);
    // Starts the setup with "/silent" "/run" once it has passed the check against the security
    // info beside it ("<setup>.md5"); a setup that fails it is never started.
    void LaunchNewSetupForUpdate(const YString& setupPath);
    // Fetches a setup into the offline data target folder unless it is there already.
    void DownloadSetup(const YString& setupName);

    bool GetRunNormally() const { return m_runNormally != 0; }
    void SetRunNormally(bool runNormally) { m_runNormally = runNormally ? 1 : 0; }
    const YString& GetNewSetupPath() const { return m_newSetupPath; }
    const YString& GetNewestVersion() const { return m_newestVersion; }
    YXMLItem& GetVersionList() { return m_versionList; }
    // The packages settings attribute "CheckAutoSelfUpdate" (missing counts as 1).
    void SetCheckAutoSelfUpdate(int32_t value) { m_checkAutoSelfUpdate = value; }
    void SetDownloadsFolder(const YString& folder) { m_downloadsFolder = folder; }
    void SetProfileFolder(const YString& folder) { m_profileFolder = folder; }
    void SetWebSiteAddress(const YString& address) { m_webSiteAddress = address; }
    const YString& GetWebSiteAddress() const { return m_webSiteAddress; }

    // Whether a version text is newer than another: dot-separated numbers compared part by part.
    static bool IsNewerVersion(const YString& candidate, const YString& current);
    // A plain file name from the server: no separators, no "..", not empty.
    static bool IsPlainFileName(const YString& name);
    // A relative folder from the server that stays below its root: no absolute or drive path,
    // no "..", no "\".
    static bool IsConfinedRelativePath(const YString& path);

    // --- Addons, content packs and offline installation data ---

    // Installs one addon file on the worker: the entry it belongs to (null: looked up by the file
    // name among the addon items and their updates), then the content-pack installer that its
    // extension names. Failures are logged and thrown after the state is cleared.
    void InstallAddon(YInstallItem* entry, const YString& path);
    // The reporter the content-pack installers get a copy of: the status line and progress bar.
    YProgressReporter& GetProgressReporter() { return m_progressReporter; }

    // Writes "GPU.xml" and tells the application (the window system restarts its tick).
    void SaveGPUSettings();

    // Removes every marked install description's files and empty folders, deletes the description
    // files (named by fileNames, same order) and marks the entries of the removed addons not
    // installed. Failures are shown, never thrown.
    void UninstallAddons(std::vector<std::unique_ptr<YXMLItem>>& descriptions, const YStringArray& fileNames);

    // The worker's job that writes the offline installation data into the target folder: the
    // selected addons' files, the package tree with its ".md5" files, the database and the setups.
    // False when cancelled or stopped by an error already shown. A target that overlaps the
    // program's own package folder is refused before anything is touched.
    bool CreateOfflineInstallData() override;
    // Takes an offline installation data folder over (GUI thread): a newer setup first, else the
    // database, the addon files and the package tree. Refuses the program's own data folder.
    void OnLoadOfflineInstallData(YString folder);
    // True when the target folder exists or could be created (normalised).
    bool CheckOfflineTargetFolder();
    bool OfflineFolderOverlapsPackages(const YString& folder) const;
    // Whether a setup's version text ("01_20") is newer than the running program.
    static bool IsSetupNewer(const YString& versionText);
    static bool IsOfflineDataLoaded() { return s_offlineDataLoaded.load(); }
    static void SetOfflineDataLoaded(bool loaded) { s_offlineDataLoaded.store(loaded); }
    // The addons chosen for the offline data, in the order of the addon list.
    YStringArray& GetSelectedAddonNames() { return GetQueuedAddonNames(); }
    // The newest program version of the version list (set by the self-update check).
    void SetNewestVersion(const YString& version) { m_newestVersion = version; }

    // The worker's jobs that the manual addon queue and the removal request start.
    void InstallAddonFile(const YString& path) override;
    void UninstallMarkedAddons() override;

    // The offline panel's handlers (GUI thread): start or cancel the preparation, load a folder
    // chosen by the user, choose the addons, and report a written folder.
    void OnDownloadOfflineInstallData();
    void OnLoadOfflineFolder();
    void OnAddonsSelection();
    void OnOfflineFolderCreated() override;

protected:
    // --- Seams of the system services (tests replace them) ---

    // Saves "Settings.xml", and with all also "SettingsPackage.xml" and "SettingsPlugins.xml";
    // failures are ignored by the caller.
    virtual void SaveSettingsDocuments(bool all);
    // A pause of the worker (the 500 ms after an unreadable security info).
    virtual void Pause(int32_t milliseconds);
    // Starts a program without waiting (the program starter; never a shell).
    virtual void StartProgram(const YString& path, const YStringArray& arguments);

private:
    struct ItemPlan;
    void FormItemPlan(YDeliveryItem& item, ItemPlan& plan);
    // Returns false when the download ended early (refused, corrupt or missing security info).
    bool PrepareSecurityInfo(YDeliveryItem& item, ItemPlan& plan);
    class TransferSpeed;
    // Resume planning: opens the local file and keeps its verified whole blocks (plan.stored);
    // false when the item is refused (offline without data).
    bool PlanResume(YDeliveryItem& item, ItemPlan& plan, YFileStream& local);
    YDownloadResult RunTransfer(YDeliveryItem& item, ItemPlan& plan);
    // The transfer loop: verified blocks from the connection to the local file; false when the
    // user's other actions cancelled it. Failures throw.
    bool TransferBlocks(YDeliveryItem& item, ItemPlan& plan, YStream& connection, YFileStream& local);
    // The progress text; the speed and the time left once a whole ring of blocks has arrived.
    static YString TransferText(const ItemPlan& plan, int64_t position, const TransferSpeed* speed);
    bool IsTransferCancelled(YDeliveryItem& item);
    YDownloadResult FinishItem(YDeliveryItem& item, ItemPlan& plan, bool saveAll);
    static YDownloadResult Unfinished(const ItemPlan& plan);
    void RefuseOffline(YDeliveryItem& item, bool firstText);
    YDownloadResult CompleteItem(YDeliveryItem& item, ItemPlan& plan);
    void FailItem(YDeliveryItem& item, const YException& failure);
    void EndCompleted(YDeliveryItem& item);
    void StatusForItem(YDeliveryItem& item, const YString& text);
    // Fetches the server file into memory and checks it against "<path>.md5" from the server;
    // on success the security info text is left in securityInfo.
    bool FetchVerified(const YString& path, bool firstBase, YProgressSink* progress, YMemoryStream& content,
                       YMemoryStream& securityInfo, YString& error);
    bool FileMatchesSecurityInfo(const YString& path);

    YString m_firstServerBase;
    YString m_secondServerBase;
    YString m_localSourceFolder;
    std::atomic<YDeliveryItem*> m_currentItem{nullptr};
    // One block, allocated once and reused by every download. It starts on a page: the kernel
    // copies a body out of whole pages, and into a block that starts a few bytes past a page
    // boundary that copy runs at a third of its speed.
    static constexpr std::size_t kReceiveAlignment = 4096;
    struct AlignedFree {
        void operator()(uint8_t* block) const;
    };
    std::unique_ptr<uint8_t, AlignedFree> m_receiveBuffer;

    YXMLItem m_addonList;
    YStringHashMap<uint8_t> m_addonFilter;

    YXMLItem m_versionList;
    YString m_newestVersion;
    uint8_t m_runNormally = 1;
    YString m_newSetupPath;
    int32_t m_checkAutoSelfUpdate = 1;
    YString m_downloadsFolder;
    YString m_profileFolder;
    YString m_webSiteAddress = "https://www.tovarine.com";

    static std::atomic<bool> s_offline;

    YProgressReporter m_progressReporter;

    bool CopyOfflineAddons(const YString& target);
    void DeleteStaleSetups(const YString& target, const YString& version);
    bool OfferNewerSetup(const YString& folder);
    bool IsOfflineSetupChosen(const YString& key, int8_t choiceBit);
    std::atomic<int8_t> m_offlineSetupChoice{-1};
    static std::atomic<bool> s_offlineDataLoaded;
};
