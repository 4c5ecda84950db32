// The installer data of a start-up: the installer definition, the addon list and the package
// database, from the server online and from the local copies in the "Downloader" folder offline,
// with the package database's local cache.

#include "app/YKestrawin.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "installer/InstallerText.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLDocument.h"

namespace {

// The download's own error text is appended straight after this in the message box, hence the
// blank line at its end.
constexpr char kDefinitionFailed[] =
    "Could not download file InstallerDefinition.ybx.\nPlease check your internet connection.\n\n";
constexpr char kFallbackFailed[] =
    "Could not download file InstallerDefinition.install.\nPlease check your internet connection.\n\n";
constexpr char kFallbackUnreadable[] = "Could not load file InstallerDefinition.install.\nPlease re-install the app.\n\nError: ";
constexpr char kDatabaseFailed[] = "Could not download the list of available packages - INSTALLERDATABASE.xml.\nPlease "
                                   "check your internet connection.\n\n";
// An online run saves the cache under this name and an offline run reads it back, so after a
// change here, caches saved under the old name are no longer found.
constexpr char kDatabaseCache[] = "YINSTALLERDATABASE.ybx";

// A document counts as empty only when its root has neither attributes nor sub-items; a root with
// one attribute and no children still counts as filled.
bool IsEmptyDocument(const YXMLItem& document) {
    return document.GetAttributes().GetCount() == 0 && !document.GetFirstSubItem();
}

} // namespace

// Returns the download's error text, where empty means success; a failed download is reported this
// way and callers must test it before they read the target.
YString YKestrawin::Fetch(const char* path, YMemoryStream& target) {
    const YString error = DownloadFile(YString::FromCString(path), target, false, nullptr, -1, -1);
    // Writing leaves the position behind the last byte, so without the rewind the loaders would
    // start reading at the end of the data.
    target.Seek(0, YStream::kFromStart);
    return error;
}

// Only a definition that arrives but cannot be read leads to the text form below. A failed
// download returns early, since its error comes back as text and not as an exception, and the run
// goes on without a definition.
void YKestrawin::LoadInstallerDefinition() {
    try {
        if (IsOffline()) {
            YFileStream file(CombinePaths(m_downloaderFolder, "YInstallerDefinition.ybx"), YFileStream::kRead);
            m_installerDefinition.LoadBinary(file);
            WriteLogLine("\nFile InstallerDefinition.ybx loaded successfully.\n");
            return;
        }
        YMemoryStream memory;
        const YString error = Fetch("/download/YInstallerDefinition.ybx", memory);
        if (!error.IsEmpty()) {
            ShowStartupMessage(Cat(kDefinitionFailed, error));
            WriteLogLine(kDefinitionFailed);
            return;
        }
        m_installerDefinition.LoadBinary(memory);
        return;
    } catch (const YException&) {
        // Offline there is nothing to fall back on: the run goes on without a definition.
        if (IsOffline()) return;
    }
    // Reached only online after the binary load threw; what it may have read so far must not mix
    // with the text form.
    m_installerDefinition.Clear();
    WriteLogLine("Could not load file InstallerDefinition.ybx, re-downloading InstallerDefinition.install instead ...");
    YMemoryStream memory;
    const YString error = Fetch("/download/YInstallerDefinition.install", memory);
    if (!error.IsEmpty()) {
        ShowStartupMessage(Cat(kFallbackFailed, error));
        WriteLogLine(kFallbackFailed);
        return;
    }
    try {
        m_installerDefinition.LoadFromText(memory);
    } catch (const YException& failure) {
        m_installerDefinition.Clear();
        const YString text = Cat(kFallbackUnreadable, failure.GetMessage());
        ShowStartupMessage(text);
        WriteLogLine(text);
        // With both forms unreadable the start-up cannot go on. If nothing catches this on the
        // way, YKestrawinModule::Run turns it into exit code 5.
        throw YException("InstallerDefinition.ybx is probably corrupt, please reinstall the app.", YErrorCode::General);
    }
}

void YKestrawin::ReportMode() {
    if (!IsOffline()) return;
    WriteLogLine("YKestrawin is in OFFLINE mode!");
    if (IsSilent()) {
        WriteLogLine("Error: Could not fully connect to Tovarine servers. You either have no internet connection or are "
                     "behind a firewall.\nPlease connect to the internet and allow HTTP protocol and port 80 (TCP), if "
                     "you are using VPN.");
        // RunApplication ends a silent run at once when this is above 0, before it waits for the
        // worker. An uninstall run keeps its 0 and so goes on offline.
        if (!IsUninstallRun()) m_silentExitCode = 2;
        return;
    }
    GetApplication().ShowInformationOk(Cat("Could not fully connect to Tovarine servers. You either have no internet connection or are "
                          "behind a firewall. YKestrawin is running in OFFLINE mode!\n\nPlease visit ",
                          GetWebSiteAddress(), "/offline", ", where you can download the offline installation data."),
                      YString());
}

void YKestrawin::LoadAddons() {
    if (!IsOffline()) WriteLogLine("Kestrawin is in ONLINE mode");
    LoadAddonList();
    // An empty list is taken as corrupt only offline, and the run still continues.
    if (IsOffline() && IsEmptyDocument(GetAddonList())) WriteLogLine("\nOFFLINE mode: List of available addons is corrupt");
}

// Offline, an unreadable cache is logged and leaves the database empty. Online, a failed download
// also lets the run go on, but a document that arrives unreadable throws.
void YKestrawin::LoadPackageDatabase() {
    if (IsOffline()) {
        try {
            YFileStream file(CombinePaths(m_downloaderFolder, kDatabaseCache), YFileStream::kRead);
            m_packageDatabase.LoadBinary(file);
            // Set only after the database has loaded: if the cache is missing, the exception skips
            // this line, the flag stays false and ApplyOfflineMode enables the controls only when
            // the package cache is available.
            m_offlinePackagesPresent = YFile::DirectoryExists(CombinePaths(m_downloaderFolder, "PKG"));
        } catch (const YException& failure) {
            m_packageDatabase.Clear();
            WriteLogLine(Cat("Cannot load file INSTALLERDATABASE.ybx, offline data probably not loaded yet. ",
                             failure.GetMessage()));
        }
        return;
    }
    YMemoryStream memory;
    const YString error = Fetch("/download/YINSTALLERDATABASE.xml", memory);
    if (!error.IsEmpty()) {
        ShowStartupMessage(Cat(kDatabaseFailed, error));
        WriteLogLine(kDatabaseFailed);
        // Leaving here, or by the exception below, skips the save, so a failed fetch does not
        // overwrite the cache of an earlier run.
        return;
    }
    try {
        m_packageDatabase.LoadFromText(memory);
    } catch (const YException&) {
        m_packageDatabase.Clear();
        throw YException("Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt.",
                         YErrorCode::General);
    }
    // The cache serves a later run without a connection; this one need not wait for its
    // compression or the disk. The database is only read from here on, until the offline data
    // replace it (which awaits the deferred saves first).
    GetDeferredSaves().Add(
        CombinePaths(m_downloaderFolder, kDatabaseCache),
        [this](YMemoryStream& cache) { WriteDocumentFile(m_packageDatabase, cache, true); },
        [this](const YString&, const YString& message) {
            // A failed save costs only a later offline run its data; this run keeps using the
            // database in memory. Both callbacks hold this object, so it must outlive the queued
            // save.
            WriteLogLine(Cat("Could not save INSTALLERDATABASE.ybx, error: ", message));
        });
}
