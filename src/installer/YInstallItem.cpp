/*
 * Keeps the state of one installable unit and derives from it what to fetch next and what its row
 * shows. The constructor restores the queued and installed flags and the version from the state
 * node and collects the update nodes. An installed addon advances one update at a time:
 * BeginDownload picks the node, GetURL reads its address and MarkInstalled takes over its version.
 * UpdateStateTexts writes the state back and chooses the row's text and look, which are exchanged
 * and read under the engine's settings lock.
 */
#include "installer/YInstallItem.h"

#include "core/format/YFormatter.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "system/module/YModule.h"
#include "xml/YXMLIterator.h"

namespace {

// A node without a version attribute counts as version 1, the same number the base file has.
// GetCachedAttribute takes no key and relies on the HasAttribute call right before it.
int32_t VersionOf(const YXMLItem& node) {
    YXMLItem& item = const_cast<YXMLItem&>(node);
    return item.HasAttribute("version") ? item.GetCachedAttribute().ToInt32() : 1;
}

// Read without a variant: asking the node for its variant would give up its compact form.
int32_t StateInt(YXMLItem* state, const YHashedString& key, int32_t fallback) {
    const YXMLAttributeNode* node = state ? state->FindAttribute(key) : nullptr;
    return node ? static_cast<int32_t>(node->GetValueInteger()) : fallback;
}

} // namespace

// Without a state node the item starts as not queued, not installed and at version 1.
YInstallItem::YInstallItem(YKestrawinEngine* owner, YXMLItem* itemNode, YXMLItem* stateNode)
    : m_owner(owner), m_itemNode(itemNode), m_stateNode(stateNode) {
    // Hashed once: thousands of items are made at a start-up.
    static const YHashedString kDownload("Download"), kInstalled("Installed"), kVersion("Version");
    m_queued = StateInt(stateNode, kDownload, 0) != 0;
    m_installed = StateInt(stateNode, kInstalled, 0) != 0;
    m_installedVersion = StateInt(stateNode, kVersion, 1);
    if (!itemNode) return;
    for (YXMLItem* sub = itemNode->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!EqualsNoCase(sub->GetName(), "update")) continue;
        m_versionNodes.push_back(sub);
        // The maximum does not depend on the order of the updates, but FindNextVersionNode does.
        m_latestVersion = std::max(m_latestVersion, VersionOf(*sub));
    }
}

YInstallItem::~YInstallItem() = default;

void YInstallItem::GetName(YString& out) const { out = m_itemNode->GetRequiredAttribute("name").ToText(); }

// Takes the first match in document order, not the lowest number, so the updates have to stand in
// ascending order. With version 1 installed and updates 2 and 3 listed it returns 2, and 3 only
// once 2 is installed. Null means that nothing newer is listed.
YXMLItem* YInstallItem::FindNextVersionNode() const {
    for (YXMLItem* node : m_versionNodes)
        if (VersionOf(*node) > m_installedVersion) return node;
    return nullptr;
}

bool YInstallItem::IsDownloadPending() {
    if (!m_install) return true;
    // A due update is pending even if the item is not queued: installed version 2 with latest
    // version 3 gives true until the update is given up.
    if (m_installed && m_installedVersion < m_latestVersion && !m_updateGivenUp) return true;
    if (!m_queued) return false;
    // A first install must be queued and waits while another installation runs. An installed item
    // without a due update is not pending, even when queued.
    return !m_installed && !m_owner->IsInstallRunning();
}

void YInstallItem::BeginDownload() {
    // Null stands for the base file, which is what a first install fetches.
    m_fetchedVersion = nullptr;
    if (m_installed && m_install) {
        m_fetchedVersion = FindNextVersionNode();
        // With nothing newer to fetch, the item does not enter the downloading state.
        if (!m_fetchedVersion) return;
    }
    m_downloading = 1;
    UpdateStateTexts();
}

