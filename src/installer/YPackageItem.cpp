#include "installer/YPackageItem.h"

#include "core/containers/YRecordPool.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YVersionText.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "xml/YXMLLastingNames.h"

#include <algorithm>

namespace {

// The names of a package's state, shared by the state nodes of every package (threads may share
// them; lasting, so nodes and their copies take them without an atomic counter), and the names it
// reads from its definition and database entries: hashed once, not per package and read.
struct PackageKeys {
    YXMLSharedKey download{LastingKeyOf(YString("Download"))}, downloaded{LastingKeyOf(YString("Downloaded"))},
        install{LastingKeyOf(YString("Install"))}, installed{LastingKeyOf(YString("Installed"))},
        uninstall{LastingKeyOf(YString("Uninstall"))}, version{LastingKeyOf(YString("Version"))};
    YHashedString mac{"mac"}, name{"name"};
    YHashedString entryVersion{"version"}, size{"size"}, beta{"beta"}, time{"time"};
};

const PackageKeys& PackageItemKeys() {
    static const PackageKeys keys;
    return keys;
}

// Read without a variant: asking a node for its variant would give up its compact form.
bool StateFlag(const YXMLAttributeNode* node) {
    return node && static_cast<int32_t>(node->GetValueInteger()) != 0;
}

// -1, 0 or 1 for the first part of current that differs from the other version, 0 when all the
// current parts are equal. A missing part of the other version counts as "00" (older than any).
// Part by part over the longer of the two, a missing part counting as "00": "17.03" is older
// than "17.03.01", which a walk over the shorter one alone would call equal.
int32_t CompareParts(const YStringArray& current, const YStringArray& other) {
    // No version known: nothing to compare with.
    if (current.IsEmpty()) return 0;
    const YString missing("00");
    const int32_t count = std::max(current.GetCount(), other.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t result = CompareVersionPart(i < current.GetCount() ? current[i] : missing,
                                                  i < other.GetCount() ? other[i] : missing);
        if (result != 0) return result;
    }
    return 0;
}

// Unit by unit, case counting.
bool IsSameStateText(const YString& first, const YString& second) {
    if (first.GetLength() != second.GetLength()) return false;
    for (int32_t i = 0; i < first.GetLength(); ++i)
        if (first.GetAt(i) != second.GetAt(i)) return false;
    return true;
}

} // namespace

YPackageItem::YPackageItem(YKestrawinEngine* owner, YXMLItem* itemNode, YXMLItem* stateNode,
                           YXMLItem* databaseNode, const YString& name, const YString& path, const YString& flags,
                           std::optional<bool> kernelEntry)
    : YInstallItem(owner, itemNode, stateNode), m_databaseNode(databaseNode), m_name(name), m_path(path),
      m_flags(flags), m_kernelEntry(kernelEntry ? *kernelEntry : IsKernelEntry(itemNode)) {
    const PackageKeys& keys = PackageItemKeys();
    // Without a state node every flag reads as unset.
    const auto find = [stateNode](const YXMLSharedKey& key) {
        return stateNode ? stateNode->FindAttribute(key.Get()) : nullptr;
    };
    const YXMLAttributeNode* const found[kStateTextCount] = {find(keys.download),  find(keys.downloaded),
                                                             find(keys.install),   find(keys.installed),
                                                             find(keys.uninstall), find(keys.version)};
    m_queued = StateFlag(found[0]);
    m_downloaded = StateFlag(found[1]);
    m_install = StateFlag(found[2]);
    m_installed = StateFlag(found[3]);
    m_markedForUninstall = StateFlag(found[4]);
    if (found[kStateFlagCount]) m_currentVersion = found[kStateFlagCount]->GetValueText();
    for (int i = 0; i < kStateTextCount; ++i)
        if (!found[i]) m_missingStateTexts |= static_cast<uint8_t>(1u << i);
}

YPackageItem::~YPackageItem() = default;

namespace {

// Constant-initialised and never destroyed: items may go after static destructors have run.
union PackageItemStore {
    constexpr PackageItemStore() : store((sizeof(YPackageItem) + 7) / 8 * 8, YRecordBlocks::kLarge) {}
    ~PackageItemStore() {}
    YRecordStore store;
};

constinit PackageItemStore g_packageItems;

} // namespace

void* YPackageItem::operator new(std::size_t size) {
    // A class made from this one would not fit the records.
    if (size != sizeof(YPackageItem)) return ::operator new(size);
    return g_packageItems.store.Allocate();
}

void YPackageItem::operator delete(void* item, std::size_t size) noexcept {
    if (size != sizeof(YPackageItem)) {
        ::operator delete(item);
        return;
    }
    g_packageItems.store.Free(item);
}

bool YPackageItem::IsKernel() const {
    return EqualsNoCase(m_name, kKernelName) || EqualsNoCase(m_name, kMacKernelName);
}

bool YPackageItem::IsDownloadPending() { return m_queued && !m_owner->IsInstallRunning(); }

