#pragma once

#include "core/text/YString.h"
#include "gui/controls/YPanel.h"

#include <cstdint>
#include <functional>

class YButton;
class YCheckBox;
class YEdit;
class YDelivery;
class YMainWindowHost;
class YPathEdit;

// The settings page ("Settings"): the plug-in folder, formats, installation options and the
// package cache ("Plugin settings"), the addon download folder and the Gullwick and Fennmoor
// folders ("Addon settings"), and the offline installation panel ("Offline installation
// settings", collapsed at start). Each folder field is a path edit bound to its value, its select
// button captioned "Browse"; a folder chosen there, or typed and ended by Enter or by leaving the
// field, goes to the field's handler, which stores it at once or puts the stored one back.
class YSettingsTab : public YPanel {
public:
    YSettingsTab(YControl* parent, YMainWindowHost& host);

    // A folder row: the label and the path edit with its edit and browse button; tests and the
    // main window reach them through here.
    struct FolderField {
        YPathEdit* pathEdit = nullptr;
        YEdit* edit = nullptr;
        YControl* browse = nullptr;
        YString value;
        std::function<void()> changed;
    };
    enum Field : int32_t { kVSTFolder, kDownloadFolder, kGullwickFolder, kSampleFolder, kOfflineFolder, kFieldCount };
    FolderField& GetField(Field field) { return m_fields[field]; }
    // The browse button's work: the path selector, then the change handler when the folder changed.
    void BrowseFor(Field field);
    // Runs the field's handler when its text differs from the folder last stored; the text the
    // handler leaves (normalised, or put back on refusal) is the stored folder from then on.
    void CommitField(Field field);

    // --- Handlers ---
    void OnVST64PathChanged();
    void OnOfflineFolderPathChanged();
    void OnDownloadPathChanged();
    void OnGullwickFactoryPathChanged();
    void OnFennmoorSamplePathChanged();
    void OnPluginFormatChanged(YCheckBox& sender);
    void DeleteInstallationPackages();
    // The job's lock on the page's controls (the folder, the formats, the instruments and the
    // package cache button), and the offline job's (the offline folder, its boxes and "Addons").
    void EnableControls(bool enable);
    void EnableDeleteButton(bool enable);
    void EnableOfflineJobControls(bool enable);
    // Offline the preparation and its choices are off and loading is on.
    void ApplyOfflineMode();
    // The completion of the window: the Gullwick folder and "GPU.xml" written back.
    void WriteBackFolders();

    YCheckBox* GetFormatBox(int32_t index) const { return m_formatBoxes[index]; }
    YCheckBox* GetInstrumentsBox() const { return m_fnrBox; }
    YButton* GetDeleteButton() const { return m_deleteButton; }
    YButton* GetPrepareButton() const { return m_prepareButton; }
    YButton* GetLoadButton() const { return m_loadButton; }
    YButton* GetAddonsButton() const { return m_addonsButton; }
    YControl* GetOfflinePanel() const { return m_offlinePanel; }
    YCheckBox* GetOfflineBox(int32_t index) const { return m_offlineBoxes[index]; }

private:
    void BuildPluginPanel();
    void BuildAddonPanel();
    void BuildOfflinePanel();
    YControl* AddFolderRow(YControl* panel, Field field, const char* label, const YString& value, const char* help);
    void SyncChecks();
    void SavePackageSettings();
    void StoreSetting(const char* key, const YString& value);
    // Refuses a folder inside the program's data folder and puts the field back; true when allowed.
    bool AcceptContentFolder(Field field, const YString& previous);
    // Shows text in the field (its bound value becomes text).
    void PutText(Field field, const YString& text);

    YMainWindowHost& m_host;
    YDelivery& m_engine;
    FolderField m_fields[kFieldCount];
    // The folder each handler last stored (the start value before any change).
    YString m_previous[kFieldCount];
    bool m_committing = false;
    int8_t m_vst = 1, m_vst3 = 1, m_aax = 1, m_fnr = 1, m_autoPackage = 1, m_autoSelf = 1;
    int8_t m_offlinePC = 1, m_offlineMac = 0;
    YCheckBox* m_formatBoxes[3] = {};
    YCheckBox* m_fnrBox = nullptr;
    YButton* m_deleteButton = nullptr;
    YControl* m_offlinePanel = nullptr;
    YButton* m_prepareButton = nullptr;
    YButton* m_loadButton = nullptr;
    YButton* m_addonsButton = nullptr;
    YCheckBox* m_offlineBoxes[2] = {};
};
