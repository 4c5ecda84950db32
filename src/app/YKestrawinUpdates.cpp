// Package updates at start-up, the clean-up of outdated package files and the GUI scale.

#include "app/YKestrawin.h"

#include "app/window/YMainWindow.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "gui/style/YStyle.h"
#include "gui/window/YWindows.h"
#include "installer/InstallerText.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Which folders below a root exist, from one listing per parent folder: with thousands of
// packages of which few were ever downloaded, one question to the file system per package would
// cost more than the rest of the clean-up. Only an absence is answered from the listings, and
// names are compared ignoring ASCII case, so that a file system that ignores case is still asked;
// a folder whose every step is listed is asked for, so links and permissions count as before.
class FolderPresence {
public:
    explicit FolderPresence(const YString& root) : m_root(ToHostPath(root)) {}

    bool IsFolder(const YString& folder) {
        if (IsSurelyMissing(ToHostPath(folder))) return false;
        return YFile::DirectoryExists(folder);
    }

private:
    bool IsSurelyMissing(const std::string& path) {
        if (m_root.empty() || path.size() <= m_root.size() + 1 || path.compare(0, m_root.size(), m_root) != 0 ||
            path[m_root.size()] != '/')
            return false;
        const std::string_view whole(path);
        for (size_t start = m_root.size() + 1;;) {
            const size_t end = whole.find('/', start);
            const std::string_view name = whole.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                            : end - start);
            if (name.empty() || name == "." || name == "..") return false;
            const std::unordered_set<std::string>* names = Listing(whole.substr(0, start - 1));
            if (!names) return false;
            m_folded.assign(name);
            Fold(m_folded);
            if (names->count(m_folded) == 0) return true;
            if (end == std::string_view::npos) return false;
            start = end + 1;
        }
    }

    static void Fold(std::string& name) {
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    // The entry names of the folder (folded), or null when it could not be read whole. Nearly
    // every package asks for the same folder as the one before it.
    const std::unordered_set<std::string>* Listing(std::string_view folder) {
        if (m_last && m_last->first == folder) return m_last->second ? &*m_last->second : nullptr;
        auto [place, added] = m_listings.try_emplace(std::string(folder));
        m_last = &*place;
        if (!added) return place->second ? &*place->second : nullptr;
        platform::DirectoryReader reader;
        if (!reader.Open(place->first)) return nullptr;
        std::unordered_set<std::string> names;
        std::string name;
        bool isFolder = false;
        platform::SetLastError(0);
        while (reader.Next(name, isFolder)) {
            Fold(name);
            names.insert(name);
        }
        if (platform::LastError() != 0) return nullptr;
        place->second = std::move(names);
        return &*place->second;
    }

    using Listings = std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>>;
    std::string m_root;
    Listings m_listings;
    // The entry asked for last (entries stay where they are while the map grows).
    Listings::value_type* m_last = nullptr;
    std::string m_folded;
};

} // namespace

bool YKestrawin::CheckForPackageUpdates(bool fromOfflineData) {
    WriteLogLine("\nCheck for updates");
    const bool beta = m_checks.beta != 0;
    WriteLogLine(YFormatter("Check for updates, beta: {0}").AddInteger(beta ? 1 : 0).GetResult());
    bool anyInstalled = false;
    bool anyUpdate = false;
    // The database stays as it is over the walk: one scan of its entries for all packages.
    YPackageItem::EntryScan scan = YPackageItem::MakeEntryScan();
    for (size_t i = 0; i < m_installItems.size(); ++i) {
        const auto& item = m_installItems[i];
        // The next package's entries come from memory while this one is read.
        if (i + 1 < m_installItems.size()) m_installItems[i + 1]->FetchDatabaseEntries();
        item->ReadUpdateVersion(beta, scan);
        if (!item->IsInstalled()) continue;
        anyInstalled = true;
        if (item->HasUpdate(beta)) {
            WriteLogLine(YFormatter("Package {0} has update available.").AddText(item->GetName()).GetResult());
            anyUpdate = true;
        }
    }
    const auto keepInstalledVersions = [this] {
        for (const auto& item : m_installItems) item->UpdateCurrentPackageVersion(false);
    };
    if (anyUpdate) {
        WriteLogLine("\nSome packages can be updated.\n");
    } else {
        WriteLogLine("\nNo update for any package is available.\n");
        if (!(fromOfflineData && anyInstalled)) {
            keepInstalledVersions();
            return false;
        }
    }

    // Saves the start-up still holds are let go before anything may wait for the user.
    GetDeferredSaves().Release();
    if (!IsSilent()) {
        if (m_checks.autoPackageUpdate != 0 || IsOffline()) {
            GetApplication().ShowInformationOk(anyUpdate ? "A new version of the installed plugins is available. Updating now."
                                        : "Updating the installed plugins with the new installation data now.",
                              YString());
        } else if (!GetApplication().ShowQuestion("A new version of the installed plugins is available. Would you like to update now?",
                                 true, YString(), false)) {
            keepInstalledVersions();
            return false;
        }
        WriteLogLine("Performing package update");
    }

    bool vst = true;
    if (m_checks.vst != 0) {
        vst = GetApplication().CheckVST64Folder();
        WriteLogLine(YString::FromCString(vst ? "Update: VST64 folder OK" : "Update: VST64 folder not set, disabling VST."));
    }
    YLockGuard guard(&m_itemListLock);
    EndFailedRequest();
    if (IsSilent())
        SetJobFormats(vst && !IsRestricted(), true, !IsRestricted());
    else
        SetJobFormats(vst && m_checks.vst != 0, m_checks.vst3 != 0, m_checks.aax != 0);
    for (const auto& item : m_installItems) {
        if (!item->IsInstalled()) continue;
        for (YPluginEntry* entry : m_pluginEntries) entry->AddComponentsToItem(*item, true);
    }
    for (const auto& item : m_installItems) item->UpdateCurrentPackageVersion(true);
    InitializePkgsProgress(false, false);
    SetOperation(IsSilent() ? kOperationSilentUpdate : kOperationUpdate);
    EnableControls(false);
    return true;
}

