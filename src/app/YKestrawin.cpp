// The start-up of the program: the constructor runs it in a fixed order on the GUI thread, and the
// destructor stops the worker and writes the settings back.

#include "app/YKestrawin.h"

#include "app/YApplicationLog.h"
#include "app/YApplicationSide.h"
#include "app/window/YMainWindowTabs.h"
#include "app/window/YPluginActionBar.h"
#include "app/window/YSameText.h"
#include "app/window/YWindowApplicationSide.h"
#include "gui/controls/tabset/YTabSet.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "platform/Thread.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "xml/YXMLDocument.h"

#include <atomic>

namespace {

std::atomic<YKestrawin*> g_application{nullptr};

constexpr char kOverrideFile[] = "!DownloaderOverride.xml";
constexpr char kDefaultPathsFile[] = "DefaultPaths.xml";

// Holds the saves that the start-up hands over until it lets them go, and lets them go however
// the start-up ends, unless it keeps them for the first tick of its window.
class HeldSaves {
public:
    explicit HeldSaves(YDeferredSaves& saves) : m_saves(saves) { m_saves.Hold(); }
    HeldSaves(const HeldSaves&) = delete;
    HeldSaves& operator=(const HeldSaves&) = delete;
    ~HeldSaves() {
        if (!m_kept) m_saves.Release();
    }
    void Release() { m_saves.Release(); }
    // The hold outlasts the start-up: the engine's first tick lets the saves go.
    void KeepUntilFirstTick() { m_kept = true; }

private:
    YDeferredSaves& m_saves;
    bool m_kept = false;
};

bool EndsWithMakerFolder(const YString& path) {
    const YString maker = YString::FromCString(YModule::kMakerFolder);
    const int32_t length = path.GetLength(), count = maker.GetLength();
    if (length < count) return false;
    return SameText(path.Mid(length - count, count), maker);
}

} // namespace

YKestrawin* GetApplicationObject() { return g_application.load(); }

YKestrawin::YKestrawin(const YRunOptions& options, const Setup& setup) : m_options(options), m_setup(setup) {
    try {
        StartUp();
    } catch (...) {
        // The worker and the deferred saves may already run; they must end before the parts they
        // report to are gone.
        GetDeferredSaves().Await();
        StopWorker();
        ReleaseWindowSide();
        throw;
    }
}

