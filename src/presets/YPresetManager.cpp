/*
 * Keeps an in-memory presets document in step with its file and passes single presets from it to
 * the target object. SetTarget chooses type and path, and LoadPresets or ReloadPresets then sets
 * m_loadedPath, on which saving and the size and time cache depend. Reading replaces the
 * document's items, so pointers into them do not outlive it. The name and path of the current
 * preset are kept apart from the document and shown on the Presets button. The clipboard methods
 * go straight between target and clipboard, without the document.
 */
#include "presets/YPresetManager.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <mutex>

using namespace presetkeys;

namespace {

// Guards the two settings below and nothing in the manager. The getters return copies made under
// the lock, so no caller holds a reference to a string that another thread may be replacing.
std::mutex g_settingsLock;
YString g_exchangeServer("http://www.tovarine.com");
YString g_userEMail;

} // namespace

void SetPresetExchangeServer(const YString& address) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_exchangeServer = address;
}

YString GetPresetExchangeServer() {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_exchangeServer;
}

void SetUserEMail(const YString& address) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_userEMail = address;
}

YString GetUserEMail() {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_userEMail;
}

// Changes only the kPresetMark bit and keeps the others: marks of 6 become 7 when switched on, and
// 7 becomes 6 again when switched off.
void SetPresetMark(YXMLItem& item, bool on) {
    item.SetMarks(on ? (item.GetMarks() | kPresetMark) : (item.GetMarks() & ~kPresetMark));
}

// The server is read once, here. A later SetPresetExchangeServer reaches only managers constructed
// after it; an existing one needs SetExchangeAddress.
YPresetManager::YPresetManager() : m_defaultCaption("Presets") {
    m_exchangeAddress = GetPresetExchangeServer();
    m_exchangeAddress.Append(YString("/yonlinepresetexchangev11.php"));
}

YPresetManager::~YPresetManager() {
    // The window goes while the document still exists, because its folders and rows point into the
    // document's items; the members are destroyed only after this body.
    ClosePresetsWindow();
    DisconnectAllEvents();
}

void YPresetManager::ClosePresetsWindow() {
    YControl* window = m_presetsWindow;
    // Cleared before the window is destroyed, so that a call coming back in during the destruction
    // finds no window and returns.
    m_presetsWindow = nullptr;
    if (!window) return;
    if (YPresetControlServices* services = GetPresetControlServices()) {
        RunGuarded("YPresetManager::ClosePresetsWindow", [&] { services->DestroyWindow(*window); });
    }
}

void YPresetManager::SetTarget(YPresetTarget* target, const YString& typeName, YControl* ownerControl,
                               const YString& explicitPath) {
    m_target = target;
    m_ownerControl = ownerControl;
    // Target and owner are always taken over, but the same type and path, compared without letter
    // case, keep the document and the open window. Otherwise the emptied document makes
    // IsCacheCurrent answer false, so the next LoadPresets reads the new file; nothing is read
    // here.
    if (m_typeName.CompareNoCase(typeName) == 0 && m_explicitPath.CompareNoCase(explicitPath) == 0) return;
    m_document.Clear();
    m_typeName = typeName;
    m_explicitPath = explicitPath;
    ClosePresetsWindow();
}

YString YPresetManager::GetPresetsFileName() const {
    YString name = m_typeName;
    name.Append(YString(".presets"));
    return name;
}

// An explicit path wins over the type name and is the answer for both values of allUsers.
YString YPresetManager::GetPresetsFilePath(bool allUsers) const {
    if (!m_explicitPath.IsEmpty()) return m_explicitPath;
    return allUsers ? YModule::GetDataPath_File_Global(GetPresetsFileName())
                    : YModule::GetDataPath_File_User(GetPresetsFileName(), false);
}

YString YPresetManager::GetLegacyPresetsFileName() const {
    YString name = m_typeName;
    name.Append(YString("presets.xml"));
    return name;
}

// An explicit path has no legacy counterpart; the empty answer makes ReadFile go on to the
// all-users path.
YString YPresetManager::GetLegacyPresetsFilePath() const {
    if (!m_explicitPath.IsEmpty()) return YString();
    return YModule::GetDataPath_File_User(GetLegacyPresetsFileName(), false);
}

bool YPresetManager::UpdateFileCache() {
    if (!HasType()) return false;
    try {
        const int64_t size = YFile::GetFileSize(m_loadedPath);
        YDateTime time;
        YFile::GetFileTimes(m_loadedPath, nullptr, &time, nullptr);
        // Both values are stored only after both queries have succeeded, so a failure never leaves
        // a new size beside an old time.
        m_cachedSize = static_cast<uint64_t>(size);
        m_cachedTime = time;
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportUnexpectedException("LoadXML test cache");
        return false;
    }
}

