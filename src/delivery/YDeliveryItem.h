#pragma once

#include "core/text/YString.h"
#include "xml_net/Forward.h"

#include <atomic>
#include <cstdint>

// What the verified download needs of an installable item (a package or an addon). The installer
// engine's items provide it; the download reads and writes the flags below and calls the item's
// own operations. The GUI thread may clear the queued flag at any time (a stop request), so the
// flags that cross threads are atomic.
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

    std::atomic<bool> queued{false};
    std::atomic<bool> downloading{false};
    std::atomic<bool> downloaded{false};
    std::atomic<bool> installAfterDownload{true};
    std::atomic<bool> freshDownload{false};
    // The "update" nodes of an addon being fetched; null when none.
    std::atomic<YXMLItem*> currentVersion{nullptr};
    std::atomic<YXMLItem*> pendingVersion{nullptr};
    // Written by the download, read by the installation and the offline preparation.
    YString localFilePath;
    YString localFileName;
};
