/*
 * Sets up and tears down the engine and holds its parts that need no job logic: the application it
 * reports to, the log, the status text, the folders and paths, and the lookup of package items. A
 * log line goes to the open log first and then to the application; a status change takes the same
 * path as an "info" line and is then stored for readers on other threads. SetDownloaderFolder must
 * run before package settings can be saved, because it derives the paths.
 */
#include "installer/YKestrawinEngine.h"

#include "core/YException.h"
#include "core/codecs/HostPath.h"
#include "core/YProcessor.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "installer/InstallerText.h"
#include "installer/YComponentInstaller.h"
#include "installer/YHeadlessApplication.h"
#include "installer/YPackageItem.h"
#include "platform/HostFolders.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "xml/YXMLDocument.h"

#include <algorithm>

// Defined here, the header only declares it, so the constructor and destructor that handle its
// unique_ptr must stay in this file too.
struct YKestrawinEngine::Log {
    Log(const YString& path, YOpenMode mode) : file(path, mode) {}
    YFileStream file;
    // The worker and the GUI thread both write the log.
    YCriticalSection lock;
};

const char YKestrawinEngine::kRetryQuestion[] =
    "<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. Try "
    "switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> to "
    "retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    "<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running the "
    "installer and installation again. You can also try to use the repair installaton function. If it won't "
    "help, please contact our support.<p><p><i>Error: {1}";

// The processor's index is named from the global namespace: unqualified, a member of the same name
// would take the call and read the member still being initialised.
YKestrawinEngine::YKestrawinEngine()
    : m_kernelVersion("17.00.00"), m_architectureIndex(::GetArchitectureIndex()),
      m_retryQuestion(YString::FromCString(kRetryQuestion)),
      m_componentInstaller(std::make_unique<YComponentInstaller>(this)),
      m_headless(std::make_unique<YHeadlessApplication>()) {
    m_headless->Attach(*this);
}

YKestrawinEngine::~YKestrawinEngine() {
    // The waits come first, while every member still exists. The worker must have ended before the
    // items go, because it holds plain pointers to them.
    m_deferredSaves.Await();
    StopWorker();
    DeletePackageItems();
}

// --- The application ---

void YKestrawinEngine::SetApplication(YEngineApplication* application) {
    // The release store pairs with the acquire load in GetApplication, so a worker that sees the
    // new pointer also sees the object behind it fully built.
    m_application.store(application ? application : m_headless.get(), std::memory_order_release);
}

void YKestrawinEngine::WriteLogLine(const YString& text) {
    if (m_log) {
        // Held over text, line end and flush, so that lines of two threads never mix. An empty
        // text still writes its CR LF.
        YLockGuard guard(&m_log->lock);
        try {
            YBuffer bytes = text.To8Bit(false);
            if (bytes.GetSize() > 0) m_log->file.Write(bytes.GetData(), bytes.GetSize());
            m_log->file.Write("\r\n", 2);
            m_log->file.Flush();
        } catch (const YException&) {
            // A log that cannot be written must never stop an installation.
        }
    }
    // Reached after a failed write too, and with the log lock released, so a slow application does
    // not hold up another thread's log write.
    GetApplication().OnLogLine(text);
}

void YKestrawinEngine::SetStatusInfo(const YString& text, bool setProgress, double progress) {
    WriteLogLine(Cat("  info : ", text));
    {
        // Text and progress change under one lock, so GetStatusInfo never pairs a new text with an
        // old progress. With a progress of -1 through the float overload the flag is false: a
        // stored 0.4 stays 0.4.
        YLockGuard guard(&m_statusLock);
        m_statusText = text;
        if (setProgress) m_statusProgress = progress;
    }
    GetApplication().OnStatusInfo(text, setProgress, progress);
}

void YKestrawinEngine::GetStatusInfo(YString& text, double& progress) {
    YLockGuard guard(&m_statusLock);
    text = m_statusText;
    progress = m_statusProgress;
}

void YKestrawinEngine::EnableControls(bool enable) {
    m_controlsEnabled.store(enable);
    GetApplication().OnControlsEnabled(enable);
}