void YKestrawin::StartUp() {
    const YRunOptions& options = m_options;
    SetSilent(options.silent);
    SetUninstallRun(options.uninstall);
    SetRestricted(options.vst3Only);
    GetSilentPluginNames() = options.pluginNames;

    WriteLogLine(YString());
    WriteLogLine("YKestrawin::YKestrawin()");
    g_application.store(this);
    // The package database's cache is handed over as soon as it is loaded, but held until the
    // settings saves have joined it and the worker has started; all are then written on one
    // thread, in their order. Written at once, its compression would compete with the start-up's
    // own work on the processors: the package list, the update check and the clean-up.
    HeldSaves saves(GetDeferredSaves());

    LoadSettings();
    ReadServerOverride();
    ReadDefaultFolders();
    SetServerHost(m_setup.serverHost);
    SetVST3CustomFolder(ReadSettingText(m_packageSettings, "VST3CustomPath", YString()));
    YString offlineFolder = ReadSettingText(m_packageSettings, "OfflineFolderPath", GetDownloadFolder());
    SetOfflineFolder(offlineFolder.IsEmpty() ? GetDownloadFolder() : offlineFolder);

    // The only place where the mode is decided; it holds for the whole run.
    TestServerConnection();
    m_checks.Read(m_packageSettings);
    if (!IsSilent()) {
        SetCheckAutoSelfUpdate(m_checks.autoSelfUpdate);
        CheckForSelfUpdate();
    }
    m_installedPluginVersion = ReadSettingText(m_packageSettings, "InstalledVersion", YString("17"));
    if (m_installedPluginVersion.IsEmpty()) m_installedPluginVersion = "17";

    LoadInstallerDefinition();
    ReportMode();
    // A silent install without its server ends here with code 2: going on would only fail on the
    // missing local lists and report a corrupt installation instead of the missing connection.
    // The log still ends as every silent start-up that sets a code ends it.
    if (m_silentExitCode > 0) {
        WriteLogLine("\nAll Kestrawin controls were created successfully.");
        WriteLogLine(YFormatter("\nClosing Kestrawin, error code: {0}").AddInteger(m_silentExitCode).GetResult());
        return;
    }
    // The pictures of a window's tiles are read from here on, while the lists are loaded.
    std::shared_ptr<YPluginPictureLoader> pictures;
    if (!IsSilent() && m_setup.withWindow)
        pictures = YMainWindow::StartPictureReading(m_downloaderFolder, m_installerDefinition);
    LoadAddons();
    CreatePathMacros();
    PreparePackageStateFolder();
    DeleteLeftovers();
    LoadPackageDatabase();
    if (m_packageDatabase.GetAttributes().GetCount() > 0 || m_packageDatabase.GetFirstSubItem()) BuildPackageItems();
    if (!GetRunNormally()) return;

    m_packageCacheAvailable = YFile::DirectoryExists(CombinePaths(m_downloaderFolder, "PKG"));
    // Written before the list and the pages are built: what they fetch (the pictures) follows it.
    WriteLogLine(Cat("\nKestrawin up to date: ", YString::FromInteger(GetRunNormally() ? 1 : 0)));
    BuildPluginEntries();
    BuildMainWindow(std::move(pictures));
    SetFormatChecks(m_checks.vst != 0, m_checks.vst3 != 0, m_checks.aax != 0);
    SetFennmoorInstruments(m_checks.fnrInstruments != 0);
    ClearPendingMarks();
    SaveSettingsFilesDeferred();
    m_scale = ReadSettingDouble(m_packageSettings, "Scale", 1.0);
    if (!IsSilent() && m_scale != 1.0) UpdateScale(0);

    RequestFromCommandLine();
    if (!IsExitRequested() && m_silentExitCode == 0) StartWorkerThread();
    // A window's start-up keeps them held past its first frame: written now, the compression of
    // the package database would compete with making and painting the window.
    if (m_mainWindow)
        saves.KeepUntilFirstTick();
    else
        saves.Release();
    // Through the side, so that a window's offline panel follows too: offline, its load button is
    // the only way to bring installation data, and it starts disabled.
    GetApplication().ApplyOfflineMode();
    if (IsSilent()) {
        WriteLogLine("\nAll Kestrawin controls were created successfully.");
        if (m_silentExitCode > 0) {
            WriteLogLine(YFormatter("\nClosing Kestrawin, error code: {0}").AddInteger(m_silentExitCode).GetResult());
            return;
        }
        // The request made from the command line is the whole run: the worker takes it now, not
        // after its start pause (half a second of a silent install otherwise). Set only after the
        // start-up's last log line, which the worker's first lines follow.
        if (GetOperation() != kOperationNone) SetJobInterval(1);
    } else {
        WriteLogLine("\nKestrawin GUI created successfully.");
    }
    const YString startupData = ReadSettingText(m_packageSettings, "OfflineDataStartupPath", YString());
    if (IsOffline() && !startupData.IsEmpty()) OnLoadOfflineInstallData(startupData);
}

YKestrawin::~YKestrawin() {
    // Written before anything they report to goes.
    GetDeferredSaves().Await();
    if (GetRunNormally()) {
        StopWorker();
        m_mainWindow.reset();
        ReleaseWindowSide();
        WriteExitSettings();
        SaveSettingsFiles();
        try {
            DeleteSecurityInfoFiles();
        } catch (const YException&) {
        }
    } else {
        StopWorker();
        m_mainWindow.reset();
        ReleaseWindowSide();
    }
    YKestrawin* self = this;
    g_application.compare_exchange_strong(self, nullptr);
    // The engine's parts below still log while they go; those lines are dropped.
    GetApplicationLog().Close();
}

