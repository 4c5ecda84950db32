#pragma once

// The preset manager: embedded in every preset-capable object, it knows the preset type and the
// presets file, keeps the presets document in step with the file, applies presets to its target,
// remembers the current preset and notifies its owner. GUI thread only; no locks.

#include "core/text/YString.h"
#include "core/text/YStringPair.h"
#include "core/values/YDateTime.h"
#include "presets/YPresetDocument.h"
#include "system/events/YEvent.h"
#include "xml/YXMLItem.h"

#include <cstdint>
#include <vector>

class YControl;
class YPresetTarget;

// The maker's web server that the online exchange posts to (a setting), and the user's e-mail
// address that it sends (empty unless set).
void SetPresetExchangeServer(const YString& address);
YString GetPresetExchangeServer();
void SetUserEMail(const YString& address);
YString GetUserEMail();

class YPresetManager : public YEventTarget {
public:
    YPresetManager();
    ~YPresetManager() override;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    void SetTarget(YPresetTarget* target, const YString& typeName, YControl* ownerControl,
                   const YString& explicitPath);
    // Reads the file when the document is empty or the file's size or time changed; falls back
    // to the legacy and the all-users files when the presets file does not exist.
    void LoadPresets();
    // Reads the file again, whatever the cache says.
    void ReloadPresets();
    // Hands the preset (expanded when compressed) to the target; fires OnPresetLoaded on success.
    bool ApplyPreset(YXMLItem& preset, YControl* parentWindow);
    // Compresses the document and writes it (crash-safely) to the loaded path. A presets file
    // that could not be read is first kept aside under a new name, and the user is told.
    void SavePresets();
    bool UpdateFileCache();
    // Makes the preset current: its path in the bar's flat list and its name.
    void MakeCurrent(const YXMLItem& preset);
    void ClearCurrent();
    // The current preset as a stored reference gives it: its name and its path in the presets.
    void SetCurrentPreset(const YString& name, const YString& id);
    // Shows the current preset on the Presets button, when there is one.
    void UpdatePresetBar();

    YString GetPresetsFileName() const;
    YString GetPresetsFilePath(bool allUsers) const;
    YString GetLegacyPresetsFileName() const;
    YString GetLegacyPresetsFilePath() const;

    // The target's settings to the clipboard (XML text with Alt held, else compact) and back.
    bool ClipboardCopy(YControl* parentWindow);
    bool ClipboardPaste(YControl* parentWindow);
    // Random settings made from the stored presets; see YPresetRandomizer.cpp.
    int32_t RunRandomizer();
    // Submits the preset (or only receives with null) through the online exchange; the number of
    // presets added to "ONLINE EXCHANGE".
    int32_t OnlinePresetExchange(YXMLItem* preset, YControl* parentWindow);

    bool HasType() const { return !m_typeName.IsEmpty() || !m_explicitPath.IsEmpty(); }
    const YString& GetTypeName() const { return m_typeName; }
    const YString& GetExplicitPath() const { return m_explicitPath; }
    YPresetTarget* GetTarget() const { return m_target; }
    YControl* GetOwnerControl() const { return m_ownerControl; }
    YXMLItem& GetDocument() { return m_document; }
    const YString& GetLoadedPath() const { return m_loadedPath; }
    const YStringPair& GetCurrentPreset() const { return m_currentPreset; }
    const YString& GetExchangeAddress() const { return m_exchangeAddress; }
    void SetExchangeAddress(const YString& address) { m_exchangeAddress = address; }
    const YString& GetDefaultCaption() const { return m_defaultCaption; }

    // Controls that the GUI gives the manager; it owns none of them except the presets window.
    void SetPresetsButton(YControl* button) { m_presetsButton = button; }
    void SetShowName(bool on) { m_showName = on; }
    YControl* GetPresetsButton() const { return m_presetsButton; }
    std::vector<YControl*>& GetBarControls() { return m_barControls; }
    void SetPresetsWindow(YControl* window) { m_presetsWindow = window; }
    YControl* GetPresetsWindow() const { return m_presetsWindow; }
    void ClosePresetsWindow();

    YNotifyEvent OnPresetLoaded;
    YNotifyEvent OnRandomized;
    YNotifyEvent OnRandomPresetLoaded;

private:
    bool IsCacheCurrent();
    void ReadFile(bool withFallbacks);
    void RelayoutOwner();
    void FireLoaded();

    YString m_typeName;
    YString m_explicitPath;
    YPresetTarget* m_target = nullptr;
    YControl* m_ownerControl = nullptr;
    YString m_exchangeAddress;
    YControl* m_presetsButton = nullptr;
    std::vector<YControl*> m_barControls;
    bool m_showName = false;
    YStringPair m_currentPreset;
    YXMLItem m_document;
    YString m_loadedPath;
    YDateTime m_cachedTime;
    uint64_t m_cachedSize = 0;
    YControl* m_presetsWindow = nullptr;
    YString m_defaultCaption;
    // The loaded path when its last read failed although the file exists.
    YString m_unreadablePath;
};

inline constexpr uint8_t kPresetMark = 1;
void SetPresetMark(YXMLItem& item, bool on);
