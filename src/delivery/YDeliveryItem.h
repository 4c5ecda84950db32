#pragma once

#include "core/text/YString.h"
#include "installer/Forward.h"
#include "xml/Forward.h"

#include <cstdint>

// What the verified download needs of an installable item (a package or an addon): its flags,
// its version nodes, the local file it writes, and the item's own operations. The installer
// engine's items reach it through YDeliveryInstallItem; tests give small items of their own.
class YDeliveryItem {
public:
    virtual ~YDeliveryItem() = default;

    // The required "name" of the item's element; throws when it is missing.
    virtual void GetName(YString& out) const = 0;
    virtual bool IsPackage() const = 0;
    // Sets the downloading flag; an addon also chooses the version node to fetch.
    virtual void BeginDownload() = 0;
    // The item's file on the server, a path beginning with "/".
    virtual void GetURL(YString& out) const = 0;
    // A package's folder below the application data folder ("PKG/..."); empty for an addon.
    virtual void GetRelativeFolder(YString& out, bool makerPrefix) const = 0;
    virtual void GetSecurityInfoURL(YString& out) const = 0;
    // Writes the flags to the item's state and refreshes its row.
    virtual void UpdateStateTexts() = 0;
    // The overall progress that done of total bytes of this item stand for; 0 for an addon.
    virtual float GetProgressShare(float done, float total) const = 0;

    // Flags: single bytes that the GUI thread may change at any time (a cleared queued flag is a
    // stop request); the download sees a change at the next block.
    virtual bool IsQueued() const = 0;
    virtual void SetQueued(bool value) = 0;
    virtual void SetDownloading(bool value) = 0;
    virtual bool IsDownloaded() const = 0;
    virtual void SetDownloaded(bool value) = 0;
    virtual bool IsInstallAfterDownload() const = 0;
    virtual void SetInstallAfterDownload(bool value) = 0;
    virtual bool IsFreshDownload() const = 0;
    virtual void SetFreshDownload(bool value) = 0;
    // The "update" nodes of an addon: the one being fetched for the offline data (current) and
    // the one an install fetches (pending); null when none.
    virtual YXMLItem* GetCurrentVersionNode() const = 0;
    virtual YXMLItem* GetPendingVersionNode() const = 0;
    // Written by the download, read by the installation and the offline preparation.
    virtual void SetLocalFile(const YString& path, const YString& name) = 0;
};

// The installer engine's item seen by the download.
class YDeliveryInstallItem final : public YDeliveryItem {
public:
    explicit YDeliveryInstallItem(YInstallItem& item) : m_item(item) {}
    YInstallItem& GetItem() const { return m_item; }

    void GetName(YString& out) const override;
    bool IsPackage() const override;
    void BeginDownload() override;
    void GetURL(YString& out) const override;
    void GetRelativeFolder(YString& out, bool makerPrefix) const override;
    void GetSecurityInfoURL(YString& out) const override;
    void UpdateStateTexts() override;
    float GetProgressShare(float done, float total) const override;
    bool IsQueued() const override;
    void SetQueued(bool value) override;
    void SetDownloading(bool value) override;
    bool IsDownloaded() const override;
    void SetDownloaded(bool value) override;
    bool IsInstallAfterDownload() const override;
    void SetInstallAfterDownload(bool value) override;
    bool IsFreshDownload() const override;
    void SetFreshDownload(bool value) override;
    YXMLItem* GetCurrentVersionNode() const override;
    YXMLItem* GetPendingVersionNode() const override;
    void SetLocalFile(const YString& path, const YString& name) override;

private:
    YInstallItem& m_item;
};
