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
#include <memory>
#include <vector>

class YCaptionButton;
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

    // The preset bar: caption buttons on the window's caption bar, made by the presets' GUI library
    // (nothing without it). The window owns the buttons; the manager only points at them.
    YCaptionButton* CreatePresetBar(YControl& parentWindow, int32_t showName, bool alternativePresetsClick,
                                    bool withRandom, bool withBrowse);
    void CreateClipboardButtons(YControl& parentWindow);
    YCaptionButton* CreateRandomButton(YControl& parentWindow, bool withCaption, bool connect);
    void SetPresetsButton(YCaptionButton* button) { m_presetsButton = button; }
    void SetShowName(bool on) { m_showName = on; }
    bool GetShowName() const { return m_showName; }
    YCaptionButton* GetPresetsButton() const { return m_presetsButton; }
    std::vector<YCaptionButton*>& GetBarControls() { return m_barControls; }
    // The Presets button went with its window: the manager forgets it and the whole bar.
    void OnPresetsButtonDestroyed();
    // Expires with the manager: buttons that outlive it leave it alone.
    std::weak_ptr<char> GetAliveToken() const { return m_alive; }
    void SetPresetsWindow(YControl* window) { m_presetsWindow = window; }
    YControl* GetPresetsWindow() const { return m_presetsWindow; }
    void ClosePresetsWindow();
    // Opens the presets window through the GUI library (the flag is the window's own).
    void ShowPresetsWindow(YControl* parentWindow, bool flag);

    // The bar's click handlers; the parent window is the control whose caption bar holds the button.
    int32_t OnPresetsMenuClick(YControl* parentWindow);
    int32_t OnPresetsClick(YControl* parentWindow);
    int32_t OnPreviousClick(YControl* parentWindow);
    int32_t OnNextClick(YControl* parentWindow);
    int32_t OnRandomClick(YControl* parentWindow);
    int32_t OnSaveClick(YControl* parentWindow);
    int32_t OnCreateClick(YControl* parentWindow);
    int32_t OnCopyClick(YControl* parentWindow);
    int32_t OnPasteClick(YControl* parentWindow);
    int32_t OnRandomizerClick(YControl* parentWindow);

    // List operations behind the bar. Each does nothing (false, or the name unchanged) without a
    // type name and explicit path.
    // Loads the preset step places away in the flat list (wrapping at both ends) and makes it current.
    bool LoadAdjacentPreset(YControl* parentWindow, int32_t step);
    // Loads a preset drawn at random, another one than the current where the list allows.
    bool LoadRandomPreset(YControl* parentWindow);
    // Replaces the current preset's settings by the target's, keeping its name and information.
    bool ReplaceCurrentPreset(YControl* parentWindow, bool normalizeName);
    // Appends a preset of the target's settings (in folders named by the "/"-separated name when
    // asked) and answers the name used; not made current.
    YString CreatePreset(YControl* parentWindow, const YString& name, bool foldersFromName, bool save);
    // Appends a preset at the root under the name and information that the target asks for.
    void AddPreset(YControl* parentWindow, const YString& proposedName);

    // The presets menu: 0 when dismissed or carried out, 1 for Presets, 255 for Edit.
    int32_t ShowPresetsMenu(YControl* parentWindow, bool withEdit);

    YNotifyEvent OnPresetLoaded;
    YNotifyEvent OnRandomized;
    YNotifyEvent OnRandomPresetLoaded;

private:
    bool IsCacheCurrent();
    void ReadFile(bool withFallbacks);
    void ShowReadDocumentInWindow();
    void RelayoutOwner();
    void FireLoaded();

    YString m_typeName;
    YString m_explicitPath;
    YPresetTarget* m_target = nullptr;
    YControl* m_ownerControl = nullptr;
    YString m_exchangeAddress;
    YCaptionButton* m_presetsButton = nullptr;
    std::vector<YCaptionButton*> m_barControls;
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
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

// The name as the bar's Save stores it: trimmed, a capital first letter, and the rest in lower case
// unless the first letter or digit after the first character is already a lower-case letter.
YString NormalizePresetName(const YString& text);

// The captions of the root's presets in document order, at most limit.
void CollectMenuCaptions(YPresetManager& manager, YControl* parentWindow, std::vector<YString>& captions,
                         int32_t limit);
// The preset at the position among the root's direct presets; throws "Preset hasn't been found.".
YXMLItem& GetRootPreset(YPresetManager& manager, int32_t position);
// Its plain content (expanded with its shared attributes when compressed).
void GetRootPresetContent(YPresetManager& manager, int32_t position, YXMLItem& out);