// --- The log ---

void YKestrawinEngine::OpenLog(const YString& path) {
    const bool exists = YFile::IsFile(path);
    auto log = std::make_unique<Log>(path, YFileStream::kWrite | (exists ? YOpenMode::kNone : YFileStream::kCreate));
    log->file.Seek(0, YSeekOrigin::FromEnd);
    // Replaced only once the new file is open and positioned at its end; if either step throws,
    // the previous log stays in use.
    m_log = std::move(log);
}

// The lock is destroyed along with the log, so no other thread may be writing a line meanwhile.
void YKestrawinEngine::CloseLog() { m_log.reset(); }

bool YKestrawinEngine::IsLogOpen() const { return m_log != nullptr; }

// --- Folders ---

void YKestrawinEngine::SetDownloaderFolder(const YString& folder) {
    m_downloaderFolder = folder;
    m_packageStateFolder = CombinePaths(folder, "Uninstall");
    if (!YFile::DirectoryExists(m_packageStateFolder)) YFile::CreatePath(m_packageStateFolder);
    // Settings and state documents are replaced through hidden files beside them; a run that was
    // killed while saving leaves one, which nothing else would ever remove.
    YFile::RemoveStaleReplacements(folder);
    YFile::RemoveStaleReplacements(m_packageStateFolder);
    m_settingsPath = CombinePaths(folder, "Settings.xml");
    m_packageSettingsPath = CombinePaths(folder, "SettingsPackage.xml");
    m_pluginSettingsPath = CombinePaths(folder, "SettingsPlugins.xml");
    // A document that already has a name keeps it.
    if (m_packageSettings.GetName().IsEmpty()) m_packageSettings.SetName("KestrawinPackagesSettings");
}

void YKestrawinEngine::SavePackageSettings() {
    if (m_packageSettingsPath.IsEmpty()) return;
    // A start-up save still pending could otherwise overwrite this newer state with its older
    // copy. Waiting before the lock is taken leaves the settings free meanwhile.
    m_deferredSaves.Await();
    YLockGuard guard(&m_settingsLock);
    SaveXMLTextFile(m_packageSettings, m_packageSettingsPath, false);
}

namespace {

YString HomeFolder() {
    return FromHostPath(platform::GetUserHome());
}

} // namespace

YString YKestrawinEngine::GetUserVSTFolder() { return CombinePaths(HomeFolder(), ".vst"); }
YString YKestrawinEngine::GetUserVST3Folder() { return CombinePaths(HomeFolder(), ".vst3"); }
YString YKestrawinEngine::GetCommonVSTFolder() {
    return CombinePaths(YModule::GetSpecialFolder(YModule::kSystemFolder), "lib/vst");
}
YString YKestrawinEngine::GetCommonVST3Folder() {
    return CombinePaths(YModule::GetSpecialFolder(YModule::kSystemFolder), "lib/vst3");
}
YString YKestrawinEngine::GetAAXFolder() {
    return CombinePaths(YModule::GetSpecialFolder(YModule::kProgramFiles), "AAX");
}

// --- Items ---

YPackageItem* YKestrawinEngine::FindPackageItem(const YString& name) const {
    // The first match in list order wins. The pointer is valid until DeletePackageItems, which
    // BuildPackageItems also calls.
    for (const auto& item : m_installItems)
        if (EqualsNoCase(item->GetName(), name)) return item.get();
    return nullptr;
}

std::vector<YPackageItem*> YKestrawinEngine::GetInstallItemList() const {
    std::vector<YPackageItem*> items;
    items.reserve(m_installItems.size());
    for (const auto& item : m_installItems) items.push_back(item.get());
    return items;
}

void YKestrawinEngine::DeletePackageItems() { m_installItems.clear(); }

// 12 becomes 8 and -3 becomes 0. Variants already marked keep their choice until BuildPackageItems
// runs again.
void YKestrawinEngine::SetArchitectureIndex(int32_t index) { m_architectureIndex = std::clamp(index, 0, 8); }
