// The offline data folder's package tree is deleted and refilled from the program's own: the two
// trees may never be one and the same nor lie one inside the other, while folders that only share
// the start of a name, or hold the program's folder without sharing its tree, are fine.

#include "DeliveryTestSupport.h"

namespace {

struct OverlapCase {
    const char* folder; // below the test's root; the program's data folder is "Downloader"
    bool overlaps;
};

} // namespace

TEST(OfflineOverlap, PackageTreesMayNeitherCoincideNorNest) {
    YTempFolder temp("kw-overlap");
    TestDelivery delivery;
    delivery.SetDownloaderFolder(FromUtf8(temp / "Downloader"));
    const OverlapCase cases[] = {
        {"Downloader", true},
        {"Downloader/", true},
        {"Downloader/./", true},
        {"Other/../Downloader", true},
        {"Downloader/PKG", true},             // its tree inside the program's
        {"Downloader/PKG/VIDErazave", true},  // deeper inside
        {"Downloader/PKG/a/b/../c", true},
        {"Downloader2", false},               // shares only the start of the name
        {"Downloade", false},
        {"Downloader/PKGS", false},           // its tree Downloader/PKGS/PKG sits beside the program's
        {"Downloader/Offline", false},        // inside the data folder but with a tree of its own
        {"", false},                          // the root holds the data folder, not its tree
        {"Elsewhere/Downloader", false},
    };
    for (const OverlapCase& c : cases) {
        const std::string folder = c.folder[0] ? temp / c.folder : temp.Path();
        EXPECT_EQ(delivery.OfflineFolderOverlapsPackages(FromUtf8(folder)), c.overlaps) << c.folder;
    }
}