void YKestrawin::ReleaseWindowSide() {
    if (!m_windowSide) return;
    // The engine still reports while it goes down: to the headless side, which outlives it.
    m_side.Attach(*this);
    m_windowSide.reset();
}

bool YKestrawin::WaitForWorkerEnd(uint32_t milliseconds) {
    // Polled, not waited for with a limit: a thread whose wait runs out counts as given up, and
    // the destructor must still stop and await it.
    constexpr uint32_t kSlice = 20;
    for (uint32_t waited = 0;; waited += kSlice) {
        if (m_downloadThread.GetState() != YThread::kRunning) return true;
        if (waited >= milliseconds) return false;
        platform::SleepMilliseconds(kSlice);
    }
}

// --- Settings, override and folders ---

void YKestrawin::LoadSettings() {
    SetDownloaderFolder(m_setup.dataFolder);
    LoadSettingsDocument(m_settings, m_settingsPath, kAddonSettingsRoot);
    LoadSettingsDocument(m_packageSettings, m_packageSettingsPath, kPackageSettingsRoot);
    LoadSettingsDocument(m_pluginSettings, m_pluginSettingsPath, kPluginSettingsRoot);
}

void YKestrawin::ReadServerOverride() {
    try {
        const YString path = YModule::GetDataPath_File_User(kOverrideFile, false);
        if (!YFile::IsFile(path)) return;
        YXMLItem document;
        document.LoadFromFile(path);
        SetLocalSourceFolder(document.GetValue().ToText());
    } catch (const YException& failure) {
        ShowStartupMessage(failure.GetMessage());
        WriteLogLine(failure.GetMessage());
    }
}

void YKestrawin::ReadDefaultFolders() {
    YString downloads = CombinePaths(YModule::GetSpecialFolder(YModule::kDownloads), YModule::kMakerFolder);
    YString folder = ReadSettingText(m_packageSettings, "DownloadPath", downloads);
    if (!EndsWithMakerFolder(folder)) folder = CombinePaths(folder, YModule::kMakerFolder);
    SetDownloadFolder(folder);

    if (IsRestricted()) return;
    const YString fallback =
        CombinePaths(YModule::GetSpecialFolder(YModule::kProgramFiles), Cat("VstPlugins/", YModule::kMakerFolder));
    const YString suggestion = ReadDefaultVSTSuggestion();
    YString vst = ReadSettingText(m_packageSettings, "VST64PluginsPath", suggestion.IsEmpty() ? fallback : suggestion);
    SetVSTFolder(vst.IsEmpty() ? fallback : vst);
}

YString YKestrawin::ReadDefaultVSTSuggestion() {
    try {
        const YString path = CombinePaths(YModule::GetSpecialFolder(YModule::kUserData), kDefaultPathsFile);
        if (!YFile::IsFile(path)) return YString();
        YXMLItem document;
        document.LoadFromFile(path);
        for (YXMLItem* item = document.GetFirstSubItem(); item; item = item->GetNext()) {
            if (!SameText(item->GetName(), "Path")) continue;
            if (SameText(item->GetRequiredAttribute("id").ToText(), "vstplugins64")) return item->GetValue().ToText();
        }
    } catch (const YException&) {
        // A broken suggestion file leaves the built-in default.
    }
    return YString();
}

void YKestrawin::PreparePackageStateFolder() {
    if (!YFile::DirectoryExists(m_packageStateFolder)) YFile::CreateDirectory(m_packageStateFolder);
}