// A document without sub-items and attributes counts as not loaded, whatever its name, so it is
// read again each time. A failed query also answers false, which leads to a reading and not to an
// error.
bool YPresetManager::IsCacheCurrent() {
    if (m_document.GetSubItemCount() == 0 && m_document.GetAttributes().GetCount() == 0) return false;
    try {
        if (static_cast<uint64_t>(YFile::GetFileSize(m_loadedPath)) != m_cachedSize) return false;
        YDateTime time;
        YFile::GetFileTimes(m_loadedPath, nullptr, &time, nullptr);
        return time.ToMicroseconds() == m_cachedTime.ToMicroseconds();
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportUnexpectedException("LoadXML test cache");
        return false;
    }
}

// Needs m_loadedPath. A file that exists but cannot be read is only remembered, and no fallback is
// tried, so its loss is not hidden by other presets. Only a missing file leads to the legacy file
// and then the all-users file. m_loadedPath stays as it is even then, so the next save writes to
// the presets file and not to the fallback.
void YPresetManager::ReadFile(bool withFallbacks) {
    YString rootName = m_typeName;
    rootName.Append(YString("presets"));
    try {
        LoadPresetDocumentFromFile(m_document, m_loadedPath);
        m_unreadablePath = YString();
        if (CompressPresets(m_document) > 0) {
            // Stores the compressed form at once. A failed write is ignored, since the document in
            // memory is complete and loading can go on.
            try {
                m_document.SaveToFile(m_loadedPath, false);
            } catch (const YException&) {
            }
        }
    } catch (const YException&) {
        if (YFile::Exists(m_loadedPath)) {
            // Kept until the next save, which puts the unreadable file aside before writing.
            m_unreadablePath = m_loadedPath;
        } else if (withFallbacks) {
            try {
                const YString legacy = GetLegacyPresetsFilePath();
                // Thrown only to reach the handler below, which tries the all-users file.
                if (legacy.IsEmpty()) throw YException("No legacy presets file.");
                LoadPresetDocumentFromFile(m_document, legacy);
            } catch (const YException&) {
                const YString factory = GetPresetsFilePath(true);
                if (YFile::Exists(factory)) LoadPresetDocumentFromFile(m_document, factory);
            }
        }
    }
    if (m_document.GetName().IsEmpty()) m_document.SetName(rootName);
    SetPresetMark(m_document, true);
    // Comes after the possible write above, so that this write is not taken for a change from
    // outside.
    UpdateFileCache();
}

void YPresetManager::LoadPresets() {
    if (!HasType()) return;
    // Has to be set before IsCacheCurrent, which queries the file at this path.
    m_loadedPath = GetPresetsFilePath(false);
    if (IsCacheCurrent()) return;
    YString rootName = m_typeName;
    rootName.Append(YString("presets"));
    m_document.SetName(rootName);
    SetPresetMark(m_document, true);
    ReadFile(true);
    ShowReadDocumentInWindow();
}

void YPresetManager::ShowReadDocumentInWindow() {
    // The open window's folders and rows point into the items that the reading replaced.
    YControl* window = m_presetsWindow;
    YPresetControlServices* services = GetPresetControlServices();
    if (!window || !services) return;
    try {
        services->RebuildWindow(*window);
    } catch (const YException&) {
        // A window that could not be rebuilt must not stay open, as it would still point to
        // replaced items.
        ClosePresetsWindow();
    }
}

// Drops unsaved changes by reading the file over the document. Unlike LoadPresets it tries no
// fallback files and does not rebuild the window, which is left to the caller.
void YPresetManager::ReloadPresets() {
    if (!HasType()) return;
    m_loadedPath = GetPresetsFilePath(false);
    ReadFile(false);
}