void YPackageItem::BeginDownload() {
    m_downloading = 1;
    UpdateStateTexts();
}

bool YPackageItem::IsDownloaded() {
    if (m_owner->IsSilent()) return m_downloaded != 0;
    YString folder, url;
    GetLocalFolder(folder, false);
    GetURL(url);
    // Where the download stores packages: below the "Downloader" folder.
    const YString path = CombinePaths(CombinePaths(m_owner->GetDownloaderFolder(), folder), ExtractFileName(url));
    m_downloaded = YFile::Exists(path) && YFile::Exists(Cat(path, ".md5"));
    m_owner->WriteLogLine(Cat("File: ", path, " | downloaded: ", m_downloaded ? "1" : "0"));
    return m_downloaded != 0;
}

void YPackageItem::GetURL(YString& out) const {
    out = Cat("/download/", m_path, "/", m_name, "_", m_currentVersion, ".pkgm");
}

void YPackageItem::GetLocalFolder(YString& out, bool withMakerFolder) const {
    out = withMakerFolder ? CombinePaths(YModule::kMakerFolder, m_path) : m_path;
}

void YPackageItem::GetSecurityInfoURL(YString& out) const {
    GetURL(out);
    out.Append(YString(".md5"));
}

void YPackageItem::ClearRequest() {
    m_queued = 0;
    m_install = 0;
    m_markedForUninstall = 0;
    UpdateStateTexts();
}

void YPackageItem::MarkUninstalled() {
    m_installed = 0;
    m_install = 0;
    m_queued = 0;
    m_markedForUninstall = 0;
    UpdateStateTexts();
}

void YPackageItem::MarkInstalled() {
    m_installed = 1;
    m_install = 0;
    m_queued = 0;
    m_markedForUninstall = 0;
    UpdateStateTexts();
}

void YPackageItem::SetMarkedForUninstall(bool flag) {
    m_markedForUninstall = flag ? 1 : 0;
    if (!flag) MarkUninstalled();
    UpdateStateTexts();
}

void YPackageItem::UpdateStateTexts() {
    if (!m_stateNode) return;
    const PackageKeys& keys = PackageItemKeys();
    const YXMLSharedKey* const flagKeys[kStateFlagCount] = {&keys.download, &keys.downloaded, &keys.install,
                                                            &keys.installed, &keys.uninstall};
    // The state node lives in the package settings, which the other thread may be saving.
    YLockGuard guard(&m_owner->GetSettingsLock());
    const uint8_t flags[kStateFlagCount] = {m_queued, m_downloaded, m_install, m_installed, m_markedForUninstall};
    // A node that only this item writes still holds what the item stored last, and before the
    // first write it still lacks the names that it lacked when the item was made.
    const bool known = m_soleStateWriter && m_stateWritten;
    const uint8_t missing = m_soleStateWriter && !m_stateWritten ? m_missingStateTexts : 0;
    // Names this item appended itself are the node's only ones of their kind, and lie at its end:
    // they are looked for from there.
    const uint8_t appended = known ? m_missingStateTexts : 0;
    const auto ownNode = [&](int text, const YXMLSharedKey& key) -> YXMLAttributeNode* {
        return (appended & (1u << text)) ? m_stateNode->GetAttributes().FindLast(key.Get()) : nullptr;
    };
    for (int i = 0; i < kStateFlagCount; ++i) {
        if (known && m_writtenFlags[i] == flags[i]) continue;
        if (missing & (1u << i))
            m_stateNode->AppendAttributeInt8(*flagKeys[i], static_cast<int8_t>(flags[i]));
        else if (YXMLAttributeNode* node = ownNode(i, *flagKeys[i]))
            node->SetValueInt8(static_cast<int8_t>(flags[i]));
        else
            m_stateNode->StoreAttributeInt8(*flagKeys[i], static_cast<int8_t>(flags[i]));
        m_writtenFlags[i] = flags[i];
    }
    if (!known || !IsSameStateText(m_writtenVersion, m_currentVersion)) {
        if (missing & (1u << kStateFlagCount))
            m_stateNode->AppendAttributeText(keys.version, m_currentVersion);
        else if (YXMLAttributeNode* node = ownNode(kStateFlagCount, keys.version))
            node->SetValueText(m_currentVersion);
        else
            m_stateNode->StoreAttributeText(keys.version, m_currentVersion);
        m_writtenVersion = m_currentVersion;
    }
    m_stateWritten = true;
}

float YPackageItem::GetProgressPosition(float done, float total) const {
    // A zero total counts as complete rather than dividing by zero.
    const float fraction = total > 0 ? done / total : 1.0f;
    float value = m_progressStart + (m_progressEnd - m_progressStart) * fraction;
    value = std::clamp(value, std::min(m_progressStart, m_progressEnd), std::max(m_progressStart, m_progressEnd));
    return std::min(value, 1.0f);
}