void YInstallItem::GetURL(YString& out) const {
    const YXMLItem* node = m_offlineVersion ? m_offlineVersion : m_fetchedVersion ? m_fetchedVersion : m_itemNode;
    out = node->GetRequiredAttribute("url").ToText();
}

void YInstallItem::GetLocalFolder(YString& out, bool withMakerFolder) const {
    out = withMakerFolder ? YString(YModule::kMakerFolder) : YString();
}

void YInstallItem::GetSecurityInfoURL(YString& out) const {
    YString url;
    GetURL(url);
    const YXMLItem* node = m_fetchedVersion ? m_fetchedVersion : m_itemNode;
    node->GetAttributeText(out, "md5", Cat(url, ".md5"));
}

void YInstallItem::ClearRequest() {
    m_queued = 0;
    m_install = 0;
    UpdateStateTexts();
}

void YInstallItem::MarkUninstalled() {
    m_installed = 0;
    // Back to the base version, because the next install starts with the base file and then climbs
    // through the updates again.
    m_installedVersion = 1;
    UpdateStateTexts();
}

void YInstallItem::MarkInstalled() {
    m_installed = 1;
    // The fetched node must still be the one that was just installed; null means the base file,
    // hence version 1.
    m_installedVersion = m_fetchedVersion ? VersionOf(*m_fetchedVersion) : 1;
    m_queued = 0;
    m_freshDownload = 0;
    m_updateGivenUp = 0;
}

void YInstallItem::UpdateStateTexts() {
    // Without a state node or an owner nothing is saved, but the text and the look are still
    // chosen below.
    if (m_stateNode && m_owner) {
        YLockGuard guard(&m_owner->GetSettingsLock());
        YVariant value;
        value.SetInt8(static_cast<int8_t>(m_queued));
        m_stateNode->SetAttribute("Download", value);
        value.SetInt8(static_cast<int8_t>(m_installed));
        m_stateNode->SetAttribute("Installed", value);
        value.SetInt32(m_installedVersion);
        m_stateNode->SetAttribute("Version", value);
    }
    const bool beingInstalled = m_owner && m_owner->GetItemBeingInstalled() == this;
    YString text;
    if (!m_install)
        text = m_downloading ? YString("Downloading ...") : YString("Queued");
    else if (m_installed) {
        // The order of the tests matters: a running installation hides a download, and a download
        // hides the queue. A queued item at version 3 reads "Installed version 3" if 3 is the
        // latest, but "Update queued" if the latest is 4.
        if (beingInstalled)
            text = "Installing update...";
        else if (m_downloading)
            text = "Downloading update...";
        else if (!m_queued || m_installedVersion >= m_latestVersion)
            text = YFormatter("Installed version {0}").AddInteger(m_installedVersion).GetResult();
        else
            text = "Update queued";
    } else if (beingInstalled)
        text = "Installing...";
    else if (m_downloading)
        text = "Downloading...";
    else if (m_queued)
        text = "Queued";
    RowLook look;
    look.buttonShown = !m_installed && !beingInstalled;
    look.stopCaption = m_install && !m_installed && !beingInstalled && (m_downloading || m_queued);
    // Repeats the conditions that lead to the "Installed version" text above, so the two have to
    // be changed together.
    look.installedText = m_install && m_installed && !beingInstalled && !m_downloading &&
                         (!m_queued || m_installedVersion >= m_latestVersion);
    if (!m_owner) {
        m_statusText = std::move(text);
        m_rowLook = look;
        return;
    }
    YLockGuard guard(&m_owner->GetSettingsLock());
    m_statusText = std::move(text);
    m_rowLook = look;
}

YInstallItem::RowLook YInstallItem::GetRowLook() const {
    if (!m_owner) return m_rowLook;
    YLockGuard guard(&m_owner->GetSettingsLock());
    return m_rowLook;
}

YString YInstallItem::GetStatusText() const {
    if (!m_owner) return m_statusText;
    YLockGuard guard(&m_owner->GetSettingsLock());
    return m_statusText;
}