void YPresetManager::SavePresets() {
    // Without type name and path there is no presets file: the document lives in memory only.
    if (!HasType()) return;
    SetPresetMark(m_document, true);
    CompressPresets(m_document);
    // The paths are compared because the remembered one may belong to a type or path set earlier.
    // Moving the file aside has to come before SaveToFile, which would otherwise overwrite it.
    if (!m_unreadablePath.IsEmpty() && m_unreadablePath.CompareNoCase(m_loadedPath) == 0 &&
        YFile::Exists(m_loadedPath)) {
        const YString aside = KeepFileAside(m_loadedPath);
        // Forgotten now, so that the next save does not put the newly written file aside as well.
        m_unreadablePath = YString();
        ShowInformation(
            m_ownerControl,
            YFormatter("The presets file \"{0}\" could not be read. It has been kept as \"{1}\", and "
                       "a new presets file has been written.")
                .AddText(m_loadedPath)
                .AddText(aside)
                .GetResult(),
            YString());
    }
    m_document.SaveToFile(m_loadedPath, false);
    // Without this the next LoadPresets would see a changed size or time, read back our own file
    // and replace items still in use.
    UpdateFileCache();
}

void YPresetManager::RelayoutOwner() {
    if (!m_ownerControl) return;
    if (YPresetControlServices* services = GetPresetControlServices()) services->Relayout(*m_ownerControl);
}

void YPresetManager::FireLoaded() {
    OnPresetLoaded.ExecuteImmediately(YNotifyEventArgs{nullptr, m_ownerControl, 0});
    RelayoutOwner();
}

// A compressed preset is expanded into a temporary item, so the one in the document stays
// compressed. That item ends with this call, and the target must not keep pointers into it. The
// mark is set on the root of the tree handed over, the document or the expanded item, while the
// target loads; a YException is turned into false so that the mark is cleared after a failure too.
bool YPresetManager::ApplyPreset(YXMLItem& preset, YControl* parentWindow) {
    if (!HasType() || !m_target) return false;
    YXMLItem expanded;
    YXMLItem* used = &preset;
    YXMLItem* root = &m_document;
    if (preset.FindAttribute(kCompressed)) {
        ExpandPreset(preset, expanded);
        CopySharedAttributes(preset, expanded);
        used = &expanded;
        root = &expanded;
    }
    SetPresetMark(*root, true);
    bool loaded = false;
    try {
        loaded = m_target->LoadPreset(*used, parentWindow);
    } catch (const YException&) {
        loaded = false;
    }
    SetPresetMark(*root, false);
    if (loaded) FireLoaded();
    return loaded;
}

// The preset must belong to m_document, since its path is looked up in the list collected from
// there. A preset without a name leaves the name empty, and the button then shows the default
// caption.
void YPresetManager::MakeCurrent(const YXMLItem& preset) {
    YPresetList list;
    CollectPresets(m_document, list, true);
    m_currentPreset.second = GetPresetPath(preset, list);
    YString name;
    preset.GetAttributeText(name, kName, YString());
    m_currentPreset.first = name;
    UpdatePresetBar();
}

void YPresetManager::ClearCurrent() {
    m_currentPreset.first = YString();
    m_currentPreset.second = YString();
    UpdatePresetBar();
}

// Both texts are taken as given and not checked against the document.
void YPresetManager::SetCurrentPreset(const YString& name, const YString& id) {
    m_currentPreset.first = name;
    m_currentPreset.second = id;
    UpdatePresetBar();
}

void YPresetManager::UpdatePresetBar() {
    if (!m_presetsButton || !m_showName) return;
    YPresetControlServices* services = GetPresetControlServices();
    if (!services) return;
    const YString& caption = m_currentPreset.first.IsEmpty() ? m_defaultCaption : m_currentPreset.first;
    services->UpdatePresetBar(*this, caption, HasType());
}

bool YPresetManager::ClipboardCopy(YControl* parentWindow) {
    if (!HasType() || !m_target) return false;
    try {
        YXMLItem item(m_typeName);
        m_target->SavePreset(item, 0, parentWindow, true, YString());
        // Without a parent window or the GUI services the key state cannot be asked, and the
        // compact form is used.
        bool alt = false;
        if (parentWindow) {
            if (YPresetControlServices* services = GetPresetControlServices())
                alt = (services->GetInputState(*parentWindow) & 0x20) != 0;
        }
        CopyItemToClipboard(item, !alt);
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportUnexpectedException("YPresetManager::ClipboardCopy");
        return false;
    }
}

// The pasted settings go to the target only: neither the document nor the current preset changes,
// so the button keeps its caption. OnPresetLoaded fires only when the target accepts them.
bool YPresetManager::ClipboardPaste(YControl* parentWindow) {
    if (!HasType() || !m_target) return false;
    try {
        YXMLItem item;
        PasteItemFromClipboard(item);
        if (!m_target->LoadPreset(item, parentWindow)) return false;
        FireLoaded();
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportUnexpectedException("YPresetManager::ClipboardPaste");
        return false;
    }
}
