#include "installer/YKestrawinEngine.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "installer/InstallerText.h"
#include "installer/YComponentInstaller.h"
#include "installer/YPackageItem.h"
#include "platform/HostFolders.h"
#include "system/YFileStream.h"
#include "system/YModule.h"
#include "system/files/YFile.h"
#include "xml_net/YXMLDocument.h"

#include <algorithm>

struct YKestrawinEngine::Log {
    Log(const YString& path, int32_t flags) : file(path, flags) {}
    YFileStream file;
};

YKestrawinEngine::YKestrawinEngine()
    : m_kernelVersion("17.00.00"),
      m_componentInstaller(std::make_unique<YComponentInstaller>(this)) {}

YKestrawinEngine::~YKestrawinEngine() { DeletePackageItems(); }

// --- Hooks ---

void YKestrawinEngine::WriteLogLine(const YString& text) {
    if (!m_log) return;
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

bool YKestrawinEngine::ShowQuestion(const YString& message, bool, const YString&, bool safeAnswer) {
    WriteLogLine(Cat("Question: ", message, safeAnswer ? YString(" -> Yes") : YString(" -> No")));
    return safeAnswer;
}

int32_t YKestrawinEngine::ShowQuestionWithButtons(const YString& message, const YString&, const YString&,
                                                  const YString&, int32_t, const YString&, int32_t safeAnswer) {
    WriteLogLine(YFormatter("Question: {0} -> {1}").AddText(message).AddInteger(safeAnswer).GetResult());
    return safeAnswer;
}

void YKestrawinEngine::ShowErrorMessage(const YString& message, const YString&) {
    WriteLogLine(Cat("Error: ", message));
}

void YKestrawinEngine::ShowInformation(const YString& message, const YString&) {
    WriteLogLine(Cat("Information: ", message));
}

void YKestrawinEngine::SetProgressText(const YString&, bool) {}

void YKestrawinEngine::SetProgressStatus(const YString&, int32_t, int32_t, int32_t, bool) {}

void YKestrawinEngine::OnVersionLabelChanged(const YString&) {}

void YKestrawinEngine::MergePresetFile(const YString&, YStream&, const YDateTime&, YString& report) {
    report = YString();
}

// --- The log ---

void YKestrawinEngine::OpenLog(const YString& path) {
    const bool exists = YFile::IsFile(path);
    auto log = std::make_unique<Log>(path, YFileStream::kWrite | (exists ? 0 : YFileStream::kCreate));
    log->file.Seek(0, 2);
    m_log = std::move(log);
}

void YKestrawinEngine::CloseLog() { m_log.reset(); }

bool YKestrawinEngine::IsLogOpen() const { return m_log != nullptr; }

// --- Folders ---

void YKestrawinEngine::SetDownloaderFolder(const YString& folder) {
    m_downloaderFolder = folder;
    m_packageStateFolder = CombinePaths(folder, "Uninstall");
    if (!YFile::DirectoryExists(m_packageStateFolder)) YFile::CreatePath(m_packageStateFolder);
    m_settingsPath = CombinePaths(folder, "Settings.xml");
    m_packageSettingsPath = CombinePaths(folder, "SettingsPackage.xml");
    m_pluginSettingsPath = CombinePaths(folder, "SettingsPlugins.xml");
    if (m_packageSettings.GetName().IsEmpty()) m_packageSettings.SetName("KestrawinPackagesSettings");
}

void YKestrawinEngine::SavePackageSettings() {
    if (m_packageSettingsPath.IsEmpty()) return;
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