namespace {

// Only what a download leaves in the package cache: the package files and their security info.
bool IsPackageCacheFile(const YString& name) {
    return EqualsNoCase(ExtractFileExtension(name), "pkgm") ||
           (name.GetLength() > 9 && name.Mid(name.GetLength() - 9, 9).CompareNoCase(".pkgm.md5") == 0);
}

} // namespace

void YKestrawin::DeleteOutdatedPackageFiles() {
    const YString stateFolder = Cat(m_packageStateFolder, "/");
    FolderPresence folders(m_downloaderFolder);
    for (const auto& item : m_installItems) {
        YString relative;
        item->GetLocalFolder(relative, false);
        const YString folder = CombinePaths(m_downloaderFolder, relative);
        // Most packages were never downloaded: only a folder that is there is looked at further
        // (asking whether one is there reads, wherever the path leads).
        if (relative.IsEmpty() || !folders.IsFolder(folder)) continue;
        // The package cache lies below the "Downloader" folder, beside the settings, the log and
        // the state documents, which a package path must never lead the clean-up to.
        if (!IsConfinedRelativePath(relative) || EqualsNoCase(folder, m_packageStateFolder) ||
            Cat(folder, "/").CompareNoCase(0, stateFolder, 0, stateFolder.GetLength()) == 0)
            continue;
        YString url;
        item->GetURL(url);
        const YString name = ExtractFileName(url);
        const YString securityInfo = Cat(name, ".md5");
        YStringArray files;
        try {
            YFile::GetFileList(false, true, folder, folder, false, files, nullptr, nullptr);
        } catch (const YException&) {
            continue;
        }
        for (const YString& file : files) {
            if (file.CompareNoCase(name) == 0 || file.CompareNoCase(securityInfo) == 0 || !IsPackageCacheFile(file))
                continue;
            try {
                YFile::Delete(CombinePaths(folder, file));
            } catch (const YException& failure) {
                WriteLogLine(Cat("Could not delete outdated package file ", file, ": ", failure.GetMessage()));
            }
        }
    }
}

namespace {

// The window's style takes the zoom: the style's scale is the display's (which it reads itself)
// times the user's; its metrics and fonts are read again at that scale and every window that uses
// it is laid out anew.
void ApplyZoom(YControl& window, double zoom) {
    window.ClosePopup();
    auto* style = dynamic_cast<YStyle*>(&window.GetWindowStyle());
    if (!style) return;
    style->userScale = zoom;
    style->ReadDefinition(style->owner);
    if (YWindows* windows = GetWindows()) windows->UpdateStyle(style);
}

} // namespace

void YKestrawin::UpdateScale(double delta) {
    try {
        YMainWindow* window = m_mainWindow.get();
        // A maximised window has no size to grow into: the zoom waits until it is restored.
        if (window && window->HasSystemWindow() && window->IsWindowMaximized()) return;
        m_scale = std::max(0.4, std::min(2.0, m_scale + delta));
        WriteLogLine(Cat("\nUpdating scale to : ", YString::FromDouble(m_scale, 4)));
        if (window) ApplyZoom(*window, m_scale);
        YVariant value;
        value.SetDouble(m_scale);
        YLockGuard guard(&m_settingsLock);
        m_packageSettings.SetAttribute("Scale", value);
        WriteLogLine(Cat("\nScale updated to : ", YString::FromDouble(m_scale, 4)));
    } catch (const YException& failure) {
        WriteLogLine(Cat("\nUpdateScale error: ", failure.GetMessage()));
    }
}
