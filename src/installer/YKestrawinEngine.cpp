#include "installer/YKestrawinEngine.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/YProcessor.h"
#include "core/format/YFormatter.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFileMerge.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "installer/InstallerText.h"
#include "installer/YComponentInstaller.h"
#include "installer/YPackageItem.h"
#include "platform/HostFolders.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "xml_net/YXMLDocument.h"

#include <algorithm>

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

YKestrawinEngine::YKestrawinEngine()
    : m_kernelVersion("17.00.00"),
      m_architectureIndex(std::clamp(GetArchitectureIndex(), 0, 8)),
      m_retryQuestion(YString::FromCString(kRetryQuestion)),
      m_componentInstaller(std::make_unique<YComponentInstaller>(this)) {}

YKestrawinEngine::~YKestrawinEngine() {
    StopWorker();
    DeletePackageItems();
}

// --- Hooks ---

void YKestrawinEngine::WriteLogLine(const YString& text) {
    if (!m_log) return;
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

void YKestrawinEngine::SetStatusInfo(const YString& text, float) {
    WriteLogLine(Cat("  info : ", text));
}

bool YKestrawinEngine::ShowQuestion(const YString& message, bool yesIsDefault, const YString& caption,
                                    bool safeAnswer) {
    if (m_silent) {
        WriteLogLine(Cat("Question (silent run, answered ", safeAnswer ? "Yes" : "No", "): ", message));
        return safeAnswer;
    }
    return ::ShowQuestion(nullptr, message, yesIsDefault, caption);
}

int32_t YKestrawinEngine::ShowQuestionWithButtons(const YString& message, const YString& first,
                                                  const YString& second, const YString& third, int32_t defaultButton,
                                                  const YString& caption, int32_t safeAnswer) {
    if (!m_silent) {
        const int32_t answer = ::ShowQuestionWithButtons(nullptr, message, first, second, third, defaultButton, caption);
        if (answer >= 1 && answer <= 3) return answer;
    }
    const YString& chosen = safeAnswer == 1 ? first : safeAnswer == 2 ? second : third;
    WriteLogLine(Cat("Question not answered, taking \"", chosen, "\": ", message));
    return safeAnswer;
}

void YKestrawinEngine::ShowErrorMessage(const YString& message, const YString& caption) {
    if (m_silent) {
        WriteLogLine(Cat("Error: ", message));
        return;
    }
    ::ShowErrorMessage(nullptr, message, caption);
}

void YKestrawinEngine::ShowInformation(const YString& message, const YString& caption) {
    if (m_silent) {
        WriteLogLine(Cat("Information: ", message));
        return;
    }
    ::ShowInformation(nullptr, message, caption);
}

void YKestrawinEngine::SetInstallProgress(const YString&, float) {}

void YKestrawinEngine::SetProgressText(const YString&, bool) {}

void YKestrawinEngine::SetProgressStatus(const YString&, int32_t, int32_t, int32_t, bool) {}

void YKestrawinEngine::OnVersionLabelChanged(const YString&) {}

void YKestrawinEngine::MergePresetFile(const YString& path, YStream& shipped, const YDateTime& shippedTime,
                                       YString& report) {
    report = YString();
    ::MergePresetFile(nullptr, path, shipped, shippedTime, report);
}

// --- The log ---

void YKestrawinEngine::OpenLog(const YString& path) {
    const bool exists = YFile::IsFile(path);
    auto log = std::make_unique<Log>(path, YFileStream::kWrite | (exists ? YOpenMode::kNone : YFileStream::kCreate));
    log->file.Seek(0, YSeekOrigin::FromEnd);
    m_log = std::move(log);
}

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
    if (m_packageSettings.GetName().IsEmpty()) m_packageSettings.SetName("KestrawinPackagesSettings");
}

void YKestrawinEngine::SavePackageSettings() {
    if (m_packageSettingsPath.IsEmpty()) return;
    YLockGuard guard(&m_settingsLock);
    SaveXMLTextFile(m_packageSettings, m_packageSettingsPath, false);
}

namespace {

YString HomeFolder() {
    const std::string home = platform::GetUserHome();
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(home.data()), static_cast<int64_t>(home.size()));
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
    for (YPackageItem* item : m_installItems)
        if (EqualsNoCase(item->GetName(), name)) return item;
    return nullptr;
}

void YKestrawinEngine::DeletePackageItems() {
    for (YPackageItem* item : m_installItems) delete item;
    m_installItems.clear();
}

int32_t YKestrawinEngine::ArchitectureIndexForLevel(int32_t level) { return std::clamp(level - 1, 0, 8); }

void YKestrawinEngine::SetArchitectureIndex(int32_t index) { m_architectureIndex = std::clamp(index, 0, 8); }