void YKestrawin::DeleteLeftovers() {
    for (const char* name : {"YINSTALLERDATABASE.xml", "YKESTRAWINDATABASE.xml"}) {
        try {
            const YString path = CombinePaths(m_downloaderFolder, YString::FromCString(name));
            if (YFile::Exists(path)) YFile::DeleteTree(path);
        } catch (const YException&) {
        }
    }
}

// --- Plug-in list (headless) ---

void YKestrawin::BuildPluginEntries() {
    // The entries' marks reach their settings nodes once, when the start-up drops the pending
    // requests after the window is built (ClearPendingMarks): written here as well, every one
    // would be overwritten with the same marks before anything reads or saves them.
    m_pluginCatalog.Read(*this, m_installerDefinition, m_pluginSettings, m_ownedPluginEntries,
                         m_options.installAllPlugins);
}

void YKestrawin::BuildMainWindow(std::shared_ptr<YPluginPictureLoader> pictures) {
    if (IsSilent() || !m_setup.withWindow) return;
    m_mainWindow = std::make_unique<YMainWindow>(*this, m_pluginCatalog, YString("YKestrawin"), std::move(pictures));
    YMainWindow& window = *m_mainWindow;
    window.SetProgramCaption(CombinePaths(m_downloaderFolder, YString("ico.tga")), IsOffline());
    window.AddScaleButtons([this](double change) { UpdateScale(change); });
    YPluginActionBar::Hooks hooks;
    hooks.selectAll = [&window] { window.SelectAllPlugins(); };
    hooks.selectNone = [&window] { window.SelectNoPlugins(); };
    hooks.selectBundle = [&window](int32_t bundle) { window.SelectPluginsByBundle(YString::FromInteger(bundle), true); };
    hooks.installChange = [this] { InstallOrChangeSelected(false, false); };
    hooks.uninstallAll = [this] { UninstallAll(); };
    auto bar = std::make_unique<YPluginActionBar>(*this, window.GetBundlesBody(), window.GetPluginsPage(), &window,
                                                  std::move(hooks));
    YPluginActionBar* actions = bar.get();
    window.SetActionBar(std::move(bar));
    YControl* addonsPage = window.AddPage("FNRGullwickInstallation", "Fennmoor & Gullwick Addons");
    YControl* settingsPage = window.AddPage("Settings", "Settings");
    // The caption, the action bar and the settings page log and fetch nothing: built before the
    // tiles' pictures are taken, they give the pictures' reading more time. The addons page
    // fetches its own pictures after them.
    YSettingsTab* settings = CreateSettingsTab(settingsPage, *this);
    window.TakeListPictures();
    YAddonsTab* addons = CreateAddonsTab(addonsPage, *this);
    window.SetPages(addons, settings);
    // From here on the engine reports to the window's pages.
    m_windowSide = std::make_unique<YWindowApplicationSide>(*this, &window);
    m_windowSide->AttachPages(actions, addons, settings);
    window.SetApplicationSide(m_windowSide.get());
    window.CompleteConstruction();
}

void YKestrawin::RunMainWindow() {
    if (!m_mainWindow || IsExitRequested()) return;
    YMainWindow& window = *m_mainWindow;
    if (m_options.launchedFromPlugin && window.GetTabSet()->GetTabCount() > 1)
        window.GetTabSet()->SetSelected(YBinding<int32_t>(1), false);
    window.RunModal();
}

YString YKestrawin::FetchServerFile(const YString& path, YStream& target) {
    return DownloadFile(path, target, true, nullptr, -1, -1);
}

YString YKestrawin::GetMakerWebAddress() const {
    YString address = GetWebSiteAddress();
    if (address.IsEmpty() || address.GetAt(address.GetLength() - 1) != u'/') address.Append(u'/');
    return address;
}

void YKestrawin::OpenWebPage(const YString& address) { YFile::ExecuteWWW(address); }

void YKestrawin::CancelPendingRequests() {
    ClearPendingMarks();
    SaveSettingsFiles();
}

