#pragma once

#include "core/text/YString.h"
#include "installer/Forward.h"

#include <cstdint>

// What one download step left for the job driver: the driver, not the download, decides what
// follows a complete file.
struct YDownloadResult {
    enum Outcome : uint8_t {
        // Failed, refused, cancelled or stopped: the item stays as the download left it.
        kIncomplete,
        // A package's file is complete and verified, to be installed with the queued packages.
        kPackageReady,
        // An addon's file is complete and verified, to be installed.
        kAddonReady,
        // A fetch-only addon version of the offline data is complete.
        kVersionFetched,
    };
    Outcome outcome = kIncomplete;
    // The verified file.
    YString localFile;
    // The item's name as the download reported it.
    YString displayName;
    // Blocks that this attempt verified and kept: an attempt that made progress is not failing,
    // however it ended.
    int32_t newBlocks = 0;
};

// The steps of the worker's jobs that the download layer above the engine performs.
class YJobServices {
public:
    virtual ~YJobServices() = default;

    // Fetches one queued item and says what is left to do with it; never installs.
    virtual YDownloadResult DownloadItem(YInstallItem& item) = 0;
    // Installs an addon whose download completed; a failure counts as the download's.
    virtual void InstallDownloadedAddon(YInstallItem& item, const YString& localFile) = 0;
    // Installs one addon file handed to the program by the user (the manual addon queue).
    virtual void InstallAddonFile(const YString& path) = 0;
    // Removes every installed addon whose record is marked "uninstallflag".
    virtual void UninstallMarkedAddons() = 0;
    // Copies the downloaded data into the offline folder; false when cancelled or failed.
    virtual bool CreateOfflineInstallData() = 0;
    // The GUI thread's report of a new offline folder.
    virtual void OnOfflineFolderCreated() = 0;
};
