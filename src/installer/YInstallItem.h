#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "installer/Forward.h"

#include <atomic>
#include <cstdint>
#include <vector>

class YXMLItem;

// One unit the application queues, downloads, installs, updates and removes. In its own form an
// addon of the addon list (a base file and a chain of numbered updates); the base of the package
// items. Every change of its flags is saved into its entry of a settings document.
class YInstallItem {
public:
    YInstallItem(YKestrawinEngine* owner, YXMLItem* itemNode, YXMLItem* stateNode);
    YInstallItem(const YInstallItem&) = delete;
    YInstallItem& operator=(const YInstallItem&) = delete;
    virtual ~YInstallItem();

    virtual void GetName(YString& out) const;
    virtual bool IsKernel() const { return false; }
    virtual bool IsPackage() const { return false; }
    virtual bool IsInstallAtOnce() const { return false; }
    virtual void IgnoreText(const YString&) {}
    virtual bool IsDownloadPending();
    virtual void BeginDownload();
    virtual bool IsDownloaded() { return m_downloaded != 0; }
    virtual void GetURL(YString& out) const;
    virtual void GetLocalFolder(YString& out, bool withMakerFolder) const;
    virtual void GetSecurityInfoURL(YString& out) const;
    virtual void ClearRequest();
    virtual void MarkUninstalled();
    virtual void MarkInstalled();
    virtual void SetMarkedForUninstall(bool) {}
    virtual bool IsMarkedForUninstall() const { return false; }
    virtual void UpdateStateTexts();
    virtual float GetProgressPosition(float, float) const { return 0; }
    virtual float GetProgressEnd() const { return 1; }

    YString GetName() const {
        YString name;
        GetName(name);
        return name;
    }
    YXMLItem* FindNextVersionNode() const;

    YKestrawinEngine* GetOwner() const { return m_owner; }
    YXMLItem* GetItemNode() const { return m_itemNode; }
    YXMLItem* GetStateNode() const { return m_stateNode; }
    YStringArray& GetComponents() { return m_components; }

    bool IsQueued() const { return m_queued != 0; }
    // Queuing the item again is a new request: an update that was given up is tried again.
    void SetQueued(bool value) {
        m_queued = value ? 1 : 0;
        if (value) m_updateGivenUp = 0;
    }
    // After its downloads failed too often in a row, a due update is no longer fetched by itself in
    // this run; the next start, or queuing the item, tries it again.
    void GiveUpUpdate() { m_updateGivenUp = 1; }
    bool IsDownloading() const { return m_downloading != 0; }
    void SetDownloading(bool value) { m_downloading = value ? 1 : 0; }
    bool IsInstalled() const { return m_installed != 0; }
    void SetInstalled(bool value) { m_installed = value ? 1 : 0; }
    bool IsInstall() const { return m_install != 0; }
    void SetInstall(bool value) { m_install = value ? 1 : 0; }
    void SetDownloaded(bool value) { m_downloaded = value ? 1 : 0; }
    // The downloaded flag itself (IsDownloaded may look at the files).
    bool HasDownloadedFlag() const { return m_downloaded != 0; }
    const std::vector<YXMLItem*>& GetVersionNodes() const { return m_versionNodes; }
    bool HasFreshDownloadMark() const { return m_freshDownload != 0; }
    void SetFreshDownloadMark(bool value) { m_freshDownload = value ? 1 : 0; }
    bool IsHeldQueue() const { return m_heldQueue != 0; }
    void SetHeldQueue(bool value) { m_heldQueue = value ? 1 : 0; }

    int32_t GetInstalledVersion() const { return m_installedVersion; }
    int32_t GetLatestVersion() const { return m_latestVersion; }
    YXMLItem* GetFetchedVersionNode() const { return m_fetchedVersion; }
    // A file the user chose that matches one of the addon's updates installs that version.
    void SetFetchedVersionNode(YXMLItem* node) { m_fetchedVersion = node; }
    YXMLItem* GetOfflineVersionNode() const { return m_offlineVersion; }
    void SetOfflineVersionNode(YXMLItem* node) { m_offlineVersion = node; }

    const YString& GetLocalFilePath() const { return m_localFilePath; }
    void SetLocalFilePath(const YString& path) { m_localFilePath = path; }
    const YString& GetLocalSecurityInfoPath() const { return m_localSecurityInfoPath; }
    void SetLocalSecurityInfoPath(const YString& path) { m_localSecurityInfoPath = path; }

    // The status text of the addon's row as last chosen (empty when none is shown). The worker
    // chooses it while the GUI thread shows it: a copy is handed out under the settings lock.
    YString GetStatusText() const;
    // What the row shows beside that text, chosen with it: whether the row's button stands (not
    // while the addon is installed or being installed), whether it offers to stop the download,
    // and whether the text is the installed version's, which takes the style's colour 4.
    struct RowLook {
        bool buttonShown = true;
        bool stopCaption = false;
        bool installedText = false;
    };
    RowLook GetRowLook() const;

protected:
    // The flags are read by the GUI thread and the worker at any time (rows, the job driver's
    // search) and written by both, so each is a single atomic byte.
    YKestrawinEngine* m_owner;
    YXMLItem* m_itemNode;
    YXMLItem* m_stateNode;
    YStringArray m_components;
    std::atomic<uint8_t> m_queued{0};
    std::atomic<uint8_t> m_downloading{0};
    std::atomic<uint8_t> m_installed{0};
    std::atomic<uint8_t> m_install{1};
    std::atomic<uint8_t> m_downloaded{0};
    std::atomic<uint8_t> m_freshDownload{0};
    std::atomic<uint8_t> m_heldQueue{0};
    std::atomic<uint8_t> m_updateGivenUp{0};
    int32_t m_installedVersion = 1;
    int32_t m_latestVersion = 1;
    YString m_localFilePath;
    YString m_localSecurityInfoPath;
    std::vector<YXMLItem*> m_versionNodes;
    YXMLItem* m_fetchedVersion = nullptr;
    YXMLItem* m_offlineVersion = nullptr;
    YString m_statusText;
    RowLook m_rowLook;
};