void YKestrawin::ClearPendingMarks() {
    YLockGuard guard(&m_itemListLock);
    for (const auto& item : m_installItems) item->ClearRequest();
    for (YPluginEntry* entry : m_pluginEntries) {
        entry->SetInstallRequested(false);
        entry->SetUninstallRequested(false);
        WritePluginState(*entry);
    }
}

// --- Command line and worker ---

void YKestrawin::RequestFromCommandLine() {
    if (IsUninstallRun()) {
        // It may ask the user: the saves the start-up holds go first.
        GetDeferredSaves().Release();
        UninstallAll();
        return;
    }
    if (!m_packageDatabase.GetFirstSubItem() && m_packageDatabase.GetAttributes().GetCount() == 0) return;
    const bool updateQueued = CheckForPackageUpdates(false);
    DeleteOutdatedPackageFiles();
    if (!updateQueued && IsSilent()) InstallOrChangeSelected(false, false);
}

void YKestrawin::StartWorkerThread() {
    WriteLogLine("\nStarting download thread ...");
    // A silent request that found nothing to do has already asked the worker to end; starting
    // the thread resets that, so the request is made again once it runs. Only the engine's own
    // counter is raised: a stop of the thread object that comes before its body has begun ends
    // the thread without its exit code, and the silent run, which watches for that, would wait
    // out its whole limit.
    const bool stopAsked = IsWorkerStopRequested();
    StartWorker();
    if (stopAsked) workerStopCounter.fetch_add(1);
    WriteLogLine("Download thread started.");
}

void YKestrawin::WriteExitSettings() {
    YLockGuard guard(&m_settingsLock);
    YVariant text;
    text.SetText(m_installedPluginVersion);
    m_packageSettings.SetAttribute("InstalledVersion", text);
    m_checks.Write(m_packageSettings);
    if (!IsRestricted()) {
        text.SetText(GetVSTFolder());
        m_packageSettings.SetAttribute("VST64PluginsPath", text);
    }
}

void YKestrawin::ShowStartupMessage(const YString& text) {
    if (!IsSilent()) GetApplication().ShowErrorMessage(text, YString());
}

// --- The program's answers to the engine ---

void YKestrawin::SaveSettingsDocuments(bool all) {
    if (all)
        SaveSettingsFiles();
    else
        SaveSettingsFile();
}

void YKestrawin::ApplyOfflineMode() {
    // The server's controls are the window's; offline, what remains is whether the package cache
    // allows an installation at all: found at start, or brought by loaded offline data.
    // The install settings stay free: they are chosen before the data are loaded.
    if (!IsOffline()) return;
    const bool available = m_packageCacheAvailable || m_offlinePackagesPresent || IsOfflineDataLoaded();
    if (m_windowSide)
        m_windowSide->EnableActionButtons(available);
    else
        EnableControls(available);
}

void YKestrawin::SetPackageCacheAvailable(bool available) {
    m_packageCacheAvailable = available;
    if (available) return;
    m_offlinePackagesPresent = false;
    SetOfflineDataLoaded(false);
}

void YKestrawin::WritePluginState(YPluginEntry& entry) {
    YLockGuard guard(&m_settingsLock);
    // The catalog keeps each of its plug-ins' nodes: looked up by name, thousands of plug-ins
    // would cost a walk over the document each.
    YXMLItem* node = m_pluginCatalog.FindSettingsItem(entry);
    if (!node) {
        YVariant key;
        key.SetText(entry.GetName());
        node = &m_pluginSettings.GetOrAddSubItemWithAttribute("item", "name", key);
    }
    YXMLItem& state = *node;
    const auto write = [&state](const char* name, bool value) {
        YVariant flag;
        flag.SetInt8(value ? 1 : 0);
        state.StoreAttribute(YHashedString(name), flag);
    };
    write("Install", entry.IsInstallRequested());
    write("Installed", entry.IsInstalled());
    write("Uninstall", entry.IsUninstallRequested());
}
