#pragma once

#include "installer/YInstallItem.h"
#include "xml/YXMLAttributeScan.h"

#include <cstddef>
#include <optional>

// One package of the installer definition: a large resource library on the server carrying
// plug-in binaries, shared data or presets, with its versions and its share of the progress bar.
class YPackageItem : public YInstallItem {
public:
    static constexpr char kKernelName[] = "VIDErazave_binx64";
    static constexpr char kMacKernelName[] = "VIDErazaveMac_bin";

    // kernelEntry tells whether the definition entry is the kernel's (named "Kernel", not for the
    // Mac), for a caller that has read it already; otherwise it is read from the entry. Nothing
    // changes an entry's name or "mac" afterwards.
    YPackageItem(YKestrawinEngine* owner, YXMLItem* itemNode, YXMLItem* stateNode, YXMLItem* databaseNode,
                 const YString& name, const YString& path, const YString& flags,
                 std::optional<bool> kernelEntry = std::nullopt);
    // Whether the entry is the kernel's, read from its attributes.
    static bool IsKernelEntry(const YXMLItem* itemNode);
    ~YPackageItem() override;

    // Package items come by the thousand: from a record pool of large blocks, backed a huge page
    // at a time, instead of one heap call (and its page faults) per item.
    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size) noexcept;

    using YInstallItem::GetName;
    void GetName(YString& out) const override { out = m_name; }
    bool IsKernel() const override;
    bool IsPackage() const override { return true; }
    bool IsDownloadPending() override;
    void BeginDownload() override;
    bool IsDownloaded() override;
    void GetURL(YString& out) const override;
    void GetLocalFolder(YString& out, bool withMakerFolder) const override;
    void GetSecurityInfoURL(YString& out) const override;
    void ClearRequest() override;
    void MarkUninstalled() override;
    void MarkInstalled() override;
    void SetMarkedForUninstall(bool flag) override;
    bool IsMarkedForUninstall() const override { return m_markedForUninstall != 0; }
    void UpdateStateTexts() override;
    // Told by the package list when no other item shares the state node: the state writes then
    // leave out the values that this item stored last and that are unchanged.
    void SetSoleStateWriter() { m_soleStateWriter = true; }
    float GetProgressPosition(float done, float total) const override;
    float GetProgressEnd() const override { return m_progressEnd; }

    void SelectVersion(bool beta);
    void PublishKernelVersion();

    // Versions offered by the package database.
    void ReadUpdateVersion(bool betaAllowed);
    // The same with the scan of the database entries' attributes kept over the packages of one
    // walk, which must not change the database meanwhile: the names then match by address.
    using EntryScan = YXMLAttributeScan<4>;
    static EntryScan MakeEntryScan();
    void ReadUpdateVersion(bool betaAllowed, EntryScan& scan);
    // Asks for the memory of the database entries and their attributes ahead of
    // ReadUpdateVersion, for a walk over many packages that reads the next one meanwhile.
    void FetchDatabaseEntries() const;
    bool HasUpdate(bool betaAllowed) const;
    void UpdateCurrentPackageVersion(bool apply);

    const YString& GetPath() const { return m_path; }
    const YString& GetFlags() const { return m_flags; }
    YXMLItem* GetDatabaseNode() const { return m_databaseNode; }
    const YString& GetCurrentVersion() const { return m_currentVersion; }
    void SetCurrentVersion(const YString& version) { m_currentVersion = version; }
    const YString& GetStableVersion() const { return m_stableVersion; }
    const YString& GetBetaVersion() const { return m_betaVersion; }
    const YString& GetUpdateVersion() const { return m_updateVersion; }
    bool IsBetaNewer() const { return m_betaNewer != 0; }
    float GetSize() const { return m_size; }
    void SetProgressRange(float start, float end) {
        m_progressStart = start;
        m_progressEnd = end;
    }
    float GetProgressStart() const { return m_progressStart; }
    bool IsDeferredKernel() const { return m_deferredKernel != 0; }
    void SetDeferredKernel(bool value) { m_deferredKernel = value ? 1 : 0; }

private:
    YString m_currentVersion;
    YString m_stableVersion;
    YString m_betaVersion;
    YString m_updateVersion;
    uint8_t m_betaNewer = 0;
    YXMLItem* m_databaseNode;
    YString m_name;
    YString m_path;
    YString m_flags;
    float m_progressStart = 0;
    float m_progressEnd = 1;
    float m_size = 0;
    std::atomic<uint8_t> m_markedForUninstall{0};
    std::atomic<uint8_t> m_deferredKernel{0};
    // Whether the definition entry is the kernel's.
    bool m_kernelEntry;
    // What UpdateStateTexts last stored in the state node (under the settings lock).
    static constexpr int kStateFlagCount = 5;
    // The flags and the version.
    static constexpr int kStateTextCount = kStateFlagCount + 1;
    bool m_soleStateWriter = false;
    // One bit per state text, in the order of UpdateStateTexts: the names the state node lacked
    // when the item was made.
    uint8_t m_missingStateTexts = 0;
    bool m_stateWritten = false;
    uint8_t m_writtenFlags[kStateFlagCount] = {};
    YString m_writtenVersion;
};
