/*
 * Lets the download work on an engine item by forwarding each call to the referenced YInstallItem;
 * the view keeps no state of its own, so short-lived views of one item see the same flags, and the
 * item must outlive them.
 */
#include "delivery/YDeliveryItem.h"

#include "installer/YInstallItem.h"

void YDeliveryInstallItem::GetName(YString& out) const { m_item.GetName(out); }
bool YDeliveryInstallItem::IsPackage() const { return m_item.IsPackage(); }
void YDeliveryInstallItem::BeginDownload() { m_item.BeginDownload(); }
void YDeliveryInstallItem::GetURL(YString& out) const { m_item.GetURL(out); }
// The relative folder is the engine item's local folder; FormItemPlan asks for it only for
// packages and checks it before use.
void YDeliveryInstallItem::GetRelativeFolder(YString& out, bool makerPrefix) const {
    m_item.GetLocalFolder(out, makerPrefix);
}
void YDeliveryInstallItem::GetSecurityInfoURL(YString& out) const { m_item.GetSecurityInfoURL(out); }
void YDeliveryInstallItem::UpdateStateTexts() { m_item.UpdateStateTexts(); }
float YDeliveryInstallItem::GetProgressShare(float done, float total) const {
    return m_item.GetProgressPosition(done, total);
}
bool YDeliveryInstallItem::IsQueued() const { return m_item.IsQueued(); }
void YDeliveryInstallItem::SetQueued(bool value) { m_item.SetQueued(value); }
void YDeliveryInstallItem::SetDownloading(bool value) { m_item.SetDownloading(value); }
bool YDeliveryInstallItem::IsDownloaded() const { return m_item.IsDownloaded(); }
void YDeliveryInstallItem::SetDownloaded(bool value) { m_item.SetDownloaded(value); }
bool YDeliveryInstallItem::IsInstallAfterDownload() const { return m_item.IsInstall(); }
void YDeliveryInstallItem::SetInstallAfterDownload(bool value) { m_item.SetInstall(value); }
bool YDeliveryInstallItem::IsFreshDownload() const { return m_item.HasFreshDownloadMark(); }
void YDeliveryInstallItem::SetFreshDownload(bool value) { m_item.SetFreshDownloadMark(value); }
YXMLItem* YDeliveryInstallItem::GetCurrentVersionNode() const { return m_item.GetOfflineVersionNode(); }
YXMLItem* YDeliveryInstallItem::GetPendingVersionNode() const { return m_item.GetFetchedVersionNode(); }
// The name is ignored. The security info path follows the same rule as in FormItemPlan, path plus
// ".md5", so "a.zip" gets "a.zip.md5"; changing one place alone would point the item at a file the
// download does not write.
void YDeliveryInstallItem::SetLocalFile(const YString& path, const YString&) {
    m_item.SetLocalFilePath(path);
    YString securityInfo = path;
    securityInfo.Append(YString(".md5"));
    m_item.SetLocalSecurityInfoPath(securityInfo);
}