void YPackageItem::SelectVersion(bool beta) {
    const YString& wanted = beta && m_betaNewer ? m_betaVersion : m_stableVersion;
    const bool changed = !EqualsNoCase(m_currentVersion, wanted);
    m_currentVersion = wanted;
    PublishKernelVersion();
    if (changed && m_installed) {
        m_queued = 1;
        m_install = 1;
        UpdateStateTexts();
    } else if (m_installed && IsKernel()) {
        m_queued = 1;
        m_install = 1;
        UpdateStateTexts();
        m_deferredKernel = 1;
    }
}

void YPackageItem::PublishKernelVersion() {
    if (m_kernelEntry) m_owner->GetKernelVersion() = m_currentVersion;
}

bool YPackageItem::IsKernelEntry(const YXMLItem* itemNode) {
    if (!itemNode) return false;
    const PackageKeys& keys = PackageItemKeys();
    if (StateFlag(itemNode->FindAttribute(keys.mac))) return false;
    YString name;
    itemNode->GetAttributeText(name, keys.name, YString());
    return EqualsNoCase(name, "Kernel");
}

YPackageItem::EntryScan YPackageItem::MakeEntryScan() {
    const PackageKeys& keys = PackageItemKeys();
    return EntryScan{{&keys.entryVersion, &keys.size, &keys.beta, &keys.time}};
}

void YPackageItem::ReadUpdateVersion(bool betaAllowed) {
    // The entries' attributes are alive all along the walk, so a key seen stays the same object.
    EntryScan scan = MakeEntryScan();
    ReadUpdateVersion(betaAllowed, scan);
}

void YPackageItem::FetchDatabaseEntries() const {
    if (!m_databaseNode) return;
    for (const YXMLItem* entry = m_databaseNode->GetFirstSubItem(); entry; entry = entry->GetNext())
        entry->GetAttributes().Fetch();
}

void YPackageItem::ReadUpdateVersion(bool betaAllowed, EntryScan& scan) {
    YDateTime stableTime, betaTime;
    if (m_databaseNode) {
        const PackageKeys& keys = PackageItemKeys();
        // The attributes of each entry in one walk.
        for (YXMLItem* entry = m_databaseNode->GetFirstSubItem(); entry; entry = entry->GetNext()) {
            const auto [versionNode, sizeNode, betaNode, timeNode] = scan.Scan(*entry);
            YString version = versionNode ? versionNode->GetValueText() : YString();
            m_size = sizeNode ? static_cast<float>(static_cast<int32_t>(sizeNode->GetValueInteger())) : 0.0f;
            const bool isBeta = betaNode && static_cast<int32_t>(betaNode->GetValueInteger()) != 0;
            // Throws as a required attribute does when there is none.
            const YDateTime time(timeNode ? timeNode->GetValueText() : entry->GetRequiredAttribute(keys.time).ToText());
            if (isBeta) {
                betaTime = time;
                m_betaVersion = std::move(version);
            } else {
                stableTime = time;
                m_stableVersion = std::move(version);
            }
        }
    }
    m_updateVersion = m_stableVersion.IsEmpty() ? m_betaVersion : m_stableVersion;
    const bool betaLater = stableTime.ToMicroseconds() < betaTime.ToMicroseconds();
    if (betaAllowed && !m_betaVersion.IsEmpty() && betaLater) m_updateVersion = m_betaVersion;
    if (m_betaVersion.IsEmpty())
        m_betaNewer = 0;
    else if (betaLater)
        m_betaNewer = 1;
    if (m_owner->WantsLogLines()) m_owner->WriteLogLine(Cat(" Package ", m_name, ", UpdateVersion: ", m_updateVersion, " "));
}

bool YPackageItem::HasUpdate(bool betaAllowed) const {
    YStringArray current, stable, beta;
    m_currentVersion.Split(".", current);
    m_stableVersion.Split(".", stable);
    m_betaVersion.Split(".", beta);
    if (betaAllowed && !m_betaVersion.IsEmpty()) {
        const int32_t result = CompareParts(current, beta);
        if (result != 0) return result < 0;
    }
    if (stable.GetCount() > 0) return CompareParts(current, stable) < 0;
    return false;
}

void YPackageItem::UpdateCurrentPackageVersion(bool apply) {
    if (apply) {
        const bool changed = m_currentVersion.CompareNoCase(m_updateVersion) != 0;
        m_currentVersion = m_updateVersion;
        if (m_installed && (changed || IsKernel())) {
            m_queued = 1;
            m_install = 1;
            UpdateStateTexts();
            if (!changed) m_deferredKernel = 1;
        }
    } else if (!m_installed) {
        m_currentVersion = m_updateVersion;
    }
    PublishKernelVersion();
    if (m_owner->WantsLogLines())
        m_owner->WriteLogLine(Cat("  Package ", m_name, " CurrentPackageVersion set to: ", m_currentVersion));
    UpdateStateTexts();
}
